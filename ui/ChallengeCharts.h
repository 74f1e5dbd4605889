// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

#include <optional>

#include "stats/challenge/challenge.h"
#include "stats/challenge/risksweep.h"

class QChart;

// The challenge window's two charts.
namespace tumblestat {

// Over the trials: the chance of having passed, of having failed by the
// maximum loss and by the daily loss (two shades), and of still running,
// stacked to 100 %; the median trial to pass marked.
void FillChallengeChart(QChart& chart, const ChallengeReport& report, bool dailyLoss);

// P(pass) against the risk per trial: the sweep's line, the current risk
// and the best risk marked; without a sweep yet, the current risk alone
// under a title saying the sweep is on its way, or for a share of the
// balance, which has no sweep, that it sweeps a fixed stake.
void FillSweepChart(QChart& chart, const SweepReport* sweep, const ExactDecimal& risk,
                    long double pass, const QLocale& locale, Sizing sizing = Sizing::Fixed);

// The sweep's risk nearest `risk`, and what it gives: "Risk 1.25%: passes
// 87.34%, fails 12.66%".
std::optional<SweepPoint> NearestSweepPoint(const SweepReport& sweep, double risk);
QString SweepToolTip(const SweepPoint& point, const QLocale& locale);

}  // namespace tumblestat
