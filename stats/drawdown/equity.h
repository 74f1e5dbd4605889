// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "stats/drawdown/drawdownscale.h"
#include "stats/math/exactlevel.h"

// Where the balance may stand after k trials: the balance at the w-th win
// count of the binomial distribution, and seeded sample paths to look at.
namespace tumblestat {

// The percentiles of the balance shown: 5, 25, 50, 75 and 95.
constexpr std::array<int, 5> kEquityPercentiles = {5, 25, 50, 75, 95};

// The smallest w with P(Binomial(k, p) <= w) >= percentile / 100. Where the
// rounded distribution function lies within its error of the level, the
// question is settled exactly: in integers from W as typed while they fit
// in 128 bits, and for W 50 at the median by symmetry (k odd:
// P(wins <= (k - 1) / 2) is exactly one half).
std::int64_t BinomialPercentile(std::int64_t k, long double p, long double q,
                                const exactlevel::Decimal& winPercent, int percentile);

struct EquityPoint {
  std::int32_t trial = 0;
  std::array<long double, kEquityPercentiles.size()> balance{};  // multiples of the start
};

// The percentiles at about `points` trial counts from 0 to `trials`, always
// both ends.
std::vector<EquityPoint> EquityPercentiles(const DrawdownScale& scale, long double p, long double q,
                                           const exactlevel::Decimal& winPercent,
                                           std::int32_t trials, std::int32_t points);

// `count` series of `trials` trials from a 64-bit Mersenne twister seeded
// with `seed`: the balance after each trial, starting from 1. A trial is
// won when the generator's top 53 bits, as a fraction, fall below p, so the
// same seed gives the same paths on every platform. For illustration only.
std::vector<std::vector<long double>> SampleEquityPaths(const DrawdownScale& scale, long double p,
                                                        std::int32_t trials, int count,
                                                        std::uint64_t seed);

}  // namespace tumblestat
