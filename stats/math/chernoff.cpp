// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/chernoff.h"

#include <algorithm>
#include <limits>

#include "stats/math/elementary.h"

namespace tumblestat {

ChernoffBound::ChernoffBound(const std::vector<long double>& values,
                             const std::vector<long double>& chances) {
  // Both grids measure deviations from mean_, so it must be complete before either GridOf call.
  // Each value needs its own entry in chances.
  for (std::size_t i = 0; i < values.size(); ++i) mean_ += chances[i] * values[i];
  below_ = GridOf(values, chances, mean_, -1);
  above_ = GridOf(values, chances, mean_, +1);
}

ChernoffBound::Grid ChernoffBound::GridOf(const std::vector<long double>& values,
                                          const std::vector<long double>& chances, long double mean,
                                          int side) {
  long double spread = 0;
  // Stays 0 when no value lies on this side of the mean; the grid is then returned empty, which
  // Reach turns into 0.
  for (const long double value : values) spread = std::max(spread, side * (value - mean));
  Grid out;
  if (spread <= 0) return out;
  // From far below to far above 1 / spread.
  const long double from = elementary::Log(1e-9L / spread), to = elementary::Log(1e3L / spread);
  constexpr int kPoints = 300;
  for (int i = 0; i <= kPoints; ++i) {
    const long double lambda = elementary::Exp(from + (to - from) * i / kPoints);
    long double total = 0;  // over the largest term, so each is at most 1
    for (std::size_t j = 0; j < values.size(); ++j) {
      total += chances[j] * elementary::Exp(lambda * (side * (values[j] - mean) - spread));
    }
    out.lambda.push_back(lambda);
    // Puts back the factor exp(lambda spread) taken out of each term. For values -1 and +1 at
    // chance 0.5 and lambda = 1, total is 0.568 and 1 + ln 0.568 = 0.434, which is ln cosh 1.
    out.cumulant.push_back(lambda * spread + elementary::Log(total));
  }
  return out;
}

long double ChernoffBound::Reach(std::int64_t trials, int side, long double tailLog) const {
  const Grid& grid = side < 0 ? below_ : above_;
  if (grid.lambda.empty() || trials == 0) return 0;
  long double least = std::numeric_limits<long double>::infinity();
  for (std::size_t i = 0; i < grid.lambda.size(); ++i) {
    // Setting the bound's exponent to -tailLog and solving for t gives this quotient. For 100 such
    // draws, tailLog 5 and lambda = 0.3 it is (4.43 + 5) / 0.3, about 31.4.
    least = std::min(
        least, (static_cast<long double>(trials) * grid.cumulant[i] + tailLog) / grid.lambda[i]);
  }
  return least * (1 + 1e-9L);
}

}  // namespace tumblestat
