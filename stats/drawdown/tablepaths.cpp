// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/tablepaths.h"

#include <algorithm>
#include <random>

namespace tumblestat {

// Simulates balance series by weighted random draws from the outcome table. The weights become
// running integer bounds, each draw is searched among them, and the outcome found moves the last
// balance by the sizing rule. One generator runs through the paths in turn, so a larger `count`
// leaves the earlier paths unchanged.
std::vector<std::vector<long double>> SampleTablePaths(const OutcomeTable& table,
                                                       const CheckedTableInputs& inputs, int count,
                                                       std::uint64_t seed) {
  __extension__ using Wide = unsigned __int128;
  const std::vector<Outcome>& outcomes = table.outcomes();
  // Cumulative weights, scaled by 2^53 so that a draw compares in integers.
  std::vector<Wide> upTo;
  Wide sum = 0;
  for (const Outcome& outcome : outcomes) {
    sum += static_cast<Wide>(outcome.weight);
    upTo.push_back(sum << 53);
  }
  const auto total = static_cast<Wide>(table.totalWeight());
  const long double stake = inputs.risk.Value() / 100;
  std::mt19937_64 generator(seed);
  std::vector<std::vector<long double>> paths;
  for (int path = 0; path < count; ++path) {
    std::vector<long double> balance{1};
    balance.reserve(static_cast<std::size_t>(inputs.trials) + 1);
    for (std::int32_t k = 0; k < inputs.trials; ++k) {
      // Weights 1 and 3 give the bounds 2^53 and 4 * 2^53; 53 random bits u become 4u, below the
      // first bound for u < 2^51, a quarter of the range.
      const Wide draw = static_cast<Wide>(generator() >> 11) * total;
      const auto drawn =
          static_cast<std::size_t>(std::upper_bound(upTo.begin(), upTo.end(), draw) - upTo.begin());
      const long double x = table.R(outcomes[std::min(drawn, outcomes.size() - 1)]);
      // At a stake of 0.01, two losses of 1 R leave 0.98 when fixed, 0.9801 as a fraction.
      balance.push_back(inputs.sizing == Sizing::Fixed ? balance.back() + stake * x
                                                       : balance.back() * (1 + stake * x));
    }
    paths.push_back(std::move(balance));
  }
  return paths;
}

}  // namespace tumblestat
