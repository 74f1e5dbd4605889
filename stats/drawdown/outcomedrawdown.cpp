// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/outcomedrawdown.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "stats/math/cancel.h"
#include "stats/math/elementary.h"

namespace tumblestat {
namespace {

// Cells below this are let go at the ends of the loss chain's band, their
// mass counted in `dropped`.
constexpr long double kNegligible = 1e-30L;

// to[i] += from[i] * chance for i < count: the chains' inner loop, over
// arrays that never overlap.
template <typename Cell>
void Shift(Cell* __restrict to, const Cell* __restrict from, std::size_t count, Cell chance) {
  for (std::size_t i = 0; i < count; ++i) to[i] += from[i] * chance;
}

// The drawdown chain in cells of type Cell: doubles (twice as many to an
// instruction, and no 80-bit loads) while their error is within the
// promise or where only a side of a level is asked, 80-bit otherwise.
template <typename Cell>
Cell DrawdownChain(const std::vector<LatticeMove>& moves, std::int64_t trials,
                   std::int64_t depthSteps, std::stop_token stop) {
  if (depthSteps <= 0) return 1;
  if (trials <= 0) return 0;
  const auto depth = static_cast<std::size_t>(depthSteps);
  std::vector<Cell> now(depth, 0), next(depth);
  now[0] = 1;  // at the peak
  Cell reached = 0;
  for (std::int64_t t = 0; t < trials; ++t) {
    if ((t & 63) == 0) ThrowIfStopped(stop);
    std::fill(next.begin(), next.end(), Cell{0});
    for (const LatticeMove& move : moves) {
      const auto chance = static_cast<Cell>(move.chance);
      if (move.steps >= 0) {  // a gain: back to the peak from within its reach
        const auto gain = static_cast<std::size_t>(std::min<std::int64_t>(move.steps, depthSteps));
        Cell atPeak = 0;
        for (std::size_t d = 0; d < gain; ++d) atPeak += now[d];
        if (gain < depth) atPeak += now[gain];
        next[0] += atPeak * chance;
        Shift(next.data() + 1, now.data() + gain + 1, depth - std::min(depth, gain + 1), chance);
      } else {  // a loss: deeper, or past the depth
        const auto loss = static_cast<std::size_t>(std::min<std::int64_t>(-move.steps, depthSteps));
        Shift(next.data() + loss, now.data(), depth - loss, chance);
        Cell past = 0;
        for (std::size_t d = depth - loss; d < depth; ++d) past += now[d];
        reached += past * chance;
      }
    }
    now.swap(next);
  }
  return std::min(reached, Cell{1});
}

template <typename Cell>
long double LossChain(const std::vector<LatticeMove>& moves, std::int64_t trials,
                      std::int64_t depthSteps, std::stop_token stop, long double* dropped) {
  if (depthSteps <= 0) return 1;
  if (trials <= 0 || moves.empty()) return 0;
  const std::int64_t mostLost = std::max<std::int64_t>(0, -moves.front().steps);
  const std::int64_t mostGained = std::max<std::int64_t>(0, moves.back().steps);
  // Nothing loses, or not enough to reach the floor in the trials.
  if (mostLost == 0 || depthSteps > trials * mostLost) return 0;
  // Cells for the positions -depth + 1 .. -depth + trials * mostLost, the
  // highest from which the floor can still be reached; index = position +
  // depth - 1.
  const std::int64_t top = std::min(depthSteps - 1 + trials * mostGained, trials * mostLost);
  const auto size = static_cast<std::size_t>(top + 1);
  // The band of cells worth keeping is what bounds the work; the vectors
  // span every position it may visit.
  constexpr std::size_t kMostCells = 16'000'000;  // 256 MB in two copies at most
  if (size > kMostCells) throw std::length_error("the loss chain needs too many states");
  std::vector<Cell> now(size, 0), next(size, 0);
  now[static_cast<std::size_t>(depthSteps - 1)] = 1;         // at the start
  std::int64_t low = depthSteps - 1, high = depthSteps - 1;  // the cells in use
  Cell reached = 0, lost = 0;
  // Cells whose mass could reach the floor only with a chance below
  // kNegligible, by Lundberg's bound, are let go at the top of the band:
  // they would add at most that, which is counted.
  const long double gamma = LatticeAdjustment(moves);
  const auto atMost = [&](std::int64_t i) {
    return gamma > 0 ? elementary::Exp(-gamma * static_cast<long double>(i + 1)) : 1.0L;
  };
  for (std::int64_t t = 0; t < trials; ++t) {
    if ((t & 63) == 0) ThrowIfStopped(stop);
    // After this trial the floor is reachable only from at most this high.
    const std::int64_t reachable = (trials - t - 1) * mostLost;
    std::int64_t nextLow = top + 1, nextHigh = -1;
    for (const LatticeMove& move : moves) {
      const auto chance = static_cast<Cell>(move.chance);
      const std::int64_t from = std::max(low, -move.steps);
      const std::int64_t to = std::min(high, reachable - move.steps);
      for (std::int64_t i = low; i < std::min(from, high + 1); ++i) {
        reached += now[static_cast<std::size_t>(i)] * chance;
      }
      if (from <= to) {
        Shift(next.data() + from + move.steps, now.data() + from,
              static_cast<std::size_t>(to - from + 1), chance);
        nextLow = std::min(nextLow, from + move.steps);
        nextHigh = std::max(nextHigh, to + move.steps);
      }
    }
    std::fill(now.begin() + low, now.begin() + high + 1, Cell{0});
    now.swap(next);
    // Let go of negligible mass at both ends of the band, counting it.
    while (nextLow <= nextHigh &&
           now[static_cast<std::size_t>(nextLow)] < static_cast<Cell>(kNegligible)) {
      lost += now[static_cast<std::size_t>(nextLow)];
      now[static_cast<std::size_t>(nextLow++)] = 0;
    }
    while (nextHigh >= nextLow) {
      const long double cell = now[static_cast<std::size_t>(nextHigh)];
      const long double reach = cell * atMost(nextHigh);
      if (!(reach < kNegligible)) break;
      lost += static_cast<Cell>(reach);
      now[static_cast<std::size_t>(nextHigh--)] = 0;
    }
    low = nextLow;
    high = nextHigh;
    if (high < low) break;  // nothing left that can reach the floor
  }
  if (dropped != nullptr) *dropped += lost;
  return std::min<long double>(reached, 1);
}

// Each trial rounds every cell at most (outcomes + 1) times, and the mass
// reached gathers another rounding: in all at most trials (2 outcomes + 2)
// units in the last place of the cell's format, relative to the chance
// (every cell is a sum of products of positive numbers), so at most that
// absolute too.
long double ChainError(const std::vector<LatticeMove>& moves, std::int64_t trials,
                       long double epsilon) {
  return static_cast<long double>(trials) * (2 * static_cast<long double>(moves.size()) + 2) *
         epsilon;
}

// Doubles are fast enough to need no short cut, and within the promise
// of 1e-10 as long as their error stays a fifth of it.
bool InDoubles(const std::vector<LatticeMove>& moves, std::int64_t trials) {
  return ChainError(moves, trials, std::numeric_limits<double>::epsilon()) <= 2e-11L;
}

}  // namespace

// The adjustment coefficient of a walk with an edge: the gamma > 0 with
// E exp(-gamma X) = 1 for a move X in steps, taken a hair smaller so that
// E exp(-gamma X) < 1. exp(-gamma S_t) is then a supermartingale, and a
// walk h steps above a floor reaches it, ever, with chance at most
// exp(-gamma h) (Lundberg's bound). 0 without an edge.
long double LatticeAdjustment(const std::vector<LatticeMove>& moves) {
  long double mean = 0;
  for (const LatticeMove& move : moves) mean += move.chance * static_cast<long double>(move.steps);
  if (!(mean > 0) || moves.front().steps >= 0) return 0;
  const auto excess = [&](long double gamma) {
    long double sum = 0;
    for (const LatticeMove& move : moves) {
      sum += move.chance * elementary::Exp(-gamma * static_cast<long double>(move.steps));
    }
    return sum - 1;
  };
  long double low = 0, high = 1 / static_cast<long double>(-moves.front().steps);
  while (excess(high) <= 0) high *= 2;
  for (int i = 0; i < 100; ++i) {
    const long double middle = low + (high - low) / 2;
    (excess(middle) > 0 ? high : low) = middle;
  }
  return 0.999L * low;
}

long double LatticeChainError(const std::vector<LatticeMove>& moves, std::int64_t trials) {
  return ChainError(moves, trials,
                    InDoubles(moves, trials) ? std::numeric_limits<double>::epsilon()
                                             : std::numeric_limits<long double>::epsilon());
}

long double LatticeDrawdownReachesInDoubles(const std::vector<LatticeMove>& moves,
                                            std::int64_t trials, std::int64_t depthSteps,
                                            std::stop_token stop) {
  return DrawdownChain<double>(moves, trials, depthSteps, stop);
}

long double LatticeDoublesError(const std::vector<LatticeMove>& moves, std::int64_t trials) {
  return ChainError(moves, trials, std::numeric_limits<double>::epsilon());
}

long double LatticeDrawdownReaches(const std::vector<LatticeMove>& moves, std::int64_t trials,
                                   std::int64_t depthSteps, std::stop_token stop) {
  return InDoubles(moves, trials) ? DrawdownChain<double>(moves, trials, depthSteps, stop)
                                  : DrawdownChain<long double>(moves, trials, depthSteps, stop);
}

long double LatticeLossReaches(const std::vector<LatticeMove>& moves, std::int64_t trials,
                               std::int64_t depthSteps, std::stop_token stop,
                               long double* dropped) {
  return InDoubles(moves, trials)
             ? LossChain<double>(moves, trials, depthSteps, stop, dropped)
             : LossChain<long double>(moves, trials, depthSteps, stop, dropped);
}

std::vector<LatticeMove> FixedStakeMoves(const OutcomeTable& table) {
  // None where nothing moves: the chains then give 0 beyond depth 0.
  const std::int64_t step = table.LatticeStep();
  std::vector<LatticeMove> moves;
  if (step == 0) return moves;
  for (const Outcome& outcome : table.outcomes()) {
    moves.push_back({outcome.r / step, table.Chance(outcome)});
  }
  return moves;
}

long double FixedStakeDrawdownReaches(const OutcomeTable& table, std::int64_t trials,
                                      std::int64_t depthSteps, std::stop_token stop) {
  return LatticeDrawdownReaches(FixedStakeMoves(table), trials, depthSteps, stop);
}

long double FixedStakeLossReaches(const OutcomeTable& table, std::int64_t trials,
                                  std::int64_t depthSteps, std::stop_token stop) {
  return LatticeLossReaches(FixedStakeMoves(table), trials, depthSteps, stop);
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

std::vector<std::int64_t> LatticeDrawdownBounds(const std::vector<LatticeMove>& moves,
                                                std::int64_t trials,
                                                const std::vector<long double>& levels,
                                                long double error, std::stop_token stop) {
  // P(MDD <= m) = 1 - P(MDD >= m + 1), which only grows with m; each chain
  // is run once, whichever levels ask for it. The search runs in doubles;
  // a chance within their error of a level is worked out again in 80 bits.
  const long double doubleError = ChainError(moves, trials, std::numeric_limits<double>::epsilon());
  std::map<std::int64_t, long double> atLeast;
  std::map<std::int64_t, long double> precise;
  const auto within = [&](std::int64_t m, long double level) {
    auto known = atLeast.find(m + 1);
    if (known == atLeast.end()) {
      known = atLeast.emplace(m + 1, DrawdownChain<double>(moves, trials, m + 1, stop)).first;
    }
    const long double margin = 1 - known->second - error - level;
    if (margin > doubleError) return true;
    if (margin < -doubleError) return false;
    auto exact = precise.find(m + 1);
    if (exact == precise.end()) {
      exact = precise.emplace(m + 1, DrawdownChain<long double>(moves, trials, m + 1, stop)).first;
    }
    return 1 - exact->second - error >= level;
  };
  // Where P(MDD > m) crosses 1 - level, guessed from the chains run so
  // far. In z = ln(-ln(1 - P)) the tail is close to a straight line in m
  // (the maximum of many excursions is near a Gumbel law), so a line
  // through known points finds the crossing in a few chains; the Illinois
  // rule keeps one end from being approached from one side only. A guess
  // is only where to look: `within` decides.
  const auto z = [&](std::int64_t m, long double level) {
    const long double tail = std::clamp(atLeast.at(m + 1), 1e-300L, 1 - 1e-15L);
    return std::log(-std::log1p(-tail)) - std::log(-std::log(level));
  };
  const auto moved = [](long double from, long double to, long double at) {
    // Where the line through (0, from) and (1, to) is zero, in [0, 1].
    return std::clamp(from / (from - to), 0.0L, 1.0L) * at;
  };
  std::vector<std::int64_t> bounds;
  std::int64_t from = 0;  // a higher level's bound is never lower
  for (const long double level : levels) {
    if (within(from, level)) {
      bounds.push_back(from);
      continue;
    }
    // Out from the last point not within, along the line from the point
    // before it, until one is; at least one step, at most four times as far.
    std::int64_t low = from, high = from;
    std::int64_t before = from == 0 ? -1 : std::prev(atLeast.lower_bound(from + 1))->first - 1;
    while (true) {
      std::int64_t step = std::max<std::int64_t>(1, low);
      if (before >= 0 && before < low) {
        const long double zLow = z(low, level), zBefore = z(before, level);
        if (zBefore > zLow) {
          const auto span = static_cast<long double>(low - before);
          step = static_cast<std::int64_t>(std::ceil(std::min(
              zLow / (zBefore - zLow) * span * 1.1L, 4.0L * std::max<std::int64_t>(1, low))));
        }
      }
      high = low + std::max<std::int64_t>(1, step);
      if (within(high, level)) break;
      before = low;
      low = high;
    }
    long double fLow = z(low, level), fHigh = z(high, level);
    int kept = 0;        // which end stayed last: -1 low, +1 high
    bool halve = false;  // after a guess that did not halve the bracket
    while (high - low > 1) {
      const std::int64_t span = high - low;
      const std::int64_t middle =
          halve ? low + span / 2
                : std::clamp<std::int64_t>(
                      low + std::llround(moved(fLow, fHigh, static_cast<long double>(span))),
                      low + 1, high - 1);
      if (within(middle, level)) {
        high = middle;
        fHigh = z(high, level);
        if (kept == -1) fLow /= 2;
        kept = -1;
      } else {
        low = middle;
        fLow = z(low, level);
        if (kept == 1) fHigh /= 2;
        kept = 1;
      }
      // A step function (few trials) defeats the line: halving then keeps
      // the search within twice the bisection's chains.
      halve = !halve && 2 * (high - low) > span;
    }
    bounds.push_back(from = high);
  }
  return bounds;
}

std::vector<std::int64_t> FixedStakeDrawdownBounds(const OutcomeTable& table, std::int64_t trials,
                                                   const std::vector<long double>& levels,
                                                   std::stop_token stop) {
  return LatticeDrawdownBounds(FixedStakeMoves(table), trials, levels, 0, stop);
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
