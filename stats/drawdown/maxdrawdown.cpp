// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/maxdrawdown.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/math/chainloops.h"
#include "stats/math/elementary.h"
#include "stats/math/renewal.h"
#include "stats/math/rounding.h"

namespace tumblestat {
namespace {

using Int = std::int64_t;

std::size_t At(Int i) {
  return static_cast<std::size_t>(i);
}

// Below this an excursion's remaining mass is dropped and counted.
constexpr long double kNegligible = 1e-30L;
// What a free stretch may leave out of an excursion: the chance that its
// walk would have met the threshold or the peak on the way.
constexpr long double kFreeLoss = 1e-17L;
// A stretch shorter than this is stepped trial by trial.
constexpr std::int64_t kLeastStretch = 256;

// The chances of k wins in `trials` trials at p, for k from `fewest` on,
// where they are at least 1e-30 of the likeliest; `left` receives a bound
// on what the rest hold. From the likeliest count out, each the one before
// times (trials - k) / (k + 1) p / q, then divided by their sum: within a
// few roundings a step of the 80-bit format, relative.
std::vector<long double> BinomialChances(std::int64_t trials, long double p, long double q,
                                         std::int64_t& fewest, long double& left) {
  const auto n = static_cast<long double>(trials);
  const std::int64_t mode =
      std::clamp<std::int64_t>(static_cast<std::int64_t>((n + 1) * p), 0, trials);
  std::vector<long double> up{1}, down;
  constexpr long double kTail = 1e-30L;
  for (std::int64_t k = mode; k < trials && up.back() >= kTail; ++k) {
    up.push_back(up.back() *
                 (static_cast<long double>(trials - k) / static_cast<long double>(k + 1)) *
                 (p / q));
  }
  long double last = 1;
  for (std::int64_t k = mode; k > 0; --k) {
    last *= static_cast<long double>(k) / static_cast<long double>(trials - k + 1) * (q / p);
    if (last < kTail) break;
    down.push_back(last);
  }
  fewest = mode - static_cast<std::int64_t>(down.size());
  std::vector<long double> chances(down.rbegin(), down.rend());
  chances.insert(chances.end(), up.begin(), up.end());
  long double total = 0;
  for (const long double c : chances) total += c;
  for (long double& c : chances) c /= total;
  // Each tail beyond the last kept term falls at least geometrically from
  // it (the ratio of neighbours only shrinks away from the mode): at most
  // n of them, each below kTail of the likeliest.
  left = 2 * n * kTail;
  return chances;
}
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

template <typename Real>
void MaxDrawdown::Band<Real>::Reset(Int trials) {
  cur_.assign(static_cast<std::size_t>(trials) + 2, 0);
  next_.assign(cur_.size(), 0);
  cur_[0] = 1;
  lo = hi = 0;
}

template <typename Real>
void MaxDrawdown::Band<Real>::Step(Real p, Real q) {
  // Out of place, so that the loop has no carried dependence and runs in
  // vector registers; element by element, so its bits do not depend on
  // whether it does.
  const Real* __restrict in = cur_.data();
  Real* __restrict out = next_.data();
  out[lo] = q * in[lo];
  BinomialStep(in + lo, out + lo, Index(hi - lo + 1), p, q);
  out[hi + 1] = p * in[hi];
  ++hi;
  cur_.swap(next_);
}

template <typename Real>
long double MaxDrawdown::Band<Real>::StepSummed(Real p, Real q) {
  const Real* __restrict in = cur_.data();
  Real* __restrict out = next_.data();
  const std::size_t count = Index(hi - lo + 1);
  long double sum = 0;
  out[lo] = q * in[lo];
  if (count < kSumLanes) {
    // A narrow band's terms all go to the first of the sixteen sums, the
    // others staying 0: the same bits summed in turn, without the loops'
    // setting out.
    Real first = in[lo];
    for (Int a = lo + 1; a <= hi; ++a) {
      first += in[a];
      out[a] = q * in[a] + p * in[a - 1];
    }
    sum = first;
  } else {
    Real part[kSumLanes] = {};
    BinomialStepSummingIn(in + lo, out + lo, count, p, q, part);
    sum = SixteenSum(part);
  }
  out[hi + 1] = p * in[hi];
  ++hi;
  cur_.swap(next_);
  return sum;
}

template <typename Real>
void MaxDrawdown::Band<Real>::MoveFreely(const std::vector<long double>& wins, Int fewest) {
  const Int width = static_cast<Int>(wins.size());
  const Int newLo = lo + fewest, newHi = hi + fewest + width - 1;
  for (Int a = newLo; a <= newHi; ++a) {
    long double sum = 0;
    const Int kFrom = std::max<Int>(0, a - fewest - hi),
              kTo = std::min<Int>(width - 1, a - fewest - lo);
    for (Int k = kFrom; k <= kTo; ++k) sum += cur_[Index(a - fewest - k)] * wins[Index(k)];
    next_[Index(a)] = static_cast<Real>(sum);
  }
  lo = newLo, hi = newHi;
  cur_.swap(next_);
}

template <typename Real>
long double MaxDrawdown::Band<Real>::TakeFrom(Int from) {
  long double taken = 0;
  for (; hi >= lo && hi >= from; --hi) taken += cur_[Index(hi)];
  return taken;
}

template <typename Real>
long double MaxDrawdown::Band<Real>::TakeBelow(Int below) {
  long double taken = 0;
  for (; lo < below && lo <= hi; ++lo) taken += cur_[Index(lo)];
  return taken;
}

template <typename Real>
long double MaxDrawdown::Band<Real>::TrimNegligible() {
  long double taken = 0;
  for (; hi >= lo && cur_[Index(hi)] < kNegligible; --hi) taken += cur_[Index(hi)];
  for (; lo <= hi && cur_[Index(lo)] < kNegligible; ++lo) taken += cur_[Index(lo)];
  return taken;
}

template <typename Real>
long double MaxDrawdown::Band<Real>::Sum() const {
  // Sixteen sums in a fixed order: the same bits on every machine.
  Real part[kSumLanes] = {};
  SumInSixteens(cur_.data() + lo, hi >= lo ? Index(hi - lo + 1) : 0, part);
  return SixteenSum(part);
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
  Int a =
      std::clamp<Int>(FloorToInt(std::clamp<long double>(guess, static_cast<long double>(floor - 2),
                                                         static_cast<long double>(m))),
                      floor - 1, m);
  while (a + 1 <= m && Reached(t, a + 1, m - a - 1)) ++a;
  while (a >= floor && !Reached(t, a, m - a)) --a;
  return a;
}

// KL(x || p) = x ln(x / p) + (1 - x) ln((1 - x) / q): the exponent of
// Chernoff's bound P(Binomial(k, p) >= k x) <= exp(-k KL) for x > p.
long double MaxDrawdown::Divergence(long double x) const {
  const long double left = x > 0 ? x * elementary::Log(x / p_) : 0;
  const long double right = x < 1 ? (1 - x) * elementary::Log((1 - x) / q_) : 0;
  return left + right;
}

long double MaxDrawdown::ShortOfBound(const DrawdownThreshold& t) const {
  // In blocks of B trials: a block that falls by the depth from where it
  // started reaches it, whatever came before, so P(MDD short of it) is at
  // most P(a block does not fall that far)^(n / B), and a block does not
  // when it holds more than w* wins (w* from ReachedEdge): at most
  // exp(-B KL((w* + 1) / B || p)) by Chernoff's bound.
  long double exponent = 0;
  for (Int B = trials_; B >= 1; B /= 2) {
    const Int most = ReachedEdge(t, B, 0);  // the most wins that still reach it
    const long double x = static_cast<long double>(most + 1) / static_cast<long double>(B);
    if (most < 0 || x <= p_) continue;
    const long double blocks = static_cast<long double>(trials_ / B);
    exponent = std::max(exponent, blocks * static_cast<long double>(B) * Divergence(x));
  }
  // A little short of the exponent, for its rounding.
  return elementary::Exp(-exponent * (1 - 1e-9L));
}

long double MaxDrawdown::ReachBound(const DrawdownThreshold& t) const {
  // With an edge, each excursion reaches a depth d below its peak with
  // chance at most exp(-gamma d) (Lundberg), and there are at most n of them.
  if (lundberg_ <= 0 || t.isLimit) return 1;
  return std::min<long double>(
      1, static_cast<long double>(trials_) *
             elementary::Exp(-lundberg_ * scale_.Depth(t.wins, t.losses) * (1 - 1e-9L)));
}

Int MaxDrawdown::PeakEnd() const {
  // Standing at a peak after k trials means standing at or above the start:
  // at least k x* wins for x* = l / (g + l). Without an edge (p < x*), that
  // is at most exp(-k KL(x* || p)), and those chances summed beyond K are
  // below kNegligible / n for the K returned; n where that never happens.
  const long double share = scale_.lossStep() / (scale_.lossStep() + scale_.winStep());
  if (p_ >= share || q_ <= 0) return trials_;
  const long double rate = Divergence(share);
  if (rate <= 0) return trials_;
  const long double target = elementary::Log(kNegligible / static_cast<long double>(trials_ + 1)) +
                             elementary::Log(-elementary::Expm1(-rate));
  const long double K = std::ceil(-target / rate);
  return K >= static_cast<long double>(trials_) ? trials_ : static_cast<Int>(K);
}

std::optional<MaxDrawdown::Chance> MaxDrawdown::Settled(const DrawdownThreshold& t) const {
  const Int n = trials_;
  if (Reached(t, 0, 0)) return Chance{1, 0, 0};
  if (!Reached(t, 0, n)) return Chance{0, 0, 0};  // not even a loss in every trial reaches it
  // Settled by a bound where the answer lies within kNegligible of 1 or 0.
  if (const long double shortOf = ShortOfBound(t); shortOf < kNegligible) {
    return Chance{p_ > 0 ? kBelowOne : 1, shortOf, 0};
  }
  if (const long double reach = ReachBound(t); reach < kNegligible) {
    return Chance{q_ > 0 ? kAboveZero : 0, 0, reach};
  }
  return std::nullopt;
}

MaxDrawdown::Chance MaxDrawdown::Reaches(const DrawdownThreshold& t, Way way) const {
  if (const std::optional<Chance> settled = Settled(t)) return *settled;
  constexpr long double kAnyWork = INFINITY;
  return way == Way::Fast ? *ReachesBy<double>(t, way, kAnyWork)
                          : *ReachesBy<long double>(t, way, kAnyWork);
}

std::optional<MaxDrawdown::Chance> MaxDrawdown::ReachesPrecisely(const DrawdownThreshold& t,
                                                                 long double budget) const {
  if (const std::optional<Chance> settled = Settled(t)) return settled;
  return ReachesBy<long double>(t, Way::Precise, budget);
}

// A free stretch: over T trials from trial m the band moves as a free walk
// of its depth (each trial + l at q, - g at p) where neither the threshold
// nor the peak is within reach but for kFreeLoss. By Doob's inequality for
// the martingale e^(theta S_t) / phi(theta)^t, with phi(theta) = q e^(theta
// l) + p e^(-theta g) >= 1, a walk from depth x reaches the threshold d
// within T trials with chance at most e^(theta (x - d)) phi(theta)^T; and
// back at its peak (S falling by x) at most e^(-theta x) max(1,
// phi(-theta))^T. Summed over the band's mass for the best of a range of
// theta, each side within kFreeLoss / 2. Then what would have met either
// is kept in the band: the chance of staying short of the threshold is too
// high by at most kFreeLoss for each excursion the renewal starts.
template <typename Real>
Int MaxDrawdown::FreeStretch(const Band<Real>& band, Int m, long double depth, Int most) const {
  const long double g = scale_.winStep(), l = scale_.lossStep();
  const long double sigma = std::sqrt(p_ * q_) * (g + l);
  if (!(sigma > 0) || most < kLeastStretch) return 0;
  // The longest T with mass e^(theta y) phi^T <= kFreeLoss / 2, over
  // theta, for y the cells' distance (negative) from the threshold or from
  // the peak; in logarithms, the largest exponent taken out first.
  const auto longest = [&](int side) {
    const auto exponent = [&](Int a, long double theta) {
      const long double x = scale_.Depth(a, m - a);
      return side > 0 ? theta * (x - depth) : -theta * x;
    };
    long double best = 0;
    for (long double c = 1.0L / 64; c <= 64; c *= 2) {
      const long double theta = c / sigma;
      long double top = -INFINITY;
      for (Int a = band.lo; a <= band.hi; ++a) top = std::max(top, exponent(a, theta));
      long double weight = 0;  // of mass e^(theta y - top)
      for (Int a = band.lo; a <= band.hi; ++a) {
        weight += static_cast<long double>(band.At(a)) * elementary::Exp(exponent(a, theta) - top);
      }
      if (!(weight > 0)) continue;
      const long double logPhi = elementary::Log(q_ * elementary::Exp(side * theta * l) +
                                                 p_ * elementary::Exp(-side * theta * g));
      // A little short, for the rounding of the sums.
      const long double room =
          elementary::Log(kFreeLoss / 2) - (top + elementary::Log(weight)) - 1e-6L;
      if (!(room > 0)) continue;
      if (!(logPhi > 0)) return static_cast<long double>(most);
      best = std::max(best, room / logPhi);
    }
    return best;
  };
  const long double stretch = std::min(longest(+1), longest(-1)) * (1 - 1e-9L);
  return stretch >= static_cast<long double>(kLeastStretch)
             ? std::min<Int>(most, static_cast<Int>(stretch))
             : 0;
}

template <typename Real>
std::optional<MaxDrawdown::Chance> MaxDrawdown::ReachesBy(const DrawdownThreshold& t, Way way,
                                                          long double budget) const {
  const Int n = trials_;
  // One excursion: the band holds the chance of standing at each win count
  // after m trials, below the peak and short of the threshold.
  thread_local std::vector<long double> ret, surv;
  thread_local Band<Real> band;
  ret.assign(static_cast<std::size_t>(n) + 1, 0);
  surv.assign(static_cast<std::size_t>(n) + 1, 0);
  surv[0] = 1;
  band.Reset(n);
  const auto p = static_cast<Real>(p_), q = static_cast<Real>(q_);
  long double dropped = 0, cells = 0;
  Int retEnd = n;  // ret and surv are 0 beyond this length
  // What is still alive after trial m, or, next to nothing, dropped and
  // counted; false where that ends the excursion.
  const auto alive = [&](Int m, long double mass) {
    if (mass < kNegligible) {
      dropped += mass;
      retEnd = m;
      return false;
    }
    surv[At(m)] = mass;
    return true;
  };
  // Without an edge, standing at a peak late in the series has next to no
  // chance: the renewal need not go past PeakEnd(). Past it, where the
  // band is far from both its edges, it moves many trials at once.
  const Int peakEnd = PeakEnd();
  const long double depth = t.isLimit ? scale_.LimitDepth() : scale_.Depth(t.wins, t.losses);
  long double free = 0;  // what the free stretches may have kept
  Int nextTry = peakEnd;
  // The largest win count that reaches the threshold after trial edgeAt
  // (-1 where none does).
  Int edge = -1, edgeAt = -1;
  for (Int m = 1; m <= n; ++m) {
    if ((m & 255) == 0) CheckStop();
    if (m > nextTry && m > 1 && peakEnd < n) {
      // After trial m - 1, stretches of T trials to m - 1 + T.
      const Int stretch = FreeStretch(band, m - 1, depth, n - (m - 1));
      nextTry = m + 4096;
      if (stretch > 0) {
        Int fewest = 0;
        long double left = 0;
        const std::vector<long double> wins = BinomialChances(stretch, p_, q_, fewest, left);
        const long double mass = band.Sum();
        cells +=
            static_cast<long double>(band.hi - band.lo + 1) * static_cast<long double>(wins.size());
        band.MoveFreely(wins, fewest);
        dropped += left * mass;
        free += kFreeLoss;
        for (Int k = m; k < m - 1 + stretch; ++k) surv[At(k)] = mass;
        m += stretch - 1;  // now trial m - 1 + stretch is done
        if (m == n) {
          alive(m, band.Sum());
          break;
        }
        dropped += band.TrimNegligible();
        if (band.lo > band.hi) {
          retEnd = m;
          break;
        }
        continue;
      }
    }
    // The band's sum after trial m - 1 comes with this trial's step, in
    // the same pass over it.
    cells += static_cast<long double>(band.hi - band.lo + 1);
    const long double before = band.StepSummed(p, q);
    if (m > 1 && !alive(m - 1, before)) break;
    // Back at the peak from the top down (wins only); the threshold reached
    // from the bottom up (losses only); either end with next to no mass
    // dropped and counted.
    ret[At(m)] = band.TakeFrom(peakEdge_[At(m)]);
    // The threshold's edge moves up by at most one win count a trial.
    edge = edgeAt == m - 1 && Reached(t, edge + 1, m - edge - 1) ? edge + 1
           : edgeAt == m - 1                                     ? edge
                                                                 : ReachedEdge(t, m, 0);
    edgeAt = m;
    band.TakeBelow(edge + 1);
    dropped += band.TrimNegligible();
    if (band.lo > band.hi) {
      retEnd = m;
      break;
    }
    if (m == n) alive(m, band.Sum());
  }
  ret.resize(static_cast<std::size_t>(retEnd) + 1);
  surv.resize(static_cast<std::size_t>(retEnd) + 1);
  const std::optional<renewal::Result> found =
      way == Way::Fast ? renewal::Term(ret, surv, n, peakEnd)
                       : renewal::PreciseTerm(ret, surv, n, peakEnd, budget, stop_);
  if (!found) return std::nullopt;
  const renewal::Result& shortOf = *found;
  // Each cell's chance is within 3 roundings a trial of its exact value
  // (the sum of two products of positive numbers, and p and q as Real), so
  // the chance short of the threshold within 3 n roundings of itself.
  const long double chain =
      3 * static_cast<long double>(n) * std::numeric_limits<Real>::epsilon() / 2;
  const long double least = q_ > 0 ? kAboveZero : 0;
  // Each of at most n excursions may have lost `dropped`; the peaks left
  // out after peakEnd, kNegligible in all.
  // What the free stretches kept, for each of at most peakEnd + 1
  // excursions the renewal starts.
  return Chance{
      std::clamp<long double>(1 - shortOf.value, least, shortOf.value > 0 ? kBelowOne : 1),
      dropped * static_cast<long double>(n) + (peakEnd < n ? kNegligible : 0),
      shortOf.error + chain * shortOf.value + free * static_cast<long double>(peakEnd + 1),
      3 * cells + shortOf.work};
}

MaxDrawdown::Chance MaxDrawdown::ReachesLossLimit() const {
  const DrawdownThreshold limit{.isLimit = true};
  if (Reached(limit, 0, 0)) return {1, 0, 0};
  // The band: not yet at the limit after k trials, by win count.
  thread_local Band<double> band;
  band.Reset(trials_);
  const auto p = static_cast<double>(p_), q = static_cast<double>(q_);
  long double hit = 0, dropped = 0;
  for (Int k = 1; k <= trials_; ++k) {
    if ((k & 255) == 0) CheckStop();
    band.Step(p, q);
    hit += band.TakeBelow(ReachedEdge(limit, k, band.lo) + 1);
    dropped += band.TrimNegligible();
    // Done when even a loss in every trial left cannot reach the limit, or
    // when, with an edge, what is left can reach it with next to no chance.
    if (band.lo > band.hi || !Reached(limit, band.lo, trials_ - band.lo)) break;
    if (lundberg_ > 0 && k % 64 == 0) {
      long double reach = 0;
      for (Int a = band.lo; a <= band.hi; ++a) {
        reach += band.At(a) *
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
  // Each cell within 3 roundings a trial of its value, as in Reaches.
  const long double chain =
      3 * static_cast<long double>(trials_) * std::numeric_limits<double>::epsilon() / 2;
  return {std::clamp<long double>(hit, reachable ? kAboveZero : 0, p_ > 0 ? kBelowOne : 1), dropped,
          chain * hit};
}

}  // namespace tumblestat
