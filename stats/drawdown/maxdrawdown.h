// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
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
//
// Error
//   The excursion and the loss limit are sums of products of probabilities
//   in the 80-bit format, each within about n 2^-63 relative. The renewal
//   is summed directly where that is cheap (short excursions), otherwise by
//   a Fourier transform of the generating functions, within 5e-11 (see
//   renewal.h); so every probability is within 5e-11 of the exact value.
//   An excursion whose remaining mass falls below 1e-30 is ended there, and
//   the loss limit's far ends likewise; the mass so dropped is added up and
//   reported (Chance::dropped), and the error it causes is at most that.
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

  // A probability, and the mass dropped on the way as negligible (see above).
  struct Chance {
    long double value = 0;
    long double dropped = 0;
  };
  // P(the maximum drawdown over the trials reaches `threshold`).
  Chance Reaches(const DrawdownThreshold& threshold) const;
  // P(the balance is at or below the loss limit after some trial).
  Chance ReachesLossLimit() const;

  std::int32_t trials() const { return trials_; }
  const DrawdownScale& scale() const { return scale_; }

 private:
  bool Reached(const DrawdownThreshold& t, std::int64_t wins, std::int64_t losses) const;
  // The largest win count a in [floor, m] whose depth (a, m - a) reaches t;
  // floor - 1 when none does.
  std::int64_t ReachedEdge(const DrawdownThreshold& t, std::int64_t m, std::int64_t floor) const;
  void CheckStop() const;
  // One trial for the cells lo .. hi of an array of win counts: after it,
  // lo .. hi + 1 hold the new chances. Returns their sum.
  long double Step(long double* cell, std::int64_t lo, std::int64_t hi) const;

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
