// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

#include "stats/drawdown/outcomedrawdown.h"
#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"

// A share of the balance over a trader's own outcomes, bracketed.
//
// Method
//   Staking r % of the balance, an outcome of x R multiplies the balance by
//   1 + r x / 100, so the log of the balance moves by y = ln(1 + r x / 100)
//   and the drawdown from a peak is a depth in logs, d -> max(0, d - y).
//   With more than two outcomes the y have no small common step, so no
//   lattice is exact. Two chains on a lattice of step h bracket the series:
//   one rounds every y down to a multiple of h, the other up. The drawdown
//   only grows as y falls, so path by path the first is at least as deep as
//   the series and the second at most: the first's chance of a depth is an
//   upper bound of the true one and the second's a lower bound, ties
//   included (a depth is compared on the lattice, rounded the same way).
//   The fall below the start is bracketed the same way.
//   h is a whole fraction of the most frequent outcome's step, which both
//   chains then take exactly (of the outcomes that move the balance at
//   least 1/4096 of the largest move, so that no move and no depth is
//   millions of steps); the others round by less than h each. What
//   widens the bracket most is the drift this rounding adds, the same sign
//   every trial, so each chain takes its own h: of the whole fractions from
//   the one asked for down to about half of it, the one whose moves round
//   the least on average (per trial, in the log of the balance), for each
//   direction apart. With few outcomes some h round them all by a small
//   part of a step.
// Error
//   The true chance lies between the two chains' chances, widened by their
//   own rounding (outcomedrawdown.h). The gap shrinks about in proportion
//   to h; halving h doubles the lattice and the work.
namespace tumblestat {

// Throws InputError (field Outcomes) naming the first outcome that would
// take the whole balance or more at a stake of `riskPercent` of it.
void CheckFractionStakes(const OutcomeTable& table, ExactDecimal riskPercent);

class FractionLattice {
 public:
  // At most `anchorSteps` lattice steps to the anchor's move (see above).
  // Throws InputError (field Outcomes) naming an outcome that
  // would take the whole balance or more at this risk.
  FractionLattice(const OutcomeTable& table, ExactDecimal riskPercent, std::int64_t anchorSteps);

  // Every move rounded toward a deeper drawdown, and toward a shallower one.
  const std::vector<LatticeMove>& deeper() const { return deeper_; }
  const std::vector<LatticeMove>& shallower() const { return shallower_; }
  // Each chain's step h, in the log of the balance.
  long double deeperStep() const { return deeperStep_; }
  long double shallowerStep() const { return shallowerStep_; }
  // A fall of `percent` from a peak, in steps, for each chain: compared
  // with the lattice's depths, the deeper chain's reaches it whenever the
  // series does, and the series whenever the shallower chain's does.
  std::int64_t DeeperSteps(long double percent) const { return FallSteps(percent, -1); }
  std::int64_t ShallowerSteps(long double percent) const { return FallSteps(percent, +1); }
  // A rise of `percent` above the start, in steps, likewise: the deeper
  // chain's reaching it means the series has, and the series' that the
  // shallower chain's has.
  std::int64_t DeeperRiseSteps(long double percent) const { return RiseSteps(percent, -1); }
  std::int64_t ShallowerRiseSteps(long double percent) const { return RiseSteps(percent, +1); }
  // The cells the deeper loss chain may visit over `trials`: the range
  // from the floor to as high as it can still be reached from.
  std::int64_t LossCells(std::int64_t trials) const;
  // The positions the deeper loss chain keeps room for (outcomedrawdown.h).
  std::int64_t LossSpan(std::int64_t trials, long double limitPercent) const;
  // The cells the deeper loss chain updates over `trials`, about: the sum
  // over the trials of the band it holds then (LossCells after so many).
  long double LossWork(std::int64_t trials) const;
  // The fall from a peak `steps` steps deep on each chain's lattice, in percent.
  long double DeeperPercent(std::int64_t steps) const { return Percent(steps, deeperStep_); }
  long double ShallowerPercent(std::int64_t steps) const { return Percent(steps, shallowerStep_); }

 private:
  // The fall in steps, rounded up after the slack is taken off (-1) or
  // added (+1), on the deeper (-1) or shallower (+1) chain's lattice.
  std::int64_t FallSteps(long double percent, int toward) const;
  // The rise in steps, rounded up after the slack is added (-1) or taken
  // off (+1).
  std::int64_t RiseSteps(long double percent, int toward) const;
  static long double Percent(std::int64_t steps, long double step);

  long double deeperStep_ = 0, shallowerStep_ = 0;  // each chain's h, in the log of the balance
  std::vector<LatticeMove> deeper_, shallower_;
};

}  // namespace tumblestat
