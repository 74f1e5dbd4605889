// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "stats/drawdown/equity.h"
#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"

// The balance's percentiles over a trader's own outcomes, at the same
// trial counts as the two-outcome game's (kEquityPoints).
//
// Method
//   A win of b R against a loss of 1 R is the two-outcome game, exact
//   (equity.h). Otherwise the balance after k trials is the start plus k
//   independent moves (latticesum.h):
//   - a fixed stake moves it by whole steps of the table's lattice, so a
//     percentile is one balance, exact but where a chance lies within
//     kSumCdfError of its level. Where the spread would need more than
//     kMostSumCells places, the lattice is coarsened m times and each move
//     rounded down and up.
//   - a share of the balance moves its log by ln(1 + r x / 100); the
//     moves are rounded down and up on the drawdown's lattices
//     (fractionlattice.h), as fine as kMostSumCells places allow.
//   A rounded sum differs from the true one by the sum of what each move
//   lost to the rounding: path by path between k times the least and the
//   most of that, and, but for a chance of 1e-12 on each side, within
//   Chernoff's bound of k times its mean. So the true percentile at a level
//   lies between the rounded sum's at the level -+ 1e-12, shifted by either
//   (the tighter), for each rounding; the two roundings' ranges are met.
namespace tumblestat {

constexpr std::int64_t kMostSumCells = std::int64_t{1} << 18;

// `high` holds each percentile's balance, or the top of its bracket;
// `low` the bottom (the same balance where it is known).
struct TableEquity {
  std::vector<EquityPoint> low, high;
};

TableEquity ComputeTableEquity(const OutcomeTable& table, const CheckedTableInputs& inputs,
                               std::stop_token stop = {});

}  // namespace tumblestat
