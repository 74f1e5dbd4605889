// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine against references that share none of its arithmetic: exact
// counting of win/loss sequences for a fair game, and a Markov chain over the
// current number of trailing losses for any win probability.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stats/streak.h"

namespace tumblestat {
namespace {

__extension__ typedef unsigned __int128 Count;

struct Exact {
  long double noRunFraction;  // sequences with no run of L losses / 2^n
  long double meanRuns;       // runs of L or more losses, averaged over all sequences
};

// Every sequence of n fair trials, counted by trailing losses: `clean` drops a
// sequence once it holds a run of L, `all` caps the count at L and tallies runs.
Exact CountFairSequences(int n, int L) {
  std::vector<Count> clean(L, 0), all(L + 1, 0), runs(L + 1, 0);
  clean[0] = all[0] = 1;
  for (int j = 0; j < n; ++j) {
    std::vector<Count> nextClean(L, 0), nextAll(L + 1, 0), nextRuns(L + 1, 0);
    for (int t = 0; t < L; ++t) {
      nextClean[0] += clean[t];                     // a win
      if (t + 1 < L) nextClean[t + 1] += clean[t];  // a loss that stays short of L
    }
    for (int t = 0; t <= L; ++t) {
      nextAll[0] += all[t];
      nextRuns[0] += runs[t];
      const int after = std::min(t + 1, L);
      nextAll[after] += all[t];
      nextRuns[after] += runs[t] + (t == L - 1 ? all[t] : 0);
    }
    clean.swap(nextClean);
    all.swap(nextAll);
    runs.swap(nextRuns);
  }
  Count cleanTotal = 0, totalRuns = 0;
  for (const Count c : clean) cleanTotal += c;
  for (const Count r : runs) totalRuns += r;
  const long double sequences = std::ldexp(1.0L, n);
  return {static_cast<long double>(cleanTotal) / sequences,
          static_cast<long double>(totalRuns) / sequences};
}

// Probability of one or more runs and the mean number of runs, by a chain over
// the distribution of trailing losses.
Exact Chain(long double winPercent, int n, int L) {
  const long double p = winPercent / 100, q = 1 - p;
  std::vector<long double> state(L + 1, 0);   // index L: a run of L has happened
  std::vector<long double> capped(L + 1, 0);  // the same, but never absorbing
  state[0] = capped[0] = 1;
  long double meanRuns = 0;
  for (int j = 0; j < n; ++j) {
    std::vector<long double> next(L + 1, 0), nextCapped(L + 1, 0);
    next[L] = state[L];
    for (int t = 0; t < L; ++t) {
      next[0] += p * state[t];
      next[t + 1] += q * state[t];
    }
    for (int t = 0; t <= L; ++t) {
      nextCapped[0] += p * capped[t];
      nextCapped[std::min(t + 1, L)] += q * capped[t];
    }
    meanRuns += q * capped[L - 1];
    state.swap(next);
    capped.swap(nextCapped);
  }
  return {1 - state[L], meanRuns};
}

StreakRow RowFor(long double winPercent, int trials, int L) {
  StreakRow found;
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
  EXPECT_NEAR(row.expected, chain.meanRuns, 1e-9 * std::max(1.0L, chain.meanRuns));
}

INSTANTIATE_TEST_SUITE_P(Table, AnyWinProbability,
                         testing::Values(ChainCase{40, 100, 8}, ChainCase{50, 10000, 12},
                                         ChainCase{37.5L, 1000, 1}, ChainCase{37.5L, 1000, 2},
                                         ChainCase{99.9L, 5000, 3}, ChainCase{0.1L, 2000, 100},
                                         ChainCase{10, 50, 50}, ChainCase{73, 3000, 5},
                                         ChainCase{12.5L, 400, 30}, ChainCase{0, 60, 7},
                                         ChainCase{100, 60, 7}));

}  // namespace
}  // namespace tumblestat
