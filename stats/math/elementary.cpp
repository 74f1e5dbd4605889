// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/elementary.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "stats/math/rounding.h"

namespace tumblestat::elementary {
namespace {

// ln 2 split for the reduction x - k ln 2: the high part has 48 bits, so
// k times it is exact for |k| < 2^16, and the low part carries the rest.
constexpr long double kLn2High = 0xb17217f7d1cf0000p-64L;
constexpr long double kLn2Low = 0xf35793c7673007e6p-113L;
constexpr long double kLog2E = 0xb8aa3b295c17f0bcp-63L;
constexpr long double kQuarterPi = 0xc90fdaa22168c235p-64L;
constexpr long double kHalfSqrt2 = 0xb504f333f9de6484p-64L;

// 1 / k! for k <= 26, each correctly rounded: k! is exact in the 80-bit
// format up to 20!, and beyond it the error of k! is far below what the
// terms that use it contribute.
const std::array<long double, 27>& InverseFactorials() {
  static const std::array<long double, 27> table = [] {
    std::array<long double, 27> out{};
    long double factorial = 1;
    for (std::size_t k = 0; k < out.size(); ++k) {
      if (k > 0) factorial *= static_cast<long double>(k);
      out[k] = 1 / factorial;
    }
    return out;
  }();
  return table;
}

// sum over k >= 1 of r^k / k! for |r| <= ln 2 / 2, by Horner's rule from
// the degree where the terms fall below 2^-70 of the first.
long double ExpMinusOne(long double r) {
  const auto& inverse = InverseFactorials();
  constexpr std::size_t kDegree = 19;
  long double sum = inverse[kDegree];
  for (std::size_t k = kDegree - 1; k >= 1; --k) sum = sum * r + inverse[k];
  return sum * r;
}

// k and r with x = k ln 2 + r, |r| <= ln 2 / 2 (a little more at ties).
std::pair<long double, long double> Reduced(long double x) {
  const long double k = NearestInteger(x * kLog2E);
  return {k, (x - k * kLn2High) - k * kLn2Low};
}

// 2 atanh(s) = ln((1 + s) / (1 - s)) for |s| <= 0.18: s^2 <= 0.033, so 14
// odd terms reach 2^-70.
long double TwiceAtanh(long double s) {
  const long double s2 = s * s;
  long double sum = 0;
  for (int k = 27; k >= 3; k -= 2) sum = (sum + 1.0L / k) * s2;
  return 2 * s * (1 + sum);
}

// sin and cos of t in [0, pi / 4], by their series: 13 terms each.
CosSin SmallAngle(long double t) {
  const auto& inverse = InverseFactorials();
  const long double t2 = t * t;
  long double s = 0, c = 0;
  for (std::size_t k = 25; k >= 3; k -= 2) s = (s + (k % 4 == 1 ? 1 : -1) * inverse[k]) * t2;
  for (std::size_t k = 26; k >= 2; k -= 2) c = (c + (k % 4 == 0 ? 1 : -1) * inverse[k]) * t2;
  return {1 + c, t * (1 + s)};
}

}  // namespace

long double Exp(long double x) {
  if (std::isnan(x)) return x;
  if (x > 11357) return std::numeric_limits<long double>::infinity();
  if (x < -11500) return 0;
  const auto [k, r] = Reduced(x);
  return std::ldexp(1 + ExpMinusOne(r), static_cast<int>(k));
}

long double Expm1(long double x) {
  if (std::fabs(x) <= kLn2High / 2) return ExpMinusOne(x);
  return Exp(x) - 1;
}

long double Log(long double x) {
  if (std::isnan(x) || x < 0) return std::numeric_limits<long double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<long double>::infinity();
  if (std::isinf(x)) return x;
  int e = 0;
  long double m = std::frexp(x, &e);  // x = m 2^e, m in [1/2, 1)
  if (m < kHalfSqrt2) {
    m *= 2;
    --e;
  }
  // m in [sqrt(1/2), sqrt(2)): m - 1 is exact.
  const long double s = (m - 1) / (m + 1);
  const auto k = static_cast<long double>(e);
  return (k * kLn2High + (TwiceAtanh(s) + k * kLn2Low));
}

long double Log1p(long double x) {
  if (std::isnan(x) || x < -1) return std::numeric_limits<long double>::quiet_NaN();
  // Near 0, 1 + x would lose x's last bits: ln(1 + x) = 2 atanh(x / (2 + x)).
  if (std::fabs(x) < 0.29L) return TwiceAtanh(x / (2 + x));
  return Log(1 + x);
}

CosSin UnitRoot(std::int64_t k, std::int64_t n) {
  // The angle is 2 pi k / n = (pi / 4) (8 k / n). With 8 k = o n + j, o is
  // the octant and j / n the fraction of it, both exact.
  const std::int64_t octant = 8 * k / n;
  const std::int64_t j = 8 * k - octant * n;
  // In odd octants the angle is measured back from the octant's end.
  const std::int64_t from = octant % 2 == 0 ? j : n - j;
  const CosSin small =
      SmallAngle(kQuarterPi * static_cast<long double>(from) / static_cast<long double>(n));
  // Within a quarter: an even octant is (cos t, sin t), an odd one (sin t, cos t).
  const bool swap = octant % 2 == 1;
  long double c = swap ? small.sin : small.cos;
  long double s = swap ? small.cos : small.sin;
  // Quarters: rotate by 90 degrees each, (c, s) -> (-s, c).
  switch (octant / 2) {
    case 0:
      return {c, s};
    case 1:
      return {-s, c};
    case 2:
      return {-c, -s};
    default:
      return {s, -c};
  }
}

}  // namespace tumblestat::elementary
