// SPDX-FileCopyrightText: 2027 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A challenge staked as a share of the balance: the brackets against every
// sequence of a few trials multiplied out in whole numbers, and against a
// simulation of a longer attempt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "stats/challenge/challenge.h"

namespace tumblestat {
namespace {

__extension__ using Wide = __int128;

// A table whose factors 1 + r x are whole hundredths at its risk, so that
// the balance after k trials is a whole number of 100^-k of the start.
struct Hundredths {
  const char* table;
  const char* risk;               // percent
  std::vector<int> factors;       // 100 (1 + r x), in the table's order
  std::vector<long double> odds;  // each outcome's chance, likewise
  int target, maxLoss;            // percent of the start
  int trials;
};

struct Played {
  long double pass = 0, fail = 0, unfinished = 0, meanTrials = 0;
  std::vector<long double> passedBy, failedBy;
};

// Every sequence, each balance compared in integers with the target and
// the floor (reaching either exactly counts).
Played Enumerate(const Hundredths& c) {
  Played played;
  played.passedBy.assign(static_cast<std::size_t>(c.trials) + 1, 0);
  played.failedBy = played.passedBy;
  const auto walk = [&](auto&& self, int k, Wide balance, Wide scale, long double chance) -> void {
    // balance / scale of the start, after k trials.
    if (100 * balance >= (100 + c.target) * scale) {
      played.pass += chance;
      played.passedBy[static_cast<std::size_t>(k)] += chance;
      played.meanTrials += chance * k;
      return;
    }
    if (100 * balance <= (100 - c.maxLoss) * scale) {
      played.fail += chance;
      played.failedBy[static_cast<std::size_t>(k)] += chance;
      played.meanTrials += chance * k;
      return;
    }
    if (k == c.trials) {
      played.unfinished += chance;
      played.meanTrials += chance * k;
      return;
    }
    for (std::size_t i = 0; i < c.factors.size(); ++i) {
      self(self, k + 1, balance * c.factors[i], scale * 100, chance * c.odds[i]);
    }
  };
  walk(walk, 0, 1, 1, 1);
  for (std::size_t k = 1; k < played.passedBy.size(); ++k) {
    played.passedBy[k] += played.passedBy[k - 1];
    played.failedBy[k] += played.failedBy[k - 1];
  }
  return played;
}

ChallengeRules Rules(const char* risk, long double target, long double maxLoss, int trials) {
  ChallengeInputs in;
  in.trials = trials;
  in.riskPercent = GivenNumber(std::stold(risk), risk);
  in.sizing = Sizing::Fraction;
  in.targetPercent = target;
  in.maxLossPercent = maxLoss;
  return ChallengeRules::From(in);
}

// Ties at the target and the floor: at 25 % a win of 1 R is 1.25 of the
// balance and a loss of 0.8 R 0.8 of it, a target of 25 % and a floor
// of 20 % exactly; at 10 %, a loss of 1 R is the floor of 10 % exactly.
// The last case can neither pass nor fail within its trials.
TEST(ShareChallenge, BracketsEverySequencePlayedOut) {
  const Hundredths cases[] = {
      {"2:30,0.5:20,-1:50", "10", {90, 105, 120}, {0.5L, 0.2L, 0.3L}, 10, 10, 8},
      {"2:30,0.5:20,-1:50", "10", {90, 105, 120}, {0.5L, 0.2L, 0.3L}, 30, 25, 10},
      {"1:40,-0.8:35,0.4:25", "25", {80, 110, 125}, {0.35L, 0.25L, 0.4L}, 25, 20, 9},
      {"1:40,-0.8:35,0.4:25", "25", {80, 110, 125}, {0.35L, 0.25L, 0.4L}, 60, 45, 10},
      {"3:10,1:30,-0.5:40,-1:20", "10", {90, 95, 110, 130}, {0.2L, 0.4L, 0.3L, 0.1L}, 40, 19, 7},
      {"3:10,1:30,-0.5:40,-1:20", "10", {90, 95, 110, 130}, {0.2L, 0.4L, 0.3L, 0.1L}, 1000, 90, 3},
  };
  for (const Hundredths& c : cases) {
    const std::string where = std::string(c.table) + " at " + c.risk + "%, target " +
                              std::to_string(c.target) + ", loss " + std::to_string(c.maxLoss) +
                              ", n " + std::to_string(c.trials);
    const Played exact = Enumerate(c);
    const ChallengeReport report = ComputeChallenge(OutcomeTable::Parse(c.table),
                                                    Rules(c.risk, c.target, c.maxLoss, c.trials));
    ASSERT_TRUE(report.bracketed) << where;
    constexpr long double kSlack = 1e-12L;
    EXPECT_LE(std::fabs(report.pass - exact.pass), report.passHalfGap + kSlack) << where;
    EXPECT_LE(std::fabs(report.failMaxLoss - exact.fail), report.failHalfGap + kSlack) << where;
    EXPECT_EQ(report.failDaily, 0) << where;
    EXPECT_LE(std::fabs(report.unfinished - exact.unfinished), report.unfinishedHalfGap + kSlack)
        << where;
    EXPECT_NEAR(report.pass + report.failMaxLoss + report.unfinished, 1, 1e-15L) << where;
    ASSERT_EQ(report.byTrial.size(), static_cast<std::size_t>(c.trials) + 1) << where;
    for (std::size_t i = 0; i < report.byTrial.size(); ++i) {
      const ChallengeReport::Point& point = report.byTrial[i];
      const auto k = static_cast<std::size_t>(point.trial);
      EXPECT_LE(std::fabs(point.passed - exact.passedBy[k]), report.passedHalfGaps[i] + kSlack)
          << where << " trial " << k;
      EXPECT_LE(std::fabs(point.failedMaxLoss - exact.failedBy[k]),
                report.failedHalfGaps[i] + kSlack)
          << where << " trial " << k;
    }
    EXPECT_GE(exact.meanTrials, report.meanTrialsFrom - kSlack) << where;
    EXPECT_LE(exact.meanTrials, report.meanTrials + kSlack) << where;
    // The trials to pass: the first k by which half of the passes are in.
    if (exact.pass > 0) {
      ASSERT_TRUE(report.medianToPass && report.medianToPassFrom) << where;
      int median = 0;
      while (exact.passedBy[static_cast<std::size_t>(median)] < exact.pass / 2) ++median;
      EXPECT_GE(median, *report.medianToPassFrom) << where;
      EXPECT_LE(median, *report.medianToPass) << where;
      EXPECT_GE(1 / exact.pass, *report.attemptsPerPassFrom * (1 - kSlack)) << where;
      EXPECT_LE(1 / exact.pass, *report.attemptsPerPass * (1 + kSlack)) << where;
    }
  }
}

// One table at 1,000 trials against 200,000 attempts simulated, each
// balance multiplied out in 80 bits: within the bracket and five standard
// errors, the bracket itself within the 0.01 percentage points aimed at.
TEST(ShareChallenge, HoldsASimulation) {
  constexpr int kAttempts = 200'000, kTrials = 1000;
  const ChallengeReport report =
      ComputeChallenge(OutcomeTable::Parse("2:28,0.2:20,-1:52"), Rules("1", 10, 10, kTrials));
  std::mt19937_64 generator(20270105);
  std::uniform_int_distribution<int> percent(0, 99);
  long passes = 0, fails = 0;
  for (int a = 0; a < kAttempts; ++a) {
    long double balance = 1;
    for (int k = 0; k < kTrials; ++k) {
      const int draw = percent(generator);
      balance *= draw < 28 ? 1.02L : draw < 48 ? 1.002L : 0.99L;
      if (balance >= 1.1L) {
        ++passes;
        break;
      }
      if (balance <= 0.9L) {
        ++fails;
        break;
      }
    }
  }
  for (const auto& [hits, middle, halfGap] :
       {std::tuple{passes, report.pass, report.passHalfGap},
        std::tuple{fails, report.failMaxLoss, report.failHalfGap}}) {
    const double share = static_cast<double>(hits) / kAttempts;
    const double error = std::sqrt(share * (1 - share) / kAttempts);
    EXPECT_NEAR(share, static_cast<double>(middle), static_cast<double>(halfGap) + 5 * error);
  }
  EXPECT_LE(report.ErrorBound(), 1e-4L);
}

// A bracket's middles by trial never fall and the four ends sum to 1: a
// high end cut to what the other's low end leaves must not rise above a
// later one's (the fuzzer found them falling: a loss of 3.75 R at 3 %).
TEST(ShareChallenge, MiddlesGrowByTrialAndSumToOne) {
  const ChallengeReport report =
      ComputeChallenge(OutcomeTable::Parse("-3.75:80,0.75:20"), Rules("3", 8, 9.5L, 34));
  ASSERT_TRUE(report.bracketed);
  EXPECT_NEAR(report.pass + report.failMaxLoss + report.unfinished, 1, 1e-15L);
  for (std::size_t k = 1; k < report.byTrial.size(); ++k) {
    EXPECT_GE(report.byTrial[k].passed, report.byTrial[k - 1].passed) << k;
    EXPECT_GE(report.byTrial[k].failedMaxLoss, report.byTrial[k - 1].failedMaxLoss) << k;
  }
}

// A floor that trails the peak, or a day's limit, is an amount of money
// below a balance the stake scales: refused, saying what is worked out.
TEST(ShareChallenge, RefusesTheRulesItCannotBracket) {
  const OutcomeTable table = OutcomeTable::Parse("2:50,-1:50");
  ChallengeRules trailing = Rules("1", 10, 5, 100);
  trailing.rule = LossRule::Trailing;
  ChallengeRules daily = Rules("1", 10, 5, 100);
  daily.dailyLoss = ExactDecimal{2, 0};
  daily.perDay = 3;
  for (const ChallengeRules& rules : {trailing, daily}) {
    try {
      ComputeChallenge(table, rules);
      FAIL() << "a rule that cannot be bracketed was worked out";
    } catch (const InputError& error) {
      EXPECT_STREQ(error.what(),
                   "With a share of the balance only a static floor without a daily loss is "
                   "worked out: choose a fixed stake for a trailing floor or a daily loss");
    }
  }
}

}  // namespace
}  // namespace tumblestat
