// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/fourier.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "stats/math/elementary.h"

namespace tumblestat::fourier {

// Computes forward Fourier transforms in place: the entries are put in bit-reversed order, then
// combined by butterflies whose factors come from a table of N / 2 cosines and sines. A table is
// built once per N under a lock, stays cached for the life of the process and is shared read-only
// by its callers. Both precisions run the same template, each on the table of its own format. The
// roots passed in must be those for x.size(), since the strides through them are derived from that
// size alone.
std::shared_ptr<const Roots> RootsFor(std::size_t N) {
  static std::mutex mutex;
  static std::map<std::size_t, std::shared_ptr<const Roots>> cache;
  const std::lock_guard lock(mutex);
  // An N not seen before gets a null entry here. Should building its roots throw, the entry stays
  // null and a later call builds them again.
  auto& entry = cache[N];
  if (!entry) {
    auto roots = std::make_shared<Roots>();
    roots->cos.resize(N / 2);
    roots->sin.resize(N / 2);
    for (std::size_t k = 0; k < N / 2; ++k) {
      const elementary::CosSin root =
          elementary::UnitRoot(static_cast<std::int64_t>(k), static_cast<std::int64_t>(N));
      roots->cos[k] = root.cos;
      roots->sin[k] = root.sin;
    }
    roots->cosDouble.assign(roots->cos.begin(), roots->cos.end());
    roots->sinDouble.assign(roots->sin.begin(), roots->sin.end());
    entry = std::move(roots);
  }
  return entry;
}

namespace {

// The odd parts a transform's length may have, so that a length is never
// more than a third past what is asked (a power of two alone may be twice
// it). Odd parts of 9 to 25 would come nearer still, but lengths past 2^17
// with them carried more than twice the drawdown's measured rounding.
constexpr std::size_t kOddParts[] = {1, 3, 5};

std::size_t OddPart(std::size_t N) {
  while (N % 2 == 0 && N > 0) N /= 2;
  return N;
}

// The transform of the M entries at x (M a power of two), on the roots of
// `rootsN` (a multiple of M): the radix-4 passes of a power-of-two length.
template <class Real>
void PowerOfTwo(Complex<Real>* x, std::size_t M, std::size_t rootsN, const std::vector<Real>& cos,
                const std::vector<Real>& sin) {
  for (std::size_t i = 1, j = 0; i < M; ++i) {
    std::size_t bit = M >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  // Two levels at a time (2h and 4h): four entries read and written once
  // for what would be two passes. W_4h^(j + h) = -i W_4h^j. Block by block,
  // so that the inner loop walks the entries in order.
  const auto twoLevels = [&](std::size_t h) {
    const std::size_t step2 = rootsN / (2 * h), step4 = rootsN / (4 * h);
    for (std::size_t block = 0; block < M; block += 4 * h) {
      Complex<Real>* const at = x + block;
      for (std::size_t j = 0; j < h; ++j) {
        const Real ar = cos[j * step2], ai = -sin[j * step2];
        const Real br = cos[j * step4], bi = -sin[j * step4];
        Complex<Real>& x0 = at[j];
        Complex<Real>& x1 = at[j + h];
        Complex<Real>& x2 = at[j + 2 * h];
        Complex<Real>& x3 = at[j + 3 * h];
        const Real t1r = x1.re * ar - x1.im * ai, t1i = x1.re * ai + x1.im * ar;
        const Real t3r = x3.re * ar - x3.im * ai, t3i = x3.re * ai + x3.im * ar;
        const Real a0r = x0.re + t1r, a0i = x0.im + t1i;
        const Real a1r = x0.re - t1r, a1i = x0.im - t1i;
        const Real a2r = x2.re + t3r, a2i = x2.im + t3i;
        const Real a3r = x2.re - t3r, a3i = x2.im - t3i;
        const Real u2r = a2r * br - a2i * bi, u2i = a2r * bi + a2i * br;
        // (a3 w) (-i) = (im, -re) of a3 w
        const Real v3r = a3r * br - a3i * bi, v3i = a3r * bi + a3i * br;
        const Real u3r = v3i, u3i = -v3r;
        x0 = {a0r + u2r, a0i + u2i};
        x2 = {a0r - u2r, a0i - u2i};
        x1 = {a1r + u3r, a1i + u3i};
        x3 = {a1r - u3r, a1i - u3i};
      }
    }
  };
  const auto oneLevel = [&](std::size_t h) {  // length 2h, the last when levels are odd
    const std::size_t step = rootsN / (2 * h);
    for (std::size_t block = 0; block < M; block += 2 * h) {
      Complex<Real>* const at = x + block;
      for (std::size_t j = 0; j < h; ++j) {
        const Real wr = cos[j * step], wi = -sin[j * step];
        Complex<Real>& u = at[j];
        Complex<Real>& v = at[j + h];
        const Real vr = v.re * wr - v.im * wi, vi = v.re * wi + v.im * wr;
        v = {u.re - vr, u.im - vi};
        u = {u.re + vr, u.im + vi};
      }
    }
  };
  std::size_t h = 1;
  for (; 4 * h <= M; h *= 4) twoLevels(h);
  if (2 * h <= M) oneLevel(h);
}

template <class Real>
Complex<Real> Times(const Complex<Real>& a, const Complex<Real>& w) {
  return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}

// The transforms of three and five entries, exp(-2 pi i q l / F) for
// F = 3, 5: the odd part of a length, last.
template <class Real>
struct OddLength {
  std::size_t F = 1;
  Real s3 = 0, c51 = 0, s51 = 0, c52 = 0, s52 = 0;

  explicit OddLength(std::size_t odd) : F(odd) {
    s3 = static_cast<Real>(elementary::UnitRoot(1, 3).sin);
    const elementary::CosSin w1 = elementary::UnitRoot(1, 5), w2 = elementary::UnitRoot(2, 5);
    c51 = static_cast<Real>(w1.cos), s51 = static_cast<Real>(w1.sin);
    c52 = static_cast<Real>(w2.cos), s52 = static_cast<Real>(w2.sin);
  }

  // a[0 .. F) in place: X_l = sum_q a_q exp(-2 pi i q l / F).
  void Transform(Complex<Real>* a) const {
    if (F == 3) {
      Complex<Real>&a0 = a[0], &a1 = a[1], &a2 = a[2];
      const Real t1r = a1.re + a2.re, t1i = a1.im + a2.im;
      const Real t2r = a0.re - t1r / 2, t2i = a0.im - t1i / 2;
      const Real dr = s3 * (a1.re - a2.re), di = s3 * (a1.im - a2.im);
      a0 = {a0.re + t1r, a0.im + t1i};
      a1 = {t2r + di, t2i - dr};  // t2 - i d
      a2 = {t2r - di, t2i + dr};  // t2 + i d
      return;
    }
    Complex<Real>&a0 = a[0], &a1 = a[1], &a2 = a[2], &a3 = a[3], &a4 = a[4];
    const Real b1r = a1.re + a4.re, b1i = a1.im + a4.im, b2r = a2.re + a3.re, b2i = a2.im + a3.im;
    const Real d1r = a1.re - a4.re, d1i = a1.im - a4.im, d2r = a2.re - a3.re, d2i = a2.im - a3.im;
    const Real m1r = a0.re + c51 * b1r + c52 * b2r, m1i = a0.im + c51 * b1i + c52 * b2i;
    const Real m2r = a0.re + c52 * b1r + c51 * b2r, m2i = a0.im + c52 * b1i + c51 * b2i;
    const Real n1r = s51 * d1r + s52 * d2r, n1i = s51 * d1i + s52 * d2i;
    const Real n2r = s52 * d1r - s51 * d2r, n2i = s52 * d1i - s51 * d2i;
    a0 = {a0.re + b1r + b2r, a0.im + b1i + b2i};
    a1 = {m1r + n1i, m1i - n1r};  // m1 - i n1
    a4 = {m1r - n1i, m1i + n1r};  // m1 + i n1
    a2 = {m2r + n2i, m2i - n2r};  // m2 - i n2
    a3 = {m2r - n2i, m2i + n2r};  // m2 + i n2
  }
};

template <class Real>
void TransformIn(std::vector<Complex<Real>>& x, const std::vector<Real>& cos,
                 const std::vector<Real>& sin) {
  const std::size_t N = x.size(), F = OddPart(N), M = N / F;
  if (F != 1 && F != 3 && F != 5) throw std::invalid_argument("no transform of this length");
  if (F == 1) {
    PowerOfTwo(x.data(), N, N, cos, sin);
    return;
  }
  // Decimation in time: the F interleaved runs x[F m + q], each of the
  // power of two M, transformed on the roots of N at every F-th; then
  // X_(j + M l) = sum_q exp(-2 pi i q l / F) (exp(-2 pi i q j / N) Y_q(j)).
  thread_local std::vector<Complex<Real>> runs;
  runs.resize(N);
  for (std::size_t q = 0; q < F; ++q) {
    for (std::size_t m = 0; m < M; ++m) runs[q * M + m] = x[F * m + q];
    PowerOfTwo(runs.data() + q * M, M, N, cos, sin);
  }
  const OddLength<Real> odd(F);
  const auto root = [&](std::size_t k) {  // exp(-2 pi i k / N), k < N
    return k < N / 2 ? Complex<Real>{cos[k], -sin[k]}
                     : Complex<Real>{-cos[k - N / 2], sin[k - N / 2]};
  };
  Complex<Real> a[5];
  for (std::size_t j = 0; j < M; ++j) {
    a[0] = runs[j];
    for (std::size_t q = 1; q < F; ++q) a[q] = Times(runs[q * M + j], root(q * j));
    odd.Transform(a);
    for (std::size_t l = 0; l < F; ++l) x[j + M * l] = a[l];
  }
}

}  // namespace

std::size_t LengthAtLeast(std::size_t count) {
  std::size_t best = std::bit_ceil(std::max<std::size_t>(count, 2));
  for (const std::size_t odd : kOddParts) {
    const std::size_t M = std::bit_ceil(std::max<std::size_t>((count + odd - 1) / odd, 2));
    best = std::min(best, odd * M);
  }
  return best;
}

void Transform(std::vector<Complex<long double>>& x, const Roots& roots) {
  TransformIn(x, roots.cos, roots.sin);
}

void Transform(std::vector<Complex<double>>& x, const Roots& roots) {
  TransformIn(x, roots.cosDouble, roots.sinDouble);
}

}  // namespace tumblestat::fourier
