// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/equity.h"

#include <cmath>
#include <numeric>
#include <optional>
#include <random>

namespace tumblestat {
namespace {

using Int = std::int64_t;
__extension__ typedef __int128 Wide;

// P(Binomial(k, p) <= w) for every w, from the most likely count outward.
std::vector<long double> BinomialCdf(Int k, long double p, long double q) {
  std::vector<long double> pmf(static_cast<std::size_t>(k) + 1, 0);
  if (p == 0 || q == 0) {
    pmf[p == 0 ? 0 : static_cast<std::size_t>(k)] = 1;
  } else {
    const Int mode = std::min<Int>(k, static_cast<Int>(std::floor((k + 1) * p)));
    const auto K = static_cast<long double>(k), M = static_cast<long double>(mode);
    pmf[static_cast<std::size_t>(mode)] =
        std::exp(std::lgamma(K + 1) - std::lgamma(M + 1) - std::lgamma(K - M + 1) +
                 M * std::log(p) + (K - M) * std::log(q));
    for (Int w = mode; w < k; ++w) {
      pmf[static_cast<std::size_t>(w + 1)] = pmf[static_cast<std::size_t>(w)] *
                                             static_cast<long double>(k - w) /
                                             static_cast<long double>(w + 1) * p / q;
    }
    for (Int w = mode; w > 0; --w) {
      pmf[static_cast<std::size_t>(w - 1)] = pmf[static_cast<std::size_t>(w)] *
                                             static_cast<long double>(w) /
                                             static_cast<long double>(k - w + 1) * q / p;
    }
  }
  std::partial_sum(pmf.begin(), pmf.end(), pmf.begin());
  return pmf;
}

// Whether P(Binomial(k, P/Q) <= w) >= percentile / 100, in integers; nothing
// where they would not fit.
std::optional<bool> ExactlyReaches(Int k, Int w, const exactlevel::Decimal& winPercent,
                                   int percentile) {
  if (winPercent.digits.size() > 18 || winPercent.scale > 16) return std::nullopt;
  Wide Q = 100;
  for (int i = 0; i < winPercent.scale; ++i) Q *= 10;
  Wide P = std::stoll(winPercent.digits);
  const Wide g = std::gcd(static_cast<long long>(P), static_cast<long long>(Q));
  P /= g;
  Q /= g;
  const Wide R = Q - P;
  if (R == 0) return std::nullopt;
  constexpr Wide kFits = static_cast<Wide>(1) << 118;
  Wide Qk = 1;
  for (Int i = 0; i < k; ++i) {
    if (Qk > kFits / Q) return std::nullopt;
    Qk *= Q;
  }
  // sum_{i <= w} C(k, i) P^i R^(k - i), term by term from i = 0.
  Wide term = 1, sum = 0;
  for (Int i = 0; i < k; ++i) term *= R;
  for (Int i = 0; i <= w; ++i) {
    sum += term;
    if (i < k) {
      term = term / R * P;              // R^(k - i) has R as a factor while k - i >= 1
      term = term * (k - i) / (i + 1);  // C(k, i) (k - i) = C(k, i + 1) (i + 1)
    }
  }
  return 100 * sum >= percentile * Qk;
}

Int PercentileOf(const std::vector<long double>& cdf, Int k, long double p, long double q,
                 const exactlevel::Decimal& winPercent, int percentile) {
  const long double level = static_cast<long double>(percentile) / 100;
  constexpr long double kTieWidth = 1e-14L;
  for (Int w = 0; w <= k; ++w) {
    const long double value = cdf[static_cast<std::size_t>(w)];
    if (value >= level + kTieWidth) return w;
    if (value <= level - kTieWidth) continue;
    if (const auto exact = ExactlyReaches(k, w, winPercent, percentile)) {
      if (*exact) return w;
      continue;
    }
    // W 50 at the median: P(wins <= (k - 1) / 2) is one half for odd k.
    if (p == q && percentile == 50) {
      if (k % 2 == 1 && 2 * w + 1 == k) return w;
      if (2 * w + 1 < k) continue;
    }
    if (value >= level) return w;
  }
  return k;
}

}  // namespace

Int BinomialPercentile(Int k, long double p, long double q, const exactlevel::Decimal& winPercent,
                       int percentile) {
  return PercentileOf(BinomialCdf(k, p, q), k, p, q, winPercent, percentile);
}

std::vector<EquityPoint> EquityPercentiles(const DrawdownScale& scale, long double p, long double q,
                                           const exactlevel::Decimal& winPercent,
                                           std::int32_t trials, std::int32_t points) {
  std::vector<EquityPoint> out;
  const Int steps = std::max<Int>(1, std::min<Int>(trials, points));
  for (Int i = 0; i <= steps; ++i) {
    const auto k = static_cast<std::int32_t>(i * trials / steps);
    if (!out.empty() && out.back().trial == k) continue;
    EquityPoint point;
    point.trial = k;
    const std::vector<long double> cdf = BinomialCdf(k, p, q);
    for (std::size_t j = 0; j < kEquityPercentiles.size(); ++j) {
      const Int w = PercentileOf(cdf, k, p, q, winPercent, kEquityPercentiles[j]);
      point.balance[j] = scale.Balance(w, k - w);
    }
    out.push_back(point);
  }
  return out;
}

std::vector<std::vector<long double>> SampleEquityPaths(const DrawdownScale& scale, long double p,
                                                        std::int32_t trials, int count,
                                                        std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::vector<std::vector<long double>> paths;
  for (int path = 0; path < count; ++path) {
    std::vector<long double> balance{1};
    Int wins = 0, losses = 0;
    for (Int k = 0; k < trials; ++k) {
      const long double u = static_cast<long double>(generator() >> 11) * 0x1p-53L;
      (u < p ? wins : losses) += 1;
      balance.push_back(scale.Balance(wins, losses));
    }
    paths.push_back(std::move(balance));
  }
  return paths;
}

}  // namespace tumblestat
