// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/maxdrawdown.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/math/elementary.h"
#include "stats/math/renewal.h"

namespace tumblestat {
namespace {

using Int = std::int64_t;

std::size_t At(Int i) {
  return static_cast<std::size_t>(i);
}

// Below this an excursion's remaining mass is dropped and counted.
constexpr long double kNegligible = 1e-30L;
// The largest probability short of certainty: what is not certain is never
// given as 1, so that text can say "100%" only of what is.
constexpr long double kBelowOne = 1 - 0x1p-64L;
// Likewise the smallest chance of what can happen (a loss in every trial
// reaches the depth): never given as 0, however its rounding falls.
constexpr long double kAboveZero = std::numeric_limits<long double>::denorm_min();

}  // namespace

MaxDrawdown::MaxDrawdown(const DrawdownScale& scale, long double p, long double q,
                         std::int32_t trials, std::stop_token stop)
    : scale_(scale), p_(p), q_(q), trials_(trials), stop_(std::move(stop)) {
  // Depth (a, m - a) falls as a grows; the edge moves by at most one a trial.
  peakEdge_.resize(static_cast<std::size_t>(trials) + 1);
  Int a = 0;
  for (Int m = 0; m <= trials; ++m) {
    if (a > m) a = m;
    while (a > 0 && scale_.Sign(a - 1, m - a + 1) <= 0) --a;
    while (scale_.Sign(a, m - a) > 0) ++a;
    peakEdge_[static_cast<std::size_t>(m)] = a;
  }
  // With an edge (a win gains more than a loss costs, on average), the
  // chance of ever falling a depth d from where one stands is at most
  // exp(-gamma d), for gamma > 0 with p exp(-gamma g) + q exp(gamma l) = 1
  // (Lundberg's inequality; any smaller gamma > 0 also holds). Found by
  // bisection and taken a little low.
  const long double g = scale_.winStep(), l = scale_.lossStep();
  if (p_ * g > q_ * l && q_ > 0) {
    const auto h = [&](long double gamma) {
      return p_ * elementary::Exp(-gamma * g) + q_ * elementary::Exp(gamma * l) - 1;
    };
    long double low = 0, high = 1 / l;
    while (h(high) <= 0) high *= 2;
    for (int i = 0; i < 100; ++i) {
      const long double mid = (low + high) / 2;
      (h(mid) <= 0 ? low : high) = mid;
    }
    lundberg_ = low * (1 - 1e-9L);
  }
}

long double MaxDrawdown::Step(long double* cell, Int lo, Int hi) const {
  // The hot loop: each cell read once (the one below is carried), and the
  // sum kept in two halves so that its additions need not wait in line.
  const long double p = p_, q = q_;
  long double upper = cell[hi];
  cell[hi + 1] = p * upper;
  long double sums[2] = {cell[hi + 1], 0};
  Int a = hi;
  for (; a > lo; --a) {
    const long double lower = cell[a - 1];
    const long double value = q * upper + p * lower;
    cell[a] = value;
    sums[a & 1] += value;
    upper = lower;
  }
  cell[lo] = q * upper;
  return sums[0] + sums[1] + cell[lo];
}

void MaxDrawdown::CheckStop() const {
  ThrowIfStopped(stop_);
}

bool MaxDrawdown::Reached(const DrawdownThreshold& t, Int wins, Int losses) const {
  const int sign = t.isLimit ? scale_.SignAgainstLimit(wins, losses)
                             : scale_.Sign(wins - t.wins, losses - t.losses);
  return t.strict ? sign > 0 : sign >= 0;
}

Int MaxDrawdown::ReachedEdge(const DrawdownThreshold& t, Int m, Int floor) const {
  // Start from the rounded answer and settle it exactly.
  const long double target = t.isLimit ? scale_.LimitDepth() : scale_.Depth(t.wins, t.losses);
  const long double guess = (static_cast<long double>(m) * scale_.lossStep() - target) /
                            (scale_.lossStep() + scale_.winStep());
  Int a = std::clamp<Int>(static_cast<Int>(std::floor(guess)), floor - 1, m);
  while (a + 1 <= m && Reached(t, a + 1, m - a - 1)) ++a;
  while (a >= floor && !Reached(t, a, m - a)) --a;
  return a;
}

MaxDrawdown::Chance MaxDrawdown::Reaches(const DrawdownThreshold& t) const {
  const Int n = trials_;
  if (Reached(t, 0, 0)) return {1, 0};
  if (!Reached(t, 0, n)) return {0, 0};  // not even a loss in every trial reaches it
  // One excursion: cell[a] is the chance of standing at win count a after
  // m trials, below the peak and short of the threshold, for lo <= a <= hi.
  thread_local std::vector<long double> ret, surv, cell;
  ret.assign(static_cast<std::size_t>(n) + 1, 0);
  surv.assign(static_cast<std::size_t>(n) + 1, 0);
  surv[0] = 1;
  cell.resize(static_cast<std::size_t>(n) + 2);
  cell[0] = 1;
  Int lo = 0, hi = 0;
  long double dropped = 0;
  Int retEnd = n;  // ret and surv are 0 beyond this length
  for (Int m = 1; m <= n; ++m) {
    if ((m & 255) == 0) CheckStop();
    // A loss keeps the win count, a win adds one; in place, from the top down.
    long double alive = Step(cell.data(), lo, hi);
    ++hi;
    // Back at the peak from the top down (wins only); the threshold reached
    // from the bottom up (losses only).
    long double back = 0;
    for (const Int peak = peakEdge_[At(m)]; hi >= lo && hi >= peak; --hi) back += cell[At(hi)];
    ret[At(m)] = back;
    alive -= back;
    for (const Int first = ReachedEdge(t, m, lo) + 1; lo < first && lo <= hi; ++lo)
      alive -= cell[At(lo)];
    if (lo > hi || alive < kNegligible) {
      dropped += std::max<long double>(alive, 0);
      retEnd = m;
      break;
    }
    surv[At(m)] = alive;
  }
  ret.resize(static_cast<std::size_t>(retEnd) + 1);
  surv.resize(static_cast<std::size_t>(retEnd) + 1);
  const long double shortOf = renewal::Term(ret, surv, n);
  // Each of at most n excursions may have lost `dropped`.
  const long double least = q_ > 0 ? kAboveZero : 0;
  return {std::clamp<long double>(1 - shortOf, least, shortOf > 0 ? kBelowOne : 1),
          dropped * static_cast<long double>(n)};
}

MaxDrawdown::Chance MaxDrawdown::ReachesLossLimit() const {
  const DrawdownThreshold limit{.isLimit = true};
  if (Reached(limit, 0, 0)) return {1, 0};
  // cell[a]: not yet at the limit after k trials with a wins, lo <= a <= hi.
  thread_local std::vector<long double> cell;
  cell.resize(static_cast<std::size_t>(trials_) + 2);
  cell[0] = 1;
  Int lo = 0, hi = 0;
  long double hit = 0, dropped = 0;
  for (Int k = 1; k <= trials_; ++k) {
    if ((k & 255) == 0) CheckStop();
    Step(cell.data(), lo, hi);
    ++hi;
    for (const Int first = ReachedEdge(limit, k, lo) + 1; lo < first && lo <= hi; ++lo)
      hit += cell[At(lo)];
    // Either end with next to no mass: dropped and counted.
    for (; hi >= lo && cell[At(hi)] < kNegligible; --hi) dropped += cell[At(hi)];
    for (; lo <= hi && cell[At(lo)] < kNegligible; ++lo) dropped += cell[At(lo)];
    // Done when even a loss in every trial left cannot reach the limit, or
    // when, with an edge, what is left can reach it with next to no chance.
    if (lo > hi || !Reached(limit, lo, trials_ - lo)) break;
    if (lundberg_ > 0 && k % 64 == 0) {
      long double reach = 0;
      for (Int a = lo; a <= hi; ++a) {
        reach += cell[At(a)] *
                 elementary::Exp(-lundberg_ * (scale_.LimitDepth() - scale_.Depth(a, k - a)));
      }
      if (reach < kNegligible) {
        dropped += reach;
        break;
      }
    }
  }
  // With any chance of a win, winning every trial never reaches the limit;
  // with any chance of a loss, losing every trial does, once it can.
  const bool reachable = q_ > 0 && Reached(limit, 0, trials_);
  return {std::clamp<long double>(hit, reachable ? kAboveZero : 0, p_ > 0 ? kBelowOne : 1),
          dropped};
}

}  // namespace tumblestat
