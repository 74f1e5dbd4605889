// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sample paths drawn over a table: each step one of the outcomes, each
// drawn about as often as its chance says, the same for the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "stats/drawdown/tablepaths.h"

namespace tumblestat {
namespace {

TEST(TablePaths, StepByTheOutcomesAsOftenAsTheirChances) {
  // Chances far apart, one a small odd share, so that an off-by-one in the
  // draw's cumulative weights shows.
  const OutcomeTable table = OutcomeTable::Parse("3:0.5,0.2:29.5,-1:70");
  for (const Sizing sizing : {Sizing::Fixed, Sizing::Fraction}) {
    const auto inputs = CheckedTableInputs::From(20000, 2, sizing, 20);
    const auto paths = SampleTablePaths(table, inputs, 10, 42);
    ASSERT_EQ(paths.size(), 10u);
    std::map<long double, int> drawn;
    for (const auto& path : paths) {
      ASSERT_EQ(path.size(), 20001u);
      EXPECT_EQ(path.front(), 1);
      for (std::size_t k = 1; k < path.size(); ++k) {
        // The result in R this step took, from the balance's change.
        const long double x = sizing == Sizing::Fixed ? (path[k] - path[k - 1]) / 0.02L
                                                      : (path[k] / path[k - 1] - 1) / 0.02L;
        const long double nearest = std::round(x * 10) / 10;
        ASSERT_NEAR(static_cast<double>(x), static_cast<double>(nearest), 1e-9);
        ++drawn[nearest];
      }
    }
    const double draws = 200000;
    for (const auto& [r, chance] : {std::pair{3.0L, 0.005}, {0.2L, 0.295}, {-1.0L, 0.70}}) {
      // Within 5 standard deviations of the binomial count.
      const double sigma = std::sqrt(draws * chance * (1 - chance));
      EXPECT_NEAR(drawn[r], draws * chance, 5 * sigma) << static_cast<double>(r);
    }
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(SampleTablePaths(table, inputs, 10, 42), paths);
    EXPECT_NE(SampleTablePaths(table, inputs, 10, 43), paths);
  }
}

}  // namespace
}  // namespace tumblestat
