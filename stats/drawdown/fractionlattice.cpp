// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/fractionlattice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "stats/math/elementary.h"

namespace tumblestat {
namespace {

// y / h is worked out to a few units in the last place of the 80-bit
// format; a value this close to a whole step is rounded both ways as if it
// were on the other side of it, which only widens the bracket.
constexpr long double kSlack = 1e-12L;

long double Slack(long double steps) {
  return kSlack * (1 + std::fabs(steps));
}

}  // namespace

void CheckFractionStakes(const OutcomeTable& table, ExactDecimal riskPercent) {
  for (const Outcome& outcome : table.outcomes()) {
    // 1 + r x <= 0, worked out in integers: -x r >= 1.
    __extension__ using Wide = __int128;
    if (Wide{-outcome.r} * riskPercent.units >=
        Wide{kOutcomeUnit} * 100 * riskPercent.Denominator()) {
      throw InputError(InputField::Outcomes,
                       "The outcome " + ScaledText(outcome.r, kOutcomeDecimals) +
                           " R would take the whole balance or more at a stake of " +
                           ScaledText(riskPercent.units, riskPercent.scale) + "% of it");
    }
  }
}

FractionLattice::FractionLattice(const OutcomeTable& table, ExactDecimal riskPercent,
                                 std::int64_t anchorSteps) {
  CheckFractionStakes(table, riskPercent);
  const long double risk = riskPercent.Value() / 100;
  std::vector<long double> logs;
  const Outcome* anchor = nullptr;
  for (const Outcome& outcome : table.outcomes()) {
    logs.push_back(elementary::Log1p(risk * table.R(outcome)));
    if (outcome.r != 0 && (anchor == nullptr || outcome.weight > anchor->weight)) anchor = &outcome;
  }
  if (anchor == nullptr) return;  // every outcome is nothing: nothing moves
  const long double anchorLog = logs[static_cast<std::size_t>(anchor - table.outcomes().data())];
  step_ = std::fabs(anchorLog) / static_cast<long double>(anchorSteps);
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const Outcome& outcome = table.outcomes()[i];
    const long double chance = table.Chance(outcome);
    std::int64_t down = 0, up = 0;
    if (&outcome == anchor) {
      down = up = anchorLog > 0 ? anchorSteps : -anchorSteps;
    } else if (outcome.r != 0) {
      const long double steps =
          logs[i] / std::fabs(anchorLog) * static_cast<long double>(anchorSteps);
      down = std::llround(std::floor(steps - Slack(steps)));
      up = std::llround(std::ceil(steps + Slack(steps)));
    }
    deeper_.push_back({down, chance});
    shallower_.push_back({up, chance});
  }
  // Rounding keeps the order of the moves; equal ones may sit side by side.
}

std::int64_t FractionLattice::FallSteps(long double percent, int toward) const {
  if (step_ == 0) return 0;
  const long double steps = -elementary::Log1p(-percent / 100) / step_;
  return std::llround(std::ceil(steps + toward * Slack(steps)));
}

std::int64_t FractionLattice::LossCells(std::int64_t trials) const {
  if (deeper_.empty()) return 0;
  // Cells below 1e-30 are let go, so the band is about as wide as the
  // walk's drift and 13 of its standard deviations (e^-84 is 1e-37) on
  // either side, and never wider than the range a walk may span.
  long double mean = 0, square = 0;
  for (const LatticeMove& move : deeper_) {
    const auto steps = static_cast<long double>(move.steps);
    mean += move.chance * steps;
    square += move.chance * steps * steps;
  }
  const long double n = static_cast<long double>(trials);
  const long double spread =
      std::fabs(mean) * n + 26 * std::sqrt(std::max(0.0L, square - mean * mean) * n);
  const long double span =
      static_cast<long double>(deeper_.back().steps - deeper_.front().steps) * n;
  // With an edge, mass more than 70 / gamma steps above the floor reaches
  // it with less than 1e-30 and is let go (outcomedrawdown.h).
  const long double gamma = LatticeAdjustment(deeper_);
  const long double reach = gamma > 0 ? 70 / gamma : span;
  return static_cast<std::int64_t>(std::min({spread, span, reach}));
}

std::int64_t FractionLattice::LossSpan(std::int64_t trials, long double limitPercent) const {
  if (deeper_.empty()) return 0;
  const std::int64_t mostLost = std::max<std::int64_t>(0, -deeper_.front().steps);
  const std::int64_t mostGained = std::max<std::int64_t>(0, deeper_.back().steps);
  return std::min(DeeperSteps(limitPercent) + trials * mostGained, trials * mostLost);
}

long double FractionLattice::Percent(std::int64_t steps) const {
  return -100 * elementary::Expm1(-static_cast<long double>(steps) * step_);
}

}  // namespace tumblestat
