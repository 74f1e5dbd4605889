// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/runs/streak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "stats/runs/runtail.h"
#include "stats/runs/streakmath.h"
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
  // The chance is 0.7^300 itself, tiny but not 0.
  EXPECT_NEAR(Rows({30, 300, 300, 300}).at(0).probability, std::pow(0.7L, 300) * 100,
              1e-15L * std::pow(0.7L, 300) * 100);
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

// The engine stops each length as soon as it has settled, and takes a
// closed form where that is exact enough: every figure must still agree
// with the straightforward loop to within the rounding of a full run. Each
// case reaches one of those paths.
struct PathCase {
  const char* path;
  long double winPercent;
  int trials;
  std::vector<int> runLengths;
};

class EnginePaths : public testing::TestWithParam<PathCase> {};

std::vector<int> Range(int from, int to) {
  std::vector<int> lengths;
  for (int L = from; L <= to; ++L) lengths.push_back(L);
  return lengths;
}

// Relative, down to the smallest double; below that both must vanish. Where
// p < 1 / (L + 1), the recurrence's spurious root q dominates and a tiny
// `none` keeps only its absolute accuracy, in the yardstick as in the engine.
void ExpectClose(long double expected, long double actual, const std::string& what,
                 bool relative = true) {
  if (!relative) {
    EXPECT_LE(std::fabs(actual - expected), 1e-15L) << what;
  } else if (std::fabs(expected) < 1e-300L) {
    EXPECT_LT(std::fabs(actual), 1e-300L) << what;
  } else {
    EXPECT_LE(std::fabs(actual - expected), 1e-13L * std::fabs(expected))
        << what << ": " << static_cast<double>(actual) << " against "
        << static_cast<double>(expected);
  }
}

TEST_P(EnginePaths, AgreeWithTheStraightLoop) {
  const PathCase& c = GetParam();
  const auto series = TrialSeries::Checked(c.winPercent, c.trials);
  std::vector<long double> table;
  for (const int L : c.runLengths) {
    const RunTail expected = NoRunBaseline(series.p(), series.q(), L, c.trials, table);
    for (const TailNeed need : {TailNeed::Both, TailNeed::AtLeast}) {
      const RunTail tail = ComputeRunTails(series.p(), series.q(), c.trials, L, L, need)[0];
      const std::string what = "L=" + std::to_string(L);
      ExpectClose(expected.atLeast, tail.atLeast, what + " at least");
      const bool stable = series.p() * (L + 1) >= 1;
      if (need == TailNeed::Both) ExpectClose(expected.none, tail.none, what + " none", stable);
    }
    // And by the recurrence alone, where the engine would take a closed form.
    const RunTail alone =
        runtail::RecurrenceTail(series.p(), series.q(), L, c.trials, TailNeed::Both);
    ExpectClose(expected.none, alone.none, "recurrence alone, L=" + std::to_string(L),
                series.p() * (L + 1) >= 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EnginePaths,
    testing::Values(
        // none falls below 1e-340 and the length stops early.
        PathCase{"vanishes early", 50, 100000, {1, 2, 3, 7}},
        PathCase{"closed form", 50, 100000, {40, 53, 60, 300, 99999, 100000}},
        PathCase{"recurrence", 50, 100000, Range(9, 30)},
        PathCase{"long runs", 0.03L, 20000, {1, 3, 100, 6000, 9999, 10000, 10001, 19999}},
        PathCase{"tiny W", 1e-6L, 5000, {1, 2, 100, 2500, 4999}},
        PathCase{"near-certain win", 99.9L, 5000, {1, 2, 3, 4}},
        PathCase{"many lengths", 37.5L, 5000, Range(1, 17)},
        PathCase{"short series", 50, 13, Range(1, 13)}, PathCase{"one trial", 30, 1, {1}}),
    [](const testing::TestParamInfo<PathCase>& info) {
      std::string name = info.param.path;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      return name;
    });

}  // namespace
}  // namespace tumblestat
