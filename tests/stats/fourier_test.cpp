// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The transform against the sum that defines it, term by term, on roots
// from the C library's cosl and sinl: within ten times what either format
// rounds to (measured about 1e-19 of the inputs' size in 80 bits, 1e-16 in
// doubles), far below what a wrong or rounded root would leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

#include "stats/math/fourier.h"

namespace tumblestat::fourier {
namespace {

template <class Real>
void ExpectTheDefiningSum(std::size_t N, long double tolerance) {
  std::mt19937_64 random(N);
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::vector<Complex<Real>> x(N);
  long double size = 0;  // sum of |x|, which bounds every output
  for (Complex<Real>& entry : x) {
    entry = {static_cast<Real>(uniform(random)), static_cast<Real>(uniform(random))};
    size += std::hypot(static_cast<long double>(entry.re), static_cast<long double>(entry.im));
  }
  std::vector<long double> c(N), s(N);
  for (std::size_t k = 0; k < N; ++k) {
    const long double angle = 2 * std::numbers::pi_v<long double> * static_cast<long double>(k) /
                              static_cast<long double>(N);
    c[k] = std::cos(angle);
    s[k] = std::sin(angle);
  }
  std::vector<Complex<Real>> X = x;
  Transform(X, *RootsFor(N));
  long double worst = 0;
  for (std::size_t j = 0; j < N; ++j) {
    long double re = 0, im = 0;
    for (std::size_t m = 0; m < N; ++m) {
      const std::size_t k = j * m % N;  // exp(-2 pi i k / N)
      re += x[m].re * c[k] + x[m].im * s[k];
      im += x[m].im * c[k] - x[m].re * s[k];
    }
    worst = std::max(worst, std::hypot(X[j].re - re, X[j].im - im));
  }
  EXPECT_LE(worst, tolerance * size) << N;
}

// Powers of two, and three and five beside each of a few.
const std::size_t kLengths[] = {2,  4,  8,  64,  6,    10,   12,   20,
                                24, 40, 96, 160, 1536, 2048, 2560, 5120};

TEST(Fourier, GivesTheDefiningSumInEightyBits) {
  for (const std::size_t N : kLengths) ExpectTheDefiningSum<long double>(N, 1e-18L);
}

TEST(Fourier, GivesTheDefiningSumInDoubles) {
  for (const std::size_t N : kLengths) ExpectTheDefiningSum<double>(N, 1e-15L);
}

TEST(Fourier, TakesTheLeastLengthAtLeastTheCount) {
  struct Case {
    std::size_t count, length;
  };
  for (const Case c : {Case{1, 2}, Case{3, 4}, Case{9, 10}, Case{13, 16}, Case{2002, 2048},
                       Case{20002, 20480}, Case{24002, 24576}, Case{200002, 262144}}) {
    EXPECT_EQ(LengthAtLeast(c.count), c.length) << c.count;
  }
  for (std::size_t count = 2; count < 100000; count += 97) {
    const std::size_t N = LengthAtLeast(count);
    EXPECT_GE(N, count);
    EXPECT_EQ(N % 2, 0u);
    EXPECT_LE(N, count + count / 3 + 2) << count;
  }
}

}  // namespace
}  // namespace tumblestat::fourier
