// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The largest safe risk and the smallest safe win rate: each answer keeps
// the chance at most the goal and the next grid value does not, checked
// against every sequence of a few trials played out one by one, and at
// many trials against the drawdown engine's own figures at those inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/drawdown/saferisk.h"
#include "stats/inputs/outcomes.h"
#include "stats/math/lastkept.h"

namespace tumblestat {
namespace {

__extension__ using Wide = __int128;

// A result in ten-thousandths of an R and its chance.
struct Draw {
  std::int64_t r;
  long double chance;
};

std::vector<Draw> GameDraws(long double winPercent, std::int64_t payoffUnits) {
  return {{payoffUnits, winPercent / 100}, {-10000, (100 - winPercent) / 100}};
}

// P(the goal's event) over every sequence, with a fixed stake: positions
// in ten-thousandths of an R, depths compared with the limit in integers.
long double FixedByEnumeration(const std::vector<Draw>& draws, int trials, ExactDecimal risk,
                               const SafetyGoal& goal) {
  // depth (1e-4 R) * risk % >= limit %, in integers.
  const auto reaches = [&](std::int64_t depth) {
    return Wide{depth} * risk.units * goal.limit.Denominator() >=
           Wide{goal.limit.units} * 10000 * risk.Denominator();
  };
  long double total = 0;
  const std::function<void(int, std::int64_t, std::int64_t, long double)> play =
      [&](int left, std::int64_t at, std::int64_t peak, long double chance) {
        const std::int64_t depth = goal.of == ChanceOf::Drawdown ? peak - at : -at;
        if (reaches(depth)) {
          total += chance;
          return;
        }
        if (left == 0) return;
        for (const Draw& d : draws) {
          play(left - 1, at + d.r, std::max(peak, at + d.r), chance * d.chance);
        }
      };
  play(trials, 0, 0, 1);
  return total;
}

// The same with a share of the balance, in 80-bit balances (the cases keep
// clear of exact ties).
long double FractionByEnumeration(const std::vector<Draw>& draws, int trials, long double risk,
                                  const SafetyGoal& goal) {
  const long double keep = 1 - goal.limit.Value() / 100;
  long double total = 0;
  const std::function<void(int, long double, long double, long double)> play =
      [&](int left, long double balance, long double peak, long double chance) {
        if (balance <= (goal.of == ChanceOf::Drawdown ? peak : 1) * keep) {
          total += chance;
          return;
        }
        if (left == 0) return;
        for (const Draw& d : draws) {
          const long double next = balance * (1 + risk / 100 * d.r / 10000.0L);
          play(left - 1, next, std::max(peak, next), chance * d.chance);
        }
      };
  play(trials, 1, 1, 1);
  return total;
}

ExactDecimal Dec(std::int64_t units, int scale) {
  return {units, scale};
}

struct GameCase {
  const char* name;
  long double win;
  std::int64_t payoffUnits;  // 1e-4
  int trials;
  Sizing sizing;
  ExactDecimal limit, maxChance;
  ChanceOf of;
};

void PrintTo(const GameCase& c, std::ostream* out) {
  *out << c.name;
}

class SafeRiskFewTrials : public testing::TestWithParam<GameCase> {};

TEST_P(SafeRiskFewTrials, TheAnswerKeepsTheChanceAndTheNextRiskDoesNot) {
  const GameCase& c = GetParam();
  const SafetyGoal goal{c.limit, c.maxChance, c.of};
  const ExactDecimal payoff{c.payoffUnits, 4};
  const SafeAnswer a =
      LargestSafeRisk(TrialSeries::Checked(c.win, c.trials), payoff, c.sizing, goal);
  ASSERT_TRUE(a.answer && a.beyond);
  const auto draws = GameDraws(c.win, c.payoffUnits);
  const auto reference = [&](ExactDecimal risk) {
    return c.sizing == Sizing::Fixed ? FixedByEnumeration(draws, c.trials, risk, goal)
                                     : FractionByEnumeration(draws, c.trials, risk.Value(), goal);
  };
  const long double most = c.maxChance.Value() / 100;
  EXPECT_LE(reference(*a.answer), most + 1e-15L);
  EXPECT_GT(reference(*a.beyond), most);
  EXPECT_NEAR(a.chanceAt, reference(*a.answer), 1e-12L);
  EXPECT_NEAR(a.chanceBeyond, reference(*a.beyond), 1e-12L);
  EXPECT_EQ(a.beyond->units, a.answer->units + 1);
  EXPECT_EQ(a.resolution.scale, a.answer->scale);

  // Every risk below it keeps the chance: a scan of a coarse grid.
  for (std::int64_t k = 1; k <= 20; ++k) {
    const ExactDecimal risk{a.answer->units * k / 20, a.answer->scale};
    if (risk.units > 0) {
      EXPECT_LE(reference(risk), most + 1e-15L) << risk.Value();
    }
  }

  // A fixed stake: the game's search over risks and the table's lattice,
  // one search over depths, give the same answer.
  if (c.sizing == Sizing::Fixed) {
    const OutcomeTable table =
        OutcomeTable::Parse(std::to_string(c.payoffUnits / 10000) + "." +
                            std::to_string(c.payoffUnits % 10000 + 10000).substr(1) + ":" +
                            std::to_string(static_cast<int>(c.win)) +
                            ",-1:" + std::to_string(100 - static_cast<int>(c.win)));
    const SafeAnswer lattice = LargestSafeRisk(table, c.trials, Sizing::Fixed, goal);
    ASSERT_TRUE(lattice.answer);
    EXPECT_EQ(lattice.answer->units, a.answer->units);
    EXPECT_NEAR(lattice.chanceAt, a.chanceAt, 1e-12L);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeRiskFewTrials,
                         testing::Values(GameCase{"Fixed", 55, 20000, 12, Sizing::Fixed, Dec(5, 0),
                                                  Dec(10, 0), ChanceOf::Drawdown},
                                         GameCase{"FixedLoss", 55, 20000, 12, Sizing::Fixed,
                                                  Dec(5, 0), Dec(10, 0), ChanceOf::Loss},
                                         GameCase{"FixedOddPayoff", 40, 15000, 11, Sizing::Fixed,
                                                  Dec(37, 1), Dec(30, 0), ChanceOf::Drawdown},
                                         GameCase{"FixedSmallChance", 60, 12500, 12, Sizing::Fixed,
                                                  Dec(10, 0), Dec(5, 1), ChanceOf::Loss},
                                         GameCase{"Fraction", 55, 20000, 12, Sizing::Fraction,
                                                  Dec(5, 0), Dec(10, 0), ChanceOf::Drawdown},
                                         GameCase{"FractionLoss", 45, 15000, 11, Sizing::Fraction,
                                                  Dec(7, 0), Dec(25, 0), ChanceOf::Loss},
                                         GameCase{"FractionDeep", 52, 10000, 12, Sizing::Fraction,
                                                  Dec(333, 1), Dec(15, 0), ChanceOf::Drawdown}),
                         [](const auto& info) { return std::string(info.param.name); });

// A table of three outcomes with a fixed stake, whose lattice is finer than
// an R, against every sequence.
TEST(SafeRisk, ATablesAnswerAgainstEverySequence) {
  const OutcomeTable table = OutcomeTable::Parse("2:28,0.2:20,-1:52");
  const std::vector<Draw> draws{{20000, 0.28L}, {2000, 0.20L}, {-10000, 0.52L}};
  for (const ChanceOf of : {ChanceOf::Drawdown, ChanceOf::Loss}) {
    const SafetyGoal goal{Dec(3, 0), Dec(20, 0), of};
    const SafeAnswer a = LargestSafeRisk(table, 8, Sizing::Fixed, goal);
    ASSERT_TRUE(a.answer && a.beyond);
    EXPECT_LE(FixedByEnumeration(draws, 8, *a.answer, goal), 0.2L + 1e-15L);
    EXPECT_GT(FixedByEnumeration(draws, 8, *a.beyond, goal), 0.2L);
    EXPECT_NEAR(a.chanceAt, FixedByEnumeration(draws, 8, *a.answer, goal), 1e-12L);
  }
}

// A share of the balance over a trader's own outcomes: bracketed, against
// every sequence played out one by one.
struct ShareCase {
  const char* name;
  const char* table;
  std::vector<Draw> draws;
  int trials;
  SafetyGoal goal;
};

void PrintTo(const ShareCase& c, std::ostream* out) {
  *out << c.name;
}

class SafeShareFewTrials : public testing::TestWithParam<ShareCase> {};

TEST_P(SafeShareFewTrials, KeepsTheGoalUpToTheAnswerAndBracketsItsChances) {
  const ShareCase& c = GetParam();
  const OutcomeTable table = OutcomeTable::Parse(c.table);
  const SafeAnswer a = LargestSafeRisk(table, c.trials, Sizing::Fraction, c.goal);
  ASSERT_TRUE(a.answer && a.beyond);
  EXPECT_EQ(a.resolution.Value(), 0.0001L);
  EXPECT_EQ(a.beyond->units, a.answer->units + 1);
  const auto reference = [&](ExactDecimal risk) {
    return FractionByEnumeration(c.draws, c.trials, risk.Value(), c.goal);
  };
  const long double most = c.goal.maxChance.Value() / 100;
  // Every risk of the grid up to the answer keeps the goal.
  for (std::int64_t u = 1; u <= a.answer->units;
       u += std::max<std::int64_t>(1, a.answer->units / 300)) {
    EXPECT_LE(reference({u, 4}), most) << u;
  }
  EXPECT_LE(reference(*a.answer), most);
  // Each chance given lies within its half-gap of the true one.
  EXPECT_NEAR(a.chanceAt, reference(*a.answer), a.halfGapAt + 1e-12L);
  EXPECT_NEAR(a.chanceBeyond, reference(*a.beyond), a.halfGapBeyond + 1e-12L);
  EXPECT_GT(a.ErrorBound(), 0);
  // The next risk up breaks it, unless the output says its bracket holds it.
  if (!a.beyondUndecided) {
    EXPECT_GT(reference(*a.beyond), most);
  } else {
    EXPECT_LE(a.chanceBeyond - a.halfGapBeyond, most);
    EXPECT_GE(a.chanceBeyond + a.halfGapBeyond, most);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SafeShareFewTrials,
    testing::Values(ShareCase{"ThreeOutcomes",
                              "2:28,0.2:20,-1:52",
                              {{20000, 0.28L}, {2000, 0.20L}, {-10000, 0.52L}},
                              9,
                              {Dec(73, 1), Dec(20, 0), ChanceOf::Drawdown}},
                    ShareCase{"ThreeOutcomesLoss",
                              "2:28,0.2:20,-1:52",
                              {{20000, 0.28L}, {2000, 0.20L}, {-10000, 0.52L}},
                              9,
                              {Dec(73, 1), Dec(10, 0), ChanceOf::Loss}},
                    ShareCase{"APartialLoss",
                              "3:30,0.5:15,-0.4:25,-1.5:30",
                              {{30000, 0.30L}, {5000, 0.15L}, {-4000, 0.25L}, {-15000, 0.30L}},
                              7,
                              {Dec(137, 1), Dec(15, 0), ChanceOf::Drawdown}}),
    [](const auto& info) { return std::string(info.param.name); });

// Why a search may find the answer: a stretch of trials falls by
// -sum ln(1 + r x / 100), convex in r and 0 at r = 0, so once it reaches
// a depth it stays past it as r grows, whatever the outcomes. Played out
// over every sequence of a table with a partial loss, the chance never
// falls with the risk.
TEST(SafeRisk, NoTableGetsSaferWithMoreOfTheBalance) {
  const std::vector<Draw> draws{{30000, 0.30L}, {5000, 0.15L}, {-4000, 0.25L}, {-15000, 0.30L}};
  for (const ChanceOf of : {ChanceOf::Drawdown, ChanceOf::Loss}) {
    const SafetyGoal goal{Dec(137, 1), Dec(15, 0), of};
    long double last = 0;
    for (int units = 25; units <= 6000; units += 25) {  // 0.25 % to 60 %
      const long double chance = FractionByEnumeration(draws, 7, units / 100.0L, goal);
      EXPECT_GE(chance, last - 1e-15L) << units;
      last = chance;
    }
    EXPECT_GT(last, 0.5L);
  }
}

// At hundreds of trials, against the drawdown's own figures at the answer
// and one grid step beyond it.
struct ManyTrials {
  long double win;
  const char* payoff;
  int trials;
  Sizing sizing;
  long double limit, maxChance;
  ChanceOf of;
};

class SafeRiskManyTrials : public testing::TestWithParam<ManyTrials> {};

long double DrawdownChance(const ManyTrials& c, long double win, ExactDecimal risk) {
  DrawdownInputs in;
  in.winPercent = win;
  in.trials = c.trials;
  in.payoff = GivenNumber(std::stold(c.payoff));
  in.riskPercent = GivenNumber(risk.Value());
  in.sizing = c.sizing;
  in.limitPercent = GivenNumber(c.limit);
  const DrawdownReport report = ComputeDrawdown(CheckedDrawdownInputs::From(in));
  return c.of == ChanceOf::Drawdown ? report.drawdownReachesLimit : report.lossReachesLimit;
}

SafetyGoal GoalOf(const ManyTrials& c) {
  DrawdownInputs in;
  in.limitPercent = GivenNumber(c.limit);
  return {CheckedDecimal(InputField::Limit, "Limit", c.limit, {0, 100}, true),
          CheckedDecimal(InputField::MaxChance, "Chance", c.maxChance, {0, 100}, true), c.of};
}

TEST_P(SafeRiskManyTrials, RiskAndWinAgainstTheDrawdownAtTheAnswer) {
  const ManyTrials& c = GetParam();
  const SafetyGoal goal = GoalOf(c);
  const ExactDecimal payoff =
      CheckedDecimal(InputField::Payoff, "Payoff", std::stold(c.payoff), {0.01L, 100}, false);
  const long double most = c.maxChance / 100;

  const SafeAnswer risk =
      LargestSafeRisk(TrialSeries::Checked(c.win, c.trials), payoff, c.sizing, goal);
  ASSERT_TRUE(risk.answer && risk.beyond);
  EXPECT_LE(DrawdownChance(c, c.win, *risk.answer), most);
  EXPECT_GT(DrawdownChance(c, c.win, *risk.beyond), most);

  // The smallest win rate at that risk is at most the win rate it came from.
  const SafeAnswer win = SmallestSafeWin(c.trials, payoff, *risk.answer, c.sizing, goal);
  ASSERT_TRUE(win.answer && win.beyond);
  EXPECT_LE(win.answer->Value(), c.win);
  EXPECT_EQ(win.beyond->units, win.answer->units - 1);
  EXPECT_LE(DrawdownChance(c, win.answer->Value(), *risk.answer), most);
  EXPECT_GT(DrawdownChance(c, win.beyond->Value(), *risk.answer), most);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeRiskManyTrials,
    testing::Values(ManyTrials{55, "2", 500, Sizing::Fixed, 20, 5, ChanceOf::Drawdown},
                    ManyTrials{55, "2", 500, Sizing::Fraction, 20, 5, ChanceOf::Drawdown},
                    ManyTrials{45, "1.5", 2000, Sizing::Fraction, 30, 1, ChanceOf::Loss},
                    ManyTrials{38, "1.7", 1000, Sizing::Fixed, 25, 50, ChanceOf::Drawdown}));

// A share of the balance over two outcomes: the chance never falls as the
// risk grows, which is what lets one search find the answer.
TEST(SafeRisk, AShareOfTheBalanceNeverGetsSaferWithMoreRisk) {
  const TrialSeries series = TrialSeries::Checked(45, 300);
  for (const ChanceOf of : {ChanceOf::Drawdown, ChanceOf::Loss}) {
    long double last = 0;
    for (std::int64_t units = 2500; units <= 200000; units += 2500) {
      const GoalChance chance =
          GameGoalChance(series.p(), series.q(), series.trials(), Dec(15, 1), {units, 4},
                         Sizing::Fraction, {Dec(20, 0), Dec(5, 0), of});
      EXPECT_GE(chance.value, last - 1e-10L) << units;
      last = chance.value;
    }
    EXPECT_GT(last, 0.5L);
  }
}

// A guided search finds what bisection finds, however good or bad its
// guesses (the answer itself, either end, outside the bracket, at random),
// asks no unit twice, and has asked the unit past its answer.
TEST(LastKept, AGuessChangesTheAsksNotTheAnswer) {
  std::mt19937_64 random(20270105);
  for (const std::int64_t answer : {0, 1, 2, 500, 999, 1000}) {
    const std::vector<std::function<std::int64_t(std::int64_t, std::int64_t)>> guesses = {
        [&](std::int64_t, std::int64_t) { return answer; },
        [](std::int64_t lo, std::int64_t) { return lo; },
        [](std::int64_t, std::int64_t hi) { return hi; },
        [](std::int64_t, std::int64_t hi) { return hi + 7; },
        [&](std::int64_t lo, std::int64_t hi) {
          return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
        }};
    for (const auto& guess : guesses) {
      std::set<std::int64_t> asked;
      bool twice = false;
      const auto keeps = [&](std::int64_t u) {
        twice = twice || !asked.insert(u).second;
        return u <= answer;
      };
      const auto found = LastKeptGuided(1, 1000, keeps, guess);
      EXPECT_EQ(found, LastKept(1, 1000, [&](std::int64_t u) { return u <= answer; }));
      EXPECT_FALSE(twice) << answer;
      if (found && *found < 1000) {
        EXPECT_TRUE(asked.count(*found + 1)) << answer;
      }
    }
  }
}

TEST(SafeRisk, NoAnswerAndEveryRisk) {
  // A limit of one millionth of a percent: the smallest stake's first loss.
  const SafeAnswer none = LargestSafeRisk(TrialSeries::Checked(50, 10), Dec(2, 0), Sizing::Fixed,
                                          {Dec(1, 6), Dec(50, 0), ChanceOf::Drawdown});
  EXPECT_FALSE(none.answer);
  ASSERT_TRUE(none.beyond);
  EXPECT_EQ(none.beyond->units, 1);
  EXPECT_NEAR(none.chanceBeyond, 1 - std::pow(0.5L, 10), 1e-12L);
  // One trial won 99.9% of the time: one loss is the only drawdown.
  const SafeAnswer every = LargestSafeRisk(TrialSeries::Checked(99.9L, 1), Dec(2, 0), Sizing::Fixed,
                                           {Dec(50, 0), Dec(1, 0)});
  ASSERT_TRUE(every.answer);
  EXPECT_EQ(every.answer->Value(), 99.999999L);
  EXPECT_FALSE(every.beyond);
  EXPECT_NEAR(every.chanceAt, 0.001L, 1e-15L);
}

}  // namespace
}  // namespace tumblestat
