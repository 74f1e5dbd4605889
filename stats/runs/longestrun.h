// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "stats/inputs/inputs.h"
#include "stats/math/cancel.h"
#include "stats/math/levels.h"

namespace tumblestat {

// The exact distribution of the longest losing run in n trials, each won
// with probability p.
//  - AtLeast(L) = P(the longest losing run is L or longer): 1 at L = 0, the
//    report's "one or more runs of L or more" (as a fraction) for 1 <= L <= n,
//    and 0 beyond n. Below 1e-30 it is taken as 0.
//  - AtMost(L) = P(the longest losing run is L or shorter) = 1 - AtLeast(L + 1),
//    held on its own so that it keeps its digits where it is tiny.
//  - Mean, standard deviation, the most likely length and the lengths not
//    exceeded with a given confidence follow from it.
//
// Accuracy
//   AtLeast and AtMost come from ComputeRunTails (stats/runtail.h): AtLeast
//   within 1e-14 relative wherever it exceeds 1e-300; AtMost likewise,
//   except below 1e-14 where p (L + 2) < 1: within 1e-15 absolute there
//   (see runtail.h). AtLeast is non-increasing and AtMost non-decreasing in
//   L, both in [0, 1]; AtMost is made so from the longer lengths down, as
//   they are the ones that keep it relatively.
//   Exactly(L) is the difference of the two neighbours on the side where
//   they are below 1/2, never negative. Its error is that of its neighbours
//   times AtLeast(L) / Exactly(L): small where consecutive lengths differ
//   in likelihood, larger where the win probability is tiny and they do not.
//   The mean is a sum of AtLeast; the standard deviation a centred sum over
//   Exactly. Both within 1e-12 relative of the reference on its grid.
//   Bounds are exact: where AtMost(L) lies within 1e-14 of a level, the
//   question is settled in integers from W as the decimal the user gave
//   (exactlevel.h), for up to 400 trials. Beyond that, no tie was found.
class LongestRun {
 public:
  // The confidence levels reported, in increasing order; the first is the median.
  static constexpr const std::array<long double, 5>& kLevels = kConfidenceLevels;

  static LongestRun Compute(const TrialSeries& series);
  // The same, giving up (nothing) soon after `stop` is requested: for a
  // window that computes on a worker thread. With a progress, reports the
  // share done, against where the distribution's tail is expected to end.
  static std::optional<LongestRun> Compute(const TrialSeries& series, std::stop_token stop,
                                           Progress* progress = nullptr);

  const TrialSeries& series() const { return series_; }
  long double AtLeast(std::int64_t length) const;
  long double AtMost(std::int64_t length) const;
  long double Exactly(std::int64_t length) const;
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
  std::vector<long double> atMost_;   // index L: P(longest <= L)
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
long double CheckedRiskPercent(const GivenNumber& riskPercent);

}  // namespace tumblestat
