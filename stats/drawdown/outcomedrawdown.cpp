// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/outcomedrawdown.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "stats/math/cancel.h"

namespace tumblestat {
namespace {

// What one trial does on the table's lattice: up by `steps` for a gain,
// down for a loss, with its chance.
struct Move {
  std::int64_t steps;
  long double chance;
};

// The moves of `table`, whose lattice step is `step` (not 0).
std::vector<Move> MovesOf(const OutcomeTable& table, std::int64_t step) {
  std::vector<Move> moves;
  for (const Outcome& outcome : table.outcomes()) {
    moves.push_back({outcome.r / step, table.Chance(outcome)});
  }
  return moves;
}

}  // namespace

long double FixedStakeDrawdownReaches(const OutcomeTable& table, std::int64_t trials,
                                      std::int64_t depthSteps, std::stop_token stop) {
  if (depthSteps <= 0) return 1;
  if (trials <= 0) return 0;
  const std::int64_t step = table.LatticeStep();
  if (step == 0) return 0;  // every outcome is nothing: the balance never moves
  const std::vector<Move> moves = MovesOf(table, step);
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

long double FixedStakeLossReaches(const OutcomeTable& table, std::int64_t trials,
                                  std::int64_t depthSteps, std::stop_token stop) {
  if (depthSteps <= 0) return 1;
  const std::int64_t step = table.LatticeStep();
  if (trials <= 0 || step == 0) return 0;
  const std::vector<Move> moves = MovesOf(table, step);  // in increasing steps
  const std::int64_t mostLost = std::max<std::int64_t>(0, -moves.front().steps);
  const std::int64_t mostGained = std::max<std::int64_t>(0, moves.back().steps);
  // Nothing loses, or not enough to reach the floor in the trials.
  if (mostLost == 0 || depthSteps > trials * mostLost) return 0;
  // Cells for the positions -depth + 1 .. -depth + trials * mostLost, the
  // highest from which the floor can still be reached; index = position +
  // depth - 1.
  const std::int64_t top = std::min(depthSteps - 1 + trials * mostGained, trials * mostLost);
  const auto size = static_cast<std::size_t>(top + 1);
  // A fine lattice over many trials would need more than memory allows;
  // trimming the cells of negligible mass would bound it, at a counted cost.
  constexpr std::size_t kMostCells = 4'000'000;  // 64 MB in two copies
  if (size > kMostCells) throw std::length_error("the loss chain needs too many states");
  std::vector<long double> now(size, 0), next(size, 0);
  now[static_cast<std::size_t>(depthSteps - 1)] = 1;         // at the start
  std::int64_t low = depthSteps - 1, high = depthSteps - 1;  // the cells in use
  long double reached = 0;
  for (std::int64_t t = 0; t < trials; ++t) {
    if ((t & 63) == 0) ThrowIfStopped(stop);
    // After this trial the floor is reachable only from at most this high.
    const std::int64_t reachable = (trials - t - 1) * mostLost;
    std::int64_t nextLow = top + 1, nextHigh = -1;
    for (const Move& move : moves) {
      for (std::int64_t i = low; i <= high; ++i) {
        const long double cell = now[static_cast<std::size_t>(i)];
        if (cell == 0) continue;
        const std::int64_t to = i + move.steps;
        if (to < 0) {
          reached += cell * move.chance;
        } else if (to <= reachable) {
          next[static_cast<std::size_t>(to)] += cell * move.chance;
          nextLow = std::min(nextLow, to);
          nextHigh = std::max(nextHigh, to);
        }
      }
    }
    std::fill(now.begin() + low, now.begin() + high + 1, 0.0L);
    now.swap(next);
    low = nextLow;
    high = nextHigh;
    if (high < low) break;  // nothing left that can reach the floor
  }
  return std::min(reached, 1.0L);
}

std::int64_t LimitSteps(const OutcomeTable& table, ExactDecimal riskPercent,
                        ExactDecimal limitPercent) {
  // limit / risk stakes = (L 10^sr) / (R 10^sl) in R, over the step of
  // step / 10^4 R: the fewest steps at least that deep.
  __extension__ using Wide = __int128;
  const Wide numerator = Wide{limitPercent.units} * riskPercent.Denominator() * kOutcomeUnit;
  const Wide denominator =
      Wide{riskPercent.units} * limitPercent.Denominator() * table.LatticeStep();
  if (denominator <= 0) return 0;
  return static_cast<std::int64_t>((numerator + denominator - 1) / denominator);
}

std::vector<std::int64_t> FixedStakeDrawdownBounds(const OutcomeTable& table, std::int64_t trials,
                                                   const std::vector<long double>& levels,
                                                   std::stop_token stop) {
  // P(MDD <= m) = 1 - P(MDD >= m + 1), which only grows with m; each chain
  // is run once, whichever levels ask for it.
  std::map<std::int64_t, long double> atLeast;
  const auto within = [&](std::int64_t m, long double level) {
    auto known = atLeast.find(m + 1);
    if (known == atLeast.end()) {
      known = atLeast.emplace(m + 1, FixedStakeDrawdownReaches(table, trials, m + 1, stop)).first;
    }
    return 1 - known->second >= level;
  };
  std::vector<std::int64_t> bounds;
  std::int64_t from = 0;  // a higher level's bound is never lower
  for (const long double level : levels) {
    if (within(from, level)) {
      bounds.push_back(from);
      continue;
    }
    std::int64_t low = from, high = from + 1;
    for (std::int64_t reach = 1; !within(high, level); reach *= 2) {
      low = high;
      high = from + 2 * reach;
    }
    while (high - low > 1) {  // within(high), not within(low)
      const std::int64_t middle = low + (high - low) / 2;
      (within(middle, level) ? high : low) = middle;
    }
    bounds.push_back(from = high);
  }
  return bounds;
}

std::optional<long double> KellyPercent(const OutcomeTable& table) {
  const std::vector<Outcome>& outcomes = table.outcomes();
  const long double lowest = table.R(outcomes.front()), highest = table.R(outcomes.back());
  if (lowest >= 0 || highest <= 0) return std::nullopt;
  // The slope of E ln(1 + f x) falls across the stakes that keep every
  // balance positive, -1 / highest < f < -1 / lowest: halve to its zero.
  const auto slope = [&](long double f) {
    long double sum = 0;
    for (const Outcome& outcome : outcomes) {
      const long double x = table.R(outcome);
      sum += table.Chance(outcome) * x / (1 + f * x);
    }
    return sum;
  };
  long double low = -1 / highest, high = -1 / lowest;
  for (int i = 0; i < 200 && low < high; ++i) {
    const long double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (slope(middle) > 0 ? low : high) = middle;
  }
  return 100 * (low + (high - low) / 2);
}

}  // namespace tumblestat
