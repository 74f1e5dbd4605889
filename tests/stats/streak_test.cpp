#include "stats/streak.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The sweep interleaves run lengths and splits them into blocks; every result
// must still equal the one-at-a-time loop to the last bit.
TEST(StreakMath, SweepMatchesTheStraightLoopBitForBit) {
  std::vector<double> table;
  for (const double w : {0.5, 0.123, 0.999}) {
    for (const int trials : {1, 7, 13, 300, 1001}) {
      std::vector<NoRunJob> jobs;
      for (int L = 1; L <= std::min(trials, 20); ++L) jobs.push_back({L, 1 - w, w, -1});
      if (trials >= 300) jobs.push_back({trials - 1, 1 - w, w, -1});
      jobs.push_back({trials, 1 - w, w, -1});
      SweepNoRun(jobs, trials);
      for (const NoRunJob& job : jobs) {
        EXPECT_EQ(job.noRunAfterTrials, NoRunBaseline(1 - w, w, job.runLength, trials, table))
            << "w=" << w << " n=" << trials << " L=" << job.runLength;
      }
    }
  }
}

}  // namespace
}  // namespace tumblestat
