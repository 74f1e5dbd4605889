// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "stats/challenge/challenge.h"

// What the ways of following an attempt share: the moves on the outcomes'
// lattice, and the record of what ends at each trial.
namespace tumblestat {

struct Move {
  std::int64_t steps;  // lattice steps, in increasing order over a table
  long double chance;
};

// The table's outcomes as moves on its lattice, in increasing steps.
std::vector<Move> MovesOf(const OutcomeTable& table);

// How many lattice steps `percent` of the start is, rounded up: a balance
// `n` steps below (or above) a mark is at or past `percent` from it exactly
// when n >= this. A step is `step` / kOutcomeUnit R, and one R is `risk`
// percent of the start.
std::int64_t StepsFor(ExactDecimal percent, std::int64_t step, ExactDecimal risk);

// Below this, what is still running cannot move any chance by more than
// the 1e-10 promised (they are printed to 10 decimals) however it ends: the
// attempt is followed no further, and what remains is given as unfinished.
constexpr long double kNegligible = 1e-15L;

// The refusal of limits `target` and `maxLoss` lattice steps from the start
// that would take more cells than a computation may hold.
[[noreturn]] void RefuseTooFine(std::int64_t target, std::int64_t maxLoss);

// What ends at each trial of an attempt, by pass, maximum loss and daily
// loss, and what is still running after it (all of it after trial 0).
struct AttemptEnds {
  explicit AttemptEnds(std::int32_t trials);

  std::vector<long double> passAt, failMaxAt, failDailyAt, runningAfter;

  bool Negligible(std::int32_t trial) const {
    return runningAfter[static_cast<std::size_t>(trial)] < kNegligible;
  }
  // What still ran after trial `done` taken as running to the end.
  void HoldAfter(std::int32_t done);
  // The report of an attempt followed to trial `done` (HoldAfter).
  ChallengeReport Report(std::int32_t done, std::optional<long double> fee);
};

// A fixed stake's attempt followed by the chain over every state (peak,
// depth and the day's loss), whatever the rules allow: the way the others
// are checked against.
ChallengeReport FollowEveryState(const OutcomeTable& table, const ChallengeRules& rules,
                                 std::stop_token stop = {});

// The report of an attempt bracketed by two chains followed to the end
// (HoldAfter): one that never passes sooner nor fails later than the
// attempt, `slower`, and one that never passes later nor fails sooner,
// `faster`, each within `error` of its chances, relatively (sums of
// positive terms).
ChallengeReport BracketedReport(const AttemptEnds& slower, const AttemptEnds& faster,
                                long double error, std::optional<long double> fee);

}  // namespace tumblestat
