// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One trial of a chain on a lattice: every move takes each cell's mass a
// fixed number of cells on, times its chance (the drawdown's chains, the
// challenge's rows and the gains that set its new peaks).
namespace tumblestat {

template <typename Cell>
struct Tap {
  std::int64_t offset;  // a cell j receives from j - offset
  Cell chance;
};

// out[j] = the sum over the taps of chance x in[j - offset] for j in
// [outLo, outHi], in[] being 0 outside [inLo, inHi]. The taps are summed
// in groups of at most eight, each group in a row into a partial sum of
// its own, and the partials are then added pairwise: every cell then
// carries at most GatherRoundings(taps) roundings, not one per tap. The
// same inputs give the same bits on every machine.
template <typename Cell>
void Gather(const Cell* in, std::int64_t inLo, std::int64_t inHi,
            const std::vector<Tap<Cell>>& taps, Cell* out, std::int64_t outLo, std::int64_t outHi);

// The roundings of the cell's format a Gather of `taps` taps leaves in
// each cell, relative (the cells and chances being positive): a product
// and at most seven sums in its group, one sum for each level of the
// pairwise tree, and the chance's own rounding to the cell's format.
long double GatherRoundings(std::size_t taps);

}  // namespace tumblestat
