// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every full-precision figure against a 60-digit reference computed by
// another method (tests/support/make_reference.py), with relative tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stats/runs/longestrun.h"
#include "stats/runs/streak.h"
#include "stats/text/tables.h"
#include "stats/text/textformat.h"
#include "tests/support/run_reference.h"

namespace tumblestat {
namespace {

using TailReference = reference::Tail;
using MomentReference = reference::Moments;
using reference::Win;

class Reference : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    reference::Table table = reference::Load();
    ASSERT_FALSE(table.tails.empty()) << "missing reference data";
    tails_ = std::move(table.tails);
    moments_ = std::move(table.moments);
  }
  static inline std::vector<TailReference> tails_;
  static inline std::vector<MomentReference> moments_;
};

// |actual - expected| within `relative` of expected; values the double
// cannot hold (below 1e-300) need only be as small.
testing::AssertionResult Close(long double expected, long double actual, long double relative) {
  if (std::fabs(expected) < 1e-300L && std::fabs(actual) < 1e-300L) {
    return testing::AssertionSuccess();
  }
  const long double error = std::fabs(actual - expected) / std::fabs(expected);
  if (error <= relative) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "relative error " << static_cast<double>(error) << ": " << static_cast<double>(actual)
         << " against " << static_cast<double>(expected);
}

TEST_F(Reference, ReportProbabilityHasFullRelativePrecision) {
  ASSERT_GT(tails_.size(), 500u);
  for (const TailReference& r : tails_) {
    ComputeStreakRows(CheckedStreakInputs::From({Win(r.win), static_cast<long double>(r.trials),
                                                 static_cast<long double>(r.length),
                                                 static_cast<long double>(r.length)}),
                      [&](const StreakRow& row) {
                        EXPECT_TRUE(Close(r.atLeast, row.probability / 100, 1e-12L))
                            << "W " << r.win << ", n " << r.trials << ", L " << r.length;
                      });
  }
}

// The report's two decimals are the exact value's two decimals, except
// where the exact value sits so close to a rounding tie that 1e-12 of it
// could tip the digit (none on this grid does).
TEST_F(Reference, ReportTextShowsTheExactValuesDigits) {
  const Separators plain{".", ","};
  std::size_t compared = 0;
  for (const TailReference& r : tails_) {
    const long double percent = r.atLeast * 100;
    const long double hundredths = percent * 100;
    const long double toTie = std::fabs(hundredths - std::floor(hundredths) - 0.5L);
    if (toTie <= 1e-10L * hundredths) continue;
    ComputeStreakRows(CheckedStreakInputs::From({Win(r.win), static_cast<long double>(r.trials),
                                                 static_cast<long double>(r.length),
                                                 static_cast<long double>(r.length)}),
                      [&](const StreakRow& row) {
                        EXPECT_EQ(FormatText("%7.2f", {row.probability}, plain),
                                  FormatText("%7.2f", {percent}, plain))
                            << "W " << r.win << ", n " << r.trials << ", L " << r.length;
                        ++compared;
                      });
  }
  EXPECT_GT(compared, tails_.size() / 2);  // the skip above is the rare case
}

// AtLeast everywhere; AtMost, its complement, too, except where wins are
// rare (p (L + 1) < 1) and it is below 1e-14: there to 1e-15 absolute (see
// runtail.h).
TEST_F(Reference, LongestRunTailsHaveFullRelativePrecision) {
  std::string cached;
  std::optional<LongestRun> run;
  for (const TailReference& r : tails_) {
    const std::string key = r.win + "/" + std::to_string(r.trials);
    if (key != cached) {
      run = LongestRun::Compute(TrialSeries::Checked(Win(r.win), r.trials));
      cached = key;
    }
    const std::string where =
        "W " + r.win + ", n " + std::to_string(r.trials) + ", L " + std::to_string(r.length);
    const long double atLeast = r.atLeast < 1e-30L ? 0 : r.atLeast;
    EXPECT_TRUE(Close(atLeast, run->AtLeast(r.length), 1e-12L)) << where;
    if (Win(r.win) / 100 * (r.length + 1) >= 1 || r.none > 2e-14L) {
      EXPECT_TRUE(Close(r.none, run->AtMost(r.length - 1), 1e-12L)) << where << " (at most)";
    } else {
      EXPECT_LE(std::fabs(r.none - run->AtMost(r.length - 1)), 1e-15L + 1e-12L * r.none)
          << where << " (at most)";
    }
  }
}

TEST_F(Reference, MeanAndSpreadHaveFullRelativePrecision) {
  ASSERT_FALSE(moments_.empty());
  for (const MomentReference& r : moments_) {
    const LongestRun run = LongestRun::Compute(TrialSeries::Checked(Win(r.win), r.trials));
    const std::string where = "W " + r.win + ", n " + std::to_string(r.trials);
    EXPECT_TRUE(Close(r.mean, run.mean(), 1e-12L)) << where;
    EXPECT_TRUE(Close(r.sd, run.standardDeviation(), 1e-12L)) << where;
  }
}

// The audit's examples, each wrong before: rare runs that read 2.2e-16 or 0,
// and one 33 % too high.
struct RareRun {
  long double win;
  int trials;
  int length;
  long double truth;  // from the 60-digit reference
};

class RareRuns : public testing::TestWithParam<RareRun> {};

TEST_P(RareRuns, ReportAndLongestRunAgreeWithTheTruth) {
  const RareRun& c = GetParam();
  std::vector<StreakRow> rows;
  ComputeStreakRows(CheckedStreakInputs::From({c.win, static_cast<long double>(c.trials),
                                               static_cast<long double>(c.length),
                                               static_cast<long double>(c.length)}),
                    [&](const StreakRow& row) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(Close(c.truth, rows[0].probability / 100, 1e-12L));
  const LongestRun run = LongestRun::Compute(TrialSeries::Checked(c.win, c.trials));
  EXPECT_TRUE(Close(c.truth, run.AtLeast(c.length), 1e-12L));
  // And so does the CSV, as printed.
  const std::string csv = StreakRowsCsv(TrialSeries::Checked(c.win, c.trials), rows);
  const std::string last = csv.substr(csv.rfind(',') + 1);
  EXPECT_TRUE(Close(c.truth, std::strtold(last.c_str(), nullptr), 1e-12L)) << csv;
}

INSTANTIATE_TEST_SUITE_P(Audit, RareRuns,
                         testing::Values(RareRun{50, 100000, 53, 5.54828405439761329811e-12L},
                                         RareRun{50, 100000, 54, 2.77411427162703498776e-12L},
                                         RareRun{50, 100000, 55, 1.38704325802667063285e-12L},
                                         RareRun{75, 100000, 26, 1.66492375440477099374e-11L},
                                         RareRun{29.74L, 78062, 87, 1.06886714903080973142e-09L}));

TEST(LongestRunDistribution, IsValidEverywhere) {
  for (const long double win : {0.5L, 0.03L, 50.0L, 99.0L}) {
    for (const int n : {1, 500, 100000}) {
      const LongestRun run = LongestRun::Compute(TrialSeries::Checked(win, n));
      long double total = 0;
      for (std::int64_t L = 0; L <= run.End(); ++L) {
        const long double exactly = run.Exactly(L);
        ASSERT_GE(exactly, 0) << "W " << static_cast<double>(win) << " n " << n << " L " << L;
        ASSERT_LE(run.AtLeast(L + 1), run.AtLeast(L));
        ASSERT_GE(run.AtMost(L + 1), run.AtMost(L));
        ASSERT_LE(run.AtLeast(L), 1);
        total += exactly;
      }
      EXPECT_NEAR(static_cast<double>(total), 1.0, 1e-12);
    }
  }
}

// The smallest L with P(longest <= L) >= level, where the two are equal.
struct Tie {
  long double win;
  int trials;
  std::size_t level;
  std::int32_t bound;
};

class ExactTies : public testing::TestWithParam<Tie> {};

TEST_P(ExactTies, CountAsReached) {
  const Tie& c = GetParam();
  EXPECT_EQ(LongestRun::Compute(TrialSeries::Checked(c.win, c.trials)).bound(c.level), c.bound);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ExactTies,
    testing::Values(Tie{99, 1, 3, 0},     // P(longest <= 0) = 0.99 exactly
                    Tie{95, 1, 2, 0},     // = 0.95
                    Tie{99.9L, 1, 4, 0},  // = 0.999
                    Tie{90, 1, 1, 0},     // = 0.9
                    Tie{50, 1, 0, 0},     // = 0.5
                    Tie{98.9L, 1, 3, 1},  // just below 0.99
                    // P(longest <= 1) in two trials is 1 - q^2: 0.99 at q = 0.1.
                    Tie{90, 2, 3, 1}));

}  // namespace
}  // namespace tumblestat
