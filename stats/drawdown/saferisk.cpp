// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/saferisk.h"

#include <algorithm>
#include <functional>
#include <map>

#include "stats/drawdown/drawdownscale.h"
#include "stats/drawdown/maxdrawdown.h"
#include "stats/drawdown/outcomedrawdown.h"
#include "stats/drawdown/sharesaferisk.h"
#include "stats/math/elementary.h"
#include "stats/math/lastkept.h"

namespace tumblestat {
namespace {

long double Fraction(ExactDecimal percent) {
  return percent.Value() / 100;
}

// A search over grid units whose chances are kept as they are worked out,
// for the answer's and the next value's.
class GridSearch {
 public:
  GridSearch(int decimals, std::function<GoalChance(ExactDecimal)> chance, long double goal)
      : decimals_(decimals), chance_(std::move(chance)), goal_(goal) {}

  bool Keeps(std::int64_t units) {
    auto known = seen_.find(units);
    if (known == seen_.end()) known = seen_.emplace(units, chance_(At(units))).first;
    return known->second.upper <= goal_;
  }
  ExactDecimal At(std::int64_t units) const { return {units, decimals_}; }
  long double Chance(std::int64_t units) {
    Keeps(units);
    return seen_.at(units).value;
  }
  // Between two units asked already, where the goal's chance lies on the
  // line through their chances' logarithms over the units' logarithms (a
  // chance of drawing down climbs steeply with the risk, then levels off):
  // a guess for LastKeptGuided, lo where the line says nothing.
  std::int64_t Guess(std::int64_t lo, std::int64_t hi) const {
    const long double c0 = seen_.at(lo).value, c1 = seen_.at(hi).value;
    if (!(c0 > 0 && c1 > c0 && lo > 0)) return lo;
    const long double t = (elementary::Log(goal_) - elementary::Log(c0)) /
                          (elementary::Log(c1) - elementary::Log(c0));
    const long double x0 = elementary::Log(static_cast<long double>(lo));
    const long double x1 = elementary::Log(static_cast<long double>(hi));
    return static_cast<std::int64_t>(
        elementary::Exp(x0 + std::clamp<long double>(t, 0, 1) * (x1 - x0)));
  }

 private:
  int decimals_;
  std::function<GoalChance(ExactDecimal)> chance_;
  long double goal_;
  std::map<std::int64_t, GoalChance> seen_;
};

// The grid of `decimals` inside the open range (0, 100) percent.
std::int64_t LastUnit(int decimals) {
  return 100 * ExactDecimal{0, decimals}.Denominator() - 1;
}

// The answer from the last kept unit; `step` is +1 where the grid's next
// value lies above it (a risk), -1 where below (a win rate). `unitOf` maps
// the search's units onto the grid's.
SafeAnswer Answer(GridSearch& search, std::optional<std::int64_t> last, std::int64_t first,
                  std::int64_t end, const std::function<std::int64_t(std::int64_t)>& unitOf,
                  int decimals) {
  SafeAnswer answer;
  answer.resolution = {1, decimals};
  if (last) {
    answer.answer = search.At(unitOf(*last));
    answer.chanceAt = search.Chance(unitOf(*last));
  }
  const std::int64_t next = last ? *last + 1 : first;
  if (next <= end) {
    answer.beyond = search.At(unitOf(next));
    answer.chanceBeyond = search.Chance(unitOf(next));
  }
  return answer;
}

GoalChance Checked(const MaxDrawdown::Chance& chance) {
  return {std::clamp(chance.value, 0.0L, 1.0L), chance.value + chance.error};
}

// A table's chance at a depth in lattice steps, with its upper end.
GoalChance LatticeChance(const std::vector<LatticeMove>& moves, std::int32_t trials,
                         std::int64_t depth, ChanceOf of, std::stop_token stop) {
  if (moves.empty()) return {};
  const long double error = LatticeChainError(moves, trials);
  long double dropped = 0;
  const long double value = of == ChanceOf::Drawdown
                                ? LatticeDrawdownReaches(moves, trials, depth, stop)
                                : LatticeLossReaches(moves, trials, depth, stop, &dropped);
  return {std::clamp(value, 0.0L, 1.0L), value * (1 + error) + dropped};
}

// The fewest lattice steps deep whose chance is at most `goal`: the chance
// only falls with the depth.
std::int64_t SafeDepth(const std::vector<LatticeMove>& moves, std::int32_t trials,
                       const SafetyGoal& goal, std::stop_token stop) {
  const long double most = Fraction(goal.maxChance);
  if (goal.of == ChanceOf::Drawdown) {
    // The smallest m with P(MDD <= m) >= 1 - A, decided on the upper end.
    return LatticeDrawdownBounds(moves, trials, {1 - most}, LatticeChainError(moves, trials), stop)
               .front() +
           1;
  }
  const auto keeps = [&](std::int64_t depth) {
    return LatticeChance(moves, trials, depth, ChanceOf::Loss, stop).upper <= most;
  };
  // Past the largest fall n trials can make the chance is 0.
  std::int64_t deepest = 1;
  for (const LatticeMove& move : moves) deepest = std::max(deepest, -move.steps);
  std::int64_t hi = 1;
  while (!keeps(hi) && hi <= deepest * trials) hi *= 2;
  std::int64_t lo = hi / 2;  // fails (or 0)
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (keeps(mid) ? hi : lo) = mid;
  }
  return hi;
}

SafeAnswer LargestSafeGameRisk(long double p, long double q, std::int32_t trials,
                               ExactDecimal payoff, Sizing sizing, const SafetyGoal& goal,
                               std::stop_token stop) {
  const int decimals = sizing == Sizing::Fixed ? kFixedRiskDecimals : kFractionRiskDecimals;
  GridSearch search(
      decimals,
      [&](ExactDecimal risk) {
        return GameGoalChance(p, q, trials, payoff, risk, sizing, goal, stop);
      },
      Fraction(goal.maxChance));
  const std::int64_t end = LastUnit(decimals);
  const auto last = LastKeptGuided(
      1, end, [&](std::int64_t u) { return search.Keeps(u); },
      [&](std::int64_t lo, std::int64_t hi) { return search.Guess(lo, hi); });
  return Answer(
      search, last, 1, end, [](std::int64_t u) { return u; }, decimals);
}

}  // namespace

GoalChance GameGoalChance(long double p, long double q, std::int32_t trials, ExactDecimal payoff,
                          ExactDecimal riskPercent, Sizing sizing, const SafetyGoal& goal,
                          std::stop_token stop) {
  const DrawdownScale scale(sizing, payoff, riskPercent, goal.limit);
  const MaxDrawdown engine(scale, p, q, trials, stop);
  return Checked(goal.of == ChanceOf::Drawdown ? engine.Reaches({.isLimit = true})
                                               : engine.ReachesLossLimit());
}

SafeAnswer LargestSafeRisk(const TrialSeries& series, ExactDecimal payoff, Sizing sizing,
                           const SafetyGoal& goal, std::stop_token stop) {
  return LargestSafeGameRisk(series.p(), series.q(), series.trials(), payoff, sizing, goal, stop);
}

SafeAnswer LargestSafeRisk(const OutcomeTable& table, std::int32_t trials, Sizing sizing,
                           const SafetyGoal& goal, std::stop_token stop) {
  // {b : W, -1 : 100 - W} is the game itself, whose engine is exact.
  if (sizing != Sizing::Fixed && table.IsWinLoss()) {
    const Outcome& win = table.outcomes().back();
    return LargestSafeGameRisk(table.Chance(win), table.Chance(table.outcomes().front()), trials,
                               {win.r, kOutcomeDecimals}, sizing, goal, stop);
  }
  if (sizing != Sizing::Fixed) return LargestSafeShare(table, trials, goal, stop);
  // A limit of X % is LimitSteps(r) lattice steps at a risk of r, fewer as
  // r grows: the risks that keep the chance are those whose limit is at
  // least the safe depth.
  const std::vector<LatticeMove> moves = FixedStakeMoves(table);
  const std::int64_t depth = moves.empty() ? 1 : SafeDepth(moves, trials, goal, stop);
  GridSearch search(
      kFixedRiskDecimals,
      [&](ExactDecimal risk) {
        return LatticeChance(moves, trials, LimitSteps(table, risk, goal.limit), goal.of, stop);
      },
      Fraction(goal.maxChance));
  const std::int64_t end = LastUnit(kFixedRiskDecimals);
  const auto last = LastKept(1, end, [&](std::int64_t u) {
    return LimitSteps(table, {u, kFixedRiskDecimals}, goal.limit) >= depth;
  });
  return Answer(
      search, last, 1, end, [](std::int64_t u) { return u; }, kFixedRiskDecimals);
}

SafeAnswer SmallestSafeWin(std::int32_t trials, ExactDecimal payoff, ExactDecimal riskPercent,
                           Sizing sizing, const SafetyGoal& goal, std::stop_token stop) {
  const std::int64_t whole = ExactDecimal{0, kWinDecimals + 2}.Denominator();  // 100 %
  GridSearch search(
      kWinDecimals,
      [&](ExactDecimal win) {
        // p and q each from its own whole count, so q keeps its precision.
        const auto p = static_cast<long double>(win.units) / static_cast<long double>(whole);
        const auto q =
            static_cast<long double>(whole - win.units) / static_cast<long double>(whole);
        return GameGoalChance(p, q, trials, payoff, riskPercent, sizing, goal, stop);
      },
      Fraction(goal.maxChance));
  // Searched from the top: the k-th unit is the win rate end + 1 - k.
  const std::int64_t end = LastUnit(kWinDecimals);
  const auto unitOf = [end](std::int64_t k) { return end + 1 - k; };
  const auto last = LastKept(1, end, [&](std::int64_t k) { return search.Keeps(unitOf(k)); });
  return Answer(search, last, 1, end, unitOf, kWinDecimals);
}

}  // namespace tumblestat
