// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

#include "stats/runs/runtail.h"
#include "stats/runs/streakmath.h"

// The straightforward form of the no-run recurrence: one run length at a time
// over a full table of trials + 1 entries, in the 80-bit format, never
// stopping early. The yardstick for the engine's paths (early stops, closed
// forms) and for its speed.
inline tumblestat::RunTail NoRunBaseline(long double p, long double q, std::int32_t runLength,
                                         std::int32_t trials, std::vector<long double>& table) {
  table.assign(static_cast<std::size_t>(trials) + 1, 1.0L);
  const long double qL = tumblestat::streakmath::PowInt(q, runLength);
  table[static_cast<std::size_t>(runLength)] = 1 - qL;
  const long double m = p * qL;
  long double atLeast = qL;
  for (std::int32_t j = runLength + 1; j <= trials; ++j) {
    const long double step = m * table[static_cast<std::size_t>(j - runLength - 1)];
    table[static_cast<std::size_t>(j)] = table[static_cast<std::size_t>(j - 1)] - step;
    atLeast += step;
  }
  return {atLeast, table[static_cast<std::size_t>(trials)]};
}
