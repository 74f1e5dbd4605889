// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/outcomedrawdown.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "stats/math/cancel.h"

namespace tumblestat {

long double FixedStakeDrawdownReaches(const OutcomeTable& table, std::int64_t trials,
                                      std::int64_t depthSteps, std::stop_token stop) {
  if (depthSteps <= 0) return 1;
  if (trials <= 0) return 0;
  const std::int64_t step = table.LatticeStep();
  if (step == 0) return 0;  // every outcome is nothing: the balance never moves
  struct Move {
    std::int64_t steps;  // up for a gain
    long double chance;
  };
  std::vector<Move> moves;
  for (const Outcome& outcome : table.outcomes()) {
    moves.push_back({outcome.r / step, table.Chance(outcome)});
  }
  const auto depth = static_cast<std::size_t>(depthSteps);
  std::vector<long double> now(depth, 0), next(depth);
  now[0] = 1;  // at the peak
  long double reached = 0;
  for (std::int64_t t = 0; t < trials; ++t) {
    if ((t & 63) == 0) ThrowIfStopped(stop);
    std::fill(next.begin(), next.end(), 0.0L);
    for (const Move& move : moves) {
      for (std::size_t d = 0; d < depth; ++d) {
        if (now[d] == 0) continue;
        const std::int64_t to =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(d) - move.steps);
        const long double mass = now[d] * move.chance;
        if (to >= depthSteps) {
          reached += mass;
        } else {
          next[static_cast<std::size_t>(to)] += mass;
        }
      }
    }
    now.swap(next);
  }
  return std::min(reached, 1.0L);
}

}  // namespace tumblestat
