// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/inputs/inputs.h"
#include "stats/runs/longestrun.h"
#include "stats/runs/streak.h"

// Tables for scripts and spreadsheets: a full stop as decimal mark and no
// thousands separators whatever the locale, and every double written with
// the shortest digits that read back as the same double.
namespace tumblestat {

// win,trials,run_length,expected_runs,expected_runs_rounded,p_at_least_one
// (a fraction): every row carries the series' inputs, so that files of
// several series can be put together and told apart.
std::string StreakRowsCsv(const TrialSeries& series, const std::vector<StreakRow>& rows);
std::string StreakRowsJson(const CheckedStreakInputs& inputs, const std::vector<StreakRow>& rows);

// win,trials,length,p_at_least,p_exactly, from L = 1 while p_at_least >= 1e-15.
// With a risk per trial, what a run of each length costs too.
std::string LongestRunCsv(const LongestRun& run, std::optional<long double> riskPercent = {});
// The summary and the distribution; with a risk per trial, the drawdown at
// each bound too.
std::string LongestRunJson(const LongestRun& run, std::optional<long double> riskPercent = {});

// The shortest text that reads back as the same double ("0.1", "1e-20").
std::string ShortestText(double value);

}  // namespace tumblestat
