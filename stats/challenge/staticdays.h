// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "stats/challenge/attempt.h"

// A static floor with a daily loss, followed day by day. At a day's start
// the attempt is only its balance: what a day does from each balance (where
// it ends, and what passes and fails on each of its trials) is worked out
// once, trial by trial over that day's balances, and every day is then one
// sum over the balances it starts from. The same chances as following the
// balance and the day's loss trial by trial, at a fraction of the work and
// of the memory where days are short and limits far apart.
namespace tumblestat {

struct StaticDayLimits {
  // In lattice steps from the start: the balance passes at `target` up,
  // fails at `maxLoss` down, and a day fails at `daily` below its start.
  std::int64_t target = 0, maxLoss = 0, daily = 0;
  std::int32_t perDay = 1, trials = 0;
};

// Exact on the lattice, within 1e-10; none where the days' table would not
// fit in memory or its rounding in the promise. Throws Cancelled soon after
// a stop is requested.
std::optional<ChallengeReport> FollowStaticDays(const std::vector<Move>& moves,
                                                const StaticDayLimits& limits,
                                                std::optional<long double> fee,
                                                std::stop_token stop = {});

}  // namespace tumblestat
