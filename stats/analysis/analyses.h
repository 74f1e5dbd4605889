// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "stats/analysis/analysis.h"

// The analyses, one file each; Analyses() lists them.
namespace tumblestat::analysis {

const Analysis& ReportAnalysis();
const Analysis& LongestAnalysis();
const Analysis& DrawdownAnalysis();
const Analysis& ChallengeAnalysis();

}  // namespace tumblestat::analysis
