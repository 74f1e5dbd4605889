// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The renewal's term from the pole of S / (1 - R) nearest the origin, with
// the rest bounded on a circle beyond it (renewal.h, ByPole).
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "stats/math/elementary.h"
#include "stats/math/fourier.h"
#include "stats/math/renewal.h"

namespace tumblestat::renewal {
namespace {

using Int = std::int64_t;

// The unit roundoffs of the 80-bit format and of doubles.
constexpr long double kUnit = LDBL_EPSILON / 2;
constexpr long double kDoubleUnit = DBL_EPSILON / 2;

// e^(m w) - 1 for m < count, as (1 + A)(1 + t) - 1 = A + t + A t with
// A = e^(kBlock k w) - 1 from Expm1 and t = e^(j w) - 1 (m = kBlock k + j)
// from t(j + 1) = t(j) + (1 + t(j)) (e^w - 1); every term of these sums
// shares w's sign. Expm1 is within 4 roundings, and its argument's rounding
// moves it by at most (1 + |m w|); each step of t adds at most 7 (while
// |E| <= 1/2 where w < 0), the last sums 3: every entry within
// PowerRoundings of its value, relative, in the format it is held in. The
// anchors cost most: the 80-bit powers take one every 64 terms, the rough
// ones in doubles every 256.
template <typename Real>
constexpr std::size_t kBlock = sizeof(Real) > sizeof(double) ? 64 : 256;

template <typename Real>
void PowersLessOne(long double w, std::size_t count, std::vector<Real>& out) {
  constexpr std::size_t block = kBlock<Real>;
  out.resize(count);
  Real t[block];
  const auto step = static_cast<Real>(elementary::Expm1(w));
  t[0] = 0;
  for (std::size_t j = 1; j < block; ++j) t[j] = t[j - 1] + (1 + t[j - 1]) * step;
  for (std::size_t base = 0; base < count; base += block) {
    const auto A = static_cast<Real>(elementary::Expm1(w * static_cast<long double>(base)));
    const std::size_t end = std::min(count, base + block);
    for (std::size_t m = base; m < end; ++m) out[m] = A + t[m - base] + A * t[m - base];
  }
}

template <typename Real>
long double PowerRoundings(long double w, std::size_t count) {
  return 7 * static_cast<long double>(kBlock<Real>) + 12 +
         std::abs(w) * static_cast<long double>(count);
}

// Where w < 0 the powers' bound needs |E| <= 1/2.
bool InRange(long double w, std::size_t count) {
  return std::isfinite(w) && (w >= 0 || -w * static_cast<long double>(count) <= 0.5L);
}

// The sum of `x`, pairwise, in place: for terms of one sign within
// ceil(log2(size)) roundings of its value, relative.
long double PairwiseSum(std::vector<long double>& x) {
  std::size_t count = x.size();
  if (count == 0) return 0;
  while (count > 1) {
    const std::size_t half = count / 2;
    for (std::size_t i = 0; i < half; ++i) x[i] = x[2 * i] + x[2 * i + 1];
    if (count % 2 == 1) x[half] = x[count - 1];
    count = half + count % 2;
  }
  return x[0];
}

// 1 - the sum of ret, to far below one rounding: the sum is kept as a high
// and a low part (Knuth's two-sum, exact in each step), and 1 - high is
// exact near 1 (within one rounding of itself elsewhere). `error`
// receives a bound on what is left.
long double OneLessSum(const std::vector<long double>& ret, long double& error) {
  long double high = 0, low = 0;
  for (const long double x : ret) {
    const long double sum = high + x;
    const long double back = sum - high;
    low += (high - (sum - back)) + (x - back);
    high = sum;
  }
  const auto count = static_cast<long double>(ret.size());
  const long double a = (1 - high) - low;
  error = (count * count + 5) * kUnit * kUnit + kUnit * (std::abs(low) + 2 * std::abs(a));
  return a;
}

// What the pole needs at one w, each to within `relative` of its value.
struct Sums {
  long double excess = 0;   // sum_m ret(m) (e^(m w) - 1): R(e^w) - R(1)
  long double slope = 0;    // sum_m m ret(m) e^(m w): e^w R'(e^w)
  long double survive = 0;  // sum_m surv(m) e^(m w): S(e^w)
  long double relative = 0;
};

// The same sums in doubles, and R(e^w) and its last tenth's terms, to
// choose the circle and steer the root: each within `relative`.
struct Rough {
  double excess = 0, slope = 0, survive = 0, total = 0, lastTenth = 0;
  long double relative = 0;
};

class PoleSums {
 public:
  PoleSums(const std::vector<long double>& ret, const std::vector<long double>& surv)
      : ret_(ret),
        surv_(surv),
        count_(std::max(ret.size(), surv.size())),
        retDouble_(ret.begin(), ret.end()),
        survDouble_(surv.begin(), surv.end()) {}

  Sums At(long double w) {
    PowersLessOne(w, count_, powers_);
    // In blocks of kRun terms in sequence, then pairwise over the blocks.
    const std::size_t blocks = (count_ + kRun - 1) / kRun;
    excess_.resize(blocks);
    slope_.resize(blocks);
    survive_.resize(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
      long double excess = 0, slope = 0, survive = 0;
      const std::size_t from = b * kRun;
      for (std::size_t m = from; m < std::min(from + kRun, ret_.size()); ++m) {
        excess += ret_[m] * powers_[m];
        slope += static_cast<long double>(m) * ret_[m] * (1 + powers_[m]);
      }
      for (std::size_t m = from; m < std::min(from + kRun, surv_.size()); ++m) {
        survive += surv_[m] * (1 + powers_[m]);
      }
      excess_[b] = excess, slope_[b] = slope, survive_[b] = survive;
    }
    Sums s;
    s.excess = PairwiseSum(excess_);
    s.slope = PairwiseSum(slope_);
    s.survive = PairwiseSum(survive_);
    // Each term's power, its products (three at most) and 1 + E; the sums.
    s.relative =
        (PowerRoundings<long double>(w, count_) + 4 + kRun + Levels(blocks)) * kUnit * 1.01L;
    return s;
  }

  Rough RoughAt(long double w) {
    PowersLessOne(w, count_, roughPowers_);
    // Four running sums of each, for speed: the order is fixed.
    double excess[4] = {}, slope[4] = {}, total[4] = {}, survive[4] = {};
    const std::size_t tenth = ret_.size() - ret_.size() / 10;
    for (std::size_t m = 0; m < ret_.size(); ++m) {
      const double e = roughPowers_[m], x = retDouble_[m];
      excess[m % 4] += x * e;
      slope[m % 4] += static_cast<double>(m) * x * (1 + e);
      total[m % 4] += x * (1 + e);
    }
    for (std::size_t m = 0; m < survDouble_.size(); ++m) {
      survive[m % 4] += survDouble_[m] * (1 + roughPowers_[m]);
    }
    Rough s;
    const auto four = [](const double* x) { return (x[0] + x[1]) + (x[2] + x[3]); };
    s.excess = four(excess), s.slope = four(slope), s.total = four(total);
    s.survive = four(survive);
    for (std::size_t m = tenth; m < ret_.size(); ++m) {
      s.lastTenth += retDouble_[m] * (1 + roughPowers_[m]);
    }
    // The 80-bit values rounded, the powers and products, then sums in
    // sequence of up to count_ terms.
    s.relative =
        (PowerRoundings<double>(w, count_) + 8 + static_cast<long double>(count_)) * kDoubleUnit;
    return s;
  }

  std::size_t count() const { return count_; }
  const std::vector<double>& RoughPowers() const { return roughPowers_; }
  const std::vector<double>& RetDouble() const { return retDouble_; }

 private:
  static long double Levels(std::size_t count) {
    return static_cast<long double>(std::bit_width(std::max<std::size_t>(count, 2) - 1));
  }
  static constexpr std::size_t kRun = 16;

  const std::vector<long double>& ret_;
  const std::vector<long double>& surv_;
  std::size_t count_;
  std::vector<double> retDouble_, survDouble_, roughPowers_;
  std::vector<long double> powers_, excess_, slope_, survive_;
};

// The transform's samples carry far less error than this, which is some
// two hundred times the usual bound for a radix-2 transform in doubles
// (log2 N 7.4e-16 sqrt(N) ||x||, Higham's) at the lengths used here; the
// samples only need to stay clear of 0 by more than their spacing allows.
constexpr long double kSampleError = 1e-9L;

// The smallest |1 - R| on the circle |z| = e^w, if 1 - R has exactly one
// zero within it; nothing otherwise, or where the samples cannot tell.
// X_j = R(r e^(-2 pi i j / L)) from one transform of ret's terms scaled by
// r^m and wrapped onto L (exact at the L-th roots of unity); conjugated,
// the circle goes counterclockwise.
std::optional<long double> LeastOnCircleWithOneZero(PoleSums& sums, const Rough& at,
                                                    std::size_t L) {
  // The terms are real: the even and the odd ones as one complex sequence
  // of half the length, one transform, and the two halves told apart
  // (X_j from Z_j and the conjugate of Z_(L/2 - j)); X_(L - j) is the
  // conjugate of X_j.
  const std::size_t H = L / 2;
  std::vector<fourier::Complex<double>> z(H, fourier::Complex<double>{0, 0});
  const std::vector<double>& powers = sums.RoughPowers();
  const std::vector<double>& ret = sums.RetDouble();
  for (std::size_t m = 0; m < ret.size(); ++m) {
    const std::size_t k = m % L;
    (k % 2 == 0 ? z[k / 2].re : z[k / 2].im) += ret[m] * (1 + powers[m]);
  }
  fourier::Transform(z, *fourier::RootsFor(H));
  const auto roots = fourier::RootsFor(L);
  std::vector<fourier::Complex<double>> x(L);
  for (std::size_t j = 0; j <= H; ++j) {
    const fourier::Complex<double> a = z[j % H], b = z[(H - j) % H];
    const double er = (a.re + b.re) / 2, ei = (a.im - b.im) / 2;   // the even terms'
    const double orr = (a.im + b.im) / 2, oi = (b.re - a.re) / 2;  // the odd terms'
    // X_j = E_j + exp(-2 pi i j / L) O_j
    const double c = j < H ? roots->cosDouble[j] : -1, s = j < H ? -roots->sinDouble[j] : 0;
    x[j] = {er + (c * orr - s * oi), ei + (c * oi + s * orr)};
    if (j > 0 && j < H) x[L - j] = {x[j].re, -x[j].im};
  }
  const long double total = at.total * (1 + at.relative);
  // Compared in doubles with a margin for their rounding, squared.
  const double sampleError = static_cast<double>(kSampleError * (1 + total));
  // |d(1 - R)/d theta| <= r R'(r) = slope, over an arc of 2 pi / L.
  const double drift =
      static_cast<double>(at.slope * (1 + at.relative) * 2 * std::numbers::pi_v<long double> /
                          static_cast<long double>(L));
  const double clear = (drift + 2 * sampleError) * (1 + 1e-12);
  double leastSquare = INFINITY;
  int winding = 0;
  for (std::size_t j = 0; j < L; ++j) {
    const fourier::Complex<double>& a0 = x[j];
    const fourier::Complex<double>& a1 = x[j + 1 < L ? j + 1 : 0];
    const double pr = 1 - a0.re, pi = a0.im, qr = 1 - a1.re, qi = a1.im;
    // The arc to the next sample, this sample's error and the chord to the
    // next computed sample all lie in a disc about this sample that leaves
    // out 0: the polygon of samples winds about 0 as the curve does.
    leastSquare = std::min(leastSquare, pr * pr + pi * pi);
    // Crossings of the positive real axis (Sunday's rule).
    const double left = pr * qi - pi * qr;
    winding += (pi <= 0 && qi > 0 && left > 0) - (pi > 0 && qi <= 0 && left < 0);
  }
  const long double least = std::sqrt(static_cast<long double>(leastSquare)) * (1 - 1e-12L);
  if (!(least > clear)) return std::nullopt;
  if (winding != 1) return std::nullopt;
  return least - drift - sampleError;
}

// The bound on the rest: r^-n S(r) / min |1 - R| on |z| = r = e^w.
long double Rest(long double n, long double w, long double survive, long double least) {
  return elementary::Exp(-n * w) * (1 + (8 + n * w) * kUnit) * survive / least;
}

}  // namespace

std::optional<Result> ByPole(const std::vector<long double>& ret,
                             const std::vector<long double>& surv, Int n, long double tolerance) {
  if (n < 1 || ret.size() < 2 || surv.size() < 2) return std::nullopt;
  const auto N = static_cast<long double>(n);
  // How fast the excursions die out: the circle must stay inside where
  // that puts the truncated R's own zeros, and the pole can only decide
  // where the series is long against that.
  std::size_t last = surv.size() - 1;
  while (last > 0 && !(surv[last] > 0)) --last;
  const std::size_t early = last - last / 4;
  if (!(surv[early] > surv[last])) return std::nullopt;
  const long double decay =
      elementary::Log(surv[early] / surv[last]) / static_cast<long double>(last - early);
  if (!(N * decay > 40)) return std::nullopt;  // w1 >= 0 only brings it nearer
  PoleSums sums(ret, surv);
  const std::size_t count = sums.count();

  // The root w1 of F(w) = R(e^w) - 1 = excess(w) - a. F rises and is
  // convex: Newton's steps from 0 come down on the root from above after
  // the first. Steered in doubles, then one step in the 80-bit format.
  long double aError = 0;
  const long double a = OneLessSum(ret, aError);
  if (a < 0) return std::nullopt;
  long double w = 0;
  for (int i = 0; i < 40; ++i) {
    const Rough s = sums.RoughAt(w);
    if (!(s.slope > 0)) return std::nullopt;
    const long double next = w - (s.excess - a) / s.slope;
    const bool settled = std::abs(next - w) <= 1e-12L * std::abs(next) + 1e-300L;
    w = next;
    if (settled) break;
  }
  if (!InRange(w, count) || !(N * (decay - w) > 40)) return std::nullopt;
  const auto rootError = [&](const Sums& s) { return s.relative * std::abs(s.excess) + aError; };
  const Sums atRoot = sums.At(w);
  if (!(atRoot.slope > 0)) return std::nullopt;
  w -= (atRoot.excess - a) / atRoot.slope;
  // A bracket [lo, hi] around w1, beyond doubt: F below 0 at lo and above
  // it at hi, by more than each value's error.
  Sums atLo, atHi;
  long double lo = w, hi = w;
  const long double first =
      2 * rootError(atRoot) / atRoot.slope + 8 * kUnit * std::abs(w) + LDBL_MIN;
  for (long double width = first;; width *= 4) {
    if (width > 1e-6L * (std::abs(w) + 1 / N)) return std::nullopt;
    lo = w - width, hi = w + width;
    if (!InRange(lo, count)) return std::nullopt;
    atLo = sums.At(lo);
    atHi = sums.At(hi);
    if (atLo.excess - a + rootError(atLo) < 0 && atHi.excess - a - rootError(atHi) > 0) break;
  }
  // The residue at z1 = e^w1: S(z1) / (z1 R'(z1) z1^n). Each factor rises
  // with w, so it lies between the values from the bracket's two ends.
  const auto powerN = [&](long double x, int side) {
    // e^(n x): Exp within 4 roundings, n x within one of itself.
    return elementary::Exp(N * x) * (1 + side * (5 + std::abs(N * x)) * kUnit);
  };
  const auto widen = [](long double x, long double relative, int side) {
    return x * (1 + side * relative);
  };
  const long double lowest = widen(atLo.survive, atLo.relative, -1) /
                             (widen(atHi.slope, atHi.relative, 1) * powerN(hi, 1)) *
                             (1 - 4 * kUnit);
  const long double highest = widen(atHi.survive, atHi.relative, 1) /
                              (widen(atLo.slope, atLo.relative, -1) * powerN(lo, -1)) *
                              (1 + 4 * kUnit);

  // The rest is the integral of S z^(-n-1) / (1 - R) on a circle |z| = r
  // = e^wr with z1 its only zero of 1 - R inside: at most r^-n S(r) /
  // min |1 - R|. Circles nearer the pole leave more of it; ones too far out
  // reach the zeros of the truncated R. Of some circles on the way to where
  // the excursions' decay puts those, the ones whose rest may be small
  // enough, the cheapest to check first (the fewest samples).
  struct Circle {
    long double w, survive;
    std::size_t samples;
  };
  std::vector<Circle> circles;
  for (const long double share : {0.75L, 0.5L, 0.3L}) {
    const long double wr = hi + share * (decay - hi);
    if (!(N * (wr - hi) > 30) || wr * static_cast<long double>(count) > 600) continue;
    const Rough at = sums.RoughAt(wr);
    const long double gap = at.total * (1 - at.relative) - 1;  // |1 - R(r)|, where it is least
    if (!(gap > 0) || at.lastTenth > 0.01L * at.total) continue;
    const long double survive = at.survive * (1 + at.relative);
    if (!(Rest(N, wr, survive, gap / 2) < tolerance)) continue;
    // Samples close enough that 1 - R moves less than half the gap between
    // two.
    const long double needed = 4 * std::numbers::pi_v<long double> * at.slope / gap;
    if (!(needed < 4 * N + 4096)) continue;
    // Powers of two only: each length keeps its roots for the program's
    // life (fourier::RootsFor), so few lengths, however many inputs.
    circles.push_back({wr, survive, std::bit_ceil(static_cast<std::size_t>(needed) + 128)});
  }
  std::sort(circles.begin(), circles.end(),
            [](const Circle& x, const Circle& y) { return x.samples < y.samples; });
  for (const Circle& circle : circles) {
    const Rough at = sums.RoughAt(circle.w);  // its powers, for the samples
    const std::optional<long double> least = LeastOnCircleWithOneZero(sums, at, circle.samples);
    if (!least) continue;
    const long double rest = Rest(N, circle.w, circle.survive, *least);
    if (!(rest < tolerance)) continue;
    const auto L = static_cast<long double>(circle.samples);
    return Result{(lowest + highest) / 2, (highest - lowest) / 2 + rest + 2 * kUnit * highest,
                  24 * static_cast<long double>(count) +
                      8 * L * static_cast<long double>(std::bit_width(circle.samples - 1))};
  }
  return std::nullopt;
}

}  // namespace tumblestat::renewal
