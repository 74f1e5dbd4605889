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
//     rounded down and up: path by path the two sums bracket the true one,
//     and so do their percentiles.
//   - a share of the balance moves its log by ln(1 + r x / 100); the
//     moves are rounded down and up on the drawdown's lattices
//     (fractionlattice.h), as fine as kMostSumCells places allow, and the
//     two sums bracket the true one path by path, so their percentiles
//     bracket the true percentile. The bracket widens with k, by what the
//     moves round on average and a part of a step.
namespace tumblestat {

constexpr std::int64_t kMostSumCells = std::int64_t{1} << 18;

// `high` holds each percentile's balance, or the top of its bracket;
// `low` the bottom (the same balance where it is known).
struct TableEquity {
  std::vector<EquityPoint> low, high;
  bool Bracketed() const;
};

TableEquity ComputeTableEquity(const OutcomeTable& table, const CheckedTableInputs& inputs,
                               std::stop_token stop = {});

}  // namespace tumblestat
