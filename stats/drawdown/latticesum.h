// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "stats/drawdown/equity.h"
#include "stats/drawdown/outcomedrawdown.h"

// Where the sum of k independent lattice moves stands, percentile by
// percentile: the balance's fan over a trader's own outcomes.
//
// Method
//   The sum's distribution is the k-fold convolution of one move's, taken
//   through the Fourier transform on M points: one move's characteristic
//   function (an 80-bit transform, once), raised to the k-th power point by
//   point, and transformed back (in doubles). The transform is cyclic, so M
//   must hold every place the sum may stand but for a negligible mass: the
//   places within Chernoff's bound of the mean, P(S - k mu >= t) <=
//   min over lambda > 0 of E exp(lambda (S - k mu - t)), at 1e-15 on either
//   side, and never beyond the extreme sums. From k = 0 up, each k's
//   function is the last one's times a power of one move's, so a fan costs
//   one transform back per point.
// Error
//   The mass outside the window, at most 2e-15, may fold into it. One
//   move's function is within a few 80-bit roundings; a power of it, taken
//   by squaring in 80 bits, within the power times that; each count's
//   function is the last one's times such a power in doubles, so within
//   about 2 roundings of the doubles a step (200 steps: 5e-14). The
//   transform back adds about log2(M) roundings of its inputs, which are at
//   most 1 each. Summed over M places by the usual norm bounds, a chance
//   P(S <= s) is within about 1e-10 at 100,000 moves and 262,144 places;
//   kSumCdfError allows 1e-9 (the tests hold every percentile it decides to
//   sums taken one trial at a time in 80 bits). A percentile is the place
//   where P(S <= s) first reaches its level; where a chance lies within
//   that error of the level, both neighbouring places are given (as for a
//   balanced table's median at an odd count, an exact tie).
namespace tumblestat {

constexpr long double kSumCdfError = 1e-9L;

// The place of a percentile, in lattice steps: `low` where the chances
// leave it undecided, else equal to `high`.
struct SumPercentile {
  std::int64_t low = 0, high = 0;
};
using SumPercentiles = std::array<SumPercentile, kEquityPercentiles.size()>;

// The places the window spans after `trials` moves, at most, for `moves`
// as above (1 for no moves or none at all).
std::int64_t LatticeSumCells(const std::vector<LatticeMove>& moves, std::int64_t trials);

// For each count in `trials` (increasing, from 0), the percentiles of
// kEquityPercentiles of the sum of that many moves. With `slack`, `low` is
// at most the percentile at the level less the slack and `high` at least
// the one at the level plus it. Throws Cancelled soon after `stop` is
// requested.
std::vector<SumPercentiles> LatticeSumPercentiles(const std::vector<LatticeMove>& moves,
                                                  const std::vector<std::int64_t>& trials,
                                                  long double slack = 0, std::stop_token stop = {});

}  // namespace tumblestat
