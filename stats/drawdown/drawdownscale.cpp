// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/drawdownscale.h"

#include <cmath>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "stats/math/elementary.h"

namespace tumblestat {
namespace {

#if defined(__SIZEOF_FLOAT128__)
// Turns counts of wins and losses into an ordering of drawdowns, and into percent, stakes and
// balance. Construction prepares what the comparisons need: a reduced integer fraction for the
// payoff under fixed stakes, or, for a share of the balance, reduced ratios, their exponents on
// one shared basis, and steps rounded from the wide logarithms. The sign methods then compare
// integers for fixed stakes, or go through LogSign, which tries the stored steps first, then the
// exponents, then fresh wide logarithms. The long double results carry rounding, so ties are
// settled by the integer parts alone.
__extension__ typedef __float128 Wide;
#else
typedef long double Wide;
#endif

using Int = std::int64_t;
__extension__ typedef __int128 Wider;

// n / d in lowest terms, both positive.
struct Ratio {
  std::uint64_t n, d;
};

Ratio Reduced(std::uint64_t n, std::uint64_t d) {
  const std::uint64_t g = std::gcd(n, d);
  return {n / g, d / g};
}

// Pairwise coprime factors whose products give every one of `numbers`:
// a gcd shared by two of them is split off until none is.
std::vector<std::uint64_t> CoprimeBasis(std::vector<std::uint64_t> numbers) {
  for (bool split = true; split;) {
    split = false;
    // Ones must go before the next scan: a factor of 1 would make the division loops in Exponents
    // run forever.
    std::erase_if(numbers, [](std::uint64_t x) { return x <= 1; });
    for (std::size_t i = 0; i < numbers.size() && !split; ++i) {
      for (std::size_t j = i + 1; j < numbers.size() && !split; ++j) {
        const std::uint64_t g = std::gcd(numbers[i], numbers[j]);
        if (g == 1) continue;
        if (numbers[i] == numbers[j]) {
          numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
          numbers[i] /= g;
          numbers[j] /= g;
          numbers.push_back(g);
        }
        // The list has just changed, so both loops stop here and the scan starts afresh.
        split = true;
      }
    }
  }
  return numbers;
}

// The exponents of n / d on `basis`.
std::vector<Int> Exponents(Ratio r, const std::vector<std::uint64_t>& basis) {
  std::vector<Int> out(basis.size(), 0);
  for (std::size_t i = 0; i < basis.size(); ++i) {
    while (r.n % basis[i] == 0) {
      r.n /= basis[i];
      ++out[i];
    }
    while (r.d % basis[i] == 0) {
      r.d /= basis[i];
      --out[i];
    }
  }
  return out;
}

// ln x to the wide format's precision, from 2 atanh((m - 1) / (m + 1)) with
// x = 2^k m and m in [1, 2).
Wide WideLog(std::uint64_t x) {
  static const Wide ln2 = [] {
    const Wide t = Wide(1) / 3;  // ln 2 = 2 atanh(1/3)
    Wide sum = 0, power = t;
    for (int k = 1; k < 200; k += 2, power *= t * t) sum += power / k;
    return 2 * sum;
  }();
  // Needs x >= 1. For x = 10, k ends at 3, m is 1.25 and t is 1/9; t stays below 1/3, so the terms
  // shrink at least ninefold each.
  int k = 0;
  while ((x >> k) > 1) ++k;
  const Wide m = Wide(x) / Wide(std::uint64_t{1} << k);
  const Wide t = (m - 1) / (m + 1);
  Wide sum = 0, power = t;
  for (int i = 1; i < 200; i += 2, power *= t * t) sum += power / i;
  return k * ln2 + 2 * sum;
}

Wide WideLog(Ratio r) {
  return WideLog(r.n) - WideLog(r.d);
}

}  // namespace

DrawdownScale CheckedDrawdownInputs::Scale() const {
  return DrawdownScale(sizing_, payoff_, risk_, limit_);
}

DrawdownScale::DrawdownScale(Sizing sizing, ExactDecimal payoff, ExactDecimal riskPercent,
                             ExactDecimal limitPercent)
    : sizing_(sizing), payoff_(payoff), risk_(riskPercent), limit_(limitPercent) {
  for (const ExactDecimal& d : {payoff, riskPercent, limitPercent}) {
    // With units below 1e8 and at most 6 decimals, 100 * bScale * rScale + b * r below stays near
    // 1e16 at most, which fits in 64 bits.
    if (d.units <= 0 || d.units >= 100'000'000 || d.scale < 0 || d.scale > 6)
      throw std::invalid_argument("drawdown input outside what the calculation takes");
  }
  if (sizing == Sizing::Fixed) {
    // A payoff of 1.25 is 125 / 100, reduced to bUnits_ 5 and bScale_ 4, so depths are counted in
    // quarter stakes.
    const Int g = std::gcd(payoff.units, payoff.Denominator());
    bUnits_ = payoff.units / g;
    bScale_ = payoff.Denominator() / g;
    lossStep_ = 1;
    winStep_ = payoff.Value();
    limitDepth_ = limit_.Value() / risk_.Value();
    return;
  }
  // 1 + b r/100, 1 - r/100 and 1 - X/100 as ratios of integers.
  const auto bScale = static_cast<std::uint64_t>(payoff.Denominator());
  const auto rScale = static_cast<std::uint64_t>(riskPercent.Denominator());
  const auto xScale = static_cast<std::uint64_t>(limitPercent.Denominator());
  const auto b = static_cast<std::uint64_t>(payoff.units);
  const auto r = static_cast<std::uint64_t>(riskPercent.units);
  const auto x = static_cast<std::uint64_t>(limitPercent.units);
  const Ratio win = Reduced(100 * bScale * rScale + b * r, 100 * bScale * rScale);
  // The subtraction is unsigned, so this relies on a risk below 100 percent, as the limit's ratio
  // does on its own.
  const Ratio loss = Reduced(100 * rScale - r, 100 * rScale);
  const Ratio limit = Reduced(100 * xScale - x, 100 * xScale);
  // The limit's numbers join the same basis so that its exponents can be compared one by one with
  // those of a mix of wins and losses.
  const auto basis = CoprimeBasis({win.n, win.d, loss.n, loss.d, limit.n, limit.d});
  winExponents_ = Exponents(win, basis);
  lossExponents_ = Exponents(loss, basis);
  limitExponents_ = Exponents(limit, basis);
  // The steps from the wide logarithms, rounded once: the same bits on
  // every platform, whatever its C runtime's log1pl does.
  winStep_ = static_cast<long double>(WideLog(win));
  lossStep_ = static_cast<long double>(-WideLog(loss));
  limitDepth_ = static_cast<long double>(-WideLog(limit));
}

long double DrawdownScale::Depth(Int wins, Int losses) const {
  return static_cast<long double>(losses) * lossStep_ - static_cast<long double>(wins) * winStep_;
}

int DrawdownScale::Sign(Int wins, Int losses) const {
  if (sizing_ == Sizing::Fixed) {
    const Int v = losses * bScale_ - wins * bUnits_;
    return (v > 0) - (v < 0);
  }
  return LogSign(wins, losses, false);
}

int DrawdownScale::SignAgainstLimit(Int wins, Int losses) const {
  if (sizing_ == Sizing::Fixed) {
    // (losses - b wins) r >= X  <=>  v r.units 10^X.scale >= X.units 10^r.scale bScale
    const Wider lhs = Wider{losses * bScale_ - wins * bUnits_} * risk_.units * limit_.Denominator();
    const Wider rhs = Wider{limit_.units} * risk_.Denominator() * bScale_;
    return (lhs > rhs) - (lhs < rhs);
  }
  return LogSign(wins, losses, true);
}

int DrawdownScale::LogSign(Int wins, Int losses, bool againstLimit) const {
  const long double target = againstLimit ? limitDepth_ : 0;
  const long double depth = Depth(wins, losses) - target;
  // Absolute values, because the counts may be negative and the error follows the size of the
  // terms, not of their difference.
  const long double roundoff = (std::abs(static_cast<long double>(wins)) * winStep_ +
                                std::abs(static_cast<long double>(losses)) * lossStep_ + target) *
                               0x1p-60L;
  if (std::abs(depth) > roundoff) return depth > 0 ? 1 : -1;
  // Equal exactly when (1 + b r)^wins (1 - r)^losses has the target's exponents.
  bool equal = true;
  for (std::size_t i = 0; i < winExponents_.size() && equal; ++i) {
    // At risk 20 percent and payoff 1.25, a win is 5/4 and a loss 4/5, so one of each cancels in
    // every exponent.
    const Int e = wins * winExponents_[i] + losses * lossExponents_[i];
    equal = e == (againstLimit ? limitExponents_[i] : 0);
  }
  // Ties have to leave here: rounding in the wide logarithms could give an exact tie a sign.
  if (equal) return 0;
  const auto scale = [](const ExactDecimal& d) {
    return static_cast<std::uint64_t>(d.Denominator());
  };
  const auto b = static_cast<std::uint64_t>(payoff_.units);
  const auto r = static_cast<std::uint64_t>(risk_.units);
  const auto x = static_cast<std::uint64_t>(limit_.units);
  const std::uint64_t br = 100 * scale(payoff_) * scale(risk_);
  // Worked out again from the integers, since the stored steps were already rounded to long
  // double.
  const Wide winStep = WideLog(Reduced(br + b * r, br));
  const Wide lossStep = -WideLog(Reduced(100 * scale(risk_) - r, 100 * scale(risk_)));
  const Wide limitDepth = -WideLog(Reduced(100 * scale(limit_) - x, 100 * scale(limit_)));
  const Wide wide =
      Wide(losses) * lossStep - Wide(wins) * winStep - (againstLimit ? limitDepth : 0);
  if (wide == 0) throw std::logic_error("a drawdown comparison could not be decided");
  return wide > 0 ? 1 : -1;
}

double DrawdownPercentValue(long double percent, Sizing sizing) {
  const auto value = static_cast<double>(percent);
  // Only a share is held below 100; a fixed-stake drawdown can really reach or pass it.
  if (sizing == Sizing::Fraction && value >= 100) return std::nextafter(100.0, 0.0);
  return value;
}

bool DrawdownScale::WrittenAlike(Int wins1, Int losses1, Int wins2, Int losses2) const {
  if (DrawdownPercentValue(Percent(wins1, losses1), sizing_) !=
      DrawdownPercentValue(Percent(wins2, losses2), sizing_)) {
    return false;
  }
  return sizing_ == Sizing::Fraction ||
         static_cast<double>(Stakes(wins1, losses1)) == static_cast<double>(Stakes(wins2, losses2));
}

// The inverse of Percent, up to rounding: a limit of 10 percent at a fixed risk of 2 is 5 stakes.
long double DrawdownScale::DepthOfPercent(long double percent) const {
  if (sizing_ == Sizing::Fixed) return percent / risk_.Value();
  return -elementary::Log1p(-percent / 100);
}

long double DrawdownScale::Stakes(Int wins, Int losses) const {
  // The difference is taken in integers, so rounding enters only with the conversions and the
  // division. Meaningful for fixed stakes only: with a share, bUnits_ stays 0 and bScale_ 1, and
  // the wins would drop out.
  return static_cast<long double>(losses * bScale_ - wins * bUnits_) /
         static_cast<long double>(bScale_);
}

long double DrawdownScale::Percent(Int wins, Int losses) const {
  if (sizing_ == Sizing::Fixed) return Stakes(wins, losses) * risk_.Value();
  // Expm1 keeps the digits of a small depth, which 1 - exp(-v) would lose to cancellation.
  return -elementary::Expm1(-Depth(wins, losses)) * 100;
}

long double DrawdownScale::Balance(Int wins, Int losses) const {
  // Not floored at zero: 60 stakes down at 2 percent each gives -0.2. More won than lost makes the
  // depth negative and the balance larger than 1.
  if (sizing_ == Sizing::Fixed) return 1 - Stakes(wins, losses) * risk_.Value() / 100;
  return elementary::Exp(-Depth(wins, losses));
}

}  // namespace tumblestat
