// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"

// The maximum drawdown of a fixed stake over a trader's own outcomes.
//
// Method
//   With a fixed stake every balance is the start plus a whole number of
//   the table's lattice steps (OutcomeTable::LatticeStep), so the depth
//   below the last peak is a whole number d of steps. One trial at an
//   outcome of m steps moves it to max(0, d - m). The chain over
//   d = 0 .. depth - 1 is followed trial by trial; what reaches the depth
//   leaves it. Each trial costs one pass over the depths for each outcome.
// Error
//   Exact up to rounding: every cell is a sum of products of a cell and an
//   outcome's chance, all positive. The outcomes are summed in groups of
//   eight and the groups' sums pairwise, so a trial rounds a cell at most
//   8 + log2(groups) + 1 times, relative, however many outcomes there are;
//   what a trial takes to the peak or past the depth is summed in 80 bits
//   over the cells it takes (in blocks), which adds next to nothing. Over n
//   trials the roundings add up (LatticeChainError). The chains run in
//   doubles while that is at most 2e-11 (n 10,000: 4.5e-12 with 3
//   outcomes, 1.6e-11 with 200), else in the 80-bit format (n 100,000 with
//   64 outcomes: about 1.2e-12). Bounds are searched in doubles, and a chance
//   within the doubles' error of a level is worked out again in 80 bits.
namespace tumblestat {

// What one trial does on a lattice: up by `steps` for a gain, down for a
// loss, with its chance. Lists of moves are in increasing steps.
struct LatticeMove {
  std::int64_t steps;
  long double chance;
};

// The chains on any lattice: P(the drawdown from a peak reaches
// `depthSteps` or more within `trials`), and P(the position falls
// `depthSteps` or more below the start). The loss chain lets go of cells
// below 1e-30 at the ends of its band and adds what it let go to
// `dropped`; the result is short of the exact chance by at most that.
long double LatticeDrawdownReaches(const std::vector<LatticeMove>& moves, std::int64_t trials,
                                   std::int64_t depthSteps, std::stop_token stop = {});
// The drawdown chain in doubles whatever its error, which
// LatticeDoublesError bounds: for many chances at once (a distribution),
// each given with that error.
long double LatticeDrawdownReachesInDoubles(const std::vector<LatticeMove>& moves,
                                            std::int64_t trials, std::int64_t depthSteps,
                                            std::stop_token stop = {});
long double LatticeDoublesError(const std::vector<LatticeMove>& moves, std::int64_t trials);
long double LatticeLossReaches(const std::vector<LatticeMove>& moves, std::int64_t trials,
                               std::int64_t depthSteps, std::stop_token stop = {},
                               long double* dropped = nullptr);

// The gamma > 0, a hair short of E exp(-gamma X) = 1 for a move X, with
// which a walk h steps above a floor ever reaches it with chance at most
// exp(-gamma h); 0 where the walk has no edge. The loss chain lets go of
// cells that reach the floor with less than 1e-30 so.
long double LatticeAdjustment(const std::vector<LatticeMove>& moves);

// How far either chain's result may be from its exact value, at most,
// relative to it: every cell is a sum of products of positive numbers.
long double LatticeChainError(const std::vector<LatticeMove>& moves, std::int64_t trials);
// Whether the chains run in doubles (else in 80 bits, several times as
// long a cell).
bool LatticeChainsInDoubles(const std::vector<LatticeMove>& moves, std::int64_t trials);

// For each of `levels` (increasing), the smallest depth m with
// P(drawdown reaches m + 1) + error <= 1 - level: with `error` the chains'
// own error this is a bound the true one is within, with minus it one the
// true one is beyond. The levels share their chains. With `worked`, it
// receives every chance the search worked out in doubles, by depth: P(the
// drawdown reaches that depth), each within LatticeDoublesError of itself.
// With `twoAtOnce`, a guess and its likely neighbour run on two threads.
std::vector<std::int64_t> LatticeDrawdownBounds(
    const std::vector<LatticeMove>& moves, std::int64_t trials,
    const std::vector<long double>& levels, long double error, std::stop_token stop = {},
    std::map<std::int64_t, long double>* worked = nullptr, bool twoAtOnce = false);

// The moves of a fixed stake on the table's lattice (none where nothing
// moves).
std::vector<LatticeMove> FixedStakeMoves(const OutcomeTable& table);

// P(the drawdown from a peak reaches `depthSteps` lattice steps or more
// within `trials` trials), reaching it exactly counting. Throws Cancelled
// soon after `stop` is requested.
long double FixedStakeDrawdownReaches(const OutcomeTable& table, std::int64_t trials,
                                      std::int64_t depthSteps, std::stop_token stop = {});

// P(the balance stands `depthSteps` lattice steps or more below the start
// after some trial within `trials`). The same chain without the peak: a
// balance too far above the floor to reach it in the trials left is let go
// (it never can), so the states stay within the reach of the floor.
long double FixedStakeLossReaches(const OutcomeTable& table, std::int64_t trials,
                                  std::int64_t depthSteps, std::stop_token stop = {});

// A loss of `limitPercent` of the start with a stake of `riskPercent` of
// the start, in the table's lattice steps: the fewest steps at least that
// deep, worked out in integers, so that a loss of exactly the limit counts.
std::int64_t LimitSteps(const OutcomeTable& table, ExactDecimal riskPercent,
                        ExactDecimal limitPercent);

// For each of `levels` (increasing), the smallest depth m, in lattice
// steps, with P(maximum drawdown <= m) >= the level: the bound the drawdown
// stays within at that confidence. The levels share their chains.
std::vector<std::int64_t> FixedStakeDrawdownBounds(const OutcomeTable& table, std::int64_t trials,
                                                   const std::vector<long double>& levels,
                                                   std::stop_token stop = {});

// The Kelly stake in percent of the balance: the f that maximises
// E ln(1 + f x / 100) over the table's results x in R, negative where the
// edge is (the other side's stake). Nothing where no result loses or none
// gains: then no stake is best.
std::optional<long double> KellyPercent(const OutcomeTable& table);

}  // namespace tumblestat
