// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/math/realtext.h"
#include "stats/runs/longestrun.h"

namespace tumblestat {

// The longest-run summary as people read it, in the given separators:
//   Longest losing run in 500 trials at a 45.0% win probability
//   Mean 9.53, standard deviation 2.14, most likely 9
//   50% of the time: 9 or less
//   90%: 12 or less   95%: 13 or less   99%: 16 or less   99.9%: 20 or less
// and, with a risk per trial, what a run as long as each bound costs.
std::vector<std::string> LongestRunSummary(const LongestRun& run, const Separators& separators,
                                           std::optional<long double> riskPercent = {});

// The pieces, for a window that lays them out itself.
std::string LongestRunHeading(const LongestRun& run, const Separators& separators);
std::string LongestRunHeading(const TrialSeries& series, const Separators& separators);
std::string LongestRunMoments(const LongestRun& run, const Separators& separators);
std::string LevelText(std::size_t level, const Separators& separators);  // "99.9%"
// A number with `decimals` decimals and thousands grouped: "1,000", "0.125".
std::string NumberText(long double value, int decimals, const Separators& separators);
// A percentage with `decimals` decimals and thousands grouped: "8.65%".
std::string PercentText(long double percent, int decimals, const Separators& separators);
// A number as given, with at least `leastDecimals` decimals: "2", "1.25".
std::string GivenNumberText(long double value, int leastDecimals, const Separators& separators);
// A percentage as given, with at least one decimal: "1.0%", "1.25%".
std::string GivenPercentText(long double percent, const Separators& separators);

}  // namespace tumblestat
