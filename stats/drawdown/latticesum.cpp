// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/latticesum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "stats/math/cancel.h"
#include "stats/math/chernoff.h"
#include "stats/math/elementary.h"
#include "stats/math/fourier.h"

namespace tumblestat {
namespace {

using Int = std::int64_t;
using fourier::Complex;

// -ln of the mass left out on each side of the window.
constexpr long double kTailLog = 34.54L;  // ln 1e15

std::size_t At(Int i) {
  return static_cast<std::size_t>(i);
}

struct Window {
  Int low = 0, high = 0;
  Int Cells() const { return high - low + 1; }
};

// Where the sum of `trials` moves lies but for e^-kTailLog on each side.
class Windows {
 public:
  explicit Windows(const std::vector<LatticeMove>& moves) : moves_(moves), bound_(Bound(moves)) {}

  Window At(Int trials) const {
    if (moves_.empty() || trials == 0) return {};
    Int least = moves_.front().steps, most = moves_.front().steps;
    for (const LatticeMove& move : moves_) {
      least = std::min(least, move.steps);
      most = std::max(most, move.steps);
    }
    const long double middle = bound_.mean() * static_cast<long double>(trials);
    const auto low = static_cast<Int>(std::floor(middle - bound_.Reach(trials, -1, kTailLog) - 1));
    const auto high = static_cast<Int>(std::ceil(middle + bound_.Reach(trials, +1, kTailLog) + 1));
    return {std::max(least * trials, low), std::min(most * trials, high)};
  }

 private:
  static ChernoffBound Bound(const std::vector<LatticeMove>& moves) {
    std::vector<long double> steps, chances;
    for (const LatticeMove& move : moves) {
      steps.push_back(static_cast<long double>(move.steps));
      chances.push_back(move.chance);
    }
    return {steps, chances};
  }

  const std::vector<LatticeMove>& moves_;
  ChernoffBound bound_;
};

// One move's characteristic function at the M-th roots of unity j = 0 to
// M / 2 (the rest are their conjugates), in 80 bits.
std::vector<Complex<long double>> OneMove(const std::vector<LatticeMove>& moves, std::size_t M) {
  std::vector<Complex<long double>> x(M, {0, 0});
  const Int size = static_cast<Int>(M);
  for (const LatticeMove& move : moves)
    x[At(((move.steps % size) + size) % size)].re += move.chance;
  fourier::Transform(x, *fourier::RootsFor(M));
  x.resize(M / 2 + 1);
  return x;
}

// z^power for each z, by squaring in 80 bits: the relative error grows
// about as the power times the 80-bit rounding, far below the doubles'.
std::vector<Complex<double>> Power(const std::vector<Complex<long double>>& z, Int power) {
  std::vector<Complex<double>> out(z.size());
  const auto times = [](Complex<long double> a, Complex<long double> b) {
    return Complex<long double>{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  };
  for (std::size_t j = 0; j < z.size(); ++j) {
    Complex<long double> result{1, 0}, base = z[j];
    for (Int left = power; left > 0; left >>= 1) {
      if (left & 1) result = times(result, base);
      if (left > 1) base = times(base, base);
    }
    out[j] = {static_cast<double>(result.re), static_cast<double>(result.im)};
  }
  return out;
}

void MultiplyBy(std::vector<Complex<double>>& into, const std::vector<Complex<double>>& by) {
  for (std::size_t j = 0; j < into.size(); ++j) {
    const double re = into[j].re * by[j].re - into[j].im * by[j].im;
    const double im = into[j].re * by[j].im + into[j].im * by[j].re;
    into[j] = {re, im};
  }
}

// What a transform back works in, kept from one count to the next.
struct Work {
  std::vector<Complex<double>> half;
  std::vector<double> chances;
};

// The real sequence of length `cells` (a power of two, at least 2) whose
// transform is X_j = f[j stride] for j <= cells / 2 (and the conjugates
// beyond), back through one transform of half the length: the even places
// are the real parts and the odd ones the imaginary parts of the sequence
// whose transform is Z_j = E_j + i O_j, with E_j = (X_j + conj X_(H-j)) / 2
// and O_j = (X_j - conj X_(H-j)) w^j / 2, w = exp(2 pi i / cells), H half
// the cells. Back is forward on the conjugates, conjugated.
const std::vector<double>& RealBack(const std::vector<Complex<double>>& f, std::size_t stride,
                                    std::size_t cells, Work& work) {
  const std::size_t half = cells / 2;
  const fourier::Roots& roots = *fourier::RootsFor(cells);
  work.half.resize(half);
  for (std::size_t j = 0; j < half; ++j) {
    const Complex<double> a = f[j * stride], b = f[(half - j) * stride];
    const double er = (a.re + b.re) / 2, ei = (a.im - b.im) / 2;
    const double dr = (a.re - b.re) / 2, di = (a.im + b.im) / 2;
    const double wr = roots.cosDouble[j], wi = roots.sinDouble[j];
    const double orr = dr * wr - di * wi, oi = dr * wi + di * wr;
    // Z = E + i O, stored conjugated
    work.half[j] = {er - oi, -(ei + orr)};
  }
  fourier::Transform(work.half, *fourier::RootsFor(half));
  work.chances.resize(cells);
  const auto scale = static_cast<double>(half);
  for (std::size_t n = 0; n < half; ++n) {
    work.chances[2 * n] = work.half[n].re / scale;
    work.chances[2 * n + 1] = -work.half[n].im / scale;
  }
  return work.chances;
}

// The percentiles from the characteristic function `f` (j = 0 to M / 2 of
// M) of a sum that lies in `window` but for a negligible mass.
SumPercentiles FromFunction(const std::vector<Complex<double>>& f, std::size_t M, Window window,
                            long double slack, Work& work) {
  const std::size_t cells = std::max<std::size_t>(2, std::bit_ceil(At(window.Cells())));
  const std::vector<double>& chances = RealBack(f, M / cells, cells, work);
  const Int mask = static_cast<Int>(cells) - 1;  // s mod cells, negative s too
  SumPercentiles out;
  std::size_t next = 0, decided = 0;
  long double below = 0;  // P(S <= s)
  for (Int s = window.low; s <= window.high && decided < out.size(); ++s) {
    below += chances[At(s & mask)];
    for (; next < out.size(); ++next) {
      const long double level = static_cast<long double>(kEquityPercentiles[next]) / 100;
      if (below + kSumCdfError < level - slack) break;
      out[next].low = s;
      out[next].high = window.high;
    }
    for (; decided < next; ++decided) {
      const long double level = static_cast<long double>(kEquityPercentiles[decided]) / 100;
      if (below - kSumCdfError < level + slack) break;
      out[decided].high = s;
    }
  }
  for (; next < out.size(); ++next) out[next] = {window.high, window.high};
  return out;
}

}  // namespace

Int LatticeSumCells(const std::vector<LatticeMove>& moves, Int trials) {
  return Windows(moves).At(trials).Cells();
}

std::vector<SumPercentiles> LatticeSumPercentiles(const std::vector<LatticeMove>& moves,
                                                  const std::vector<Int>& trials, long double slack,
                                                  std::stop_token stop) {
  const Windows where(moves);
  std::vector<Window> windows;
  Int widest = 1;
  for (const Int k : trials) {
    windows.push_back(where.At(k));
    widest = std::max(widest, windows.back().Cells());
  }
  const std::size_t M = std::max<std::size_t>(2, std::bit_ceil(At(widest)));
  const std::vector<Complex<long double>> one = OneMove(moves, M);
  std::vector<Complex<double>> function(M / 2 + 1, {1, 0});
  Work work;
  std::vector<SumPercentiles> out;
  // The steps between counts take a few sizes (one or two for an even
  // spread): each size's power is worked out once.
  std::vector<std::pair<Int, std::vector<Complex<double>>>> powers;
  Int last = 0;
  for (std::size_t i = 0; i < trials.size(); ++i) {
    ThrowIfStopped(stop);
    const Int step = trials[i] - last;
    if (step > 0) {
      auto power = std::find_if(powers.begin(), powers.end(),
                                [&](const auto& known) { return known.first == step; });
      if (power == powers.end()) {
        powers.emplace_back(step, Power(one, step));
        power = std::prev(powers.end());
      }
      MultiplyBy(function, power->second);
    }
    last = trials[i];
    out.push_back(FromFunction(function, M, windows[i], slack, work));
  }
  return out;
}

}  // namespace tumblestat
