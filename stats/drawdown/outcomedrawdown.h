// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <stop_token>

#include "stats/inputs/outcomes.h"

// The maximum drawdown of a fixed stake over a trader's own outcomes.
//
// Method
//   With a fixed stake every balance is the start plus a whole number of
//   the table's lattice steps (OutcomeTable::LatticeStep), so the depth
//   below the last peak is a whole number d of steps. One trial at an
//   outcome of m steps moves it to max(0, d - m). The chain over
//   d = 0 .. depth - 1 is followed trial by trial; what reaches the depth
//   leaves it. Each trial costs one pass over the depths for each outcome.
// Error
//   Exact up to rounding: every chance is a sum of at most (outcomes)
//   products of a cell and an outcome's chance, all positive, so each
//   trial adds a relative error of a few units in the last place of the
//   80-bit format; over n trials at most about 2 n 2^-64 relative.
namespace tumblestat {

// P(the drawdown from a peak reaches `depthSteps` lattice steps or more
// within `trials` trials), reaching it exactly counting. Throws Cancelled
// soon after `stop` is requested.
long double FixedStakeDrawdownReaches(const OutcomeTable& table, std::int64_t trials,
                                      std::int64_t depthSteps, std::stop_token stop = {});

}  // namespace tumblestat
