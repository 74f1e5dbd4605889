// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine against references that share none of its arithmetic: exact
// counting of win/loss sequences for a fair game, and a Markov chain over the
// current number of trailing losses for any win probability.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stats/runs/streak.h"
#include "tests/support/run_oracles.h"

namespace tumblestat {
namespace {

using namespace oracle;

// Checks single rows of the streak table against independently computed figures. RowFor feeds the
// engine through its checked inputs and hands back one row, and each parameterized suite compares
// that row's probability and expected count with an oracle's result for the same trials and
// length. The oracles give the fraction of series without a run, while the engine reports the
// percentage with one, so both tests convert by 100 * (1 - fraction).
StreakRow RowFor(long double winPercent, int trials, int L) {
  StreakRow found;
  // First and last length are both L, so the callback fires once; over a wider range `found` would
  // keep only the last row.
  ComputeStreakRows(
      CheckedStreakInputs::From({winPercent, static_cast<long double>(trials),
                                 static_cast<long double>(L), static_cast<long double>(L)}),
      [&](const StreakRow& row) { found = row; });
  return found;
}

struct Case {
  int trials;
  int runLength;
};

class FairGame : public testing::TestWithParam<Case> {};

TEST_P(FairGame, MatchesExactSequenceCounts) {
  const auto [n, L] = GetParam();
  const Exact exact = CountFairSequences(n, L);
  const StreakRow row = RowFor(50, n, L);
  EXPECT_NEAR(row.probability, 100 * (1 - exact.noRunFraction), 1e-11L);
  // Equality can be exact: at even odds the mean is (n - L + 2) / 2^(L + 1), which a double holds
  // without rounding for these cases. For n = 50, L = 3 that is 49 / 16 = 3.0625.
  EXPECT_EQ(row.expected, static_cast<double>(exact.meanRuns));
}

INSTANTIATE_TEST_SUITE_P(Table, FairGame,
                         testing::Values(Case{50, 1}, Case{50, 2}, Case{50, 3}, Case{50, 4},
                                         Case{50, 5}, Case{50, 6}, Case{82, 4}, Case{100, 7},
                                         Case{100, 99}, Case{100, 100}, Case{120, 11}, Case{64, 13},
                                         Case{90, 45}));

struct ChainCase {
  long double winPercent;
  int trials;
  int runLength;
};

class AnyWinProbability : public testing::TestWithParam<ChainCase> {};

TEST_P(AnyWinProbability, MatchesTheTrailingLossChain) {
  const auto [w, n, L] = GetParam();
  const Exact chain = Chain(w, n, L);
  const StreakRow row = RowFor(w, n, L);
  EXPECT_NEAR(row.probability, 100 * (1 - chain.noRunFraction), 1e-9L);
  // The tolerance is relative above a mean of 1 and absolute below it: 1e-6 for a mean of 1000,
  // 1e-9 for 0.01.
  EXPECT_NEAR(row.expected, chain.meanRuns, 1e-9 * std::max(1.0L, chain.meanRuns));
}

// The last two cases are the degenerate ends: at W 0 the whole series is one losing run (mean 1,
// probability 100), at W 100 both figures are 0.
INSTANTIATE_TEST_SUITE_P(Table, AnyWinProbability,
                         testing::Values(ChainCase{40, 100, 8}, ChainCase{50, 10000, 12},
                                         ChainCase{37.5L, 1000, 1}, ChainCase{37.5L, 1000, 2},
                                         ChainCase{99.9L, 5000, 3}, ChainCase{0.1L, 2000, 100},
                                         ChainCase{10, 50, 50}, ChainCase{73, 3000, 5},
                                         ChainCase{12.5L, 400, 30}, ChainCase{0, 60, 7},
                                         ChainCase{100, 60, 7}));

}  // namespace
}  // namespace tumblestat
