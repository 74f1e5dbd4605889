// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A trailing floor's attempt peak by peak (the renewal over the peaks'
// levels) against every sequence of a few trials played out step by step,
// and against the chain over every state where attempts run long.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "stats/challenge/attempt.h"
#include "stats/challenge/challenge.h"
#include "stats/challenge/peakrenewal.h"
#include "stats/math/cancel.h"

namespace tumblestat {
namespace {

__extension__ using Wide = __int128;

struct StepMove {
  std::int64_t steps, weight;
};

struct PeakCase {
  const char* name;
  std::vector<StepMove> moves;  // in increasing steps
  std::int64_t target, maxLoss;
  bool toStart;  // the floor never rises above the start
  int trials;
};

void PrintTo(const PeakCase& c, std::ostream* out) {
  *out << c.name;
}

// Weights of the sequences that pass and fail at each trial, out of
// total = (sum of weights)^trials.
struct Played {
  std::vector<Wide> passedAt, failedAt;
  Wide total = 1, weightSum = 0;
};

void Play(const PeakCase& c, int k, std::int64_t balance, std::int64_t peak, Wide weight,
          Played& out) {
  if (k == c.trials) return;
  Wide rest = 1;
  for (int j = k + 1; j < c.trials; ++j) rest *= out.weightSum;
  for (const StepMove& move : c.moves) {
    const std::int64_t now = balance + move.steps;
    const std::int64_t high = std::max(peak, now);
    const std::int64_t floor =
        c.toStart ? std::min(high - c.maxLoss, std::int64_t{0}) : high - c.maxLoss;
    const Wide w = weight * move.weight;
    const auto at = static_cast<std::size_t>(k + 1);
    if (now >= c.target) {
      out.passedAt[at] += w * rest;
    } else if (now <= floor) {
      out.failedAt[at] += w * rest;
    } else {
      Play(c, k + 1, now, high, w, out);
    }
  }
}

Played PlayEverySequence(const PeakCase& c) {
  Played out;
  for (const StepMove& move : c.moves) out.weightSum += move.weight;
  for (int k = 0; k < c.trials; ++k) out.total *= out.weightSum;
  out.passedAt.assign(static_cast<std::size_t>(c.trials) + 1, 0);
  out.failedAt.assign(out.passedAt.size(), 0);
  Play(c, 0, 0, 0, 1, out);
  return out;
}

std::vector<Move> ChancesOf(const std::vector<StepMove>& moves) {
  std::int64_t sum = 0;
  for (const StepMove& move : moves) sum += move.weight;
  std::vector<Move> out;
  for (const StepMove& move : moves) {
    out.push_back({move.steps, static_cast<long double>(move.weight) / sum});
  }
  return out;
}

// Trailing to the start with the target past the loss, the floor stops at
// the start once the peak is the loss up: the static floor from there,
// balance by balance.
Locked StaticFloorFrom(const PeakCase& c) {
  return [c](std::int64_t over) {
    AttemptEnds ends(c.trials);
    const std::vector<Move> moves = ChancesOf(c.moves);
    std::map<std::int64_t, long double> now{{c.maxLoss + over, 1.0L}};
    for (int k = 1; k <= c.trials; ++k) {
      std::map<std::int64_t, long double> next;
      const auto at = static_cast<std::size_t>(k);
      for (const auto& [balance, chance] : now) {
        for (const Move& move : moves) {
          const std::int64_t to = balance + move.steps;
          if (to >= c.target) {
            ends.passAt[at] += chance * move.chance;
          } else if (to <= 0) {
            ends.failMaxAt[at] += chance * move.chance;
          } else {
            next[to] += chance * move.chance;
          }
        }
      }
      now = std::move(next);
      for (const auto& cell : now) ends.runningAfter[at] += cell.second;
    }
    return ends;
  };
}

class PeakRenewalPlayedOut : public testing::TestWithParam<PeakCase> {};

TEST_P(PeakRenewalPlayedOut, AgreesWithEverySequence) {
  const PeakCase& c = GetParam();
  const Played played = PlayEverySequence(c);
  PeakLimits limits{c.target, c.maxLoss, c.trials};
  if (c.toStart && c.target > c.maxLoss) limits.lock = c.maxLoss;
  const std::optional<ChallengeReport> report =
      FollowPeakByPeak(ChancesOf(c.moves), limits, std::nullopt, {}, StaticFloorFrom(c));
  ASSERT_TRUE(report);
  const auto share = [&](Wide weight) {
    return static_cast<long double>(weight) / static_cast<long double>(played.total);
  };
  constexpr long double kClose = 1e-15L;
  Wide passed = 0, failed = 0;
  long double running = 0;  // summed over trials 0 to trials - 1
  ASSERT_EQ(report->byTrial.size(), static_cast<std::size_t>(c.trials) + 1);
  std::optional<int> median;
  Wide allPassed = 0;
  for (const Wide w : played.passedAt) allPassed += w;
  for (int k = 0; k <= c.trials; ++k) {
    const auto at = static_cast<std::size_t>(k);
    passed += played.passedAt[at];
    failed += played.failedAt[at];
    if (!median && allPassed > 0 && 2 * passed >= allPassed) median = k;
    if (k < c.trials) running += 1 - share(passed + failed);
    EXPECT_NEAR(report->byTrial[at].passed, share(passed), kClose) << k;
    EXPECT_NEAR(report->byTrial[at].failedMaxLoss, share(failed), kClose) << k;
  }
  EXPECT_NEAR(report->pass, share(passed), kClose);
  EXPECT_NEAR(report->failMaxLoss, share(failed), kClose);
  EXPECT_NEAR(report->unfinished, 1 - share(passed + failed), kClose);
  EXPECT_EQ(report->failDaily, 0);
  EXPECT_NEAR(report->meanTrials, running, 1e-13L);
  EXPECT_EQ(report->medianToPass, median);
  // Where the trials cannot climb to the target, no pass at all.
  if (c.target > static_cast<std::int64_t>(c.trials) * c.moves.back().steps) {
    EXPECT_EQ(report->pass, 0);
  }
  EXPECT_FALSE(report->medianToPassFrom);
  // The static floor's chain is held to 2e-11 of its chances, which leaves
  // a mean length of a few trials 8 or 9 digits.
  EXPECT_GE(report->derivedDigits, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeakRenewalPlayedOut,
    testing::Values(
        // A floor two steps under the peak, reached exactly.
        PeakCase{"OneStepUp", {{-1, 1}, {1, 1}}, 3, 2, false, 12},
        PeakCase{"TwoStepsUp", {{-1, 1}, {2, 1}}, 4, 2, false, 12},
        // Three steps up at most, a scratch of none, a target jumped past.
        PeakCase{"ThreeStepsUpAndAScratch", {{-2, 2}, {0, 1}, {1, 2}, {3, 1}}, 5, 3, false, 9},
        PeakCase{"JumpsPastTheTarget", {{-1, 2}, {3, 1}}, 2, 4, false, 10},
        // Targets more than twice the largest gain up, whose levels come
        // from the first ones by squaring.
        PeakCase{"ThreeStepsUpFarTarget", {{-2, 2}, {0, 1}, {1, 2}, {3, 1}}, 8, 3, false, 9},
        PeakCase{"FiveStepsUp", {{-1, 4}, {5, 1}}, 13, 3, false, 12},
        // Trailing to the start with the target below the loss: never
        // reaches the start, so trails the whole way.
        PeakCase{"TrailingToTheStart", {{-1, 1}, {0, 1}, {1, 2}}, 4, 6, true, 11},
        // Past the loss the floor stays at the start: the peak reaches the
        // lock exactly, or passes it by up to two steps, or jumps from
        // under it to the target.
        PeakCase{"LocksAtTheStart", {{-1, 1}, {1, 1}}, 5, 2, true, 12},
        PeakCase{"LocksOverTheStart", {{-2, 2}, {0, 1}, {1, 2}, {3, 1}}, 6, 2, true, 9},
        PeakCase{"JumpsFromUnderTheLockToTheTarget", {{-1, 2}, {3, 1}}, 3, 2, true, 10},
        PeakCase{"LocksFarUp", {{-2, 2}, {0, 1}, {1, 2}, {3, 1}}, 10, 7, true, 9},
        // Neither passes nor fails within the trials.
        PeakCase{"NeitherWithinTheTrials", {{-1, 1}, {1, 1}}, 20, 15, false, 10}));

// The worked example: {2 : 50, -1 : 50} at 1 %, target 10, loss 5, 200
// trials (from exact rationals).
TEST(PeakRenewal, GivesTheWorkedExample) {
  const std::optional<ChallengeReport> report =
      FollowPeakByPeak({{-1, 0.5L}, {2, 0.5L}}, {10, 5, 200}, std::nullopt, {});
  ASSERT_TRUE(report);
  EXPECT_NEAR(report->pass, 0.72205674931768L, 1e-13L);
  EXPECT_NEAR(report->failMaxLoss, 0.27794325068232L, 1e-13L);
}

ChallengeRules Trailing(const char* risk, long double target, long double maxLoss, int trials,
                        LossRule rule = LossRule::Trailing) {
  ChallengeInputs in;
  in.trials = trials;
  in.riskPercent = GivenNumber(std::stold(risk), risk);
  in.targetPercent = target;
  in.maxLossPercent = maxLoss;
  in.rule = rule;
  in.fee = 100;
  return ChallengeRules::From(in);
}

void ExpectSameAttempt(const ChallengeReport& renewal, const ChallengeReport& chain,
                       long double close) {
  ASSERT_EQ(renewal.byTrial.size(), chain.byTrial.size());
  for (std::size_t k = 0; k < chain.byTrial.size(); ++k) {
    EXPECT_NEAR(renewal.byTrial[k].passed, chain.byTrial[k].passed, close) << k;
    EXPECT_NEAR(renewal.byTrial[k].failedMaxLoss, chain.byTrial[k].failedMaxLoss, close) << k;
  }
  EXPECT_NEAR(renewal.unfinished, chain.unfinished, close);
  EXPECT_NEAR(renewal.meanTrials, chain.meanTrials, 1e-11L * chain.meanTrials);
  EXPECT_EQ(renewal.medianToPass, chain.medianToPass);
  EXPECT_EQ(renewal.p90ToPass, chain.p90ToPass);
  ASSERT_TRUE(renewal.feesPerPass && chain.feesPerPass);
  EXPECT_NEAR(*renewal.feesPerPass, *chain.feesPerPass, 1e-10L * *chain.feesPerPass);
}

// Attempts that run thousands of trials between limits a hundred steps
// apart, where the challenge takes the renewal: every chance by trial as
// the chain over every (peak, depth) gives it, for gains of one, two and
// three steps and a floor trailing to the start. Also the renewal alone.
struct LongCase {
  const char* table;
  const char* risk;
  long double target, maxLoss;
  LossRule rule;
  int trials;
  std::int64_t targetSteps, maxLossSteps;
};

TEST(PeakRenewal, AgreesWithTheChainOverEveryStateWhereAttemptsRunLong) {
  const LongCase cases[] = {
      {"1:50,-1:50", "0.1", 10, 10, LossRule::Trailing, 3000, 100, 100},
      {"2:34,-1:66", "0.1", 10, 10, LossRule::Trailing, 3000, 100, 100},
      {"3:25,-1:75", "0.2", 10, 7, LossRule::Trailing, 2000, 50, 35},
      {"5:20,-1:80", "0.1", 10, 10, LossRule::Trailing, 3000, 100, 100},
      {"1:50,-1:50", "0.1", 8, 10, LossRule::TrailingToStart, 3000, 80, 100},
      // Locked at the start past the loss: through the challenge only.
      {"1:50,-1:50", "0.1", 10, 5, LossRule::TrailingToStart, 3000, 0, 0},
      {"3:25,-1:75", "0.2", 10, 4, LossRule::TrailingToStart, 2000, 0, 0},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.table);
    const OutcomeTable table = OutcomeTable::Parse(c.table);
    const ChallengeRules rules = Trailing(c.risk, c.target, c.maxLoss, c.trials, c.rule);
    const ChallengeReport chain = FollowEveryState(table, rules);
    const std::vector<Move> moves = MovesOf(table);
    if (c.targetSteps > 0) {
      const std::optional<ChallengeReport> renewal =
          FollowPeakByPeak(moves, {c.targetSteps, c.maxLossSteps, c.trials}, rules.fee, {});
      ASSERT_TRUE(renewal);
      ExpectSameAttempt(*renewal, chain, 1e-12L);
    }
    ExpectSameAttempt(ComputeChallenge(table, rules), chain, 1e-12L);
  }
}

// A target ten thousand steps up with a floor 250 under the peak: half a
// million cells more than the chain may hold, none for the renewal. A
// trial gains at most a step (0.1 R, 0.001 %), so within 1,000 trials a
// target past 1,000 steps is never reached, and the chain with one at
// 1,001 steps gives the same attempt.
TEST(PeakRenewal, ComputesWhatTheChainWouldNotHold) {
  const OutcomeTable table = OutcomeTable::Parse("0.1:90,-1:10");
  const ChallengeReport renewal = ComputeChallenge(table, Trailing("0.01", 10, 0.25L, 1000));
  const ChallengeReport chain = FollowEveryState(table, Trailing("0.01", 1.001L, 0.25L, 1000));
  EXPECT_EQ(chain.pass, 0);
  EXPECT_LT(renewal.pass, 1e-15L);
  EXPECT_GT(renewal.failMaxLoss, 0.01L);
  ASSERT_EQ(renewal.byTrial.size(), chain.byTrial.size());
  for (std::size_t k = 0; k < chain.byTrial.size(); ++k) {
    EXPECT_NEAR(renewal.byTrial[k].failedMaxLoss, chain.byTrial[k].failedMaxLoss, 1e-12L) << k;
  }
  EXPECT_NEAR(renewal.meanTrials, chain.meanTrials, 1e-9L);
}

// A fair game at 0.01 % over 10,000 trials passes a target 1,000 steps up
// some 1e-23 of the time: far inside the renewal's bound, which leaves no
// trial by which half the passes are in, and no cost of a pass.
TEST(PeakRenewal, SaysNothingOfPassesItsBoundCannotTell) {
  const ChallengeReport report =
      ComputeChallenge(OutcomeTable::Parse("1:50,-1:50"), Trailing("0.01", 10, 10, 10000));
  EXPECT_LT(report.pass, 1e-12L);
  EXPECT_FALSE(report.medianToPass);
  EXPECT_FALSE(report.p90ToPass);
  EXPECT_FALSE(report.attemptsPerPass);
  EXPECT_FALSE(report.feesPerPass);
  EXPECT_NEAR(report.unfinished, 1, 1e-10L);
}

TEST(PeakRenewal, StopsWhenAsked) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW((void)FollowPeakByPeak({{-1, 0.5L}, {1, 0.5L}}, {1000, 1000, 100000}, std::nullopt,
                                      stop.get_token()),
               Cancelled);
}

}  // namespace
}  // namespace tumblestat
