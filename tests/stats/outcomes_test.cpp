// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A trader's own outcomes: the table as typed, and trade lists as files.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "stats/drawdown/drawdown.h"
#include "stats/drawdown/outcomedrawdown.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/inputs/outcomes.h"
#include "stats/inputs/tradelist.h"

namespace tumblestat {
namespace {

using Reading = ScaledDecimal::Reading;

TEST(ScaledDecimal, ReadsExactlyOrSaysWhyNot) {
  const struct {
    const char* text;
    int decimals;
    char mark;
    Reading reading;
    std::int64_t value;
  } cases[] = {
      {"0.25", 4, '.', Reading::Number, 2500},
      {" -1 ", 4, '.', Reading::Number, -10000},
      {"+2", 4, '.', Reading::Number, 20000},
      {"1.50000", 4, '.', Reading::Number, 15000},  // zeros past the last decimal
      {".5", 4, '.', Reading::Number, 5000},
      {"1,5", 4, ',', Reading::Number, 15000},
      {"33.333334", 6, '.', Reading::Number, 33333334},
      {"1.23456", 4, '.', Reading::TooManyDecimals, 0},
      {"99999999999999999999", 4, '.', Reading::TooLarge, 0},
      {"1e3", 4, '.', Reading::NotANumber, 0},
      {"1.2.3", 4, '.', Reading::NotANumber, 0},
      {".", 4, '.', Reading::NotANumber, 0},
      {"", 4, '.', Reading::NotANumber, 0},
      {"1,5", 4, '.', Reading::NotANumber, 0},
  };
  for (const auto& c : cases) {
    const ScaledDecimal read = ReadScaledDecimal(c.text, c.decimals, c.mark);
    EXPECT_EQ(read.reading, c.reading) << c.text;
    if (c.reading == Reading::Number) {
      EXPECT_EQ(read.value, c.value) << c.text;
    }
  }
}

TEST(OutcomeTable, KeepsTheTableExactly) {
  const OutcomeTable table = OutcomeTable::Parse("2:28, 0.2:20, -1:52");
  EXPECT_EQ(table.outcomes(),
            (std::vector<Outcome>{{-10000, 52000000}, {2000, 20000000}, {20000, 28000000}}));
  EXPECT_EQ(table.totalWeight(), 100000000);
  EXPECT_NEAR(table.Expectancy(), 0.08L, 1e-18L);  // 0.56 + 0.04 - 0.52
  EXPECT_EQ(table.LatticeStep(), 2000);            // 0.2 R
  EXPECT_EQ(table.Text(), "-1 R 52%, 0.2 R 20%, 2 R 28%");
  // Chances that sum to 100 only as decimals, not as binary fractions.
  const OutcomeTable thirds = OutcomeTable::Parse("1:33.333333,-1:33.333333,0:33.333334");
  EXPECT_EQ(thirds.outcomes().size(), 3U);
  EXPECT_EQ(OutcomeTable::Parse("0.1:10,0.2:20,-0.3:70").outcomes().size(), 3U);
}

TEST(OutcomeTable, TheTwoOutcomeGameIsATable) {
  const OutcomeTable game = OutcomeTable::WinLoss("45", "1.5");
  EXPECT_EQ(game.outcomes(), (std::vector<Outcome>{{-10000, 55000000}, {15000, 45000000}}));
  EXPECT_NEAR(game.Expectancy(), 0.125L, 1e-18L);
  EXPECT_EQ(game.LatticeStep(), 5000);
  EXPECT_THROW(OutcomeTable::WinLoss("100", "1.5"), InputError);
  EXPECT_THROW(OutcomeTable::WinLoss("45", "0"), InputError);
}

TEST(OutcomeTable, RefusesWhatIsNotATableNamingTheEntry) {
  std::string tooMany;
  for (int i = 0; i < 65; ++i) tooMany += (i ? "," : "") + std::to_string(i) + ":1";
  const std::pair<std::string, const char*> cases[] = {
      {"2:28,-1:52", "sum to 80%, not 100%"},
      {"1:50,-1:49.999999", "sum to 99.999999%"},
      {"1:50,-1:49.9999999", "Chance of -1 \"49.9999999\" has more than 6 decimals"},
      {"1.23456:50,-1:50", "Result \"1.23456\" has more than 4 decimals"},
      {"101:50,-1:50", "Result 101 is outside -100 to 100 R"},
      {"1:0,-1:100", "Chance of 1 R must be more than 0"},
      {"1:50,1:50", "Result 1 is given twice"},
      {"1:100", "at least 2 outcomes"},
      {"a:50,-1:50", "Result \"a\" is not a decimal number"},
      {"1;50", "\"1;50\" is not R:chance"},
      {"", "\"\" is not R:chance"},
      {tooMany, "at most 64 outcomes"},
  };
  for (const auto& [text, message] : cases) {
    try {
      OutcomeTable::Parse(text);
      ADD_FAILURE() << text;
    } catch (const InputError& error) {
      EXPECT_EQ(error.field(), InputField::Outcomes);
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << text << ": " << error.what();
    }
  }
}

TradeList Read(const std::string& text) {
  std::istringstream in(text);
  return ReadTradeList(in);
}

// Ten trades: four wins of 2 R, 0.5 R twice, a scratch, three losses that
// average 1 R.
constexpr const char* kTenTrades = "2\n2\n2\n2\n0.5\n0.5\n0\n-0.5\n-1\n-1.5\n";

TEST(TradeList, ReadsEachLayoutToTheSameTrades) {
  const std::vector<std::int64_t> expected = {-15000, -10000, -5000, 0, 5000, 20000};
  std::string csv = "date,symbol,r\n", semicolons = "Datum;R\n", bare, pnl = "id,pnl\n";
  std::istringstream lines(kTenTrades);
  std::string value;
  int i = 0;
  while (std::getline(lines, value)) {
    csv += "2026-01-0" + std::to_string(i) + ",XYZ," + value + "\n";
    std::string comma = value;
    for (char& c : comma) c = c == '.' ? ',' : c;
    semicolons += "0" + std::to_string(i) + ".01.2026;" + comma + "\r\n";
    bare += "T" + std::to_string(i) + " " + value + " note\n";
    // In money: one R is the mean loss, (100 + 200 + 300) / 3.
    pnl += std::to_string(i) + "," + std::to_string(std::stold(value) * 200) + "\n";
    ++i;
  }
  for (const std::string& text : {std::string(kTenTrades), csv, semicolons, bare, pnl}) {
    const TradeList list = Read(text);
    std::vector<std::int64_t> results;
    for (const Outcome& outcome : list.outcomes.outcomes()) results.push_back(outcome.r);
    EXPECT_EQ(results, expected) << text;
    EXPECT_EQ(list.trades, 10);
    EXPECT_EQ(list.outcomes.totalWeight(), 10);
    EXPECT_EQ(list.outcomes.outcomes().back().weight, 4);  // equal results merged
    EXPECT_NEAR(list.winShare, 0.6L, 1e-18L);
    EXPECT_NEAR(list.meanWin, 9.0L / 6, 1e-15L);
    EXPECT_NEAR(list.meanLoss, 1, 1e-15L);
    EXPECT_NEAR(list.largestLoss, 1.5L, 1e-15L);
  }
  EXPECT_FALSE(Read(csv).oneR);
  ASSERT_TRUE(Read(pnl).oneR);
  EXPECT_NEAR(*Read(pnl).oneR, 200, 1e-12L);
}

TEST(TradeList, RoundsResultsToAHundredthOfAnR) {
  const TradeList list = Read("r\n1.004\n0.996\n-0.994\n-1\n2.5\n0.003\n1\n1\n1\n-1\n");
  // 1.004 and 0.996 are 1 R; -0.994 is -0.99 R, not -1; 0.003 is nothing.
  EXPECT_EQ(list.outcomes.outcomes(),
            (std::vector<Outcome>{{-10000, 2}, {-9900, 1}, {0, 1}, {10000, 5}, {25000, 1}}));
}

TEST(TradeList, RefusesWithTheLineAndTheReason) {
  const std::pair<std::string, const char*> cases[] = {
      {"r\n1\n-1\n", "at least 10 trades; it has 2"},
      {"r\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n", "no losing trade"},
      {"r\n1\n1\n1\n1\n1\n1\n1\n1\n1\n-0.001\n", "no losing trade"},  // rounds to 0
      {"pnl\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n", "no losing trade"},
      {"r\n1\n-1\nabc\n", "Line 4: \"abc\" is not a number"},
      {"r\n1\n-1\n\n1e99999\n", "Line 5: the value is not finite"},
      {"r\n1\n-1\n150\n1\n1\n1\n1\n1\n1\n1\n", "Line 4: a result beyond -100 to 100 R"},
      {"date,note\n2026,x\n", "Line 1: no column named r or pnl"},
      {"date,r\n2026\n", "Line 2: no value in the column read"},
      {"", "at least 10 trades; it has 0"},
  };
  for (const auto& [text, message] : cases) {
    try {
      Read(text);
      ADD_FAILURE() << text;
    } catch (const InputError& error) {
      EXPECT_EQ(error.field(), InputField::Outcomes);
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << text << ": " << error.what();
    }
  }
#ifndef _WIN32
  // A file that never ends is refused, not read forever.
  try {
    ReadTradeListFile("/dev/zero");
    ADD_FAILURE();
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("/dev/zero is larger than 64 MB"), std::string::npos)
        << error.what();
  }
#endif
  const std::string missing =
      (std::filesystem::temp_directory_path() / "tumblestat-no-such-trades.csv").string();
  try {
    ReadTradeListFile(missing);
    ADD_FAILURE();
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
        << error.what();
  }
}

// The chance that `event` holds for the deepest drawdown from a peak and
// the lowest balance (both in lattice steps, the start at 0) by listing
// every sequence of `trials` outcomes: counts in integers (products of
// whole weights), one division at the end. Shares no arithmetic with the
// chains.
template <typename Event>
long double Enumerated(const OutcomeTable& table, int trials, Event event) {
  const std::int64_t step = table.LatticeStep();
  std::int64_t holding = 0, all = 1;
  for (int t = 0; t < trials; ++t) all *= table.totalWeight();
  const auto walk = [&](auto&& self, int left, std::int64_t balance, std::int64_t peak,
                        std::int64_t deepest, std::int64_t lowest, std::int64_t weight) -> void {
    if (left == 0) {
      if (event(deepest, lowest)) holding += weight;
      return;
    }
    for (const Outcome& outcome : table.outcomes()) {
      const std::int64_t to = balance + outcome.r / step;
      const std::int64_t top = std::max(peak, to);
      self(self, left - 1, to, top, std::max(deepest, top - to), std::min(lowest, to),
           weight * outcome.weight);
    }
  };
  walk(walk, trials, 0, 0, 0, 0, 1);
  return static_cast<long double>(holding) / static_cast<long double>(all);
}

long double EnumeratedReaches(const OutcomeTable& table, int trials, std::int64_t depth) {
  return Enumerated(table, trials,
                    [&](std::int64_t deepest, std::int64_t) { return deepest >= depth; });
}

// Both chains, the drawdown from a peak and the fall below the start, over
// 2 R twice in six, 0.2 R once, -1 R three times (steps of 0.2 R), and over
// whole and half stakes, where depths tie with whole losses.
TEST(FixedStakeChains, EqualEverySequenceListed) {
  const OutcomeTable skewed =
      OutcomeTable::FromResults({20000, 20000, 2000, -10000, -10000, -10000});
  const OutcomeTable halves = OutcomeTable::FromResults({10000, -10000, -10000, 5000});
  for (const OutcomeTable* table : {&skewed, &halves}) {
    for (const int trials : {1, 2, 5, 8}) {
      for (const std::int64_t depth : {1, 2, 4, 5, 10, 15, 16, 40}) {
        const long double drawdown = EnumeratedReaches(*table, trials, depth);
        const long double loss = Enumerated(
            *table, trials, [&](std::int64_t, std::int64_t low) { return -low >= depth; });
        // Chains this short run in doubles: trials (2 outcomes + 2) units in
        // the last place at most, relative.
        const auto near = [](long double exact) { return 1e-14L * exact + 1e-300L; };
        EXPECT_NEAR(FixedStakeDrawdownReaches(*table, trials, depth), drawdown, near(drawdown))
            << table->Text() << " n " << trials << " depth " << depth;
        EXPECT_NEAR(FixedStakeLossReaches(*table, trials, depth), loss, near(loss))
            << table->Text() << " n " << trials << " depth " << depth;
      }
    }
  }
}

// The two-outcome game as a table gives today's engine's chances, with a
// limit that ties with a whole number of losses and one that does not.
TEST(FixedStakeDrawdown, TheTwoOutcomeTableAgreesWithTheGame) {
  const struct {
    const char *win, *payoff;
    int trials;
    long double risk, limit;
    std::int64_t depthSteps;  // the limit in stakes over the lattice step
  } cases[] = {
      {"45", "1.5", 1000, 1, 20, 40},  // 20 stakes in steps of 0.5
      {"45", "1.5", 200, 2, 15, 15},   // 7.5 stakes
      {"55", "2", 500, 1, 12.5, 13},   // 12.5 stakes in steps of 1: 13
      {"30", "3", 300, 5, 50, 10},
      // No edge, and a losing game from far above its floor: the loss
      // chain's band outgrows its first window, and moves.
      {"40", "1.5", 40000, 1, 20, 40},
      {"35", "1.5", 30000, 0.05L, 90, 3600},
  };
  for (const auto& c : cases) {
    const OutcomeTable table = OutcomeTable::WinLoss(c.win, c.payoff);
    const auto inputs =
        CheckedDrawdownInputs::From({std::stold(c.win), static_cast<long double>(c.trials),
                                     std::stold(c.payoff), c.risk, Sizing::Fixed, c.limit});
    const DrawdownReport game = ComputeDrawdown(inputs);
    // Within the error the game's engine promises for its chances.
    EXPECT_NEAR(FixedStakeDrawdownReaches(table, c.trials, c.depthSteps), game.drawdownReachesLimit,
                5e-11L)
        << "W " << c.win << " b " << c.payoff << " n " << c.trials;
    EXPECT_NEAR(FixedStakeLossReaches(table, c.trials, c.depthSteps), game.lossReachesLimit, 5e-11L)
        << "W " << c.win << " b " << c.payoff << " n " << c.trials;
  }
}

// One larger table against a simulation of 10^6 series (2 R 28 %, 0.2 R
// 20 %, -1 R 52 %; a 10 % limit at 1 % a stake, 50 steps of 0.2 R), the
// series walked in whole steps so that ties count as the chains count
// them: within five standard errors.
TEST(FixedStakeChains, AgreeWithASimulation) {
  constexpr int kSeries = 1'000'000, kTrials = 300, kDepth = 50;
  std::mt19937_64 generator(20261217);
  std::uniform_int_distribution<int> percent(0, 99);
  long drawdownHits = 0, lossHits = 0;
  for (int s = 0; s < kSeries; ++s) {
    int balance = 0, peak = 0, deepest = 0, lowest = 0;
    for (int k = 0; k < kTrials; ++k) {
      const int draw = percent(generator);
      balance += draw < 28 ? 10 : draw < 48 ? 1 : -5;
      peak = std::max(peak, balance);
      deepest = std::max(deepest, peak - balance);
      lowest = std::min(lowest, balance);
    }
    drawdownHits += deepest >= kDepth;
    lossHits += -lowest >= kDepth;
  }
  const OutcomeTable table = OutcomeTable::Parse("2:28,0.2:20,-1:52");
  ASSERT_EQ(LimitSteps(table, {1, 0}, {10, 0}), kDepth);
  for (const auto& [simulated, exact] :
       {std::pair{drawdownHits, FixedStakeDrawdownReaches(table, kTrials, kDepth)},
        std::pair{lossHits, FixedStakeLossReaches(table, kTrials, kDepth)}}) {
    const double share = static_cast<double>(simulated) / kSeries;
    const double error = std::sqrt(share * (1 - share) / kSeries);
    EXPECT_NEAR(share, static_cast<double>(exact), 5 * error);
  }
}

// The chains of a journal-like table (40 results from -1.5 R to 7 R in
// hundredths, big gains that take many cells to the peak) against chains
// written plainly in 80 bits, one cell and one result at a time: within
// the error LatticeChainError states, plus the plain chains' own (every
// cell a sum of at most 40 + 700 products a trial, at 2^-64 each), plus
// the mass the loss chain says it let go.
TEST(FixedStakeChains, ManyResultsStayWithinTheirStatedError) {
  std::vector<std::int64_t> results;
  for (int i = 0; i < 40; ++i) results.push_back((i * 37 % 85 - 15) * 1000 + (i % 3) * 100);
  const std::vector<LatticeMove> moves = FixedStakeMoves(OutcomeTable::FromResults(results));
  ASSERT_GT(moves.size(), 30u);
  const auto plainDrawdown = [&](std::int64_t trials, std::int64_t depth) {
    std::vector<long double> now(static_cast<std::size_t>(depth), 0), next(now.size());
    now[0] = 1;
    long double reached = 0;
    for (std::int64_t t = 0; t < trials; ++t) {
      std::fill(next.begin(), next.end(), 0.0L);
      for (std::int64_t d = 0; d < depth; ++d) {
        for (const LatticeMove& move : moves) {
          const std::int64_t to = std::max<std::int64_t>(0, d - move.steps);
          const long double mass = now[static_cast<std::size_t>(d)] * move.chance;
          (to >= depth ? reached : next[static_cast<std::size_t>(to)]) += mass;
        }
      }
      now.swap(next);
    }
    return reached;
  };
  const auto plainLoss = [&](std::int64_t trials, std::int64_t depth) {
    const std::int64_t reach = trials * -moves.front().steps;  // the highest worth keeping
    std::vector<long double> now(static_cast<std::size_t>(depth + reach), 0), next(now.size());
    now[static_cast<std::size_t>(depth - 1)] = 1;  // index = position + depth - 1
    long double reached = 0;
    for (std::int64_t t = 0; t < trials; ++t) {
      std::fill(next.begin(), next.end(), 0.0L);
      for (std::size_t i = 0; i < now.size(); ++i) {
        for (const LatticeMove& move : moves) {
          const std::int64_t to = static_cast<std::int64_t>(i) + move.steps;
          const long double mass = now[i] * move.chance;
          if (to < 0) {
            reached += mass;
          } else if (to < static_cast<std::int64_t>(next.size())) {
            next[static_cast<std::size_t>(to)] += mass;
          }
        }
      }
      now.swap(next);
    }
    return reached;
  };
  const auto plainError = [&](std::int64_t trials) {
    return static_cast<long double>(trials) * (static_cast<long double>(moves.size()) + 702) *
           0x1p-64L;
  };
  for (const std::int64_t depth : {1, 60, 150, 700, 1500}) {
    const long double plain = plainDrawdown(1000, depth);
    const long double stated = LatticeChainError(moves, 1000);
    EXPECT_NEAR(LatticeDrawdownReaches(moves, 1000, depth), plain,
                (stated + plainError(1000)) * plain)
        << "depth " << depth;
  }
  for (const std::int64_t depth : {1, 150, 400}) {
    const long double plain = plainLoss(120, depth);
    long double dropped = 0;
    const long double chain = LatticeLossReaches(moves, 120, depth, {}, &dropped);
    const long double stated = LatticeChainError(moves, 120);
    EXPECT_LE(chain, plain * (1 + stated + plainError(120))) << "depth " << depth;
    EXPECT_GE(chain + dropped, plain * (1 - stated - plainError(120))) << "depth " << depth;
  }
}

TEST(FixedStakeDrawdown, LimitsAndBoundsInLatticeSteps) {
  const OutcomeTable table = OutcomeTable::Parse("2:28,0.2:20,-1:52");  // steps of 0.2 R
  const struct {
    ExactDecimal risk, limit;
    std::int64_t steps;
  } limits[] = {
      {{1, 0}, {20, 0}, 100},    // 20 stakes exactly: a tie counts
      {{15, 1}, {20, 0}, 67},    // 13.33 stakes: 66.67 steps
      {{3, 0}, {6, 1}, 1},       // 0.2 stakes, one step exactly
      {{3, 0}, {61, 2}, 2},      // just past one step
      {{125, 3}, {25, 1}, 100},  // 2.5 / 0.125 = 20 stakes
  };
  for (const auto& c : limits) {
    EXPECT_EQ(LimitSteps(table, c.risk, c.limit), c.steps)
        << c.limit.units << "e-" << c.limit.scale << " over " << c.risk.units << "e-"
        << c.risk.scale;
  }
  // Each bound is the smallest depth the drawdown stays within at its level,
  // checked from both sides against the listed sequences.
  const OutcomeTable halves = OutcomeTable::FromResults({10000, -10000, -10000, 5000});
  const std::vector<long double> levels = {0.5L, 0.9L, 0.99L, 0.999L};
  const std::vector<std::int64_t> bounds = FixedStakeDrawdownBounds(halves, 8, levels);
  ASSERT_EQ(bounds.size(), levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const long double level = levels[i];
    const std::int64_t bound = bounds[i];
    EXPECT_GE(1 - EnumeratedReaches(halves, 8, bound + 1), level) << level;
    if (bound > 0) {
      EXPECT_LT(1 - EnumeratedReaches(halves, 8, bound), level) << level;
    }
  }
}

// A limit no series can reach in its trials takes no chain: a fall of 20 %
// at 0.001 % a stake is 2e8 steps of 0.0001 R, and 1,000 trials lose at most
// 1,000 steps (the chains once spanned the whole depth, for minutes).
TEST(FixedStakeDrawdown, ADepthNoSeriesReachesTakesNoChain) {
  const OutcomeTable table = OutcomeTable::Parse("100:1,-0.0001:99");
  const auto inputs =
      CheckedTableInputs::From(1000, GivenNumber(0.001L, "0.001"), Sizing::Fixed, 20);
  const TableDrawdownReport report =
      ComputeTableDrawdown(table, inputs, {}, BalancePercentiles::Skipped);
  EXPECT_EQ(report.drawdownReachesLimit, 0);
  EXPECT_EQ(report.lossReachesLimit, 0);
  EXPECT_EQ(FixedStakeDrawdownReaches(table, 1000, 1001), 0);
  EXPECT_GT(FixedStakeDrawdownReaches(table, 1000, 1000), 0);  // 0.99^1000, every trial lost
}

// The bounds' search ends on the exact bound from both sides, whether the
// chances fall smoothly (a fine lattice and a long series, where guesses
// along the line and their neighbours decide) or in steps (a few trials).
// The distribution ends at a chance of at most 1e-6, and either at least
// a tenth of that or just past a depth above it.
TEST(FixedStakeDrawdown, SearchesEndOnTheBoundAndTheDistributionJustPastTheTail) {
  const struct {
    const char* table;
    int trials;
  } cases[] = {
      {"2:28,0.2:20,-1:52", 600},         // smooth
      {"1.37:45,0.05:10,-0.93:45", 300},  // a fine lattice
      {"1:50,0.5:20,-1:30", 3},           // steps, and nothing past 3 R
      {"3:30,-1:69.999,-40:0.001", 40},   // a rare deep loss
  };
  const std::vector<long double> levels(DrawdownReport::kLevels.begin(),
                                        DrawdownReport::kLevels.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " over " + std::to_string(c.trials));
    const OutcomeTable table = OutcomeTable::Parse(c.table);
    const std::vector<LatticeMove> moves = FixedStakeMoves(table);
    const auto reaches = [&](std::int64_t depth) {
      return LatticeDrawdownReaches(moves, c.trials, depth, {});
    };
    const std::vector<std::int64_t> bounds = FixedStakeDrawdownBounds(table, c.trials, levels);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_GE(1 - reaches(bounds[i] + 1), levels[i]) << levels[i];
      if (bounds[i] > 0) {
        EXPECT_LT(1 - reaches(bounds[i]), levels[i]) << levels[i];
      }
    }
    const TableDrawdownReport report =
        ComputeTableDrawdown(table, CheckedTableInputs::From(c.trials, GivenNumber(1, "1"),
                                                             Sizing::Fixed, GivenNumber(20, "20")));
    ASSERT_FALSE(report.distribution.empty());
    const long double stepR = static_cast<long double>(table.LatticeStep()) / kOutcomeUnit;
    const auto end = std::llround(report.distribution.back().r / stepR);
    EXPECT_EQ(report.distribution.back().atLeast, reaches(end)) << "the last row is its chain's";
    EXPECT_LE(reaches(end), 1e-6L);
    EXPECT_TRUE(reaches(end) >= 1e-7L || reaches(end - 1) > 1e-6L) << "ends at depth " << end;
    long double last = 1;
    for (const TableDrawdownReport::Point& point : report.distribution) {
      EXPECT_LE(point.atLeast, last) << "at " << point.r << " R";
      last = point.atLeast;
    }
  }
}

TEST(Kelly, MaximisesTheLogGrowthAndIsTheFormulaForTwoOutcomes) {
  for (const auto& [win, payoff] : {std::pair{"45", "1.5"}, std::pair{"60", "1"},
                                    std::pair{"30", "0.5"}, std::pair{"10", "20"}}) {
    const long double p = std::stold(win) / 100, b = std::stold(payoff);
    const std::optional<long double> kelly = KellyPercent(OutcomeTable::WinLoss(win, payoff));
    ASSERT_TRUE(kelly);
    EXPECT_NEAR(*kelly, 100 * (p - (1 - p) / b), 1e-12L) << win << " " << payoff;
  }
  // A table: no stake on a fine grid grows the balance faster.
  const OutcomeTable table = OutcomeTable::Parse("2:28,0.2:20,-1:51,-3:0.5,5:0.5");
  const long double best = *KellyPercent(table) / 100;
  const auto growth = [&](long double f) {
    long double sum = 0;
    for (const Outcome& outcome : table.outcomes()) {
      sum += table.Chance(outcome) * std::log1p(f * table.R(outcome));
    }
    return sum;
  };
  for (long double f = -0.19L; f < 0.33L; f += 0.0005L) {
    EXPECT_GE(growth(best), growth(f) - 1e-15L) << double(f);
  }
  EXPECT_FALSE(KellyPercent(OutcomeTable::Parse("1:50,0.5:50")));  // nothing loses
}

}  // namespace
}  // namespace tumblestat
