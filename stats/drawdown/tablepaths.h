// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"

namespace tumblestat {

// `count` series of `inputs.trials` trials over a table's outcomes, from a
// 64-bit Mersenne twister seeded with `seed`: the balance after each trial,
// starting from 1. A trial draws the first outcome whose cumulative weight
// exceeds the generator's top 53 bits scaled to the total weight, worked
// out in integers, so the same seed gives the same paths everywhere. For
// illustration only.
std::vector<std::vector<long double>> SampleTablePaths(const OutcomeTable& table,
                                                       const CheckedTableInputs& inputs, int count,
                                                       std::uint64_t seed);

}  // namespace tumblestat
