// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// The exponential, the logarithm and the sine and cosine that the
// calculation uses, in the 80-bit format, made of additions,
// multiplications and divisions alone.
//
// Why our own: C runtimes differ in the last bits of expl, expm1l, cosl and
// sinl (MinGW's against glibc's by up to 2 units in the last place on
// 8-16 % of arguments), and every figure must have the same bits on every
// platform. IEEE arithmetic rounds +, -, x and / the same way everywhere,
// so these do too.
//
// Accuracy: within 2 units in the last place of the 80-bit result on every
// argument of the reference table (tests/stats/elementary_test.cpp holds
// them to 4, against 30-digit values from mpmath), over the whole range the
// calculation uses.
namespace tumblestat::elementary {

// e^x; 0 below about -11400 and infinity above about 11356.
long double Exp(long double x);
// e^x - 1, to full relative precision for small x.
long double Expm1(long double x);
// ln x for x > 0; -infinity at 0 and NaN below.
long double Log(long double x);
// ln(1 + x), to full relative precision for small x; x > -1.
long double Log1p(long double x);

// cos and sin of 2 pi k / n, for 0 <= k < n: reduced in integers, so that
// symmetric angles give exactly symmetric values.
struct CosSin {
  long double cos, sin;
};
CosSin UnitRoot(std::int64_t k, std::int64_t n);

}  // namespace tumblestat::elementary
