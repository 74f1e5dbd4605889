// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/inputs/inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stats/drawdown/drawdown.h"

namespace tumblestat {
namespace {

struct Refusal {
  StreakInputs inputs;
  const char* message;
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NameTheValueAndItsRange) {
  try {
    CheckedStreakInputs::From(GetParam().inputs);
    ADD_FAILURE() << "accepted";
  } catch (const StreakInputError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    testing::Values(Refusal{{150, 10000, 5, 20}, "Win probability must be between 0 and 100"},
                    Refusal{{-0.01L, 10000, 5, 20}, "Win probability must be between 0 and 100"},
                    Refusal{{NAN, 10000, 5, 20}, "Win probability must be between 0 and 100"},
                    Refusal{{kInf, 10000, 5, 20}, "Win probability must be between 0 and 100"},
                    // The win percentage is checked first, whatever else is wrong.
                    Refusal{{200, -1, 0, 0}, "Win probability must be between 0 and 100"},
                    Refusal{{50, 100001, 5, 20},
                            "Number of trials 100001 is outside the allowed range 0 to 100000"},
                    Refusal{{50, -1, 5, 20},
                            "Number of trials -1 is outside the allowed range 0 to 100000"},
                    Refusal{{50, 1e20L, 5, 20},
                            "Number of trials 1E20 is outside the allowed range 0 to 100000"},
                    Refusal{{50, 10000, 0, 20},
                            "Minimum run length 0 is outside the allowed range 1 to 100000"},
                    Refusal{{50, 10000, 5, 100001},
                            "Maximum run length 100001 is outside the allowed range 1 to 100000"}));

TEST(CheckedStreakInputs, TruncatesCountsAndKeepsTheWinPercentageAsGiven) {
  const auto checked = CheckedStreakInputs::From({12.25L, 50.9L, 3.7L, 100000.99L});
  EXPECT_EQ(checked.series().winPercent(), 12.25L);
  EXPECT_EQ(checked.series().trials(), 50);
  EXPECT_EQ(checked.minRunLength(), 3);
  EXPECT_EQ(checked.maxRunLength(), 100000);
  // The edges of every range are inside it.
  EXPECT_NO_THROW(CheckedStreakInputs::From({0, 0, 1, 1}));
  EXPECT_NO_THROW(CheckedStreakInputs::From({100, 100000, 100000, 100000}));
}

// p and q are each formed from W in the 80-bit format, so q keeps its
// relative precision when W is close to 100.
TEST(TrialSeries, ProbabilitiesComeFromTheDecimalInput) {
  const TrialSeries series = TrialSeries::Checked(45, 500);
  EXPECT_EQ(series.p(), 0.45L);
  EXPECT_EQ(series.q(), 0.55L);
  EXPECT_EQ(TrialSeries::Checked(99.9997L, 1).q(), (100 - 99.9997L) / 100);
  EXPECT_NEAR(TrialSeries::Checked(99.9997L, 1).q(), 3e-6L, 1e-19L);
  EXPECT_EQ(TrialSeries::Checked(0, 1).q(), 1.0);
  EXPECT_EQ(TrialSeries::Checked(100, 1).q(), 0.0);
}

// A win percentage typed as "-0" is 0: the drawdown took its negative zero
// to a logarithm that is no number and asked for an impossible vector.
TEST(TrialSeries, MinusZeroIsZero) {
  const TrialSeries series = TrialSeries::Checked(-0.0L, 1000);
  EXPECT_FALSE(std::signbit(series.p()));
  EXPECT_FALSE(std::signbit(series.winPercent()));
  const auto inputs = CheckedDrawdownInputs::From({-0.0L, 1000, 1.5L, 1, Sizing::Fixed, 20});
  const DrawdownReport report = ComputeDrawdown(inputs);
  EXPECT_EQ(report.drawdownReachesLimit, 1);  // every trial lost: 20 losses of 1 %
}

}  // namespace
}  // namespace tumblestat
