// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// Rounding an 80-bit value to an integer without switching the x87 unit's
// rounding mode: std::floor and a cast to an integer each load a control
// word twice, which costs more than the rest of the loops that round (the
// searches over drawdowns, the chain's edge, the exponential's reduction).
// The same results as std::nearbyint (to nearest, ties to even) and
// std::floor, everywhere.
namespace tumblestat {

// Adding 1.5 2^63 rounds any |x| < 2^62 to an integer once, in the current
// (nearest) mode, and leaves that integer in the significand's low bits.
inline constexpr long double kRoundingShift = 0x1.8p63L;
inline constexpr long double kRoundingReach = 0x1p62L;

// x rounded to the nearest integer, ties to even.
inline long double NearestInteger(long double x) {
  if constexpr (LDBL_MANT_DIG == 64) {
    if (std::abs(x) < kRoundingReach) return (x + kRoundingShift) - kRoundingShift;
  }
  return std::nearbyint(x);
}

// The same for a double, with 1.5 2^52 (where doubles are evaluated as
// doubles, as SSE does).
inline double NearestInteger(double x) {
  if constexpr (FLT_EVAL_METHOD == 0) {
    if (std::abs(x) < 0x1p51) return (x + 0x1.8p52) - 0x1.8p52;
  }
  return std::nearbyint(x);
}

// The largest integer at most x, for finite x within the range of int64.
inline std::int64_t FloorToInt(long double x) {
  if constexpr (LDBL_MANT_DIG == 64 && sizeof(long double) >= 10) {
    if (std::abs(x) < kRoundingReach) {
      const long double shifted = x + kRoundingShift;
      std::uint64_t significand = 0;
      std::memcpy(&significand, &shifted, sizeof significand);  // the low 8 bytes
      const auto nearest = static_cast<std::int64_t>(significand - 0xC000000000000000ULL);
      return nearest - (static_cast<long double>(nearest) > x);
    }
  }
  return static_cast<std::int64_t>(std::floor(x));
}

}  // namespace tumblestat
