// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The chains' inner loops give the bits of their products and sums taken
// one at a time, in order, whichever copy (register width) the machine
// runs: a fused multiply-add, or sums taken in another order, would make
// the figures depend on the processor.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "stats/math/chainloops.h"

namespace tumblestat {
namespace {

// Products and sums one statement at a time, rounded to the cell's type
// at each step.
template <typename Real>
Real Product(Real x, Real chance) {
  volatile Real product = x * chance;
  return product;
}

template <typename Real>
class ChainLoops : public ::testing::Test {
 protected:
  // Cells of many exponents and full mantissas, so that a product rounded
  // once with its sum would differ in many of them.
  std::vector<Real> Cells(std::size_t count) {
    std::uniform_real_distribution<double> mantissa(0.5, 1);
    std::uniform_int_distribution<int> exponent(-40, 0);
    std::vector<Real> cells(count);
    for (Real& cell : cells) {
      cell = static_cast<Real>(mantissa(random_)) * std::ldexp(Real{1}, exponent(random_));
    }
    return cells;
  }
  Real Chance() {
    return static_cast<Real>(std::uniform_real_distribution<double>(0, 1)(random_)) / 3;
  }
  std::mt19937_64 random_{20261218};
};

using CellTypes = ::testing::Types<double, long double>;
TYPED_TEST_SUITE(ChainLoops, CellTypes);

// Lengths around every register width and its remainders.
constexpr std::array<std::size_t, 8> kCounts{0, 1, 3, 4, 7, 9, 17, 1001};

TYPED_TEST(ChainLoops, MultiplyAddsAreTheProductsAndSumsInOrder) {
  using Real = TypeParam;
  for (const std::size_t count : kCounts) {
    SCOPED_TRACE(count);
    std::array<std::vector<Real>, 8> from;
    std::array<Real, 8> chance;
    for (std::size_t k = 0; k < 8; ++k) {
      from[k] = this->Cells(count);
      chance[k] = this->Chance();
    }
    chance[6] = 0;  // the padding of a short group adds nothing
    const std::vector<Real> start = this->Cells(count);
    std::array<const Real*, 8> pointers;
    for (std::size_t k = 0; k < 8; ++k) pointers[k] = from[k].data();

    std::vector<Real> one = start, four = start, eight = start, expectedFour = start,
                      expected = start;
    MultiplyAdd(from[0].data(), one.data(), count, chance[0]);
    MultiplyAddFour(pointers.data(), four.data(), count, chance.data());
    MultiplyAddEight(pointers.data(), eight.data(), count, chance.data());
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t k = 0; k < 8; ++k) {
        expected[i] = expected[i] + Product(from[k][i], chance[k]);
        if (k == 3) expectedFour[i] = expected[i];
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(one[i], start[i] + Product(from[0][i], chance[0]));
      EXPECT_EQ(four[i], expectedFour[i]);
      EXPECT_EQ(eight[i], expected[i]);
    }
  }
}

TYPED_TEST(ChainLoops, BinomialStepsAreTwoProductsAndASum) {
  using Real = TypeParam;
  for (const std::size_t count : kCounts) {
    SCOPED_TRACE(count);
    const std::vector<Real> in = this->Cells(count);
    const Real p = this->Chance(), q = 1 - p;
    std::vector<Real> out(count, -1);
    BinomialStep(in.data(), out.data(), count, p, q);
    for (std::size_t i = 1; i < count; ++i) {
      EXPECT_EQ(out[i], Product(in[i], q) + Product(in[i - 1], p));
    }
  }
}

TYPED_TEST(ChainLoops, SixteenSumsKeepTheirOrderBesideAStep) {
  using Real = TypeParam;
  for (const std::size_t count : kCounts) {
    SCOPED_TRACE(count);
    const std::vector<Real> in = this->Cells(count);
    const Real p = this->Chance(), q = 1 - p;
    std::vector<Real> out(count, -1), apart(count, -1);
    std::array<Real, kSumLanes> part{}, expected{};
    for (std::size_t k = 0; k < kSumLanes; ++k) part[k] = expected[k] = static_cast<Real>(k);
    BinomialStepSummingIn(in.data(), out.data(), count, p, q, part.data());
    BinomialStep(in.data(), apart.data(), count, p, q);
    for (std::size_t j = 0; j < count / kSumLanes * kSumLanes; ++j)
      expected[j % kSumLanes] += in[j];
    for (std::size_t j = count / kSumLanes * kSumLanes; j < count; ++j) expected[0] += in[j];
    EXPECT_EQ(out, apart);
    EXPECT_EQ(part, expected);
    std::array<Real, kSumLanes> alone{};
    for (std::size_t k = 0; k < kSumLanes; ++k) alone[k] = static_cast<Real>(k);
    SumInSixteens(in.data(), count, alone.data());
    EXPECT_EQ(alone, expected);
    // The lanes added in pairs, then pairs of those, in their own format.
    std::array<Real, kSumLanes> level = expected;
    for (std::size_t width = kSumLanes / 2; width >= 1; width /= 2) {
      for (std::size_t k = 0; k < width; ++k) level[k] = level[2 * k] + level[2 * k + 1];
    }
    EXPECT_EQ(SixteenSum(expected.data()), static_cast<long double>(level[0]));
  }
}

TYPED_TEST(ChainLoops, SumsKeepTheirOrder) {
  using Real = TypeParam;
  for (const std::size_t count : kCounts) {
    SCOPED_TRACE(count);
    const std::vector<Real> x = this->Cells(count);
    std::vector<Real> into = this->Cells(count);
    const std::vector<Real> start = into;
    Add(x.data(), into.data(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(into[i], start[i] + x[i]);

    // Four running sums, term j into sum j mod 4, what is left into the first.
    std::array<Real, 4> part{1, 2, 3, 4}, expected = part;
    SumInFours(x.data(), count, part.data());
    for (std::size_t j = 0; j < count / 4 * 4; ++j) expected[j % 4] += x[j];
    for (std::size_t j = count / 4 * 4; j < count; ++j) expected[0] += x[j];
    EXPECT_EQ(part, expected);
  }
}

}  // namespace
}  // namespace tumblestat
