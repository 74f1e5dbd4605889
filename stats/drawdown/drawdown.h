// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "stats/drawdown/drawdownscale.h"
#include "stats/drawdown/equity.h"
#include "stats/inputs/drawdowninputs.h"
#include "stats/math/cancel.h"
#include "stats/math/levels.h"
#include "stats/math/worklimits.h"

// What a losing spell costs in money: the exact distribution of the maximum
// drawdown over n trials for a payoff ratio b and a position size, the
// chance of a loss limit, and where the balance may go.
//
// The model: a win gains b stakes, a loss loses one. A fixed stake is r % of
// the starting balance; a share of the balance is r % of the balance at the
// time. The drawdown after a trial is the fall from the highest balance so
// far (the start included): in percent of the start for fixed stakes (it may
// pass 100 %), of that peak for a share. The maximum drawdown (MDD) is the
// largest over all trials; the series is always played to the end. A
// drawdown that reaches a depth exactly counts as reaching it, and a
// balance back at its peak exactly ends the drawdown.
//
// How it is computed, and the error: maxdrawdown.h. Every probability is
// within 5e-11 of the exact value, the dropped mass (reported in
// droppedMass) included. Bounds are depths the MDD can take, found by a
// search over those depths (BoundBetween in drawdown.cpp), each decided
// beyond doubt: a chance within its error of a level is computed again the
// precise way (maxdrawdown.h), and one still within that way's error (about
// 4 n 2^-64) counts as reaching the level; exact ties happen at few trials
// (W 90, one trial). Where that would take more than DrawdownWork allows
// (long series without an edge, where the depths a share of the balance
// can reach lie dense and every chain is long), a bound is the range it
// lies in beyond doubt: boundLowPercent to boundPercent, a range that reads
// as one value in the text unless a chance could not be told from its
// level. A share of the balance next to 100 % ends its search where every
// depth left is written alike.
namespace tumblestat {

struct DrawdownPoint {
  long double percent = 0;  // a drawdown the MDD can take
  long double atLeast = 0;  // P(MDD >= percent)
};

struct DrawdownReport {
  // The confidence levels of the bounds: 0.5, 0.9, 0.95, 0.99, 0.999.
  static constexpr const std::array<long double, 5>& kLevels = kConfidenceLevels;

  long double expectancyStakes = 0;      // p b - q, per trial
  long double kellyPercent = 0;          // 100 (p - q / b); negative: no edge
  std::optional<long double> growth;     // p ln(1 + b r) + q ln(1 - r), share sizing only
  long double drawdownReachesLimit = 0;  // P(MDD >= limit)
  long double lossReachesLimit = 0;      // P(balance <= (1 - limit) start after some trial)
  // The smallest drawdown m the MDD can take with P(MDD <= m) >= level.
  std::array<long double, kLevels.size()> boundPercent{};
  std::array<long double, kLevels.size()> boundStakes{};  // fixed stakes only
  // Where that could not be told within the time the precise way may take
  // (a chance within the fast way's error of the level, no edge and a long
  // series), the bound lies from these to the above; elsewhere the same.
  std::array<long double, kLevels.size()> boundLowPercent{};
  std::array<long double, kLevels.size()> boundLowStakes{};
  bool BoundsAreRanges() const { return boundLowPercent != boundPercent; }
  // P(MDD >= x) from 0 up to where it falls below 1e-6, at about
  // kDrawdownPoints depths (fewer where each takes long: see below).
  std::vector<DrawdownPoint> distribution;
  std::vector<EquityPoint> equity;
  long double droppedMass = 0;
};

// How much work the bounds may take, in multiplications (about 1e9 a
// second on one core), the same on every machine:
//  - precise: for the precise way's second look at one chance that lies
//    within the fast way's error of a level (the pole takes few; the direct
//    sum some n times the excursions' length). Where it would take more,
//    the chance is left undecided and the bound is the range such chances
//    span;
//  - bound: for one level's search. Past it, a search stops once its
//    bracket reads as one value in the text, and the bound is the range
//    the bracket spans.
// Winning games, and series short against their excursions, end well
// within both at the bound itself.
struct DrawdownWork {
  long double precise = 1e8L * kWorkScale;
  long double bound = 1e9L * kWorkScale;
};

// Everything above for one input. With a stop token, throws
// Cancelled soon after a stop is requested; with a progress, reports the
// share done as it goes (an estimate: the work is known only as it is done).
DrawdownReport ComputeDrawdown(const CheckedDrawdownInputs& inputs, std::stop_token stop = {},
                               Progress* progress = nullptr, DrawdownWork work = {});

// At least this many distribution points, and equity points.
constexpr int kDrawdownPoints = 100;
constexpr int kEquityPoints = 200;
// Where that many points' chains would take more work than this (in
// multiplications, Chance::work; some seconds), fewer, evenly spaced, down
// to kLeastDrawdownPoints: games without an edge over a long series, and
// tables whose lattice is fine.
constexpr long double kDistributionWork = 4e9L * kWorkScale;
constexpr int kLeastDrawdownPoints = 20;

// The balance's percentiles at kEquityPoints trial counts, exactly
// (equity.h): the `equity` above on its own.
std::vector<EquityPoint> GameEquity(const CheckedDrawdownInputs& inputs, std::stop_token stop = {});

}  // namespace tumblestat
