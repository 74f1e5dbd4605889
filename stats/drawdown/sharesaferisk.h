// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <stop_token>

#include "stats/drawdown/saferisk.h"
#include "stats/inputs/outcomes.h"

// The largest safe share of the balance over a trader's own outcomes.
//
// Method
//   The chance only grows with the risk (saferisk.h), so a bisection over
//   the grid of kFractionRiskDecimals finds the answer. With more than two
//   outcomes no lattice is exact: each risk's chance is bracketed
//   (fractionlattice.h) on ever finer lattices until the bracket lies
//   wholly on one side of the goal, or the work allowed runs out.
// Error
//   A risk counts as kept only where its bracket's upper end keeps the
//   goal: the answer, and so every risk below it, keeps it beyond doubt.
//   The next risk up is past the goal beyond doubt, or (said in
//   `beyondUndecided`) its bracket holds the goal at the finest lattice
//   the work allows: the answer is then safe, and a larger one may be too.
//   The chances given are their brackets' middles, with the half-gaps.
namespace tumblestat {

SafeAnswer LargestSafeShare(const OutcomeTable& table, std::int32_t trials, const SafetyGoal& goal,
                            std::stop_token stop = {});

}  // namespace tumblestat
