// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "stats/drawdown/drawdownscale.h"
#include "stats/math/cancel.h"

// The exact probability that the maximum drawdown of n trials reaches a
// depth, and that the balance falls to a loss limit.
//
// Method
//   The drawdown starts afresh at every new peak, so the series is a chain
//   of excursions below a peak, each independent of the others. One
//   excursion is followed in its own counts (wins, losses since the peak):
//   after m trials it sits at one of the win counts whose depth lies
//   between the peak and the threshold, a contiguous range, and each trial
//   moves the mass one step (a loss keeps the win count, a win adds one).
//   That gives, for every length m, the chance ret(m) that an excursion
//   returns to its peak after exactly m trials without reaching the
//   threshold, and the chance surv(m) that it is still below the peak and
//   short of the threshold after m trials. The chance u(k) of standing at a
//   peak after k trials, the threshold not yet reached, is the renewal
//   u(k) = sum over m of ret(m) u(k - m), and
//     P(max drawdown short of the threshold) = sum over j of u(j) surv(n - j).
//   Depths are compared exactly (drawdownscale.h), so ties, returns to the
//   very peak and drawdowns that equal the threshold, count as they should.
//   Short cuts, each with what it leaves out counted (Chance::dropped):
//    - a chance settled by a bound: at most exp(-(n/B) B KL) short of the
//      threshold in blocks of B trials, each of which reaches it when it
//      falls by its depth (Chernoff's bound on the wins that keep it from
//      that); at most n exp(-gamma d) to reach it with an edge (Lundberg's
//      bound, for each of at most n excursions). Below 1e-30, the chance
//      is given as certain or next to impossible without the chain;
//    - the cells of an excursion with less than 1e-30 at either end of the
//      band are dropped, and the excursion ends when all of it has;
//    - without an edge, standing at a peak after K trials has a chance
//      summed below 1e-30 (Chernoff again), so the renewal stops at K;
//    - past K, where neither the threshold nor the peak is within reach of
//      the band but for 1e-17 over a stretch of trials (Doob's inequality
//      for the exponential martingale of the walk's depth), the band
//      crosses the stretch at once, moved by the binomial chances of the
//      wins it holds (a losing series: most of its trials). What would
//      have met either is kept: at most 1e-17 for each excursion the
//      renewal starts, added to the error.
//
// Error
//   The band is kept in doubles, stepped element by element (in vector
//   registers, the same bits either way): each cell is the sum of two
//   products of positive numbers, within 3 roundings a trial of its exact
//   value with p and q as doubles, so every ret(m) and surv(m), and the
//   chance short of the threshold, within 3 n 2^-53 of themselves (3.3e-11
//   at n = 100000). The band's sum is taken in sixteen running sums. The
//   renewal comes from the pole of its generating function where the
//   series is long against the excursions (an edge, many trials), with the
//   rest bounded, all proven (renewal.h, ByPole: some 1e-17 relative);
//   else it is summed directly where that is cheap (short excursions, or
//   no peaks late in the series), within (L + 2) k 2^-64 relative,
//   otherwise by a Fourier transform of the generating functions, held to
//   2.5e-11. The dropped mass adds at most n times itself (each of at most
//   n excursions may have lost it). So every probability is within 5e-11
//   of the exact value, and the error bound of each is given with it
//   (Chance). Measured against a 113-bit computation by the slow way at
//   1000 to 100000 trials, both sizings, winning and losing games: within
//   6.2e-12 (tests/support/drawdown_wide_reference.cpp).
//   The precise way (Way::Precise) keeps the band in the 80-bit format and
//   takes the renewal from the pole where that decides it, else sums it
//   directly with compensated sums: within about 4 n 2^-64 relative,
//   proven. The direct sums take seconds where excursions are long and
//   there is no edge; ReachesPrecisely declines them past a budget.
namespace tumblestat {

using DrawdownCancelled = Cancelled;

// A depth the maximum drawdown is tested against: the loss limit, or the
// depth of a drawdown of `wins` and `losses` from a peak. A strict one is
// reached only beyond the depth, not at it.
struct DrawdownThreshold {
  bool isLimit = false;
  std::int64_t wins = 0;
  std::int64_t losses = 0;
  bool strict = false;
};

class MaxDrawdown {
 public:
  MaxDrawdown(const DrawdownScale& scale, long double p, long double q, std::int32_t trials,
              std::stop_token stop = {});

  // A probability, the mass dropped on the way as negligible (see above),
  // and a bound on the rest of its error: the exact value lies within
  // [value - dropped - error, value + error].
  struct Chance {
    long double value = 0;
    long double dropped = 0;
    long double error = 0;
    // About how many multiplications it took (renewal.h, Result::work).
    long double work = 0;
  };
  // P(the maximum drawdown over the trials reaches `threshold`). `Precise`
  // takes the slow way, whose error is far smaller (see above): for the
  // rare value that lies within the fast way's error of a level.
  enum class Way { Fast, Precise };
  Chance Reaches(const DrawdownThreshold& threshold, Way way = Way::Fast) const;
  // The precise way where it takes at most about `budget` multiplications
  // (the pole takes few; the direct sum some n times the excursions'
  // length): nothing where it would take more.
  std::optional<Chance> ReachesPrecisely(const DrawdownThreshold& threshold,
                                         long double budget) const;
  // P(the balance is at or below the loss limit after some trial).
  Chance ReachesLossLimit() const;

  std::int32_t trials() const { return trials_; }
  const DrawdownScale& scale() const { return scale_; }

 private:
  bool Reached(const DrawdownThreshold& t, std::int64_t wins, std::int64_t losses) const;
  // What needs no chain: the trivial cases and those a bound settles.
  std::optional<Chance> Settled(const DrawdownThreshold& t) const;
  // The largest win count a in [floor, m] whose depth (a, m - a) reaches t;
  // floor - 1 when none does.
  std::int64_t ReachedEdge(const DrawdownThreshold& t, std::int64_t m, std::int64_t floor) const;
  void CheckStop() const;
  long double Divergence(long double x) const;
  // Upper bounds, cheap to compute: on P(the maximum drawdown stays short of
  // `t`), and on P(it reaches `t`); the trial after which standing at a
  // peak has next to no chance left.
  long double ShortOfBound(const DrawdownThreshold& t) const;
  long double ReachBound(const DrawdownThreshold& t) const;
  std::int64_t PeakEnd() const;
  // The chances of the win counts lo .. hi after some trials, held as Real.
  template <typename Real>
  class Band {
   public:
    void Reset(std::int64_t trials);
    // One trial: a loss keeps the win count, a win adds one.
    void Step(Real p, Real q);
    // The same, returning Sum() as the band stood before it.
    long double StepSummed(Real p, Real q);
    Real At(std::int64_t a) const { return cur_[Index(a)]; }
    // Take the win counts from `from` up, and those below `below`, out of
    // the band; each returns their sum.
    long double TakeFrom(std::int64_t from);
    long double TakeBelow(std::int64_t below);
    // Takes the cells of next to no mass at either end out; returns their sum.
    long double TrimNegligible();
    long double Sum() const;
    // Trials without the threshold or the peak: the band moved by the
    // chances `wins` of the wins they hold, from `fewest` up (a
    // convolution, each cell's sum in the 80-bit format).
    void MoveFreely(const std::vector<long double>& wins, std::int64_t fewest);
    std::int64_t lo = 0, hi = 0;

   private:
    static std::size_t Index(std::int64_t a) { return static_cast<std::size_t>(a); }
    std::vector<Real> cur_, next_;
  };
  template <typename Real>
  std::optional<Chance> ReachesBy(const DrawdownThreshold& t, Way way, long double budget) const;
  // How many trials after trial m (at most `most`) the band may cross as a
  // free walk, and what it leaves out: see the definition.
  template <typename Real>
  std::int64_t FreeStretch(const Band<Real>& band, std::int64_t m, long double depth,
                           std::int64_t most) const;

  const DrawdownScale& scale_;
  long double p_, q_;
  std::int32_t trials_;
  std::stop_token stop_;
  // For every length m: the fewest wins with which m trials are back at the peak.
  std::vector<std::int64_t> peakEdge_;
  // Lundberg's exponent where there is an edge, else 0 (see the constructor).
  long double lundberg_ = 0;
};

}  // namespace tumblestat
