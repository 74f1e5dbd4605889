// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/challenge/attempt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "stats/inputs/inputs.h"

namespace tumblestat {

std::vector<Move> MovesOf(const OutcomeTable& table) {
  const std::int64_t step = table.LatticeStep();
  std::vector<Move> moves;
  for (const Outcome& outcome : table.outcomes()) {
    moves.push_back({outcome.r / step, table.Chance(outcome)});
  }
  return moves;
}

std::int64_t StepsFor(ExactDecimal percent, std::int64_t step, ExactDecimal risk) {
  __extension__ using Wide = __int128;
  const Wide num = Wide{percent.units} * kOutcomeUnit * risk.Denominator();
  const Wide den = Wide{percent.Denominator()} * step * risk.units;
  return static_cast<std::int64_t>((num + den - 1) / den);
}

void RefuseTooFine(std::int64_t target, std::int64_t maxLoss) {
  throw TooFineError(InputField::Target,
                     "These limits are " + std::to_string(target) + " and " +
                         std::to_string(maxLoss) +
                         " steps of the outcomes' lattice from the start: too fine to compute "
                         "(a larger risk per trial, or results with fewer decimals, make it "
                         "coarser)");
}

AttemptEnds::AttemptEnds(std::int32_t trials)
    : passAt(static_cast<std::size_t>(trials) + 1, 0),
      failMaxAt(passAt.size(), 0),
      failDailyAt(passAt.size(), 0),
      runningAfter(passAt.size(), 0) {
  runningAfter[0] = 1;
}

namespace {

// The trials of byTrial, in order.
std::vector<std::int32_t> RecordedTrials(std::int32_t trials) {
  std::vector<std::int32_t> recorded;
  for (std::int32_t k = 0; k <= std::min(trials, kChallengeEveryTrialUpTo); ++k) {
    recorded.push_back(k);
  }
  if (trials > kChallengeEveryTrialUpTo) {
    const std::int32_t rest = trials - kChallengeEveryTrialUpTo;
    const std::int32_t stride = std::max(1, rest / kChallengeLaterPoints);
    for (std::int32_t k = kChallengeEveryTrialUpTo + stride; k < trials; k += stride) {
      recorded.push_back(k);
    }
    recorded.push_back(trials);
  }
  return recorded;
}

// The smallest k with passed[k] >= share * total, the last k where the
// sums' rounding leaves it short.
std::int32_t TrialsToPass(const std::vector<long double>& passed, long double share) {
  const long double level = share * passed.back();
  const auto at = std::lower_bound(passed.begin(), passed.end(), level);
  return static_cast<std::int32_t>(std::min<std::ptrdiff_t>(
      at - passed.begin(), static_cast<std::ptrdiff_t>(passed.size()) - 1));
}

// Sums of rounded terms may pass 1 by a few units in the last place: each
// chance is held within [0, 1], and reads 1 only where the others are
// none at all (a zero is exact: nothing was ever added to it).
void Bound(long double& a, long double& b, long double& c, long double& d) {
  const long double belowOne = std::nextafter(1.0L, 0.0L);
  const auto bounded = [&](long double p, bool othersNone) {
    if (othersNone) return p > 0 ? 1.0L : 0.0L;
    return std::clamp(p, 0.0L, belowOne);
  };
  const long double ends[] = {a, b, c, d};
  const auto none = [&](int except) {
    for (int i = 0; i < 4; ++i) {
      if (i != except && ends[i] > 0) return false;
    }
    return true;
  };
  a = bounded(a, none(0));
  b = bounded(b, none(1));
  c = bounded(c, none(2));
  d = bounded(d, none(3));
}

}  // namespace

void AttemptEnds::HoldAfter(std::int32_t done) {
  // Past a negligible remainder, the chances stay as they are.
  for (std::size_t k = static_cast<std::size_t>(done) + 1; k < runningAfter.size(); ++k) {
    runningAfter[k] = runningAfter[static_cast<std::size_t>(done)];
  }
}

ChallengeReport AttemptEnds::Report(std::int32_t done, std::optional<long double> fee) {
  const auto trials = static_cast<std::int32_t>(passAt.size()) - 1;
  HoldAfter(done);
  ChallengeReport report;
  const std::vector<std::int32_t> recorded = RecordedTrials(trials);
  std::vector<long double> passedBy{0};
  passedBy.reserve(static_cast<std::size_t>(trials) + 1);
  std::size_t next = 0;
  for (std::int32_t k = 0; k <= trials; ++k) {
    const auto at = static_cast<std::size_t>(k);
    report.pass += passAt[at];
    report.failMaxLoss += failMaxAt[at];
    report.failDaily += failDailyAt[at];
    if (k > 0) passedBy.push_back(report.pass);
    if (k < trials) report.meanTrials += runningAfter[at];
    if (next < recorded.size() && recorded[next] == k) {
      ChallengeReport::Point point{k, report.pass, report.failMaxLoss, report.failDaily};
      long double running = runningAfter[at];
      Bound(point.passed, point.failedMaxLoss, point.failedDaily, running);
      report.byTrial.push_back(point);
      ++next;
    }
  }
  report.unfinished = runningAfter.back();
  Bound(report.pass, report.failMaxLoss, report.failDaily, report.unfinished);
  if (report.pass > 0) {
    report.medianToPass = TrialsToPass(passedBy, 0.5L);
    report.p90ToPass = TrialsToPass(passedBy, 0.9L);
    report.attemptsPerPass = 1 / report.pass;
    if (fee) report.feesPerPass = *fee / report.pass;
  }
  return report;
}

ChallengeReport BracketedReport(const AttemptEnds& slower, const AttemptEnds& faster,
                                long double error, std::optional<long double> fee) {
  const auto trials = static_cast<std::int32_t>(slower.passAt.size()) - 1;
  // After each trial k: the chance of having passed and of having failed,
  // each between two ends, and so what still runs.
  struct Ends {
    static long double within(long double p) { return std::clamp(p, 0.0L, 1.0L); }
    long double passedLow = 0, passedHigh = 0, failedLow = 0, failedHigh = 0;
    long double RunningLow() const { return within(1 - passedHigh - failedHigh); }
    long double RunningHigh() const { return within(1 - passedLow - failedLow); }
  };
  std::vector<Ends> by(static_cast<std::size_t>(trials) + 1);
  long double slowPassed = 0, slowFailed = 0, fastPassed = 0, fastFailed = 0;
  for (std::size_t k = 0; k < by.size(); ++k) {
    slowPassed += slower.passAt[k];
    slowFailed += slower.failMaxAt[k] + slower.failDailyAt[k];
    fastPassed += faster.passAt[k];
    fastFailed += faster.failMaxAt[k] + faster.failDailyAt[k];
    Ends& at = by[k];
    at = {Ends::within(slowPassed * (1 - error)), Ends::within(fastPassed * (1 + error)),
          Ends::within(fastFailed * (1 - error)), Ends::within(slowFailed * (1 + error))};
    // What has passed has not failed: each high end is at most one less
    // the other's low end, so the middles never sum past 1.
    at.passedHigh = std::max(at.passedLow, std::min(at.passedHigh, 1 - at.failedLow));
    at.failedHigh = std::max(at.failedLow, std::min(at.failedHigh, 1 - at.passedLow));
  }
  // What has passed by trial k has passed by any later trial: a high end
  // is never above a later one's, which keeps the middles growing.
  for (std::size_t k = by.size() - 1; k-- > 0;) {
    by[k].passedHigh = std::max(by[k].passedLow, std::min(by[k].passedHigh, by[k + 1].passedHigh));
    by[k].failedHigh = std::max(by[k].failedLow, std::min(by[k].failedHigh, by[k + 1].failedHigh));
  }
  ChallengeReport report;
  report.bracketed = true;
  const auto middle = [](long double low, long double high) { return low + (high - low) / 2; };
  const Ends& last = by.back();
  report.pass = middle(last.passedLow, last.passedHigh);
  report.passHalfGap = (last.passedHigh - last.passedLow) / 2;
  report.failMaxLoss = middle(last.failedLow, last.failedHigh);
  report.failHalfGap = (last.failedHigh - last.failedLow) / 2;
  // What runs on is what neither passes nor fails: the middles sum to 1
  // (a chain's passes and fails never do more than that), and the true
  // share lies within the two half-gaps together of it.
  report.unfinished = std::clamp(1 - report.pass - report.failMaxLoss, 0.0L, 1.0L);
  report.unfinishedHalfGap = report.passHalfGap + report.failHalfGap;
  for (std::int32_t k = 0; k < trials; ++k) {
    report.meanTrialsFrom += by[static_cast<std::size_t>(k)].RunningLow();
    report.meanTrials += by[static_cast<std::size_t>(k)].RunningHigh();
  }
  for (const std::int32_t k : RecordedTrials(trials)) {
    const Ends& at = by[static_cast<std::size_t>(k)];
    report.byTrial.push_back(
        {k, middle(at.passedLow, at.passedHigh), middle(at.failedLow, at.failedHigh), 0});
    report.passedHalfGaps.push_back((at.passedHigh - at.passedLow) / 2);
    report.failedHalfGaps.push_back((at.failedHigh - at.failedLow) / 2);
  }
  // The share of the passes in by trial k lies between its low end over the
  // highest total and its high end over the lowest: the first k that
  // surely reaches a share, and the first that may.
  if (last.passedLow > 0) {
    const auto first = [&](long double share, bool surely) {
      for (std::int32_t k = 1; k <= trials; ++k) {
        const Ends& at = by[static_cast<std::size_t>(k)];
        if (surely ? at.passedLow >= share * last.passedHigh
                   : at.passedHigh >= share * last.passedLow) {
          return k;
        }
      }
      return trials;
    };
    report.medianToPass = first(0.5L, true);
    report.medianToPassFrom = first(0.5L, false);
    report.p90ToPass = first(0.9L, true);
    report.p90ToPassFrom = first(0.9L, false);
    report.attemptsPerPass = 1 / last.passedLow;
    report.attemptsPerPassFrom = 1 / last.passedHigh;
    if (fee) {
      report.feesPerPass = *fee / last.passedLow;
      report.feesPerPassFrom = *fee / last.passedHigh;
    }
  }
  return report;
}

long double ChallengeReport::ErrorBound() const {
  long double most = std::max({passHalfGap, failHalfGap, unfinishedHalfGap});
  for (const long double gap : passedHalfGaps) most = std::max(most, gap);
  for (const long double gap : failedHalfGaps) most = std::max(most, gap);
  return most;
}

}  // namespace tumblestat
