// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/runs/longestrun.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "stats/math/exactlevel.h"
#include "stats/math/parallel.h"
#include "stats/runs/runtail.h"
#include "stats/runs/streakmath.h"

namespace tumblestat {
namespace {

// Below this, AtLeast counts as 0, and the lengths beyond need no work.
constexpr long double kNegligible = 1e-30L;
// Lengths are computed this many at a time, until AtLeast is negligible;
// a stop request is seen between batches, a few milliseconds apart at most.
constexpr std::int32_t kBatch = 64;
// Where AtMost lies this close to a level, rounding could decide the bound
// the wrong way: well outside the tails' error, far inside any real gap.
constexpr long double kTieWidth = 1e-14L;
// A batch that took longer than this is worth splitting with a second core:
// starting a thread costs tens of microseconds.
constexpr auto kWorthSplitting = std::chrono::milliseconds(2);

// The tails for lengths first..last; with `split`, the upper half on a
// second thread. Each length is computed on its own, so the figures are
// the same either way.
std::vector<RunTail> BatchTails(const TrialSeries& series, std::int32_t first, std::int32_t last,
                                bool split) {
  const auto tails = [&](std::int32_t from, std::int32_t to) {
    return ComputeRunTails(series.p(), series.q(), series.trials(), from, to, TailNeed::Both);
  };
  if (!split || first == last) return tails(first, last);
  const std::int32_t middle = first + (last - first) / 2;
  std::vector<RunTail> out, rest;
  BothAtOnce([&] { out = tails(first, middle); }, [&] { rest = tails(middle + 1, last); });
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

LongestRun LongestRun::Compute(const TrialSeries& series) {
  return *Compute(series, std::stop_token());
}

std::optional<LongestRun> LongestRun::Compute(const TrialSeries& series, std::stop_token stop,
                                              Progress* progress) {
  LongestRun run(series);
  const std::int32_t n = series.trials();
  // Where the work is expected to end, for the progress: AtLeast(L) is about
  // n p q^L, negligible past log(kNegligible / (n p)) / log(q).
  const long double expectedEnd =
      series.q() <= 0 || series.q() >= 1
          ? n
          : std::clamp(std::log(kNegligible / (n * series.p())) / std::log(series.q()), 1.0L,
                       static_cast<long double>(n));
  std::vector<long double>& D = run.atLeast_;
  std::vector<long double>& M = run.atMost_;
  D.push_back(1);  // L = 0: every series has a longest run of 0 or more
  // A tail for length L gives AtLeast(L) and, as its `none`, AtMost(L - 1).
  // Each is kept monotone where two neighbours agree to within their error.
  bool negligible = false;
  bool split = false;
  const bool cores = std::thread::hardware_concurrency() > 1;
  for (std::int32_t first = 1; first <= n && !negligible; first += kBatch) {
    if (stop.stop_requested()) return std::nullopt;
    if (progress) progress->Report(static_cast<double>((first - 1) / expectedEnd));
    const std::int32_t last = std::min(n, first + kBatch - 1);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<RunTail> tails = BatchTails(series, first, last, split);
    split = cores && std::chrono::steady_clock::now() - start > kWorthSplitting;
    for (const RunTail& tail : tails) {
      negligible = tail.atLeast < kNegligible;
      if (negligible) break;
      D.push_back(std::min(tail.atLeast, D.back()));
      M.push_back(std::max(tail.none, 0.0L));
    }
  }
  M.push_back(1);  // the longest run is below End()
  // AtMost is relatively exact for the longer lengths and only absolutely
  // for the shorter ones where wins are rare (see runtail.h), so the longer
  // ones cap the shorter: the other way round, noise at 1e-20 would lift a
  // true 1e-28 above it.
  for (std::size_t L = M.size() - 1; L-- > 0;) M[L] = std::min(M[L], M[L + 1]);
  run.Summarise();
  return run;
}

std::int64_t LongestRun::ListedEnd() const {
  constexpr long double kListed = 1e-15L;
  std::int64_t L = 1;
  while (L < End() && AtLeast(L) >= kListed) ++L;
  return L;
}

long double LongestRun::AtLeast(std::int64_t length) const {
  if (length < 0) return 1;
  return length < End() ? atLeast_[static_cast<std::size_t>(length)] : 0;
}

long double LongestRun::AtMost(std::int64_t length) const {
  if (length < 0) return 0;
  return length < End() ? atMost_[static_cast<std::size_t>(length)] : 1;
}

long double LongestRun::Exactly(std::int64_t length) const {
  if (length < 0 || length >= End()) return 0;
  const long double difference = AtLeast(length) <= 0.5L ? AtLeast(length) - AtLeast(length + 1)
                                                         : AtMost(length) - AtMost(length - 1);
  return std::max(0.0L, difference);
}

void LongestRun::Summarise() {
  long double sum = 0;
  for (std::int64_t L = 1; L < End(); ++L) sum += AtLeast(L);
  mean_ = sum;
  // Centred, so that a spread far smaller than the mean keeps its digits.
  long double spread = 0;
  for (std::int64_t L = 0; L < End(); ++L) {
    const long double d = static_cast<long double>(L) - mean_;
    spread += d * d * Exactly(L);
  }
  standardDeviation_ = std::sqrt(spread);

  long double likeliest = -1;
  for (std::int64_t L = 0; L < End(); ++L) {
    if (Exactly(L) > likeliest) {
      likeliest = Exactly(L);
      mode_ = static_cast<std::int32_t>(L);
    }
  }
  const exactlevel::Decimal win = exactlevel::ShortestDecimal(series_.winPercent());
  for (std::size_t i = 0; i < kLevels.size(); ++i) {
    const long double level = kLevels[i];
    const auto reaches = [&](std::int64_t L) {
      const long double atMost = AtMost(L);
      if (std::fabs(atMost - level) > kTieWidth) return atMost > level;
      const std::optional<bool> exact =
          exactlevel::NoRunReaches(win, series_.trials(), static_cast<std::int32_t>(L + 1),
                                   exactlevel::ShortestDecimal(level));
      return exact ? *exact : atMost >= level;
    };
    std::int64_t L = 0;
    while (L < End() && !reaches(L)) ++L;
    bounds_[i] = static_cast<std::int32_t>(L);
  }
}

long double DrawdownPercent(std::int64_t length, long double riskPercent) {
  // An integer power of our own, not the C runtime's powl, so that every
  // platform gives the same bits: within `length` units of 80-bit roundoff.
  const auto k = static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX));
  return (1 - streakmath::PowInt(1 - riskPercent / 100, k)) * 100;
}

long double FixedStakeLoss(std::int64_t length, long double riskPercent) {
  return static_cast<long double>(length) * riskPercent;
}

long double CheckedRiskPercent(const GivenNumber& riskPercent) {
  if (!(riskPercent.value > InputLimits::kRiskPercent.low &&
        riskPercent.value < InputLimits::kRiskPercent.high)) {
    throw StreakInputError(InputField::Risk, OutsideRangeMessage("Risk per trial", riskPercent,
                                                                 InputLimits::kRiskPercent) +
                                                 " (both ends excluded)");
  }
  return riskPercent.value;
}

}  // namespace tumblestat
