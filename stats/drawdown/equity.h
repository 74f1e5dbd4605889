// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "stats/drawdown/drawdownscale.h"
#include "stats/math/exactlevel.h"

// Where the balance may stand after k trials: the balance at the w-th win
// count of the binomial distribution, and seeded sample paths to look at.
namespace tumblestat {

// The percentiles of the balance shown: 5, 25, 50, 75 and 95.
constexpr std::array<int, 5> kEquityPercentiles = {5, 25, 50, 75, 95};

// Where a percentile stands in kEquityPercentiles, looked up by its value.
constexpr std::size_t EquityIndex(int percentile) {
  for (std::size_t i = 0; i < kEquityPercentiles.size(); ++i) {
    if (kEquityPercentiles[i] == percentile) return i;
  }
  throw std::invalid_argument("not one of the balance's percentiles");
}

// The smallest w with P(Binomial(k, p) <= w) >= percentile / 100, exactly.
//
// The distribution function is formed from the most likely count outward,
// each probability from its neighbour by one ratio, and the whole divided
// by its sum: only +, x and / (no lgamma or exp), and an error bound is
// carried for every count (BinomialCdf in equity.cpp: at most about
// (4 d + c) 2^-64 of the value for d the counts from the mode and c those
// summed, plus the effect of p as an 80-bit value; below 1e-15 at
// k = 100000). Where the value lies within its bound of the level the
// question is settled exactly, from W as typed:
//  - W 50 at the median by symmetry: P(wins <= w) >= 1/2 exactly when
//    2 w + 1 >= k (k odd: P(wins <= (k - 1) / 2) is exactly one half);
//  - in 128-bit integers while they fit (k up to about 17 at W with one
//    decimal);
//  - otherwise in integers of any size (exactlevel::BinomialCdfReaches).
// A search of every W with one or two decimals and k up to 250, in exact
// integers, found ties with a level only at k <= 2 (W 5, 25, 50, 75, 95)
// and at W 50's median for odd k. The tests hold every percentile to exact
// integer sums for k across 1..100000 (tests/support/make_binomial_reference.py).
std::int64_t BinomialPercentile(std::int64_t k, long double p, long double q,
                                const exactlevel::Decimal& winPercent, int percentile);

struct EquityPoint {
  std::int32_t trial = 0;
  std::array<long double, kEquityPercentiles.size()> balance{};  // multiples of the start
  bool operator==(const EquityPoint&) const = default;
};

// About `points` trial counts from 0 to `trials`, evenly spread, always
// both ends: where a fan's percentiles are worked out.
std::vector<std::int64_t> EquityTrialCounts(std::int64_t trials, std::int64_t points);

// The percentiles at EquityTrialCounts(trials, points). With a stop token, throws Cancelled soon
// after a stop is requested.
std::vector<EquityPoint> EquityPercentiles(const DrawdownScale& scale, long double p, long double q,
                                           const exactlevel::Decimal& winPercent,
                                           std::int32_t trials, std::int32_t points,
                                           std::stop_token stop = {});

// `count` series of `trials` trials from a 64-bit Mersenne twister seeded
// with `seed`: the balance after each trial, starting from 1. A trial is
// won when the generator's top 53 bits, as a fraction, fall below p, so the
// same seed gives the same paths on every platform. For illustration only.
std::vector<std::vector<long double>> SampleEquityPaths(const DrawdownScale& scale, long double p,
                                                        std::int32_t trials, int count,
                                                        std::uint64_t seed);

}  // namespace tumblestat
