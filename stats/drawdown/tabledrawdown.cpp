// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/tabledrawdown.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/drawdown/fractionlattice.h"
#include "stats/drawdown/outcomedrawdown.h"
#include "stats/drawdown/tableequity.h"
#include "stats/math/elementary.h"
#include "stats/math/parallel.h"
#include "stats/math/worklimits.h"

namespace tumblestat {
namespace {

constexpr long double kDistributionTail = 1e-6L;
const std::vector<long double> kLevelList{DrawdownReport::kLevels.begin(),
                                          DrawdownReport::kLevels.end()};

// The depths the distribution is given at: 0 up to `last`, the first
// where the chance of reaching it falls below 1e-6 (the bound at 1 - 1e-6,
// plus one), every one or `points` and more evenly spaced; fewer, down to
// kLeastDrawdownPoints, where that many chains would take more than
// kDistributionWork.
// A depth whose chance is `known` already (the bounds' search worked out
// many) stands in for a spaced one within half a space of it, but for the
// first (0) and the last.
std::vector<std::int64_t> DistributionDepths(const std::vector<LatticeMove>& moves,
                                             std::int64_t trials, std::int64_t points,
                                             std::int64_t last,
                                             const std::map<std::int64_t, long double>& known) {
  // A chain to depth d takes about trials x outcomes x d updates; the
  // depths average half the last.
  const long double perChain = static_cast<long double>(trials) *
                               static_cast<long double>(moves.size()) *
                               static_cast<long double>(last) / 2;
  const auto affordable = static_cast<std::int64_t>(kDistributionWork / perChain);
  points = std::clamp<std::int64_t>(affordable,
                                    std::min<std::int64_t>(kLeastDrawdownPoints, points), points);
  const std::int64_t step = std::max<std::int64_t>(1, last / points);
  std::vector<std::int64_t> depths;
  for (std::int64_t depth = 0; depth < last; depth += step) {
    const auto near = known.lower_bound(depth - step / 2);
    const bool stands = depth > 0 && near != known.end() && near->first <= depth + step / 2 &&
                        near->first < last - step / 2 && near->first > depths.back();
    depths.push_back(stands ? near->first : depth);
  }
  depths.push_back(last);
  return depths;
}

// Where the distribution ends: a depth whose chance is at most
// kDistributionTail, and at least a tenth of it or just past a depth above
// it. The first such depth exactly would take a few more of the deepest
// chains, for the one row whose chance is only ever read as "about 1e-6".
// Guessed along ln P, which is close to a straight line in the depth so
// far out; the chances worked out join `known`.
std::int64_t DistributionEnd(const std::vector<LatticeMove>& moves, std::int64_t trials,
                             std::map<std::int64_t, long double>& known, std::stop_token stop) {
  const long double aim = std::log(kDistributionTail / 2);
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  std::int64_t lastWidth = kNone;
  while (true) {
    // The deepest depth known above the tail, and the shallowest at or
    // below it (the search always knows depth 1).
    auto above = known.end(), below = known.end();
    for (auto it = known.begin(); it != known.end(); ++it) {
      if (it->second > kDistributionTail) {
        above = it;
      } else if (below == known.end()) {
        below = it;
      }
    }
    const std::int64_t low = above == known.end() ? 0 : above->first;
    const std::int64_t high = below == known.end() ? kNone : below->first;
    if (high != kNone && (below->second >= kDistributionTail / 10 || high - low <= 1)) return high;
    // Along the line through the two points nearest the tail, unless the
    // last guess left more than half the bracket: then halfway. With no
    // depth known below the tail, at most four times as deep.
    const bool halve = high != kNone && lastWidth != kNone && 2 * (high - low) > lastWidth;
    lastWidth = high == kNone ? kNone : high - low;
    std::int64_t guess =
        high == kNone ? 4 * std::max<std::int64_t>(1, low) : low + (high - low) / 2;
    const auto far = below != known.end()                             ? below
                     : above != known.end() && above != known.begin() ? std::prev(above)
                                                                      : known.end();
    if (!halve && above != known.end() && far != known.end() && above->second < 1 &&
        far->second > 0 && far->second < 1 && far->second != above->second) {
      const long double at = std::log(above->second), there = std::log(far->second);
      const long double x = static_cast<long double>(low) +
                            (aim - at) / (there - at) * static_cast<long double>(far->first - low);
      if (std::isfinite(x)) {
        const std::int64_t along = std::llround(std::min(x, static_cast<long double>(kNone / 8)));
        guess = high == kNone ? std::min(guess, along) : along;
      }
    }
    guess = std::clamp(guess, low + 1, high == kNone ? guess : high - 1);
    known.emplace(guess, LatticeDrawdownReachesInDoubles(moves, trials, guess, stop));
  }
}

void ComputeFixed(const OutcomeTable& table, const CheckedTableInputs& inputs,
                  TableDrawdownReport& report, std::stop_token stop) {
  const std::vector<LatticeMove> moves = FixedStakeMoves(table);
  const std::int64_t limit = LimitSteps(table, inputs.risk, inputs.limit);
  // The bounds and where the distribution ends, in one search that shares
  // its chains, beside the two chances of the limit.
  std::vector<std::int64_t> bounds;
  std::map<std::int64_t, long double> known;  // the search's chances, by depth
  std::int64_t end = 0;                       // where the distribution ends
  BothAtOnce(
      [&] {
        bounds = LatticeDrawdownBounds(moves, inputs.trials, kLevelList, 0, stop, &known, true);
        if (!moves.empty()) end = DistributionEnd(moves, inputs.trials, known, stop);
      },
      [&] {
        report.drawdownReachesLimit = LatticeDrawdownReaches(moves, inputs.trials, limit, stop);
        report.lossReachesLimit = LatticeLossReaches(moves, inputs.trials, limit, stop);
      });
  // One lattice step in R, and in percent of the start.
  const long double stepR = static_cast<long double>(table.LatticeStep()) / kOutcomeUnit;
  for (std::size_t i = 0; i < kLevelList.size(); ++i) {
    report.boundR[i] = static_cast<long double>(bounds[i]) * stepR;
    report.boundLowPercent[i] = report.boundPercent[i] = report.boundR[i] * inputs.risk.Value();
  }
  if (moves.empty()) return;  // nothing moves: no distribution to give
  const std::vector<std::int64_t> depths =
      DistributionDepths(moves, inputs.trials, kDrawdownPoints, end, known);
  report.distribution.resize(depths.size());
  // In doubles, each chance with their error, relative (well below 1e-10
  // but for long series of many results).
  const long double error = LatticeDoublesError(moves, inputs.trials);
  // The depths the search left unknown each need a chain of their own:
  // every other one of them here, the rest on a second thread.
  std::vector<std::size_t> unknown;
  for (std::size_t i = 0; i < depths.size(); ++i) {
    TableDrawdownReport::Point& point = report.distribution[i];
    point.r = static_cast<long double>(depths[i]) * stepR;
    point.percent = point.r * inputs.risk.Value();
    const auto worked = known.find(depths[i]);
    if (worked != known.end()) {
      point.atLeast = worked->second;
    } else {
      unknown.push_back(i);
    }
  }
  const auto fill = [&](std::size_t first) {
    for (std::size_t k = first; k < unknown.size(); k += 2) {
      report.distribution[unknown[k]].atLeast =
          LatticeDrawdownReachesInDoubles(moves, inputs.trials, depths[unknown[k]], stop);
    }
  };
  BothAtOnce([&] { fill(0); }, [&] { fill(1); });
  for (TableDrawdownReport::Point& point : report.distribution) {
    point.halfGap = error * point.atLeast;
  }
}

// A chance known to lie between two chains' results, each within
// `error` of itself, relatively (every cell is a sum of products of
// positive numbers), the upper one short by at most `dropped` besides:
// its middle and half-gap.
struct Bracket {
  long double middle, halfGap;
};
Bracket Between(long double low, long double high, long double error, long double dropped = 0) {
  low = std::clamp(low * (1 - error), 0.0L, 1.0L);
  high = std::clamp(high * (1 + error) + dropped, low, 1.0L);
  return {low + (high - low) / 2, (high - low) / 2};
}

// The work one chain may take, in cell updates (trials x outcomes x
// cells): a figure's chains about half a second at worst, each of the
// bounds search's a tenth of that.
constexpr long double kMostChainWork = 2e9L * kWorkScale;
constexpr long double kMostBoundChainWork = 2e8L * kWorkScale;
// And the cells one chain may hold: a chain is also allocated and cleared,
// which short series would otherwise let grow without end.
constexpr std::int64_t kMostCells = 1 << 18;
constexpr std::int64_t kMostBoundCells = 1 << 14;

// The loss chain holds only its band (outcomedrawdown.h): what it may
// hold, in cells, and the work its two chains may take, each on a thread
// of its own, about half a second (the rounding adds up over the whole
// series, so its bracket needs the finest lattice).
constexpr std::int64_t kMostLossCells = 1 << 21;
constexpr long double kMostLossWork = 8e9L * kWorkScale;

// The finest lattice, in steps to the most frequent outcome's move, whose
// chains hold at most `mostCells` `cells` each and take at most `most`
// `work` (by default trials x outcomes x cells), of 8 steps and each
// `growth` times as many.
template <typename Cells, typename Work>
std::int64_t Affordable(const OutcomeTable& table, const CheckedTableInputs& inputs,
                        long double most, std::int64_t mostCells, Cells cells, Work work,
                        long double growth = 2) {
  const long double limit = inputs.limit.Value();
  std::int64_t steps = 8;
  while (true) {
    const auto next =
        std::max(steps + 1, static_cast<std::int64_t>(static_cast<long double>(steps) * growth));
    const FractionLattice finer(table, inputs.risk, next);
    // Neither chain may hold more cells than memory allows.
    if (finer.DeeperSteps(limit) > mostCells || cells(finer) > mostCells || work(finer) > most) {
      return steps;
    }
    steps = next;
  }
}
template <typename Cells>
std::int64_t Affordable(const OutcomeTable& table, const CheckedTableInputs& inputs,
                        long double most, std::int64_t mostCells, Cells cells) {
  const long double perCell =
      static_cast<long double>(inputs.trials) * static_cast<long double>(table.outcomes().size());
  return Affordable(table, inputs, most, mostCells, cells, [&](const FractionLattice& lattice) {
    return perCell * static_cast<long double>(cells(lattice));
  });
}

// A chance bracketed on ever finer lattices, until its half-gap is at most
// kFractionHalfGap or the lattice is as fine as `finest`. The gap shrinks
// about in proportion to the step, so the next lattice is the one the last
// gap asks for.
template <typename Chains>
std::pair<Bracket, std::int64_t> Refined(const OutcomeTable& table,
                                         const CheckedTableInputs& inputs, std::int64_t finest,
                                         Chains chains) {
  std::int64_t anchorSteps = std::min<std::int64_t>(8, finest);
  Bracket bracket = chains(FractionLattice(table, inputs.risk, anchorSteps));
  while (bracket.halfGap > kFractionHalfGap && anchorSteps < finest) {
    const long double asked = bracket.halfGap / kFractionHalfGap * 1.2L;
    anchorSteps = std::min(finest, static_cast<std::int64_t>(static_cast<long double>(anchorSteps) *
                                                             std::clamp(asked, 2.0L, 64.0L)));
    bracket = chains(FractionLattice(table, inputs.risk, anchorSteps));
  }
  return {bracket, anchorSteps};
}

void ComputeFraction(const OutcomeTable& table, const CheckedTableInputs& inputs,
                     TableDrawdownReport& report, std::stop_token stop) {
  const std::int64_t trials = inputs.trials;
  const long double limit = inputs.limit.Value();
  report.bracketed = true;
  // Each chance from the two chains at once.
  const auto drawdown = Refined(
      table, inputs,
      Affordable(table, inputs, kMostChainWork, kMostCells,
                 [&](const FractionLattice& lattice) { return lattice.DeeperSteps(limit); }),
      [&](const FractionLattice& lattice) {
        long double low = 0, high = 0;
        BothAtOnce(
            [&] {
              low = LatticeDrawdownReaches(lattice.shallower(), trials,
                                           lattice.ShallowerSteps(limit), stop);
            },
            [&] {
              high = LatticeDrawdownReaches(lattice.deeper(), trials, lattice.DeeperSteps(limit),
                                            stop);
            });
        return Between(low, high, LatticeChainError(lattice.deeper(), trials));
      });
  report.drawdownReachesLimit = drawdown.first.middle;
  report.drawdownHalfGap = drawdown.first.halfGap;
  // The fall below the start spreads over the whole range the balance may
  // reach from it, the band the loss chain holds widening with the trials.
  const auto loss = Refined(
      table, inputs,
      Affordable(
          table, inputs, kMostLossWork, kMostLossCells,
          [&](const FractionLattice& lattice) { return lattice.LossCells(trials); },
          [&](const FractionLattice& lattice) {
            const long double perCell = LatticeChainsInDoubles(lattice.deeper(), trials) ? 1 : 6;
            return perCell * static_cast<long double>(table.outcomes().size()) *
                   lattice.LossWork(trials);
          },
          1.25L),
      [&](const FractionLattice& lattice) {
        long double low = 0, high = 0, dropped = 0;
        BothAtOnce(
            [&] {
              low = LatticeLossReaches(lattice.shallower(), trials, lattice.ShallowerSteps(limit),
                                       stop);
            },
            [&] {
              high = LatticeLossReaches(lattice.deeper(), trials, lattice.DeeperSteps(limit), stop,
                                        &dropped);
            });
        return Between(low, high, LatticeChainError(lattice.deeper(), trials), dropped);
      });
  report.lossReachesLimit = loss.first.middle;
  report.lossHalfGap = loss.first.halfGap;
  // The bounds on the finest lattice their search can afford: they come
  // as intervals. Its chains reach about as deep as the 99.9 % bound, at
  // most the whole balance; guessed from the coarsest lattice's.
  const FractionLattice coarse(table, inputs.risk, 8);
  const std::int64_t deepest =
      LatticeDrawdownBounds(coarse.deeper(), trials, {kLevelList.back()}, 0, stop).front();
  const long double deepestLog =
      static_cast<long double>(deepest + 1) /
      static_cast<long double>(std::max<std::int64_t>(1, coarse.DeeperSteps(limit)));
  const std::int64_t boundSteps = Affordable(
      table, inputs, kMostBoundChainWork, kMostBoundCells, [&](const FractionLattice& lattice) {
        return static_cast<std::int64_t>(deepestLog *
                                         static_cast<long double>(lattice.DeeperSteps(limit)));
      });
  const FractionLattice lattice(table, inputs.risk, boundSteps);
  const long double error = LatticeChainError(lattice.deeper(), trials);
  std::vector<std::int64_t> high, low;
  BothAtOnce(
      [&] { high = LatticeDrawdownBounds(lattice.deeper(), trials, kLevelList, error, stop); },
      [&] { low = LatticeDrawdownBounds(lattice.shallower(), trials, kLevelList, -error, stop); });
  for (std::size_t i = 0; i < high.size(); ++i) {
    report.boundPercent[i] = lattice.DeeperPercent(high[i]);
    report.boundLowPercent[i] = lattice.ShallowerPercent(low[i]);
  }
  // The distribution at half as many depths as a fixed stake's, each
  // bracketed by two chains on a lattice they can afford.
  const std::int64_t pointSteps = Affordable(
      table, inputs, kMostChainWork / 50, kMostBoundCells, [&](const FractionLattice& finer) {
        return static_cast<std::int64_t>(deepestLog *
                                         static_cast<long double>(finer.DeeperSteps(limit)));
      });
  const FractionLattice points(table, inputs.risk, pointSteps);
  const long double pointError = LatticeDoublesError(points.deeper(), trials);
  const std::int64_t last =
      LatticeDrawdownBounds(points.deeper(), trials, {1 - kDistributionTail}, 0, stop).front() + 1;
  const std::vector<std::int64_t> depths =
      DistributionDepths(points.deeper(), trials, kDrawdownPoints / 2, last, {});
  std::vector<long double> lower(depths.size()), upper(depths.size());
  const auto percent = [&](std::size_t i) { return points.DeeperPercent(depths[i]); };
  BothAtOnce(
      [&] {
        for (std::size_t i = 0; i < depths.size(); ++i) {
          lower[i] = LatticeDrawdownReachesInDoubles(points.shallower(), trials,
                                                     points.ShallowerSteps(percent(i)), stop);
        }
      },
      [&] {
        for (std::size_t i = 0; i < depths.size(); ++i) {
          upper[i] = LatticeDrawdownReachesInDoubles(points.deeper(), trials,
                                                     points.DeeperSteps(percent(i)), stop);
        }
      });
  for (std::size_t i = 0; i < depths.size(); ++i) {
    const Bracket at = Between(lower[i], upper[i], pointError);
    report.distribution.push_back({percent(i), 0, at.middle, at.halfGap});
  }
  long double growth = 0;
  for (const Outcome& outcome : table.outcomes()) {
    growth +=
        table.Chance(outcome) * elementary::Log1p(inputs.risk.Value() / 100 * table.R(outcome));
  }
  report.growth = growth;
}

// A win of b R against a loss of 1 R is the two-outcome game, which has
// an exact engine for a share of the balance too (drawdown.h).
void ComputeGame(const OutcomeTable& table, const CheckedTableInputs& inputs,
                 TableDrawdownReport& report, std::stop_token stop) {
  const DrawdownReport exact = ComputeDrawdown(WinLossGame(table, inputs), stop);
  report.drawdownReachesLimit = exact.drawdownReachesLimit;
  report.lossReachesLimit = exact.lossReachesLimit;
  report.boundPercent = exact.boundPercent;
  report.boundLowPercent = exact.boundLowPercent;
  report.growth = exact.growth;
  report.equity = report.equityLow = exact.equity;
}

}  // namespace

CheckedDrawdownInputs WinLossGame(const OutcomeTable& table, const CheckedTableInputs& inputs) {
  const Outcome& win = table.outcomes()[1];
  DrawdownInputs game;
  game.winPercent = 100 * table.Chance(win);
  game.trials = inputs.trials;
  game.payoff = GivenNumber(table.R(win), ScaledText(win.r, kOutcomeDecimals));
  game.riskPercent =
      GivenNumber(inputs.risk.Value(), ScaledText(inputs.risk.units, inputs.risk.scale));
  game.limitPercent =
      GivenNumber(inputs.limit.Value(), ScaledText(inputs.limit.units, inputs.limit.scale));
  game.sizing = inputs.sizing;
  return CheckedDrawdownInputs::From(game);
}

TableDrawdownReport ComputeTableDrawdown(const OutcomeTable& table,
                                         const CheckedTableInputs& inputs, std::stop_token stop,
                                         BalancePercentiles percentiles) {
  TableDrawdownReport report;
  report.expectancyR = table.Expectancy();
  report.kellyPercent = KellyPercent(table);
  if (inputs.sizing == Sizing::Fixed) {
    ComputeFixed(table, inputs, report, stop);
  } else if (table.IsWinLoss()) {
    ComputeGame(table, inputs, report, stop);
  } else {
    ComputeFraction(table, inputs, report, stop);
  }
  // The game has its percentiles already.
  if (percentiles == BalancePercentiles::Computed && report.equity.empty()) {
    TableEquity fan = ComputeTableEquity(table, inputs, stop);
    report.equity = std::move(fan.high);
    report.equityLow = std::move(fan.low);
  }
  return report;
}

}  // namespace tumblestat
