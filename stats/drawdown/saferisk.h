// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"

// How much may I risk: the largest risk per trial that keeps the chance of
// a drawdown (or of a loss from the start) at most a given chance, and the
// smallest win rate that does so at a given risk.
//
// Why a search over a grid is sound here: the chance never falls as the
// risk grows, nor rises as the win rate grows, so the values that keep it
// are all those on one side of the answer.
//  - A fixed stake: the drawdown in stakes does not depend on the risk, and
//    a limit of X % is X / r stakes, fewer as r grows.
//  - A share of the balance, any outcomes: an outcome x moves the log of
//    the balance by ln(1 + r x / 100), concave in r, so a stretch of trials
//    falls by f(r) = -sum ln(1 + r x_i / 100), convex with f(0) = 0: then
//    f(r') >= (r' / r) f(r) >= f(r) for r' > r wherever f(r) > 0. A fall
//    that reaches X % (f >= -ln(1 - X/100) > 0) at r reaches it at every
//    larger r, from a peak or from the start alike.
//  - More wins, the same path otherwise, never deepen a fall (a coupling).
// Every chance is decided on its upper end (value + error): the answer's
// chance is at most the goal beyond doubt; the next value's chance is above
// it, or within the engine's error (5e-11) of it.
namespace tumblestat {

enum class ChanceOf { Drawdown, Loss };

struct SafetyGoal {
  ExactDecimal limit;      // X, in percent: of the peak, or of the start
  ExactDecimal maxChance;  // A, in percent
  ChanceOf of = ChanceOf::Drawdown;
};

// The answer on a grid of `resolution` (in percent, or percentage points of
// the win rate); `beyond` the next grid value past it, whose chance is above
// the goal. No answer where even the first grid value is past the goal, and
// nothing beyond where the last one keeps it.
// A share of the balance over a table is bracketed (sharesaferisk.h): each
// chance is then its bracket's middle, the true one within the half-gap of
// it, and `beyondUndecided` says the next value's bracket holds the goal.
struct SafeAnswer {
  std::optional<ExactDecimal> answer;
  long double chanceAt = 0, halfGapAt = 0;  // at the answer, where there is one
  std::optional<ExactDecimal> beyond;
  long double chanceBeyond = 0, halfGapBeyond = 0;
  bool beyondUndecided = false;
  ExactDecimal resolution;
  long double ErrorBound() const { return std::max(halfGapAt, halfGapBeyond); }
};

// Grids: a fixed stake to 6 decimals of a percent (the risk is exact there),
// a share of the balance and the win rate to 4.
constexpr int kFixedRiskDecimals = 6;
constexpr int kFractionRiskDecimals = 4;
constexpr int kWinDecimals = 4;

// The two-outcome game: a win pays `payoff` stakes with `winPercent`.
// Throws Cancelled soon after a stop is requested.
SafeAnswer LargestSafeRisk(const TrialSeries& series, ExactDecimal payoff, Sizing sizing,
                           const SafetyGoal& goal, std::stop_token stop = {});
// A trader's own outcomes. A fixed stake: one search over the depth in
// lattice steps answers every risk. A share of the balance: a scan
// (sharesaferisk.h), to kFractionRiskDecimals.
SafeAnswer LargestSafeRisk(const OutcomeTable& table, std::int32_t trials, Sizing sizing,
                           const SafetyGoal& goal, std::stop_token stop = {});
// The smallest win rate, in percent, for the game at `risk`; `beyond` is the
// next grid value below it.
SafeAnswer SmallestSafeWin(std::int32_t trials, ExactDecimal payoff, ExactDecimal riskPercent,
                           Sizing sizing, const SafetyGoal& goal, std::stop_token stop = {});

// The goal's chance for the game at one risk and win rate: the engine's
// value and its upper end.
struct GoalChance {
  long double value = 0, upper = 0;
};
GoalChance GameGoalChance(long double p, long double q, std::int32_t trials, ExactDecimal payoff,
                          ExactDecimal riskPercent, Sizing sizing, const SafetyGoal& goal,
                          std::stop_token stop = {});

}  // namespace tumblestat
