// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/longestrun.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "stats/streakmath.h"

namespace tumblestat {
namespace longestmath {
namespace {

// The unit roundoff of the extended format.
constexpr long double kRoundoff = LDBL_EPSILON / 2;

// c(N) = sum over k >= 0 of (-m)^k C(N - kL, k), the coefficient of z^N in
// 1 / (1 - z + m z^(L+1)), with a bound on its rounding error. Gives up
// (false) once that bound passes `tolerance`: with many large terms of
// alternating sign, the sum is mostly cancellation.
bool AlternatingSum(long double m, std::int64_t L, std::int64_t N, long double tolerance,
                    ClosedForm& out) {
  long double sum = 0, error = 0, factorial = 1;
  for (std::int64_t k = 0; k <= N / (L + 1); ++k) {
    if (k > 0) factorial *= static_cast<long double>(k);
    // m^k C(a, k) = m (a - k + 1) ... m (a) / k!, with a = N - kL.
    const std::int64_t below = N - k * (L + 1);
    long double product = 1;
    for (std::int64_t i = 1; i <= k; ++i) product *= m * static_cast<long double>(below + i);
    const long double term = product / factorial;
    if (!std::isfinite(term)) return false;
    sum += (k % 2 == 0) ? term : -term;
    // Two roundings a factor, k for the factorial, one for the quotient;
    // and the addition's own.
    error += term * static_cast<long double>(3 * k + 1) * kRoundoff + std::fabs(sum) * kRoundoff;
    if (error > tolerance) return false;
    // Every later term is at most `ratio` times the one before it (C(a, k)
    // shrinks as a does), so once that ratio is below 1/2 the rest add up
    // to less than this term.
    const long double ratio = m * static_cast<long double>(below) / static_cast<long double>(k + 1);
    if (ratio <= 0.5L && term <= tolerance / 8) {
      error += term;
      break;
    }
  }
  out.value = sum;
  out.errorBound = error;
  return error <= tolerance;
}

}  // namespace

// P(no run) = c(n) - q^L c(n - L): the generating function of the no-run
// recurrence is (1 - q^L z^L) / (1 - z + m z^(L+1)), with m = p q^L.
bool NoRunClosedForm(double p, double q, std::int32_t length, std::int32_t trials,
                     long double tolerance, ClosedForm& out) {
  const long double qL = streakmath::PowInt(q, length);
  const long double m = qL * p;
  ClosedForm whole, shifted;
  if (!AlternatingSum(m, length, trials, tolerance, whole)) return false;
  if (!AlternatingSum(m, length, trials - length, tolerance, shifted)) return false;
  const long double shiftedPart = qL * shifted.value;
  out.value = whole.value - shiftedPart;
  out.errorBound = whole.errorBound + qL * shifted.errorBound +
                   (std::fabs(whole.value) + 2 * std::fabs(shiftedPart)) * kRoundoff;
  return out.errorBound <= tolerance;
}

}  // namespace longestmath

namespace {

// Far below what any figure shows: D(L) is kept to within this.
constexpr long double kTolerance = 1e-13L;
// Below this, D(L) counts as 0, and the lengths beyond need no work.
constexpr long double kNegligible = 1e-30L;
// Two bounds on P(no run of L): no block of L trials in a row may be all
// losses, so it is at most (1 - q^L)^floor(n/L); and each step of the
// recurrence takes at least m = p q^L of what is left, so it is at most
// (1 - m)^(n - L). Once either exponent reaches this, P(no run) < e^-30,
// and D(L) is 1 to within kTolerance. Both fall as L grows.
constexpr long double kCertainRuns = 30;

bool RunsAreCertain(std::int32_t n, double p, double q, std::int32_t L) {
  const long double qL = streakmath::PowInt(q, L);
  return std::floor(static_cast<long double>(n) / L) * qL >= kCertainRuns ||
         static_cast<long double>(n - L) * p * qL >= kCertainRuns;
}

}  // namespace

LongestRun LongestRun::Compute(const TrialSeries& series) {
  LongestRun run(series);
  const std::int32_t n = series.trials();
  const double p = series.p(), q = series.q();
  std::vector<long double>& D = run.atLeast_;
  D.push_back(1);  // L = 0: every series has a longest run of 0 or more
  if (n == 0 || q == 0) {
    // No trial, or no loss: the longest run is 0.
  } else if (p == 0) {
    D.resize(static_cast<std::size_t>(n) + 1, 1.0L);  // all losses: the longest run is n
  } else {
    // D is 1 up to where runs of L are certain, and falls from there. Each
    // length from there on is a closed form where that is exact enough, and
    // a run of the recurrence where it is not; the recurrence's lengths are
    // run together at the end.
    std::int32_t L = 1;
    for (; L <= n && RunsAreCertain(n, p, q, L); ++L) D.push_back(1);
    std::vector<streakmath::NoRunJob> jobs;
    for (; L <= n; ++L) {
      longestmath::ClosedForm closed;
      if (!longestmath::NoRunClosedForm(p, q, L, n, kTolerance, closed)) {
        jobs.push_back({L, q, p, 0});
        D.push_back(1);  // filled in below
        continue;
      }
      const long double atLeast = std::clamp(1 - closed.value, 0.0L, 1.0L);
      if (atLeast < kNegligible) break;
      D.push_back(atLeast);
    }
    streakmath::NoRunSweeper().Sweep(jobs, n);
    for (const streakmath::NoRunJob& job : jobs) {
      D[static_cast<std::size_t>(job.runLength)] = 1.0L - job.noRunAfterTrials;
    }
  }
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

void LongestRun::Summarise() {
  long double sum = 0, weighted = 0;
  for (std::int64_t L = 1; L < End(); ++L) {
    sum += AtLeast(L);
    weighted += static_cast<long double>(2 * L - 1) * AtLeast(L);
  }
  mean_ = sum;
  standardDeviation_ = std::sqrt(std::max(0.0L, weighted - sum * sum));

  long double likeliest = -1;
  for (std::int64_t L = 0; L < End(); ++L) {
    if (Exactly(L) > likeliest) {
      likeliest = Exactly(L);
      mode_ = static_cast<std::int32_t>(L);
    }
  }
  for (std::size_t i = 0; i < kLevels.size(); ++i) {
    std::int64_t L = 0;
    while (1 - AtLeast(L + 1) < kLevels[i]) ++L;
    bounds_[i] = static_cast<std::int32_t>(L);
  }
}

long double DrawdownPercent(std::int64_t length, long double riskPercent) {
  return (1 - std::pow(1 - riskPercent / 100, static_cast<long double>(length))) * 100;
}

long double FixedStakeLoss(std::int64_t length, long double riskPercent) {
  return static_cast<long double>(length) * riskPercent;
}

long double CheckedRiskPercent(long double riskPercent) {
  if (!(riskPercent > InputLimits::kRiskPercent.low &&
        riskPercent < InputLimits::kRiskPercent.high)) {
    throw StreakInputError(
        OutsideRangeMessage("Risk per trial", riskPercent, InputLimits::kRiskPercent) +
        " (both ends excluded)");
  }
  return riskPercent;
}

}  // namespace tumblestat
