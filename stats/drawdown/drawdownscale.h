// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

#include "stats/inputs/drawdowninputs.h"

// How deep a drawdown is, compared exactly.
//
// After `wins` wins and `losses` losses counted from a peak, the drawdown
// depends on the two counts only:
//  - fixed stake: losses - b wins stakes, times r percent of the start;
//  - share of the balance: 1 - (1 + b r)^wins (1 - r)^losses of the peak.
// Both grow with losses - (g/l) wins for a loss step l and a win step g
// (1 and b stakes, or -ln(1 - r) and ln(1 + b r)), so one linear "depth"
// v(wins, losses) = losses l - wins g orders them. A return to the peak is
// v <= 0, and a loss limit X is v >= -ln(1 - X) (or X / r stakes).
//
// Every comparison is exact. Fixed stakes compare in integers. For a share
// of the balance, ties are real (r 20 %, b 1.25: one win and one loss give
// the start exactly) and are found in integers: products of powers of
// rationals are equal exactly when their exponents agree on a basis of
// pairwise coprime factors. Where no tie exists, the sign of the depth is
// read from 80-bit logarithms when it is larger than their rounding error
// (at most (wins g + losses l) 2^-60), and otherwise from 113-bit ones.
namespace tumblestat {

// A drawdown in percent as CSV and JSON write it: a share of the balance
// whose double would be 100 is written as the largest double below it, so
// that it never reads as the whole balance. Drawdowns deeper than about 37
// in the logarithm all read so.
double DrawdownPercentValue(long double percent, Sizing sizing);

class DrawdownScale {
 public:
  // payoff b > 0, 0 < risk < 100 and 0 < limit < 100 in percent, each
  // with at most 6 decimals and below 1e8 units.
  DrawdownScale(Sizing sizing, ExactDecimal payoff, ExactDecimal riskPercent,
                ExactDecimal limitPercent);

  Sizing sizing() const { return sizing_; }
  // Sign of v(wins, losses); the counts may be negative (a difference of
  // two states).
  int Sign(std::int64_t wins, std::int64_t losses) const;
  // Sign of v(wins, losses) - v(limit).
  int SignAgainstLimit(std::int64_t wins, std::int64_t losses) const;

  // v in its own unit (stakes, or the logarithm), rounded: for searches only.
  long double Depth(std::int64_t wins, std::int64_t losses) const;
  long double LimitDepth() const { return limitDepth_; }
  // The depth of a drawdown of `percent`, rounded: for searches only.
  long double DepthOfPercent(long double percent) const;
  long double lossStep() const { return lossStep_; }
  long double winStep() const { return winStep_; }

  // The drawdown at (wins, losses) from a peak, in percent: of the starting
  // balance for fixed stakes, of the peak for a share of the balance.
  long double Percent(std::int64_t wins, std::int64_t losses) const;
  // A fixed-stake drawdown in stakes (R): losses - b wins.
  long double Stakes(std::int64_t wins, std::int64_t losses) const;
  // Whether two drawdowns are written alike: the same double in percent
  // (and in stakes, for fixed stakes). So is every drawdown between them.
  bool WrittenAlike(std::int64_t wins1, std::int64_t losses1, std::int64_t wins2,
                    std::int64_t losses2) const;
  // The balance after (wins, losses) from the start, as a multiple of it.
  long double Balance(std::int64_t wins, std::int64_t losses) const;

 private:
  int LogSign(std::int64_t wins, std::int64_t losses, bool againstLimit) const;

  Sizing sizing_;
  ExactDecimal payoff_, risk_, limit_;
  // Fixed: v = losses * bScale - wins * bUnits, in 1 / bScale stakes.
  std::int64_t bUnits_ = 0, bScale_ = 1;
  // Share: exponents of 1 + b r, 1 - r and 1 - X on a coprime basis.
  std::vector<std::int64_t> winExponents_, lossExponents_, limitExponents_;
  long double lossStep_ = 0, winStep_ = 0, limitDepth_ = 0;
};

}  // namespace tumblestat
