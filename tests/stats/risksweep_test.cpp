// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The chance of passing against the risk: the sweep's risks as asked, a
// point worked out with exact rationals, the best risk refined within the
// sweep, and the sweeps refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stats/challenge/risksweep.h"
#include "stats/text/challengetext.h"

namespace tumblestat {
namespace {

ChallengeRules Rules(long double maxLoss, int trials, LossRule rule) {
  ChallengeInputs in;
  in.trials = trials;
  in.riskPercent = 1;
  in.targetPercent = 10;
  in.maxLossPercent = maxLoss;
  in.rule = rule;
  return ChallengeRules::From(in);
}

const OutcomeTable& Game() {
  static const OutcomeTable game = OutcomeTable::WinLoss("50", "2");
  return game;
}

TEST(RiskSweep, PointsBestAndTheWorkedExample) {
  const RiskSweep sweep = RiskSweep::From(0.5L, 2.5L, 0.25L);
  const SweepReport report = SweepChallengeRisk(Game(), Rules(5, 200, LossRule::Static), sweep);
  ASSERT_EQ(report.points.size(), 9u);
  EXPECT_EQ(report.points.front().risk.Value(), 0.5L);
  EXPECT_EQ(report.points.back().risk.Value(), 2.5L);
  // Risk 1 %, target 10, static loss 5, 200 trials: from exact rationals.
  EXPECT_NEAR(report.points[2].pass, 0.91040099734770L, 1e-12L);
  EXPECT_NEAR(report.points[2].fail, 0.08959899733579L, 1e-12L);
  for (const SweepPoint& point : report.points) {
    EXPECT_GE(report.best.pass, point.pass) << point.risk.Value();
    EXPECT_LE(point.pass + point.fail, 1 + 1e-12L);
  }
  // The best is what the challenge gives at its risk, on the 0.01 % grid.
  ChallengeRules at = Rules(5, 200, LossRule::Static);
  at.risk = report.best.risk;
  EXPECT_EQ(ComputeChallenge(Game(), at).pass, report.best.pass);
  const long double hundredths = report.best.risk.Value() * 100;
  EXPECT_NEAR(hundredths, std::round(hundredths), 1e-9L);
}

TEST(RiskSweep, TheBestIsRefinedWithinTheSweepOnly) {
  // Less risk passes more often here: the best is the lowest risk asked,
  // and stays so, though 0.99 % would pass more often still.
  const RiskSweep sweep = RiskSweep::From(1, 3, 0.5L);
  const SweepReport report = SweepChallengeRisk(Game(), Rules(10, 1000, LossRule::Trailing), sweep);
  EXPECT_EQ(report.best.risk.Value(), 1);
  const SweepReport wider = SweepChallengeRisk(Game(), Rules(10, 1000, LossRule::Trailing),
                                               RiskSweep::From(0.5L, 3, 0.5L));
  EXPECT_GT(wider.best.pass, report.best.pass);
  EXPECT_LT(wider.best.risk.Value(), 1);
}

// A lattice of hundredths of an R with a target of 1000 %: at 0.04 % the
// limits are 2.5 million steps from the start, too fine; from 0.08 % they
// are not. The sweep leaves the lowest out, says so, and works out the
// rest; a sweep of nothing but such risks is refused as each one is.
TEST(RiskSweep, RisksTooFineToComputeAreLeftOut) {
  const OutcomeTable fine = OutcomeTable::Parse("1.01:50,-1:50");
  ChallengeInputs in;
  in.trials = 5;
  in.targetPercent = 1000;
  in.maxLossPercent = 10;
  const ChallengeRules rules = ChallengeRules::From(in);
  const SweepReport report = SweepChallengeRisk(fine, rules, RiskSweep::From(0.04L, 0.2L, 0.04L));
  EXPECT_EQ(report.tooFine, 1);
  ASSERT_EQ(report.points.size(), 4u);
  EXPECT_EQ(report.points.front().risk.Value(), 0.08L);
  EXPECT_NE(BestRiskText(report, Separators{}).find("the sweep's risks below 0.08% were too fine"),
            std::string::npos)
      << BestRiskText(report, Separators{});
  EXPECT_THROW(SweepChallengeRisk(fine, rules, RiskSweep::From(0.01L, 0.03L, 0.02L)), TooFineError);
}

TEST(RiskSweep, SweepsThatCannotBeAreRefused) {
  struct Bad {
    long double low, high, step;
    const char* message;
  };
  for (const Bad& bad : {
           Bad{1, 3, 0.7L, "Risk sweep: the step 0.7 does not divide 3 - 1"},
           Bad{3, 1, 0.5L, "Risk sweep: the lowest risk 3 is above the highest 1"},
           Bad{0.001L, 99, 0.001L, "Risk sweep: it would take 99000 risks, more than 2000"},
           Bad{0, 1, 0.1L,
               "The sweep's lowest risk 0 is outside the allowed range 0 to 100 (both ends "
               "excluded)"},
           Bad{1, 2, 0,
               "The sweep's step 0 is outside the allowed range 0 to 100 (both ends "
               "excluded)"},
       }) {
    try {
      RiskSweep::From(bad.low, bad.high, bad.step);
      ADD_FAILURE() << bad.message;
    } catch (const InputError& error) {
      EXPECT_STREQ(error.what(), bad.message);
    }
  }
  EXPECT_EQ(RiskSweep::From(1, 1, 0.5L).Risks().size(), 1u);
  EXPECT_EQ(RiskSweep::From(0.001L, 2, 0.001L).Risks().size(), 2000u);
}

}  // namespace
}  // namespace tumblestat
