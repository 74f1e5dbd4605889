// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

#include "stats/streakmath.h"

// The straightforward form of the no-run recurrence: one run length at a time
// over a full table of trials + 1 entries. Kept as the yardstick for the
// swept engine, which must match it bit for bit.
inline double NoRunBaseline(double q, double p, std::int32_t runLength, std::int32_t trials,
                            std::vector<double>& table) {
  table.assign(static_cast<std::size_t>(trials) + 1, 0.0);
  const long double qL = tumblestat::streakmath::PowInt(q, runLength);
  for (std::int32_t j = 0; j < runLength; ++j) table[j] = 1;
  table[runLength] = static_cast<double>(1.0L - qL);
  const double m = static_cast<double>(qL * p);
  for (std::int32_t j = runLength + 1; j <= trials; ++j) {
    table[j] = static_cast<double>(static_cast<long double>(table[j - 1]) -
                                   static_cast<long double>(m) * table[j - runLength - 1]);
  }
  return table[trials];
}
