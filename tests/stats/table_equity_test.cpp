// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The balance's percentiles over a table: the sums' percentiles against
// the binomial's exact ones and against sums taken one trial at a time,
// and the brackets against every series played out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stats/drawdown/equity.h"
#include "stats/drawdown/latticesum.h"
#include "stats/drawdown/tableequity.h"
#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"
#include "stats/math/exactlevel.h"

namespace tumblestat {
namespace {

using Int = std::int64_t;

long double Level(std::size_t j) {
  return static_cast<long double>(kEquityPercentiles[j]) / 100;
}

// Whether P(wins <= w) is exactly the level for some w, at W 50: the
// binomial sums are whole numbers over 2^k, exact in 80 bits for k < 64.
bool FairTie(Int k, int percentile) {
  if (k >= 64) return percentile == 50 && k % 2 == 1;
  long double term = 1, below = 0;
  for (Int w = 0; w <= k; ++w) {
    below += term;  // sum of C(k, i) for i <= w
    if (below * 100 == std::ldexp(static_cast<long double>(percentile), static_cast<int>(k))) {
      return true;
    }
    term = term * static_cast<long double>(k - w) / static_cast<long double>(w + 1);
  }
  return false;
}

// Two outcomes: a sum of k moves is the win count's image, whose
// percentiles the binomial engine settles exactly, ties included (W 50's
// median at an odd count is a tie: both places must be given).
TEST(LatticeSum, MatchesTheBinomialsExactPercentiles) {
  struct Case {
    const char* win;
    Int up, down;
  };
  for (const Case c : {Case{"45", 3, -2}, Case{"50", 1, -1}, Case{"37.5", 7, -3}}) {
    const long double p = std::stold(c.win) / 100, q = 1 - p;
    const std::vector<LatticeMove> moves = {{c.down, q}, {c.up, p}};
    const std::vector<Int> counts = {0, 1, 2, 3, 7, 50, 99, 100, 1001, 5000, 9999, 10000};
    const std::vector<SumPercentiles> sums = LatticeSumPercentiles(moves, counts);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const Int k = counts[i];
      for (std::size_t j = 0; j < kEquityPercentiles.size(); ++j) {
        const Int wins = BinomialPercentile(k, p, q, exactlevel::ShortestDecimal(std::stold(c.win)),
                                            kEquityPercentiles[j]);
        const Int exact = c.up * wins + c.down * (k - wins);
        SCOPED_TRACE(std::string("W ") + c.win + " k " + std::to_string(k) + " p" +
                     std::to_string(kEquityPercentiles[j]));
        const bool tie = c.win == std::string("50") && FairTie(k, kEquityPercentiles[j]);
        EXPECT_LE(sums[i][j].low, exact);
        EXPECT_GE(sums[i][j].high, exact);
        if (tie) {
          EXPECT_LT(sums[i][j].low, sums[i][j].high);
        } else {
          EXPECT_EQ(sums[i][j].low, sums[i][j].high);
        }
      }
    }
  }
}

// P(S <= s) for every s from k = 1 to `last`, one trial at a time in 80
// bits: a sum of products of positive numbers, nothing shared with the
// transform.
std::vector<std::pair<Int, std::vector<long double>>> Direct(const std::vector<LatticeMove>& moves,
                                                             const std::vector<Int>& counts) {
  Int least = moves.front().steps, most = moves.front().steps;
  for (const LatticeMove& move : moves) {
    least = std::min(least, move.steps);
    most = std::max(most, move.steps);
  }
  std::vector<std::pair<Int, std::vector<long double>>> out;
  std::vector<long double> cells{1};  // cell c is the sum k least + c
  for (Int k = 1; k <= counts.back(); ++k) {
    std::vector<long double> next(cells.size() + static_cast<std::size_t>(most - least), 0);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      for (const LatticeMove& move : moves) {
        next[c + static_cast<std::size_t>(move.steps - least)] += cells[c] * move.chance;
      }
    }
    cells = std::move(next);
    if (std::find(counts.begin(), counts.end(), k) != counts.end()) {
      std::vector<long double> below(cells.size());
      long double total = 0;
      for (std::size_t c = 0; c < cells.size(); ++c) below[c] = total += cells[c];
      out.emplace_back(k * least, std::move(below));
    }
  }
  return out;
}

TEST(LatticeSum, MatchesSumsTakenOneTrialAtATime) {
  // A table's three outcomes, a lopsided four, and forty spread out as a
  // trade list's would be.
  std::vector<std::vector<LatticeMove>> tables = {
      {{-5, 0.52L}, {1, 0.2L}, {10, 0.28L}},
      {{-40, 0.01L}, {-1, 0.6L}, {2, 0.3L}, {25, 0.09L}},
  };
  std::vector<LatticeMove> many;
  for (int i = 0; i < 40; ++i)
    many.push_back({(i * 37) % 91 - 30, (1 + i % 7) / 155.0L});  // the weights sum to 155
  tables.push_back(many);
  const std::vector<Int> counts = {1, 2, 5, 33, 120, 250};
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const auto sums = LatticeSumPercentiles(tables[t], [&] {
      std::vector<Int> all{0};
      all.insert(all.end(), counts.begin(), counts.end());
      return all;
    }());
    const auto direct = Direct(tables[t], counts);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const auto& [first, below] = direct[i];
      for (std::size_t j = 0; j < kEquityPercentiles.size(); ++j) {
        SCOPED_TRACE("table " + std::to_string(t) + " k " + std::to_string(counts[i]) + " p" +
                     std::to_string(kEquityPercentiles[j]));
        const auto at = std::find_if(below.begin(), below.end(),
                                     [&](long double p) { return p >= Level(j) - 1e-15L; });
        const Int exact = first + (at - below.begin());
        const SumPercentile got = sums[i + 1][j];
        EXPECT_LE(got.low, exact);
        EXPECT_GE(got.high, exact);
        // Left open only where a chance is within the transform's error of
        // the level.
        if (got.low != got.high) {
          const auto near = [&](Int s) {
            return std::fabs(below[static_cast<std::size_t>(s - first)] - Level(j)) <=
                   2 * kSumCdfError;
          };
          bool any = false;
          for (Int s = got.low; s < got.high; ++s) any = any || near(s);
          EXPECT_TRUE(any);
        }
      }
    }
  }
}

// Every series of k trials played out, its balance and chance: the
// percentiles of the balance after k trials.
std::vector<long double> Enumerated(const OutcomeTable& table, const CheckedTableInputs& inputs,
                                    int k) {
  const long double risk = inputs.risk.Value() / 100;
  std::vector<std::pair<long double, long double>> series{{1, 1}};
  for (int trial = 0; trial < k; ++trial) {
    std::vector<std::pair<long double, long double>> next;
    for (const auto& [balance, chance] : series) {
      for (const Outcome& outcome : table.outcomes()) {
        const long double x = risk * table.R(outcome);
        next.emplace_back(inputs.sizing == Sizing::Fixed ? balance + x : balance * (1 + x),
                          chance * table.Chance(outcome));
      }
    }
    series = std::move(next);
  }
  std::sort(series.begin(), series.end());
  std::vector<long double> out;
  for (std::size_t j = 0; j < kEquityPercentiles.size(); ++j) {
    long double below = 0;
    for (const auto& [balance, chance] : series) {
      below += chance;
      if (below >= Level(j) - 1e-15L) {
        out.push_back(balance);
        break;
      }
    }
  }
  return out;
}

// A share of the balance is bracketed, and so is a fixed stake whose
// lattice is too fine for its spread (a step of 0.0001 R against a win of
// 50 R, coarsened): every bracket holds the percentile of the series.
TEST(TableEquity, BracketsHoldEverySeriesPlayedOut) {
  struct Case {
    const char* table;
    const char* risk;
    Sizing sizing;
    int trials;
  };
  for (const Case c : {Case{"2:28,0.2:20,-1:52", "10", Sizing::Fraction, 8},
                       Case{"3:20,0.5:31,-0.7:21,-1:28", "5", Sizing::Fraction, 6},
                       Case{"50:10,-1.0001:90", "1", Sizing::Fixed, 10}}) {
    SCOPED_TRACE(c.table);
    const OutcomeTable table = OutcomeTable::Parse(c.table);
    const auto inputs = CheckedTableInputs::From(c.trials, GivenNumber(std::stold(c.risk), c.risk),
                                                 c.sizing, GivenNumber(20, "20"));
    const TableEquity fan = ComputeTableEquity(table, inputs);
    ASSERT_EQ(fan.high.size(), static_cast<std::size_t>(c.trials + 1));
    EXPECT_NE(fan.low, fan.high);  // bracketed
    for (const EquityPoint& point : fan.high) {
      const auto i = static_cast<std::size_t>(point.trial);
      const std::vector<long double> exact = Enumerated(table, inputs, point.trial);
      for (std::size_t j = 0; j < kEquityPercentiles.size(); ++j) {
        SCOPED_TRACE("k " + std::to_string(point.trial) + " p" +
                     std::to_string(kEquityPercentiles[j]));
        EXPECT_LE(fan.low[i].balance[j], exact[j] * (1 + 1e-15L));
        EXPECT_GE(fan.high[i].balance[j], exact[j] * (1 - 1e-15L));
        EXPECT_LT(fan.high[i].balance[j], fan.low[i].balance[j] * 1.01L);
      }
    }
  }
}

}  // namespace
}  // namespace tumblestat
