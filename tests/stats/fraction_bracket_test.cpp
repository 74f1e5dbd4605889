// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "stats/drawdown/fractionlattice.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/inputs/outcomes.h"

namespace tumblestat {
namespace {

// A table whose factors 1 + r x are whole hundredths, so that every
// balance over n trials is a whole number of 100^-n of the start.
struct Hundredths {
  const char* table;
  const char* risk;             // percent
  std::vector<int> factors;     // 100 (1 + r x), in the table's order
  std::vector<double> chances;  // likewise
};

struct Enumerated {
  long double drawdown = 0, loss = 0;
  std::vector<std::pair<long double, long double>> deepest;  // (MDD in percent, chance)
};

// Every sequence of `trials`, compared in integers: a drawdown of X % or
// more is 100 balance <= (100 - X) peak, reaching the limit exactly counting.
Enumerated Enumerate(const Hundredths& c, int trials, int limit) {
  Enumerated result;
  std::vector<int> at(static_cast<std::size_t>(trials), 0);
  const std::size_t outcomes = c.factors.size();
  std::int64_t scale = 1;
  for (int t = 0; t < trials; ++t) scale *= 100;
  while (true) {
    std::int64_t balance = scale, peak = scale;  // in 100^-trials of the start
    long double chance = 1, deepest = 0;
    bool drawdown = false, loss = false;
    for (int t = 0; t < trials; ++t) {
      const auto i = static_cast<std::size_t>(at[static_cast<std::size_t>(t)]);
      balance = balance / 100 * c.factors[i];
      chance *= c.chances[i];
      peak = std::max(peak, balance);
      drawdown = drawdown || 100 * balance <= (100 - limit) * peak;
      loss = loss || 100 * balance <= (100 - limit) * scale;
      deepest = std::max(
          deepest, 100 * (1 - static_cast<long double>(balance) / static_cast<long double>(peak)));
    }
    result.drawdown += drawdown ? chance : 0;
    result.loss += loss ? chance : 0;
    result.deepest.emplace_back(deepest, chance);
    std::size_t t = 0;
    while (t < at.size() && ++at[t] == static_cast<int>(outcomes)) at[t++] = 0;
    if (t == at.size()) break;
  }
  return result;
}

// The smallest drawdown m taken with P(MDD <= m) >= level.
long double ExactBound(std::vector<std::pair<long double, long double>> deepest,
                       long double level) {
  std::sort(deepest.begin(), deepest.end());
  long double below = 0;
  for (std::size_t i = 0; i < deepest.size(); ++i) {
    below += deepest[i].second;
    const bool last = i + 1 == deepest.size() || deepest[i + 1].first > deepest[i].first + 1e-12L;
    if (last && below >= level - 1e-15L) return deepest[i].first;
  }
  return deepest.back().first;
}

CheckedTableInputs Inputs(int trials, const char* risk, int limit) {
  return CheckedTableInputs::From(trials, GivenNumber(std::stold(risk), risk), Sizing::Fraction,
                                  GivenNumber(limit, std::to_string(limit)));
}

// The brackets hold the exact chances and bounds, ties included: at 25 % a
// stake 1.25 x 0.8 is the start again, and a loss of 0.8 R is a 20 % fall
// exactly (a tie only the upper chain counts, so its chance widens the gap).
TEST(FractionBracket, HoldsEverySequenceListed) {
  const Hundredths cases[] = {
      {"2:30,0.5:20,-1:50", "10", {90, 105, 120}, {0.5, 0.2, 0.3}},
      {"1:40,-0.8:35,0.4:25", "25", {80, 110, 125}, {0.35, 0.25, 0.4}},
      {"3:10,1:30,-0.5:40,-1:20", "10", {90, 95, 110, 130}, {0.2, 0.4, 0.3, 0.1}},
  };
  for (const Hundredths& c : cases) {
    const OutcomeTable table = OutcomeTable::Parse(c.table);
    for (const int trials : {1, 3, 6}) {
      for (const int limit : {10, 20, 36}) {
        const Enumerated exact = Enumerate(c, trials, limit);
        const TableDrawdownReport report =
            ComputeTableDrawdown(table, Inputs(trials, c.risk, limit));
        const std::string where = std::string(c.table) + " at " + c.risk + "%, n " +
                                  std::to_string(trials) + ", limit " + std::to_string(limit);
        ASSERT_TRUE(report.bracketed);
        EXPECT_LE(std::fabs(report.drawdownReachesLimit - exact.drawdown),
                  report.drawdownHalfGap + 1e-15L)
            << where;
        EXPECT_LE(std::fabs(report.lossReachesLimit - exact.loss), report.lossHalfGap + 1e-15L)
            << where;
        long double last = 1;
        for (const TableDrawdownReport::Point& point : report.distribution) {
          long double atLeast = 0;
          for (const auto& [deepest, chance] : exact.deepest) {
            atLeast += deepest >= point.percent ? chance : 0;
          }
          EXPECT_LE(std::fabs(point.atLeast - atLeast), point.halfGap + 1e-15L)
              << where << " at " << point.percent << "%";
          EXPECT_LE(point.atLeast, last);
          last = point.atLeast;
        }
        for (std::size_t i = 0; i < DrawdownReport::kLevels.size(); ++i) {
          const long double bound = ExactBound(exact.deepest, DrawdownReport::kLevels[i]);
          EXPECT_LE(report.boundLowPercent[i], bound + 1e-9L) << where << " level " << i;
          EXPECT_GE(report.boundPercent[i], bound - 1e-9L) << where << " level " << i;
        }
      }
    }
  }
}

// One table at 1,000 trials against 200,000 simulated series, each balance
// multiplied out in 80 bits: within the bracket and five standard errors,
// each bracket within the 0.01 percentage points aimed at (the fall below
// the start, whose rounding adds up over the whole series, too).
TEST(FractionBracket, HoldsASimulation) {
  constexpr int kSeries = 200'000, kTrials = 1000;
  const OutcomeTable table = OutcomeTable::Parse("2:28,0.2:20,-1:52");
  const TableDrawdownReport report = ComputeTableDrawdown(table, Inputs(kTrials, "2", 20));
  std::mt19937_64 generator(20261217);
  std::uniform_int_distribution<int> percent(0, 99);
  long drawdownHits = 0, lossHits = 0;
  for (int s = 0; s < kSeries; ++s) {
    long double balance = 1, peak = 1;
    bool drawdown = false, loss = false;
    for (int k = 0; k < kTrials; ++k) {
      const int draw = percent(generator);
      balance *= draw < 28 ? 1.04L : draw < 48 ? 1.004L : 0.98L;
      peak = std::max(peak, balance);
      drawdown = drawdown || balance <= 0.8L * peak;
      loss = loss || balance <= 0.8L;
    }
    drawdownHits += drawdown;
    lossHits += loss;
  }
  for (const auto& [hits, middle, halfGap] :
       {std::tuple{drawdownHits, report.drawdownReachesLimit, report.drawdownHalfGap},
        std::tuple{lossHits, report.lossReachesLimit, report.lossHalfGap}}) {
    const double share = static_cast<double>(hits) / kSeries;
    const double error = std::sqrt(share * (1 - share) / kSeries);
    EXPECT_NEAR(share, static_cast<double>(middle), static_cast<double>(halfGap) + 5 * error);
    EXPECT_LE(halfGap, kFractionHalfGap);
  }
}

// Each chain takes the lattice whose rounding drifts least: still below
// (deeper) or above (shallower) every move in the log of the balance, but
// drifting a small part of what the lattice asked for would, which is what
// narrows the bracket over long series.
TEST(FractionBracket, EachChainTakesTheLatticeThatDriftsLeast) {
  const OutcomeTable table = OutcomeTable::Parse("2:28,0.2:20,-1:52");
  constexpr std::int64_t kAsked = 1000;
  const FractionLattice lattice(table, {1, 0}, kAsked);
  const long double anchor = -std::log1p(-0.01L);  // -1 R, the most frequent
  // The drift of moves of `steps` on a lattice of `step`, and whether each
  // lies on its side of the true move.
  const auto drift = [&](const std::vector<LatticeMove>& moves, long double step, int toward) {
    long double total = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const Outcome& outcome = table.outcomes()[i];
      const long double exact = std::log1p(0.01L * table.R(outcome));
      const long double rounded = static_cast<long double>(moves[i].steps) * step;
      EXPECT_LE(toward * (exact - rounded), 1e-15L) << "outcome " << i << " toward " << toward;
      total += table.Chance(outcome) * std::fabs(exact - rounded);
    }
    return total;
  };
  const auto asked = [&](int toward) {
    const long double step = anchor / kAsked;
    long double total = 0;
    for (const Outcome& outcome : table.outcomes()) {
      const long double steps = std::log1p(0.01L * table.R(outcome)) / step;
      const long double rounded = toward < 0 ? std::floor(steps) : std::ceil(steps);
      total += table.Chance(outcome) * std::fabs(steps - rounded) * step;
    }
    return total;
  };
  // One step of each lattice, from the fall of one step in percent.
  const long double deeperStep = -std::log1p(-lattice.DeeperPercent(1) / 100);
  const long double shallowerStep = -std::log1p(-lattice.ShallowerPercent(1) / 100);
  EXPECT_GE(deeperStep, anchor / kAsked * (1 - 1e-12L));
  EXPECT_LE(drift(lattice.deeper(), deeperStep, -1), 0.2L * asked(-1));
  EXPECT_LE(drift(lattice.shallower(), shallowerStep, +1), 0.2L * asked(+1));
}

// A rare win of 100 R beside a frequent loss of 0.0001 R, at 0.001 %: the
// loss moves the log of the balance by 1e-9, a millionth of the win. A step
// that is a fraction of the loss's would put a 20 % fall billions of steps
// deep (the chains once asked for gigabytes and were killed); the lattice
// takes its step from the win instead, and still brackets every sequence.
TEST(FractionBracket, KeepsTheLatticeSmallBesideAFarLargerMove) {
  const OutcomeTable table = OutcomeTable::Parse("100:1,-0.0001:99");
  const FractionLattice lattice(table, {1, 3}, 8);
  for (const auto* moves : {&lattice.deeper(), &lattice.shallower()}) {
    for (const LatticeMove& move : *moves) EXPECT_LE(std::abs(move.steps), 8) << move.steps;
  }
  constexpr int kTrials = 4;
  const TableDrawdownReport report = ComputeTableDrawdown(table, Inputs(kTrials, "0.001", 20));
  // No series of four trials falls 20 %; the deepest falls 4e-9 of a peak.
  EXPECT_LE(report.drawdownReachesLimit - report.drawdownHalfGap, 0);
  EXPECT_LE(report.lossReachesLimit - report.lossHalfGap, 0);
  const long double deepest = 100 * -std::expm1(4 * std::log1p(-1e-9L));
  for (std::size_t i = 0; i < DrawdownReport::kLevels.size(); ++i) {
    EXPECT_LE(report.boundLowPercent[i], deepest) << i;
    EXPECT_GE(report.boundPercent[i], 0) << i;
  }
}

TEST(FractionBracket, RefusesAnOutcomeThatTakesTheWholeBalance) {
  const OutcomeTable table = OutcomeTable::Parse("2:50,-25:50");
  EXPECT_NO_THROW(FractionLattice(table, {399, 2}, 8));  // 3.99 %: 99.75 % of it
  try {
    FractionLattice(table, {4, 0}, 8);
    FAIL() << "a loss of the whole balance was accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(error.field(), InputField::Outcomes);
    EXPECT_STREQ(error.what(),
                 "The outcome -25 R would take the whole balance or more at a stake of 4% of it");
  }
}

}  // namespace
}  // namespace tumblestat
