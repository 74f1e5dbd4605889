// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The longest-run distribution against references that share none of its
// arithmetic: exact counts of fair win/loss sequences, and a chain over the
// number of trailing losses for any win probability.
#include "stats/runs/longestrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stats/inputs/numparse.h"
#include "stats/runs/runtail.h"
#include "stats/text/longesttext.h"
#include "stats/text/report.h"
#include "stats/text/textformat.h"
#include "tests/support/run_oracles.h"

namespace tumblestat {
namespace {

using namespace oracle;

struct Moments {
  long double mean = 0, sd = 0;
  int mode = 0;
  std::vector<int> bounds;
};

Moments From(const AtLeastTable& D) {
  Moments m;
  long double second = 0, best = -1;
  for (std::size_t L = 1; L < D.size(); ++L) {
    m.mean += D[L];
    second += (2.0L * L - 1) * D[L];
  }
  m.sd = std::sqrt(second - m.mean * m.mean);
  for (std::size_t L = 0; L + 1 < D.size(); ++L) {
    if (D[L] - D[L + 1] > best) best = D[L] - D[L + 1], m.mode = static_cast<int>(L);
  }
  for (const long double level : LongestRun::kLevels) {
    int L = 0;
    while (1 - D[L + 1] < level) ++L;
    m.bounds.push_back(L);
  }
  return m;
}

void ExpectAgrees(const LongestRun& run, const AtLeastTable& reference) {
  for (std::size_t L = 0; L < reference.size(); ++L) {
    ASSERT_NEAR(run.AtLeast(static_cast<std::int64_t>(L)), reference[L], 1e-12L) << "L=" << L;
  }
  const Moments expected = From(reference);
  EXPECT_NEAR(run.mean(), expected.mean, 1e-9L * expected.mean);
  EXPECT_NEAR(run.standardDeviation(), expected.sd, 1e-9L * expected.sd + 1e-12L);
  EXPECT_EQ(run.mode(), expected.mode);
  for (std::size_t i = 0; i < LongestRun::kLevels.size(); ++i) {
    EXPECT_EQ(run.bound(i), expected.bounds[i]) << "level " << double(LongestRun::kLevels[i]);
  }
}

LongestRun Longest(long double winPercent, int trials) {
  return LongestRun::Compute(TrialSeries::Checked(winPercent, trials));
}

class LongestRunFairCoin : public testing::TestWithParam<int> {};

TEST_P(LongestRunFairCoin, MatchesExactSequenceCounts) {
  ExpectAgrees(Longest(50, GetParam()), FairAtLeastTable(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Trials, LongestRunFairCoin, testing::Values(1, 2, 7, 30, 64, 100, 120));

struct ChainCase {
  long double winPercent;
  int trials;
};

class LongestRunAnyW : public testing::TestWithParam<ChainCase> {};

TEST_P(LongestRunAnyW, MatchesTheTrailingLossChain) {
  ExpectAgrees(Longest(GetParam().winPercent, GetParam().trials),
               ByChain(GetParam().winPercent, GetParam().trials));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongestRunAnyW,
    testing::Values(ChainCase{45, 500}, ChainCase{30, 20000}, ChainCase{10, 2000},
                    // Small W: the longest run is hundreds, then thousands, of trials.
                    ChainCase{1, 3000}, ChainCase{0.1L, 5000}, ChainCase{0.001L, 3000},
                    // W close to 100: the longest run is 1 or 2.
                    ChainCase{90, 200}, ChainCase{99, 1000}, ChainCase{99.9L, 100000}));

// The chain, checked once against the exact counts it stands in for.
TEST(LongestRunReference, ChainMatchesExactCounts) {
  const AtLeastTable exact = FairAtLeastTable(90), chain = ByChain(50, 90);
  for (std::size_t L = 0; L < exact.size(); ++L) EXPECT_NEAR(chain[L], exact[L], 1e-16L) << L;
}

// The check anyone can look up: the mean longest run of heads in 100 and 200
// tosses of a fair coin.
// Each length's figures are its own, whichever batch computes it: the
// longest run splits its batches of lengths over two threads when they are
// slow, and the report starts its batches at the minimum run length.
struct SplitCase {
  const char* win;
  std::int32_t trials;
  std::int32_t part;  // lengths per part
};
class RunTailsSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(RunTailsSplit, AreTheSameBitsHoweverTheLengthsAreSplit) {
  const SplitCase& c = GetParam();
  const TrialSeries series = TrialSeries::Checked(*ParseReal(c.win, "."), c.trials);
  const auto last = static_cast<std::int32_t>(LongestRun::Compute(series).ListedEnd() - 1);
  for (const TailNeed need : {TailNeed::AtLeast, TailNeed::Both}) {
    const std::vector<RunTail> whole =
        ComputeRunTails(series.p(), series.q(), c.trials, 1, last, need);
    for (std::int32_t from = 1; from <= last; from += c.part) {
      const std::int32_t to = std::min(last, from + c.part - 1);
      const std::vector<RunTail> part =
          ComputeRunTails(series.p(), series.q(), c.trials, from, to, need);
      for (std::int32_t L = from; L <= to; ++L) {
        const RunTail& a = whole[static_cast<std::size_t>(L - 1)];
        const RunTail& b = part[static_cast<std::size_t>(L - from)];
        ASSERT_EQ(a.atLeast, b.atLeast) << c.win << " L " << L;
        ASSERT_EQ(a.none, b.none) << c.win << " L " << L;
      }
    }
  }
}

// Two inputs whose figures changed from run to run on a loaded machine.
INSTANTIATE_TEST_SUITE_P(Table, RunTailsSplit,
                         testing::Values(SplitCase{"0.169", 10283, 32},
                                         SplitCase{"0.894", 16284, 32}, SplitCase{"0.5", 20000, 45},
                                         SplitCase{"45", 5000, 3}, SplitCase{"99.9", 100000, 1}));

TEST(LongestRun, PublishedFairCoinMeans) {
  EXPECT_NEAR(Longest(50, 100).mean(), 5.9918L, 0.00005L);
  EXPECT_NEAR(Longest(50, 200).mean(), 6.98L, 0.005L);
}

TEST(LongestRun, TheExampleTraderReadsTheTrueFigures) {
  const LongestRun run = Longest(45, 500);
  EXPECT_NEAR(run.mean(), 9.53L, 0.005L);
  EXPECT_NEAR(run.standardDeviation(), 2.14L, 0.005L);
  EXPECT_EQ(run.mode(), 9);
  const std::vector<int> bounds = {9, 12, 13, 16, 20};
  for (std::size_t i = 0; i < bounds.size(); ++i) EXPECT_EQ(run.bound(i), bounds[i]);
}

struct Certain {
  long double winPercent;
  int trials;
  int longest;
};

class CertainOutcome : public testing::TestWithParam<Certain> {};

TEST_P(CertainOutcome, IsOneLengthWithCertainty) {
  const auto [w, n, longest] = GetParam();
  const LongestRun run = Longest(w, n);
  EXPECT_EQ(run.mean(), longest);
  EXPECT_EQ(run.standardDeviation(), 0);
  EXPECT_EQ(run.mode(), longest);
  for (std::size_t i = 0; i < LongestRun::kLevels.size(); ++i) EXPECT_EQ(run.bound(i), longest);
  EXPECT_EQ(run.Exactly(longest), 1);
  EXPECT_EQ(run.AtLeast(longest + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CertainOutcome,
                         testing::Values(Certain{0, 1000, 1000}, Certain{0, 100000, 100000},
                                         Certain{100, 1000, 0}, Certain{37, 0, 0},
                                         Certain{0, 0, 0}));

// Where D(L) comes from a closed form, it must print as the report prints
// the same length's probability.
TEST(LongestRun, PrintsAsTheReportColumn) {
  const Separators plain{".", ","};
  for (const long double w : {5.0L, 45.0L, 50.0L, 90.0L}) {
    for (const int n : {60, 700, 10000}) {
      const LongestRun run = Longest(w, n);
      ComputeStreakRows(CheckedStreakInputs::From({w, static_cast<long double>(n), 1, 80}),
                        [&](const StreakRow& row) {
                          EXPECT_EQ(FormatText("%7.2f", {run.AtLeast(row.runLength) * 100}, plain),
                                    FormatText("%7.2f", {row.probability}, plain))
                              << "W=" << double(w) << " n=" << n << " L=" << row.runLength;
                        });
    }
  }
}

TEST(LongestRun, ClosedFormGivesUpWhereCancellationWouldShow) {
  RunTail closed;
  // n <= 2L: one run fits at most, nothing to cancel.
  ASSERT_TRUE(runtail::ClosedFormTail(0.5L, 0.5L, 60, 100, closed));
  EXPECT_NEAR(closed.atLeast, std::ldexp(1.0L, -60) * (1 + 40 * 0.5L), 1e-34L);
  // Many large terms of alternating sign: the recurrence must do it.
  EXPECT_FALSE(runtail::ClosedFormTail(0.5L, 0.5L, 8, 100000, closed));
}

// Rare wins, p (L + 1) < 1: the recurrence's spurious root q dominates the
// true decay, so each method must keep P(no run) relatively on its own way:
// the recurrence by its fresh sums, the closed form by taking p + q = 1
// exactly (q off by its last bit moved this one by 6e-5 of itself).
// Reference: tests/stats/data/run_reference.tsv, W 0.001, n 100000.
TEST(LongestRun, RareWinsKeepATinyNoRunRelatively) {
  const TrialSeries series = TrialSeries::Checked(0.001L, 100000);
  const struct {
    std::int32_t length;
    long double none;
  } cases[] = {{12000, 2.63737828265830137110751079441e-12L},
               {15000, 4.54412795088070466645950605019e-9L}};
  for (const auto& c : cases) {
    const RunTail recurrence =
        runtail::RecurrenceTail(series.p(), series.q(), c.length, 100000, TailNeed::Both);
    EXPECT_NEAR(recurrence.none, c.none, 1e-13L * c.none) << c.length;
    RunTail closed;
    if (runtail::ClosedFormTail(series.p(), series.q(), c.length, 100000, closed)) {
      EXPECT_NEAR(closed.none, c.none, 1e-13L * c.none) << c.length;
    }
  }
}

TEST(Drawdown, CompoundsOnTheBalanceAndAddsAtAFixedStake) {
  EXPECT_NEAR(DrawdownPercent(13, 1), 100 * (1 - std::pow(0.99L, 13)), 1e-15L);
  EXPECT_NEAR(DrawdownPercent(13, 1), 12.2478L, 0.0001L);
  EXPECT_EQ(DrawdownPercent(0, 5), 0);
  EXPECT_NEAR(DrawdownPercent(1, 50), 50, 1e-15L);
  EXPECT_NEAR(FixedStakeLoss(13, 1.5L), 19.5L, 1e-15L);
}

TEST(Drawdown, RiskOutsideItsRangeIsRefused) {
  for (const long double bad : {0.0L, -1.0L, 100.0L, 150.0L, static_cast<long double>(NAN)}) {
    EXPECT_THROW(CheckedRiskPercent(bad), StreakInputError) << double(bad);
  }
  try {
    CheckedRiskPercent(150);
  } catch (const StreakInputError& e) {
    EXPECT_STREQ(e.what(),
                 "Risk per trial 150 is outside the allowed range 0 to 100 (both ends excluded)");
  }
  EXPECT_EQ(CheckedRiskPercent(0.1L), 0.1L);
}

}  // namespace
}  // namespace tumblestat

namespace tumblestat {
namespace {

TEST(LongestRunHeading, ShowsTheDigitsGivenAndOneTrial) {
  const Separators plain{".", ","};
  const auto heading = [&](long double win, int n) {
    return LongestRunHeading(LongestRun::Compute(TrialSeries::Checked(win, n)), plain);
  };
  EXPECT_EQ(heading(0.001L, 1), "Longest losing run in 1 trial at a 0.001% win probability");
  EXPECT_EQ(heading(50, 10000), "Longest losing run in 10,000 trials at a 50.0% win probability");
  EXPECT_EQ(heading(29.74L, 2), "Longest losing run in 2 trials at a 29.74% win probability");
}

}  // namespace
}  // namespace tumblestat
