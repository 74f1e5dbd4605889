// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/fractionlattice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "stats/math/elementary.h"

namespace tumblestat {
namespace {

// y / h is worked out to a few units in the last place of the 80-bit
// format; a value this close to a whole step is rounded both ways as if it
// were on the other side of it, which only widens the bracket.
constexpr long double kSlack = 1e-12L;

// The least share of the largest move the anchor's may be (see below).
constexpr long double kAnchorShare = 1.0L / 4096;

long double Slack(long double steps) {
  return kSlack * (1 + std::fabs(steps));
}

// Every move on the lattice of `anchorSteps` steps to the anchor's,
// rounded down (toward -1) or up (+1), and the drift that adds: the mean
// of what the rounding moves, in anchor moves.
struct Rounded {
  std::vector<LatticeMove> moves;
  long double drift = 0;
};

void RoundAll(const OutcomeTable& table, const std::vector<long double>& logs,
              const Outcome* anchor, long double anchorLog, std::int64_t anchorSteps, int toward,
              Rounded& rounded) {
  rounded.moves.clear();
  rounded.drift = 0;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const Outcome& outcome = table.outcomes()[i];
    const long double chance = table.Chance(outcome);
    std::int64_t steps = 0;
    if (&outcome == anchor) {
      steps = anchorLog > 0 ? anchorSteps : -anchorSteps;
    } else if (outcome.r != 0) {
      const long double exact =
          logs[i] / std::fabs(anchorLog) * static_cast<long double>(anchorSteps);
      steps = toward < 0 ? std::llround(std::floor(exact - Slack(exact)))
                         : std::llround(std::ceil(exact + Slack(exact)));
      rounded.drift += chance * std::fabs(exact - static_cast<long double>(steps));
    }
    rounded.moves.push_back({steps, chance});
  }
  rounded.drift /= static_cast<long double>(anchorSteps);
}

// Of the lattices from `most` steps to the anchor's down to about half
// that (256 of them at most), the one whose rounding toward `toward` drifts
// least; the finer where they tie.
std::pair<std::int64_t, Rounded> LeastDrift(const OutcomeTable& table,
                                            const std::vector<long double>& logs,
                                            const Outcome* anchor, long double anchorLog,
                                            std::int64_t most, int toward) {
  // Each candidate is rounded into one buffer, kept by swapping it with the
  // best so far.
  std::int64_t best = most;
  Rounded bestRounded, rounded;
  RoundAll(table, logs, anchor, anchorLog, most, toward, bestRounded);
  const std::int64_t least = std::max<std::int64_t>({1, (most + 1) / 2, most - 255});
  for (std::int64_t steps = most - 1; steps >= least && bestRounded.drift > 0; --steps) {
    RoundAll(table, logs, anchor, anchorLog, steps, toward, rounded);
    if (rounded.drift < bestRounded.drift) best = steps, std::swap(bestRounded, rounded);
  }
  return {best, std::move(bestRounded)};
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
  long double largest = 0;
  for (const Outcome& outcome : table.outcomes()) {
    logs.push_back(elementary::Log1p(risk * table.R(outcome)));
    largest = std::max(largest, std::fabs(logs.back()));
  }
  // The anchor is the most frequent outcome of those that move the balance
  // at least kAnchorShare of the largest move: a step that is a whole
  // fraction of a far smaller move would put the larger ones, and any
  // depth, millions of steps away.
  const Outcome* anchor = nullptr;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const Outcome& outcome = table.outcomes()[i];
    if (outcome.r != 0 && std::fabs(logs[i]) >= largest * kAnchorShare &&
        (anchor == nullptr || outcome.weight > anchor->weight)) {
      anchor = &outcome;
    }
  }
  if (anchor == nullptr) return;  // every outcome is nothing: nothing moves
  const long double anchorLog = logs[static_cast<std::size_t>(anchor - table.outcomes().data())];
  auto [down, deeper] = LeastDrift(table, logs, anchor, anchorLog, anchorSteps, -1);
  auto [up, shallower] = LeastDrift(table, logs, anchor, anchorLog, anchorSteps, +1);
  deeperStep_ = std::fabs(anchorLog) / static_cast<long double>(down);
  shallowerStep_ = std::fabs(anchorLog) / static_cast<long double>(up);
  // Rounding keeps the order of the moves; equal ones may sit side by side.
  deeper_ = std::move(deeper.moves);
  shallower_ = std::move(shallower.moves);
}

std::int64_t FractionLattice::FallSteps(long double percent, int toward) const {
  const long double step = toward < 0 ? deeperStep_ : shallowerStep_;
  if (step == 0) return 0;
  const long double steps = -elementary::Log1p(-percent / 100) / step;
  return std::llround(std::ceil(steps + toward * Slack(steps)));
}

namespace {

// The loss chain's band after t trials, in cells: as wide as the walk's
// drift and 13 of its standard deviations (e^-84 is 1e-37) on either side
// (cells below 1e-30 are let go), never wider than the range a walk may
// span, nor than `reach` above the floor.
struct Band {
  long double mean = 0, deviation = 0, span = 0, reach = 0;
  long double After(long double t) const {
    return std::min({std::fabs(mean) * t + 26 * deviation * std::sqrt(t), span * t, reach});
  }
};

Band BandOf(const std::vector<LatticeMove>& moves) {
  Band band;
  long double square = 0;
  for (const LatticeMove& move : moves) {
    const auto steps = static_cast<long double>(move.steps);
    band.mean += move.chance * steps;
    square += move.chance * steps * steps;
  }
  band.deviation = std::sqrt(std::max(0.0L, square - band.mean * band.mean));
  band.span = static_cast<long double>(moves.back().steps - moves.front().steps);
  // With an edge, mass more than 70 / gamma steps above the floor reaches
  // it with less than 1e-30 and is let go (outcomedrawdown.h).
  const long double gamma = LatticeAdjustment(moves);
  band.reach = gamma > 0 ? 70 / gamma : std::numeric_limits<long double>::infinity();
  return band;
}

}  // namespace

std::int64_t FractionLattice::RiseSteps(long double percent, int toward) const {
  const long double step = toward < 0 ? deeperStep_ : shallowerStep_;
  if (step == 0) return 0;
  const long double steps = elementary::Log1p(percent / 100) / step;
  return std::llround(std::ceil(steps - toward * Slack(steps)));
}

std::int64_t FractionLattice::LossCells(std::int64_t trials) const {
  if (deeper_.empty()) return 0;
  return static_cast<std::int64_t>(BandOf(deeper_).After(static_cast<long double>(trials)));
}

long double FractionLattice::LossWork(std::int64_t trials) const {
  if (deeper_.empty()) return 0;
  const Band band = BandOf(deeper_);
  // Summed over at most a thousand stretches of trials, each taken at its
  // end: the band only widens.
  const std::int64_t stretch = std::max<std::int64_t>(1, trials / 1000);
  long double work = 0;
  for (std::int64_t t = stretch; t - stretch < trials; t += stretch) {
    const std::int64_t end = std::min(t, trials);
    work +=
        static_cast<long double>(end - (t - stretch)) * band.After(static_cast<long double>(end));
  }
  return work;
}

std::int64_t FractionLattice::LossSpan(std::int64_t trials, long double limitPercent) const {
  if (deeper_.empty()) return 0;
  const std::int64_t mostLost = std::max<std::int64_t>(0, -deeper_.front().steps);
  const std::int64_t mostGained = std::max<std::int64_t>(0, deeper_.back().steps);
  return std::min(DeeperSteps(limitPercent) + trials * mostGained, trials * mostLost);
}

long double FractionLattice::Percent(std::int64_t steps, long double step) {
  return -100 * elementary::Expm1(-static_cast<long double>(steps) * step);
}

}  // namespace tumblestat
