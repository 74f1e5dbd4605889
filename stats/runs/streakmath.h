// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <type_traits>

// Building blocks of the streak calculation, exposed for tests and benchmarks.
namespace tumblestat::streakmath {

// base^k by square-and-multiply from the lowest bit upward, every product
// rounded to Real (the 80-bit format unless asked): q^5 is 1*q, then q^2,
// q^4, then q*q^4. Only about 2 log2(k) roundings, but a squaring doubles
// the relative error it is given, so the result is within k units of
// Real's roundoff (measured: 0.46 k at k = 100000), as a product of k
// factors would be; and it does not depend on the C runtime's powl.
template <typename Real = long double>
Real PowInt(std::type_identity_t<Real> base, std::int32_t k) {
  if (k == 0) return 1;
  if (base == 0) return 0;
  Real result = 1;
  Real x = base;
  while (k != 0) {
    const bool bit = (k & 1) != 0;
    k >>= 1;
    if (bit) result *= x;
    if (!bit || k != 0) x *= x;
  }
  return result;
}

// Narrows to double; throws FloatingPointError when a finite value overflows.
double StoreDouble(long double value);

// Nearest 64-bit integer, ties to even; throws FloatingPointError out of range.
std::int64_t RoundToInt64(double value);

}  // namespace tumblestat::streakmath
