// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/streak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "stats/streakmath.h"
#include "tests/support/norun_baseline.h"

namespace tumblestat {
namespace {

using namespace streakmath;

std::vector<StreakRow> Rows(StreakInputs inputs) {
  std::vector<StreakRow> rows;
  ComputeStreakRows(CheckedStreakInputs::From(inputs),
                    [&](const StreakRow& row) { rows.push_back(row); });
  return rows;
}

TEST(ComputeStreakRows, YieldsOneRowPerLengthInIncreasingOrder) {
  const auto rows = Rows({50, 10000, 5, 20});
  ASSERT_EQ(rows.size(), 16u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].runLength, 5 + int(i));
  EXPECT_EQ(rows[0].expected, 156.203125);
  EXPECT_EQ(rows[3].expected, 19.51953125);
  EXPECT_EQ(rows[3].expectedRounded, 20);
  EXPECT_EQ(rows[15].expected, 4991.0 / 1048576);
  EXPECT_TRUE(Rows({50, 10000, 6, 5}).empty());
  EXPECT_EQ(Rows({50, 100000, 5, 5}).at(0).expectedRounded, 1562);
}

TEST(ComputeStreakRows, CountsTruncateTowardZero) {
  const auto rows = Rows({50, 50.9L, 3.7L, 4.2L});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].expected, 3.0625);  // 50 trials, L = 3
}

TEST(ComputeStreakRows, RunsLongerThanTheTrialsCannotHappen) {
  for (long double w : {0.0L, 30.0L, 100.0L}) {
    const auto rows = Rows({w, 50, 49, 60});
    ASSERT_EQ(rows.size(), 12u);
    for (const StreakRow& row : rows) {
      if (row.runLength <= 50) continue;
      EXPECT_EQ(row.expected, 0) << row.runLength;
      EXPECT_EQ(row.expectedRounded, 0);
      EXPECT_EQ(row.probability, 0);
    }
  }
  EXPECT_EQ(Rows({50, 0, 1, 3}).at(2).probability, 0);
}

TEST(ComputeStreakRows, CertainAndImpossibleLosses) {
  for (const StreakRow& row : Rows({0, 50, 1, 50})) {
    EXPECT_EQ(row.expected, 1);
    EXPECT_EQ(row.probability, 100);
  }
  for (const StreakRow& row : Rows({100, 50, 1, 50})) {
    EXPECT_EQ(row.expected, 0);
    EXPECT_EQ(row.probability, 0);
  }
}

TEST(ComputeStreakRows, RunAsLongAsTheTrials) {
  const StreakRow row = Rows({10, 50, 50, 50}).at(0);
  EXPECT_NEAR(row.expected, std::pow(0.9L, 50), 1e-15);
  EXPECT_NEAR(row.probability, 0.5154, 1e-4);
  // 1 - 0.7^300 rounds to exactly 1 as a double, so the chance comes out as 0.
  EXPECT_EQ(Rows({30, 300, 300, 300}).at(0).probability, 0);
}

TEST(StreakMath, NarrowingRoundsTheExtendedValue) {
  EXPECT_EQ(StoreDouble(1.0L + 0x1p-60L), 1.0);
  EXPECT_EQ(StoreDouble(1.0L + 0x1p-52L + 0x1p-60L), 1.0 + 0x1p-52);
  EXPECT_THROW(StoreDouble(1e309L), FloatingPointError);
}

TEST(StreakMath, RoundingIsToEvenAndBounded) {
  EXPECT_EQ(RoundToInt64(2.5), 2);
  EXPECT_EQ(RoundToInt64(3.5), 4);
  EXPECT_EQ(RoundToInt64(-0.3), 0);
  EXPECT_EQ(RoundToInt64(-469.4), -469);
  try {
    RoundToInt64(1e19);
    ADD_FAILURE() << "no error";
  } catch (const FloatingPointError& e) {
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
}

TEST(StreakMath, IntegerPower) {
  EXPECT_EQ(PowInt(0, 0), 1);
  EXPECT_EQ(PowInt(0, 7), 0);
  EXPECT_EQ(PowInt(0.5, 20), 1.0L / 1048576);
  EXPECT_EQ(PowInt(-0.5, 3), -0.125L);
  EXPECT_NEAR(PowInt(0.7L, 300), std::pow(0.7L, 300), 1e-16L * std::pow(0.7L, 300));
}

// The sweep steps many run lengths together, stops each as soon as it can no
// longer change, and reads a shared row of ones where the table would hold
// ones: every result must still equal the straightforward loop to the last
// bit (signed zeros included). Each case reaches one of those paths.
struct SweepCase {
  const char* path;
  long double winPercent;
  int trials;
  std::vector<int> runLengths;
};

class Sweep : public testing::TestWithParam<SweepCase> {};

std::vector<int> Range(int from, int to) {
  std::vector<int> lengths;
  for (int L = from; L <= to; ++L) lengths.push_back(L);
  return lengths;
}

// Once with the program's own check interval, and once looking as often as
// the sweep allows, so that every point where a row may stop is tried.
TEST_P(Sweep, MatchesTheStraightLoopBitForBit) {
  const SweepCase& c = GetParam();
  const auto series = TrialSeries::Checked(c.winPercent, c.trials);
  std::vector<double> table;
  std::vector<double> expected;
  for (const int L : c.runLengths) {
    expected.push_back(NoRunBaseline(series.q(), series.p(), L, c.trials, table));
  }
  for (const std::int64_t interval : {NoRunSweeper::kCheckInterval, std::int64_t{1}}) {
    std::vector<NoRunJob> jobs;
    for (const int L : c.runLengths) jobs.push_back({L, series.q(), series.p(), -1});
    NoRunSweeper(interval).Sweep(jobs, c.trials);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(jobs[i].noRunAfterTrials),
                std::bit_cast<std::uint64_t>(expected[i]))
          << c.path << ", looking every " << interval << " steps: L=" << jobs[i].runLength
          << " gives " << jobs[i].noRunAfterTrials << ", not " << expected[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Sweep,
    testing::Values(
        // Rows that stop at a look: the value settles (L 10 to 53) or falls
        // to zero and the whole look-back window with it (L 1 to 3).
        SweepCase{"stop early", 50, 100000, {1, 2, 3, 10, 30, 53}},
        // Rows whose first value is already their last.
        SweepCase{"final at once", 50, 100000, {54, 60, 300, 99999}},
        // Every step reads 1 (L >= n/2), L = n, and the edge between the two.
        SweepCase{"reads only ones", 1, 3000, {1499, 1500, 1501, 2000, 2999, 3000}},
        // Tiny W: no row settles, the values dip below zero by rounding, and
        // long rows need large tables.
        SweepCase{"never settles", 0.001L, 20000, {1, 3, 100, 6000, 9999, 10000, 10001, 19999}},
        SweepCase{"q rounds to 1", 1e-300L, 5000, {1, 2, 100, 2500, 4999}},
        // Values that end as negative denormals: the smallest value still to
        // be read, not only the largest, decides whether a row may stop.
        SweepCase{"negative tail", 10, 30000, Range(1, 8)},
        SweepCase{"negative tail, W 20", 20, 30000, Range(1, 8)},
        SweepCase{"certain loss", 0, 1000, {1, 7, 999, 1000}},
        SweepCase{"certain win", 100, 1000, {1, 7, 999, 1000}},
        SweepCase{"near-certain win", 99.9L, 5000, {1, 2, 3, 4}},
        // More jobs than lanes, and odd numbers of them: lanes are refilled
        // and the sweep narrows to the jobs left.
        SweepCase{"one job", 37.5L, 5000, {4}},
        SweepCase{"seventeen jobs", 37.5L, 5000, Range(1, 17)},
        SweepCase{"thirty-three jobs", 12.5L, 20000, Range(20, 52)},
        SweepCase{"short series", 50, 13, Range(1, 13)},
        // Jobs of a few dozen steps run on their own; longer ones share lanes.
        SweepCase{"either side of a short job", 50, 100, Range(1, 40)}),
    [](const testing::TestParamInfo<SweepCase>& info) {
      std::string name = info.param.path;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      return name;
    });

TEST(StreakMath, ANegativeZeroIsNeverFinal) {
  // -0 - m * (-0) is +0, so -0 can still change; and a window's smallest and
  // largest value, found by comparison, may be +0 where the window holds -0.
  EXPECT_FALSE(NoRunIsFinal(-0.0, 0.5, 0.0, 0.0));
  EXPECT_TRUE(NoRunIsFinal(0.0, 0.5, -0.0, 0.0));
  EXPECT_TRUE(NoRunIsFinal(0.25, 0.0, -1.0, 1.0));
  EXPECT_FALSE(NoRunIsFinal(1e-20, 1e-3, -1e-17, 0.0));  // a negative x still raises t
}

}  // namespace
}  // namespace tumblestat
