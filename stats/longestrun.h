// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "stats/inputs.h"

namespace tumblestat {

// The exact distribution of the longest losing run in n trials, each won
// with probability p.
//  - AtLeast(L) = P(the longest losing run is L or longer): 1 at L = 0, the
//    report's "one or more runs of L or more" (as a fraction) for 1 <= L <= n,
//    and 0 beyond n. Below 1e-30 it is taken as 0.
//  - Mean, standard deviation, the most likely length and the lengths not
//    exceeded with a given confidence follow from it.
class LongestRun {
 public:
  // The confidence levels reported, in increasing order; the first is the median.
  static constexpr std::array<long double, 5> kLevels = {0.5L, 0.9L, 0.95L, 0.99L, 0.999L};

  static LongestRun Compute(const TrialSeries& series);

  const TrialSeries& series() const { return series_; }
  long double AtLeast(std::int64_t length) const;
  long double Exactly(std::int64_t length) const { return AtLeast(length) - AtLeast(length + 1); }
  // Lengths with a positive AtLeast: AtLeast(L) is 0 from here on.
  std::int64_t End() const { return static_cast<std::int64_t>(atLeast_.size()); }
  // The lengths a table lists run from 1 up to, not including, this: those
  // with AtLeast(L) >= 1e-15, which a double can tell from 0 beside 1.
  std::int64_t ListedEnd() const;

  long double mean() const { return mean_; }
  long double standardDeviation() const { return standardDeviation_; }
  std::int32_t mode() const { return mode_; }
  // The smallest L with P(longest <= L) >= kLevels[i].
  std::int32_t bound(std::size_t level) const { return bounds_[level]; }
  std::int32_t median() const { return bounds_[0]; }

 private:
  explicit LongestRun(const TrialSeries& series) : series_(series) {}
  void Summarise();

  TrialSeries series_;
  std::vector<long double> atLeast_;  // index L
  long double mean_ = 0;
  long double standardDeviation_ = 0;
  std::int32_t mode_ = 0;
  std::array<std::int32_t, kLevels.size()> bounds_{};
};

// What a run of `length` losses costs when `riskPercent` of the current
// balance is risked on each trial: 1 - (1 - r/100)^L, in percent.
long double DrawdownPercent(std::int64_t length, long double riskPercent);

// The same run at a fixed stake, in units of the risk per trial: L * r.
long double FixedStakeLoss(std::int64_t length, long double riskPercent);

// Throws StreakInputError unless 0 < risk < 100, naming the value and the range.
long double CheckedRiskPercent(long double riskPercent);

namespace longestmath {

// P(no losing run of `length` or more in `trials` trials) from its closed
// form, an alternating sum with one term for each run that fits; nothing
// when the sum's rounding error could exceed `tolerance` (then the
// recurrence must be run instead). For tests and benchmarks.
struct ClosedForm {
  long double value = 0;
  long double errorBound = 0;
};
bool NoRunClosedForm(double p, double q, std::int32_t length, std::int32_t trials,
                     long double tolerance, ClosedForm& out);

}  // namespace longestmath

}  // namespace tumblestat
