// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/renewal.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

#include "stats/math/cancel.h"
#include "stats/math/elementary.h"
#include "stats/math/fourier.h"

namespace tumblestat::renewal {
namespace {

using Int = std::int64_t;

std::size_t At(Int i) {
  return static_cast<std::size_t>(i);
}

// rho^m for m < count, re-anchored on exp every 64 terms so that the
// products' rounding does not pile up.
std::vector<long double> Powers(long double logRho, std::size_t count) {
  std::vector<long double> out(count);
  const long double rho = elementary::Exp(logRho);
  for (std::size_t m = 0; m < count; ++m) {
    out[m] = m % 64 == 0 ? elementary::Exp(logRho * static_cast<long double>(m)) : out[m - 1] * rho;
  }
  return out;
}

}  // namespace

namespace {

// sum_m ret(m) u(k - m) for every k <= last, and then the term, with plain
// or compensated (Kahan's) sums.
template <bool kCompensated>
long double DirectSum(const std::vector<long double>& ret, const std::vector<long double>& surv,
                      Int n, Int last, const std::stop_token& stop = {}) {
  const Int retEnd = std::min<Int>(n, static_cast<Int>(ret.size()) - 1);
  std::vector<long double> u(At(last) + 1, 0);
  u[0] = 1;
  const auto sum = [](auto&& terms, Int from, Int to) {
    long double total = 0, lost = 0;
    for (Int i = from; i <= to; ++i) {
      const long double term = terms(i);
      if constexpr (kCompensated) {
        const long double y = term - lost, t = total + y;
        lost = (t - total) - y;
        total = t;
      } else {
        total += term;
      }
    }
    return total;
  };
  for (Int k = 1; k <= last; ++k) {
    if ((k & 1023) == 0) ThrowIfStopped(stop);
    u[At(k)] = sum([&](Int m) { return ret[At(m)] * u[At(k - m)]; }, 1, std::min(k, retEnd));
  }
  const Int survEnd = std::min<Int>(n, static_cast<Int>(surv.size()) - 1);
  return sum([&](Int m) { return u[At(n - m)] * surv[At(m)]; }, std::max<Int>(0, n - last),
             survEnd);
}

}  // namespace

long double Direct(const std::vector<long double>& ret, const std::vector<long double>& surv, Int n,
                   Int uEnd) {
  return DirectSum<false>(ret, surv, n, uEnd < 0 ? n : std::min(n, uEnd));
}

Result DirectTerm(const std::vector<long double>& ret, const std::vector<long double>& surv, Int n,
                  Int uEnd, const std::stop_token& stop) {
  // Each u(k) is a compensated sum of products of earlier ones (within 3
  // roundings of its terms, which are within k - m of their own), so within
  // 4 k roundings relative; the term likewise.
  const long double value = DirectSum<true>(ret, surv, n, std::min(n, uEnd), stop);
  return {value, 4 * static_cast<long double>(n + 1) * (LDBL_EPSILON / 2) * value,
          DirectWork(ret.size(), n, uEnd)};
}

long double DirectWork(std::size_t retSize, Int n, Int uEnd) {
  // sum over k <= last of min(k, the excursions' length), and the term's sum
  const auto last = static_cast<long double>(std::min(n, uEnd));
  const auto length = static_cast<long double>(std::max<std::size_t>(retSize, 1) - 1);
  const long double full = std::min(last, length);
  return full * (full + 1) / 2 + (last - full) * length + static_cast<long double>(retSize);
}

std::optional<Result> PreciseTerm(const std::vector<long double>& ret,
                                  const std::vector<long double>& surv, Int n, Int uEnd,
                                  long double budget, const std::stop_token& stop) {
  const long double directError = 4 * static_cast<long double>(n + 1) * (LDBL_EPSILON / 2);
  if (uEnd >= n) {
    if (const std::optional<Result> pole = ByPole(ret, surv, n, directError / 4);
        pole && pole->error <= directError) {
      return pole;
    }
  }
  if (DirectWork(ret.size(), n, uEnd) > budget) return std::nullopt;
  return DirectTerm(ret, surv, n, uEnd, stop);
}

// The transform's size: N >= 2 (n + 1); and the radius: rho^N = 10^-A with
// A = 17 / (1 + n / N). The coefficients n + N, n + 2N, ... are at most the
// n-th (a probability of staying short of a depth only falls with more
// trials), so they add at most 10^-A relative to it; rounding, about 1e-17
// times rho^-n = 10^(A n / N), is then alike (see renewal.h).
// A power of two times 3 or 5 comes nearer 2 (n + 1), and is taken up to
// 2^15 (n up to 16,383; it measured within the same 6.3e-12 of the 113-bit
// reference at 5,000 and 12,000 trials). Beyond, its length so near 2n
// carried three times that rounding (1.9e-11 at 95,000 trials, N = 3 x
// 2^16): too near kTransformError, so a power of two, whose n / N there is
// smaller.
std::size_t TransformSize(Int n) {
  constexpr std::size_t kMostMixed = std::size_t{1} << 15;
  const auto least = static_cast<std::size_t>(2 * (n + 1));
  const std::size_t mixed = fourier::LengthAtLeast(least);
  return mixed <= kMostMixed ? mixed : std::bit_ceil(least);
}

long double ByTransform(const std::vector<long double>& ret, const std::vector<long double>& surv,
                        Int n) {
  const std::size_t N = TransformSize(n);
  const auto roots = fourier::RootsFor(N);
  const long double digits = 17 / (1 + static_cast<long double>(n) / static_cast<long double>(N));
  const long double logRho = -digits * elementary::Log(10) / static_cast<long double>(N);
  using Complex = fourier::Complex<long double>;
  thread_local std::vector<Complex> x;
  x.assign(N, Complex{0, 0});
  const std::vector<long double> rho =
      Powers(logRho, std::min(N, std::max(ret.size(), surv.size())));
  for (std::size_t m = 0; m < std::min(N, ret.size()); ++m) x[m].re = ret[m] * rho[m];
  for (std::size_t m = 0; m < std::min(N, surv.size()); ++m) x[m].im = surv[m] * rho[m];
  fourier::Transform(x, *roots);
  // R_j and S_j from the packed transform; F_j = S_j / (1 - R_j); the sum
  // of F_j exp(2 pi i j n / N), of which F_(N-j) is the conjugate of F_j.
  long double sum = 0;
  const std::size_t nModN = static_cast<std::size_t>(n) % N;
  for (std::size_t j = 0; j <= N / 2; ++j) {
    const Complex& a = x[j];
    const Complex& b = x[(N - j) % N];
    const long double rr = (a.re + b.re) / 2, ri = (a.im - b.im) / 2;
    const long double sr = (a.im + b.im) / 2, si = (b.re - a.re) / 2;
    const long double dr = 1 - rr, di = -ri;
    const long double norm = dr * dr + di * di;
    const long double fr = (sr * dr + si * di) / norm, fi = (si * dr - sr * di) / norm;
    const std::size_t angle = (j * nModN) % N;
    const long double c = angle < N / 2 ? roots->cos[angle] : -roots->cos[angle - N / 2];
    const long double s = angle < N / 2 ? roots->sin[angle] : -roots->sin[angle - N / 2];
    const long double real = fr * c - fi * s;
    sum += (j == 0 || j == N / 2) ? real : 2 * real;
  }
  return sum / static_cast<long double>(N) * elementary::Exp(-logRho * static_cast<long double>(n));
}

namespace {

// With u(k) taken as 0 past `last` < n, the term sum_{j <= last} u(j)
// surv(n - j) needs ret only to `last` and surv only from n - last: it is
// the term at `last` of ret(0 .. last) and surv'(i) = surv(n - last + i).
// A transform for it is as long as the renewal followed, not the series.
// Its coefficients past `last` are still chances of disjoint events (the
// last peak at j, then staying short of the depth), at most 1, so the
// transform's aliasing bound holds as it is.
struct Windowed {
  std::vector<long double> ret, surv;
};

Windowed Window(const std::vector<long double>& ret, const std::vector<long double>& surv, Int n,
                Int last) {
  Windowed cut;
  cut.ret.assign(ret.begin(), ret.begin() + std::min<std::ptrdiff_t>(
                                                static_cast<std::ptrdiff_t>(ret.size()), last + 1));
  cut.surv.assign(At(last) + 1, 0);
  for (Int i = 0; i <= last; ++i) {
    if (At(n - last + i) < surv.size()) cut.surv[At(i)] = surv[At(n - last + i)];
  }
  return cut;
}

}  // namespace

Result Term(const std::vector<long double>& ret, const std::vector<long double>& surv, Int n,
            Int uEnd) {
  const Int last = std::min(n, uEnd);
  // The pole costs some twenty passes over ret and a short transform: less
  // than the direct sum wherever the series is long.
  if (last >= n && n > 64) {
    if (const std::optional<Result> pole = ByPole(ret, surv, n, kTransformError / 100)) {
      return *pole;
    }
  }
  // Each u(k), k <= last, sums at most `terms` products: the direct sum
  // takes about DirectWork multiplications, the fewer the sooner the
  // renewal stops (no edge: standing at a peak late is next to impossible).
  const auto terms = static_cast<long double>(
      std::min<Int>(last, std::max<Int>(static_cast<Int>(ret.size()) - 1, 0)));
  // The transform is as long as the renewal followed: see Windowed.
  const std::size_t size = TransformSize(last);
  const auto N = static_cast<long double>(size);
  // log2 N rounded up, in integers: the same on every machine.
  const auto levels = static_cast<long double>(std::bit_width(size - 1));
  const long double direct = DirectWork(ret.size(), n, uEnd);
  if (direct <= 8 * N * levels) {
    // Sums of at most `terms` products each, nested through u: within
    // (terms + 1) k roundings relative for u(k).
    const long double value = DirectSum<false>(ret, surv, n, last);
    return {value, (terms + 2) * static_cast<long double>(last + 1) * (LDBL_EPSILON / 2) * value,
            direct};
  }
  // In 80 bits a transform's point and level take as long as some fifty
  // of the chains' multiplications.
  if (last < n) {
    const Windowed cut = Window(ret, surv, n, last);
    return {ByTransform(cut.ret, cut.surv, last), kTransformError, 50 * N * levels};
  }
  return {ByTransform(ret, surv, n), kTransformError, 50 * N * levels};
}

}  // namespace tumblestat::renewal
