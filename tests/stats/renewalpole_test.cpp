// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The renewal's term from its pole (renewal.h, ByPole) against the renewal
// summed term by term in 113 bits, on the excursions of walks below their
// peak followed here step by step: within the error it states wherever it
// gives a value, and nothing where a second zero lies as near as the
// pole's, or where the series is too short or the excursions too long for
// the pole to decide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "stats/math/renewal.h"

namespace tumblestat::renewal {
namespace {

#if defined(__SIZEOF_FLOAT128__)
__extension__ typedef __float128 Wide;
#else
typedef long double Wide;
#endif

struct Excursions {
  std::vector<long double> ret, surv;
};

// A walk that rises `up` with chance p and falls `down` otherwise, its
// excursions below a peak: back at or above it ends one (ret), falling
// `depth` below it loses it; surv is what is still below after m trials.
Excursions Walk(Wide p, int up, int down, int depth, int length) {
  std::vector<Wide> cells(static_cast<std::size_t>(depth), 0), next(cells.size());
  Excursions e;
  e.ret.assign(static_cast<std::size_t>(length) + 1, 0);
  e.surv.assign(e.ret.size(), 0);
  e.surv[0] = 1;
  e.ret[1] = static_cast<long double>(p);
  if (down < depth) cells[static_cast<std::size_t>(down)] = 1 - p;
  for (int m = 1; m <= length; ++m) {
    if (m > 1) {
      Wide back = 0;
      std::fill(next.begin(), next.end(), 0);
      for (int x = 1; x < depth; ++x) {
        const Wide mass = cells[static_cast<std::size_t>(x)];
        if (x - up <= 0) {
          back += p * mass;
        } else {
          next[static_cast<std::size_t>(x - up)] += p * mass;
        }
        if (x + down < depth) next[static_cast<std::size_t>(x + down)] += (1 - p) * mass;
      }
      cells.swap(next);
      e.ret[static_cast<std::size_t>(m)] = static_cast<long double>(back);
    }
    Wide alive = 0;
    for (const Wide c : cells) alive += c;
    e.surv[static_cast<std::size_t>(m)] = static_cast<long double>(alive);
  }
  return e;
}

// sum over j of u(j) surv(n - j), u(k) = sum_m ret(m) u(k - m), in 113
// bits from the very values the pole is given.
Wide Renewal(const Excursions& e, std::int64_t n) {
  std::vector<Wide> u(static_cast<std::size_t>(n) + 1, 0);
  u[0] = 1;
  const auto length = static_cast<std::int64_t>(e.ret.size()) - 1;
  for (std::int64_t k = 1; k <= n; ++k) {
    Wide sum = 0;
    for (std::int64_t m = 1; m <= std::min(k, length); ++m) {
      sum += Wide(e.ret[static_cast<std::size_t>(m)]) * u[static_cast<std::size_t>(k - m)];
    }
    u[static_cast<std::size_t>(k)] = sum;
  }
  Wide term = 0;
  for (std::int64_t m = 0; m <= std::min(n, length); ++m) {
    term += u[static_cast<std::size_t>(n - m)] * Wide(e.surv[static_cast<std::size_t>(m)]);
  }
  return term;
}

struct PoleCase {
  const char* name;
  double p;
  int up, down, depth, length;
  std::int64_t trials;
};

class PoleDecides : public testing::TestWithParam<PoleCase> {};

TEST_P(PoleDecides, WithinItsErrorOfTheTermSummedIn113Bits) {
  const PoleCase& c = GetParam();
  const Excursions e = Walk(c.p, c.up, c.down, c.depth, c.length);
  constexpr long double kTolerance = 1e-16L;
  const std::optional<Result> pole = ByPole(e.ret, e.surv, c.trials, kTolerance);
  ASSERT_TRUE(pole.has_value());
  const auto exact = static_cast<long double>(Renewal(e, c.trials));
  EXPECT_NEAR(pole->value, exact, pole->error) << exact;
  // The bracket on the pole and the bound on the rest are tight: a few
  // parts in 10^16 of the term, the rest below what was asked.
  EXPECT_LE(pole->error, 1e-15L * exact + kTolerance);
  EXPECT_GT(exact, 0);
}

INSTANTIATE_TEST_SUITE_P(Walks, PoleDecides,
                         testing::Values(
                             // A steady edge, lost now and then: the term is about one half.
                             PoleCase{"edge", 0.6, 1, 1, 25, 3000, 6000},
                             // Gains of 3 against losses of 2 at 45 %, as a payoff of 1.5 moves.
                             PoleCase{"payoff", 0.45, 3, 2, 60, 4000, 12000},
                             // Lost so rarely that the term is near 1.
                             PoleCase{"rarely_lost", 0.6, 1, 1, 60, 2000, 4000},
                             // Lost so often that the term is tiny: the error stays relative.
                             PoleCase{"mostly_lost", 0.6, 1, 1, 6, 2000, 3000}),
                         [](const testing::TestParamInfo<PoleCase>& info) {
                           return info.param.name;
                         });

// Where the pole cannot decide it says so, and the caller sums another way.
TEST(PoleRefuses, WhatItCannotDecide) {
  // Too few trials for the excursions' length.
  const Excursions slow = Walk(0.6, 1, 1, 25, 3000);
  EXPECT_FALSE(ByPole(slow.ret, slow.surv, 150, 1e-16L).has_value());
  // No edge: excursions about as long as the series.
  const Excursions fair = Walk(0.5, 1, 1, 150, 4000);
  EXPECT_FALSE(ByPole(fair.ret, fair.surv, 4000, 1e-16L).has_value());
  // Returns after an even number of trials only: 1 - R(z) is a function of
  // z^2, with a second zero at -z1 as near as z1. The pole alone would be
  // half the answer.
  Excursions even = Walk(0.6, 1, 1, 25, 3000);
  even.ret[1] = 0;
  for (std::size_t m = 2; m < even.ret.size(); m += 2) even.ret[m] *= 1 / 0.4L;
  for (std::size_t m = 1; m < even.ret.size(); m += 2) even.ret[m] = 0;
  EXPECT_FALSE(ByPole(even.ret, even.surv, 6000, 1e-16L).has_value());
}

}  // namespace
}  // namespace tumblestat::renewal
