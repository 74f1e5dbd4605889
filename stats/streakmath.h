// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// Building blocks of the streak calculation, exposed for tests and benchmarks.
namespace tumblestat::streakmath {

// base^k by square-and-multiply from the lowest bit upward, every product
// rounded to long double: q^5 is 1*q, then q^2, q^4, then q*q^4. Its
// relative error is below 2 log2(k) + 1 units of the 80-bit format's last
// place, whatever the C runtime's powl does.
long double PowInt(long double base, std::int32_t k);

// Narrows to double; throws FloatingPointError when a finite value overflows.
double StoreDouble(long double value);

// Nearest 64-bit integer, ties to even; throws FloatingPointError out of range.
std::int64_t RoundToInt64(double value);

}  // namespace tumblestat::streakmath
