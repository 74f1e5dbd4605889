// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

#include "stats/math/realtext.h"
#include "stats/runs/streak.h"

namespace tumblestat {

using LineSink = std::function<void(const std::string&)>;

// Hands `onLine` the report's lines in order, each as soon as it exists:
// name, blank, heading, blank, one line per row, two blanks and the footer.
// A failure part way leaves the lines already handed out. `onRow`, when
// given, sees each row before its line.
void BuildStreakReport(const CheckedStreakInputs& inputs, const Separators& separators,
                       const LineSink& onLine,
                       const std::function<void(const StreakRow&)>& onRow = {});

// "For a Win % of 50.0% over 10,000 trials, the expected LLS are ..."
std::string StreakReportHeading(const TrialSeries& series, const Separators& separators);

// The line for one row, e.g. "Exp # of LS of length   5 is 156  Prob of one or more LS is 100.00%".
std::string StreakRowLine(const StreakRow& row, const Separators& separators);

}  // namespace tumblestat
