// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/equity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>

#include "stats/math/cancel.h"

namespace tumblestat {
namespace {

using Int = std::int64_t;
__extension__ typedef __int128 Wide;

constexpr long double kRoundoff = LDBL_EPSILON / 2;
// Probabilities below this share of the most likely one are left out: all
// of them together are below k of it, far inside any bound that matters.
constexpr long double kNegligible = 0x1p-120L;

// P(Binomial(k, p) <= w) for w in [first, first + size), 0 below and 1
// above, each with a bound on its error.
class BinomialCdf {
 public:
  BinomialCdf(Int k, long double p, long double q) {
    if (p == 0 || q == 0) {
      first_ = p == 0 ? 0 : k;
      value_ = {1};
      error_ = {0};
      return;
    }
    // Unnormalised: 1 at the mode, each neighbour from the one before by
    // one ratio (three roundings, and the ratio p / q's own).
    const Int mode = std::min<Int>(k, static_cast<Int>(std::floor((k + 1) * p)));
    const long double up = p / q, down = q / p;
    std::vector<long double> above{1}, below;
    for (Int w = mode; w < k; ++w) {
      const long double next =
          above.back() * static_cast<long double>(k - w) / static_cast<long double>(w + 1) * up;
      if (next < kNegligible) break;
      above.push_back(next);
    }
    for (Int w = mode; w > 0; --w) {
      const long double next = (below.empty() ? 1 : below.back()) * static_cast<long double>(w) /
                               static_cast<long double>(k - w + 1) * down;
      if (next < kNegligible) break;
      below.push_back(next);
    }
    first_ = mode - static_cast<Int>(below.size());
    std::vector<long double> v(below.rbegin(), below.rend());
    v.insert(v.end(), above.begin(), above.end());
    // Running sums S_w, and for each a bound on its error: the terms' own
    // (4 d roundings at d counts from the mode) and the additions' (one
    // each, on the sum so far).
    value_.resize(v.size());
    error_.resize(v.size());
    long double sum = 0, termErrors = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const auto d =
          static_cast<long double>(std::abs(static_cast<Int>(i) - static_cast<Int>(below.size())));
      sum += v[i];
      termErrors += v[i] * (4 * d + 1);
      value_[i] = sum;
      error_[i] = termErrors + sum * static_cast<long double>(i + 1);
    }
    const long double total = sum, totalError = error_.back();
    // F = S_w / T: |dF| <= (|dS_w| + F |dT|) / T, plus the division, the
    // terms left out (under k 2^-120 of the mode's, and the mode's is at
    // most T), and the change from p and q as 80-bit values (their ratio,
    // within 2 roundings of the exact one: dF / dp is at most k times the
    // largest probability, 1 / T).
    const long double outside = static_cast<long double>(k) * kNegligible;
    const long double fromInputs = static_cast<long double>(k) / total * 2 * kRoundoff;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const long double F = value_[i] / total;
      value_[i] = F;
      // Doubled for the second-order terms the first-order bound leaves out.
      error_[i] = 2 * ((error_[i] + F * totalError) / total + 1) * kRoundoff + outside + fromInputs;
    }
  }

  long double Value(Int w) const {
    if (w < first_) return 0;
    const Int i = w - first_;
    return i < Size() ? value_[static_cast<std::size_t>(i)] : 1;
  }
  long double Error(Int w) const {
    const Int i = std::clamp<Int>(w - first_, 0, Size() - 1);
    return error_[static_cast<std::size_t>(i)];
  }
  Int first() const { return first_; }
  Int end() const { return first_ + Size(); }

 private:
  Int Size() const { return static_cast<Int>(value_.size()); }
  Int first_ = 0;
  std::vector<long double> value_, error_;
};

// Whether P(Binomial(k, P/Q) <= w) >= percentile / 100, in 128-bit
// integers; nothing where they would not fit.
std::optional<bool> SmallExactlyReaches(Int k, Int w, const exactlevel::Decimal& winPercent,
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

// Whether P(wins <= w) reaches the level exactly, for a value too close to
// it to tell from its rounded form.
bool ExactlyReaches(Int k, Int w, long double p, long double q,
                    const exactlevel::Decimal& winPercent, int percentile) {
  if (p == q && percentile == 50) return 2 * w + 1 >= k;
  if (const auto small = SmallExactlyReaches(k, w, winPercent, percentile)) return *small;
  if (const auto big = exactlevel::BinomialCdfReaches(winPercent, k, w, percentile)) return *big;
  return true;  // W with more than 17 decimals: as close as can be told
}

Int PercentileOf(const BinomialCdf& cdf, Int k, long double p, long double q,
                 const exactlevel::Decimal& winPercent, int percentile) {
  const long double level = static_cast<long double>(percentile) / 100;
  for (Int w = std::max<Int>(0, cdf.first() - 1); w <= k; ++w) {
    const long double value = cdf.Value(w), error = cdf.Error(w);
    if (value - error >= level) return w;
    if (value + error < level) continue;
    if (ExactlyReaches(k, w, p, q, winPercent, percentile)) return w;
  }
  return k;
}

}  // namespace

Int BinomialPercentile(Int k, long double p, long double q, const exactlevel::Decimal& winPercent,
                       int percentile) {
  return PercentileOf(BinomialCdf(k, p, q), k, p, q, winPercent, percentile);
}

std::vector<Int> EquityTrialCounts(Int trials, Int points) {
  const Int steps = std::max<Int>(1, std::min<Int>(trials, points));
  std::vector<Int> counts;
  for (Int i = 0; i <= steps; ++i) {
    const Int k = i * trials / steps;
    if (counts.empty() || counts.back() != k) counts.push_back(k);
  }
  return counts;
}

std::vector<EquityPoint> EquityPercentiles(const DrawdownScale& scale, long double p, long double q,
                                           const exactlevel::Decimal& winPercent,
                                           std::int32_t trials, std::int32_t points,
                                           std::stop_token stop) {
  std::vector<EquityPoint> out;
  for (const Int k : EquityTrialCounts(trials, points)) {
    ThrowIfStopped(stop);
    EquityPoint point;
    point.trial = static_cast<std::int32_t>(k);
    const BinomialCdf cdf(k, p, q);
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
