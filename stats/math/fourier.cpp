// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/fourier.h"

#include <cstdint>
#include <map>
#include <mutex>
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

template <class Real>
void TransformIn(std::vector<Complex<Real>>& x, const std::vector<Real>& cos,
                 const std::vector<Real>& sin) {
  const std::size_t N = x.size();
  // j is i with its bits reversed, stepped by adding 1 at the top bit and carrying downwards: for
  // N = 8, i = 1, 2, 3, 4 give j = 4, 2, 6, 1. Swapping only where i < j exchanges each pair once;
  // without the test a second swap would undo the first.
  for (std::size_t i = 1, j = 0; i < N; ++i) {
    std::size_t bit = N >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  // Two levels at a time (2h and 4h): four entries read and written once
  // for what would be two passes. W_4h^(j + h) = -i W_4h^j. Block by block,
  // so that the inner loop walks the entries in order.
  const auto twoLevels = [&](std::size_t h) {
    // Strides that find W_2h^j and W_4h^j in the table for N: with N = 16 and h = 4 they are 2 and
    // 1, so j = 3 reads entries 6 and 3. As j < h, the index stays below N / 2.
    const std::size_t step2 = N / (2 * h), step4 = N / (4 * h);
    for (std::size_t block = 0; block < N; block += 4 * h) {
      Complex<Real>* const at = x.data() + block;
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
    const std::size_t step = N / (2 * h);
    for (std::size_t block = 0; block < N; block += 2 * h) {
      Complex<Real>* const at = x.data() + block;
      for (std::size_t j = 0; j < h; ++j) {
        const Real wr = cos[j * step], wi = -sin[j * step];
        Complex<Real>& u = at[j];
        Complex<Real>& v = at[j + h];
        const Real vr = v.re * wr - v.im * wi, vi = v.re * wi + v.im * wr;
        // v goes first because both results need the old u.
        v = {u.re - vr, u.im - vi};
        u = {u.re + vr, u.im + vi};
      }
    }
  };
  std::size_t h = 1;
  // h is the length already transformed. N = 16 takes h = 1 and 4 and is done; N = 8 takes h = 1,
  // then one single level at h = 4. N = 1 runs neither.
  for (; 4 * h <= N; h *= 4) twoLevels(h);
  if (2 * h <= N) oneLevel(h);
}

}  // namespace

void Transform(std::vector<Complex<long double>>& x, const Roots& roots) {
  TransformIn(x, roots.cos, roots.sin);
}

void Transform(std::vector<Complex<double>>& x, const Roots& roots) {
  TransformIn(x, roots.cosDouble, roots.sinDouble);
}

}  // namespace tumblestat::fourier
