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
#include "stats/math/chainloops.h"
#include "stats/math/elementary.h"
#include "stats/math/gather.h"
#include "stats/math/parallel.h"

namespace tumblestat {
namespace {

std::size_t At(std::int64_t i) {
  return static_cast<std::size_t>(i);
}

// Cells below this are let go at the ends of the loss chain's band, their
// mass counted in `dropped`.
constexpr long double kNegligible = 1e-30L;

// The sums of the first s terms, for each s of `counts` (increasing), in
// 80 bits: four running sums a block of kBlock terms, and one of the
// blocks' sums, so that each is within (kBlock / 4 + s / kBlock + 4)
// roundings of the 80-bit format of itself, relative (the terms are
// positive).
constexpr std::size_t kBlock = 256;

template <typename Term>
void PrefixSums(Term term, const std::vector<std::size_t>& counts, std::vector<long double>& sums) {
  sums.resize(counts.size());
  long double blocks = 0, a = 0, b = 0, c = 0, d = 0;
  std::size_t i = 0;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    while (i < counts[k]) {
      const std::size_t end = std::min(counts[k], (i / kBlock + 1) * kBlock);
      for (; i + 4 <= end; i += 4)
        a += term(i), b += term(i + 1), c += term(i + 2), d += term(i + 3);
      for (; i < end; ++i) a += term(i);
      if (i % kBlock == 0) blocks += (a + b) + (c + d), a = b = c = d = 0;
    }
    sums[k] = blocks + ((a + b) + (c + d));
  }
}

// The drawdown chain in cells of type Cell: doubles (twice as many to an
// instruction, and no 80-bit loads) while their error is within the
// promise or where only a side of a level is asked, 80-bit otherwise.
// Cell d is the depth d below the peak. A gain of m steps takes the cells
// 0 .. m to the peak and the others m closer to it; a loss of m takes the
// m deepest cells past the depth and the others m deeper. What goes to
// the peak and past the depth are sums over up to the largest move's
// cells, taken in 80 bits (PrefixSums) so that they add next to no error.
template <typename Cell>
Cell DrawdownChain(const std::vector<LatticeMove>& moves, std::int64_t trials,
                   std::int64_t depthSteps, std::stop_token stop) {
  if (depthSteps <= 0) return 1;
  if (trials <= 0 || moves.empty()) return 0;
  // Nothing loses, or not enough to fall that far in the trials: no chain
  // (whose cells would span the whole depth).
  const std::int64_t mostLost = std::max<std::int64_t>(0, -moves.front().steps);
  if (mostLost == 0 || depthSteps > trials * mostLost) return 0;
  const auto depth = static_cast<std::size_t>(depthSteps);
  // The cells each move takes to the peak (gains) or past the depth (losses).
  const auto span = [&](const LatticeMove& move) {
    return static_cast<std::size_t>(
        std::min<std::int64_t>(move.steps >= 0 ? move.steps + 1 : -move.steps, depthSteps));
  };
  std::vector<Tap<Cell>> taps;
  // Each move's cells to the peak or past the depth, and where among the
  // sums taken each trial it finds them.
  std::vector<std::size_t> toPeak, pastDepth, at;
  for (const LatticeMove& move : moves) {
    if (std::abs(move.steps) < depthSteps) {
      taps.push_back({-move.steps, static_cast<Cell>(move.chance)});
    }
    (move.steps >= 0 ? toPeak : pastDepth).push_back(span(move));
  }
  for (auto* spans : {&toPeak, &pastDepth}) {
    std::sort(spans->begin(), spans->end());
    spans->erase(std::unique(spans->begin(), spans->end()), spans->end());
  }
  for (const LatticeMove& move : moves) {
    const auto& spans = move.steps >= 0 ? toPeak : pastDepth;
    at.push_back(static_cast<std::size_t>(std::lower_bound(spans.begin(), spans.end(), span(move)) -
                                          spans.begin()));
  }
  std::vector<Cell> now(depth, 0), next(depth, 0);
  std::vector<long double> fromPeak, fromDepth;  // the sums for toPeak and pastDepth
  now[0] = 1;                                    // at the peak
  long double reached = 0;
  for (std::int64_t t = 0; t < trials; ++t) {
    if ((t & 63) == 0) ThrowIfStopped(stop);
    PrefixSums([&](std::size_t d) { return static_cast<long double>(now[d]); }, toPeak, fromPeak);
    PrefixSums([&](std::size_t d) { return static_cast<long double>(now[depth - 1 - d]); },
               pastDepth, fromDepth);
    long double atPeak = 0;
    for (std::size_t k = 0; k < moves.size(); ++k) {
      const long double chance = static_cast<Cell>(moves[k].chance);
      if (moves[k].steps >= 0) {
        atPeak += chance * fromPeak[at[k]];
      } else {
        reached += chance * fromDepth[at[k]];
      }
    }
    if (depth > 1) Gather(now.data(), 0, depthSteps - 1, taps, next.data(), 1, depthSteps - 1);
    next[0] = static_cast<Cell>(atPeak);
    now.swap(next);
  }
  return static_cast<Cell>(std::min<long double>(reached, 1));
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
  // Positions -depth + 1 .. -depth + trials * mostLost, the highest from
  // which the floor can still be reached, are indices 0 .. top (index =
  // position + depth - 1). Only the band of cells worth keeping is held:
  // cell i at i - base, the window moved (and grown) as the band moves.
  const std::int64_t top = std::min(depthSteps - 1 + trials * mostGained, trials * mostLost);
  constexpr std::int64_t kMostCells = 16'000'000;  // 256 MB in two copies at most
  std::vector<Tap<Cell>> taps;
  std::size_t losses = 0;
  for (const LatticeMove& move : moves) {
    taps.push_back({move.steps, static_cast<Cell>(move.chance)});
    losses += move.steps < 0;
  }
  const std::int64_t widen = mostLost + mostGained;  // how far a trial widens the band
  std::int64_t base = 0;
  std::vector<Cell> now(At(std::min(top + 1, 4096 + 4 * widen)), 0), next(now.size(), 0);
  // Makes room for [from, to] in both windows, keeping now's cells [low, high].
  const auto room = [&](std::int64_t from, std::int64_t to, std::int64_t low, std::int64_t high) {
    const auto held = static_cast<std::int64_t>(now.size());
    if (from >= base && to < base + held) return;
    const std::int64_t wanted = to - from + 1;
    std::int64_t size = held;
    while (size < wanted + 2 * widen) size *= 2;
    size = std::min(size, top + 1);
    if (size > kMostCells) throw std::length_error("the loss chain needs too many states");
    // The band centred in the window, as far as the ends allow.
    const std::int64_t spare = size - wanted;
    const std::int64_t newBase = std::clamp(from - spare / 2, std::int64_t{0}, top + 1 - size);
    std::vector<Cell> moved(At(size), 0);
    if (low <= high) {
      std::copy(now.begin() + (low - base), now.begin() + (high - base + 1),
                moved.begin() + (low - newBase));
    }
    now.swap(moved);
    next.assign(At(size), 0);
    base = newBase;
  };
  // A loss of m takes the cells under m past the floor: how many of those
  // in use each loss takes, and their sums (PrefixSums).
  std::vector<std::size_t> counts;
  std::vector<long double> below;
  std::int64_t low = depthSteps - 1, high = depthSteps - 1;  // the cells in use
  room(low, high, 0, -1);
  now[At(low - base)] = 1;  // at the start
  long double reached = 0, lost = 0;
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
    // What goes past the floor: a loss of m takes the cells below m (the
    // losses come first among the moves, the largest first).
    if (low < mostLost) {
      counts.clear();
      for (std::size_t k = losses; k-- > 0;) {
        counts.push_back(
            static_cast<std::size_t>(std::clamp(-moves[k].steps, low, high + 1) - low));
      }
      PrefixSums([&](std::size_t i) { return static_cast<long double>(now[At(low - base) + i]); },
                 counts, below);
      for (std::size_t k = 0; k < losses; ++k) {
        reached += static_cast<long double>(taps[losses - 1 - k].chance) * below[k];
      }
    }
    const std::int64_t nextLow = std::max<std::int64_t>(0, low + moves.front().steps);
    const std::int64_t nextHigh = std::min(high + moves.back().steps, reachable);
    if (nextLow <= nextHigh) {
      room(std::min(low, nextLow), std::max(high, nextHigh), low, high);
      Gather(now.data(), low - base, high - base, taps, next.data(), nextLow - base,
             nextHigh - base);
    }
    now.swap(next);
    low = nextLow;
    high = nextHigh;
    // Let go of negligible mass at both ends of the band, counting it.
    while (low <= high && now[At(low - base)] < static_cast<Cell>(kNegligible)) {
      lost += now[At(low++ - base)];
    }
    while (high >= low) {
      const long double cell = now[At(high - base)];
      const long double reach = cell * atMost(high);
      if (!(reach < kNegligible)) break;
      lost += reach;
      --high;
    }
    if (high < low) break;  // nothing left that can reach the floor
  }
  if (dropped != nullptr) *dropped += lost;
  return std::min<long double>(reached, 1);
}

// Each cell carries at most GatherRoundings roundings of its format a
// trial, relative (every cell is a sum of products of positive numbers);
// the peak's cell one for its chance and one to its format. The sums in 80
// bits (PrefixSums over at most the widest move's cells, a product and a
// sum for each move) add their roundings of that format. Over n trials the
// roundings add up, to first order, and the result takes one more; 1 %
// covers the rest.
long double ChainError(const std::vector<LatticeMove>& moves, std::int64_t trials,
                       long double epsilon) {
  std::int64_t widest = 0;
  for (const LatticeMove& move : moves) widest = std::max(widest, std::abs(move.steps) + 1);
  const auto n = static_cast<long double>(trials);
  const auto k = static_cast<long double>(moves.size());
  const long double unit = epsilon / 2, wide = std::numeric_limits<long double>::epsilon() / 2;
  const long double sums =
      static_cast<long double>(kBlock) / 4 + static_cast<long double>(widest) / kBlock + 2 * k + 6;
  return 1.01L * (n * (GatherRoundings(moves.size()) * unit + sums * wide) + unit);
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

bool LatticeChainsInDoubles(const std::vector<LatticeMove>& moves, std::int64_t trials) {
  return InDoubles(moves, trials);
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
                                                long double error, std::stop_token stop,
                                                std::map<std::int64_t, long double>* worked,
                                                bool twoAtOnce) {
  // P(MDD <= m) = 1 - P(MDD >= m + 1), which only grows with m; each chain
  // is run once, whichever levels ask for it. The search runs in doubles;
  // a chance within their error of a level is worked out again in 80 bits.
  const long double doubleError = ChainError(moves, trials, std::numeric_limits<double>::epsilon());
  std::map<std::int64_t, long double> atLeast;
  std::map<std::int64_t, long double> precise;
  // The chains at two depths side by side, each on a thread of its own
  // (with `twoAtOnce`), where not run already.
  const auto both = [&](std::int64_t first, std::int64_t second) {
    if (!twoAtOnce || atLeast.contains(first) || atLeast.contains(second)) return;
    long double a = 0, b = 0;
    BothAtOnce([&] { a = DrawdownChain<double>(moves, trials, first, stop); },
               [&] { b = DrawdownChain<double>(moves, trials, second, stop); });
    atLeast.emplace(first, a);
    atLeast.emplace(second, b);
  };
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
    int kept = 0;  // which end stayed last: -1 low, +1 high
    // A guess along the line lands next to the crossing more often than
    // not: its neighbour across the crossing is tried next, which then
    // ends the search. A guess and its neighbour that did not halve the
    // bracket are followed by a halving.
    std::int64_t probe = -1, guessedSpan = 0;
    bool halve = false;
    while (high - low > 1) {
      const std::int64_t span = high - low;
      const bool probing = probe > low && probe < high;
      const bool alongLine = !probing && !halve;
      const long double along =
          static_cast<long double>(low) + moved(fLow, fHigh, static_cast<long double>(span));
      const std::int64_t middle =
          probing ? probe
          : halve ? low + span / 2
                  : std::clamp<std::int64_t>(std::llround(along), low + 1, high - 1);
      // A guess along the line is most often followed by its neighbour on
      // the side the line crosses: both at once.
      if (alongLine) {
        const std::int64_t neighbour =
            along < static_cast<long double>(middle) ? middle - 1 : middle + 1;
        if (neighbour > low && neighbour < high) both(middle + 1, neighbour + 1);
      }
      const bool in = within(middle, level);
      // The Illinois rule weighs the guesses along the line only.
      if (in) {
        high = middle;
        fHigh = z(high, level);
        if (alongLine && kept == -1) fLow /= 2;
        if (alongLine) kept = -1;
      } else {
        low = middle;
        fLow = z(low, level);
        if (alongLine && kept == 1) fHigh /= 2;
        if (alongLine) kept = 1;
      }
      // A step function (few trials) defeats the line: halving then keeps
      // the search within three times the bisection's chains.
      if (alongLine) guessedSpan = span;
      probe = alongLine ? (in ? middle - 1 : middle + 1) : -1;
      halve = !alongLine && !halve && 2 * (high - low) > guessedSpan;
    }
    bounds.push_back(from = high);
  }
  if (worked != nullptr) worked->insert(atLeast.begin(), atLeast.end());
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
