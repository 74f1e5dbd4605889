// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "stats/challenge/attempt.h"
#include "stats/challenge/challenge.h"

// A floor that trails the peak (or trails to the start), at a fixed stake
// and without a daily loss, peak by peak. Below a peak the attempt is a
// walk of its depth alone, whatever the peak: it ends by failing at the
// floor or by setting a new peak some steps up, and the next peak starts
// the same walk afresh. So the attempt is a renewal over the peaks'
// levels: one chain of the depth (the floor's distance of cells, not the
// peaks' times the depths'), then the passages from level to level
// combined in time by convolutions, doubling the levels crossed at each
// step. Where the chain over every (peak, depth) follows a fair game of a
// million cells over 100,000 trials, this takes a chain of a thousand
// cells and a few dozen transforms.
namespace tumblestat {

struct PeakLimits {
  std::int64_t target = 0;   // the attempt passes this many steps up from the start
  std::int64_t maxLoss = 0;  // and fails this many below its peak
  std::int32_t trials = 0;
  // A floor trailing to the start stops trailing, at the start, once the
  // peak is this many steps up (the maximum loss); 0: it trails all the
  // way (or the target comes first).
  std::int64_t lock = 0;
};

// With a lock, the attempt after the peak first passes it `over` steps
// over: a static floor at the start, from a balance lock + over up (below
// the target). What ends at each of its trials, within kLockedError of its
// chances, is the caller's to follow (a chain of as many cells as the
// target is steps up).
using Locked = std::function<AttemptEnds(std::int64_t over)>;
constexpr long double kLockedError = 2e-11L;

// Whether the renewal takes on gains of up to `mostUp` lattice steps in
// one trial over `trials` trials: after a gain of g steps the next level
// is passed up to g - 1 steps over, so the passages form a g x g matrix,
// its work grows as g^3 and its arrays as g^2 times the trials; they are
// held within kMostPeakBytes (gains of 4 steps at 100,000 trials, of 16 at
// 10,000).
bool PeakRenewalTakes(std::int64_t mostUp, std::int32_t trials);
constexpr long double kMostPeakBytes = 256.0L * 1024 * 1024;

// About how many 80-bit multiplications the renewal takes (the depth's
// chain and the transforms), on the scale of the chains' cell updates.
long double PeakRenewalWork(const std::vector<Move>& moves, const PeakLimits& limits);

// The attempt's report, for `moves` (in increasing steps) that gain at
// least a step (PeakRenewalTakes), and a fee per attempt where there is
// one; `locked` with a lock. Its error is bounded as it goes (the depth's
// chain by its sums of positive terms, each transform by Higham's
// norm-wise bound for radix-2 transforms, carried through every product):
// every chance is within kPeakRenewalError, an amount, not a share of it.
// The trials to pass are given as a range where that leaves them in doubt,
// and the mean length and the cost of a pass to the digits it leaves right
// (derivedDigits). Nothing where the bound is wider. Throws Cancelled soon
// after a stop is requested.
std::optional<ChallengeReport> FollowPeakByPeak(const std::vector<Move>& moves,
                                                const PeakLimits& limits,
                                                std::optional<long double> fee,
                                                std::stop_token stop, const Locked& locked = {});
constexpr long double kPeakRenewalError = 5e-11L;

}  // namespace tumblestat
