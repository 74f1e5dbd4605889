// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

#include "stats/runs/longestrun.h"

class QChart;

// The longest run's distribution as a chart: bars of P(longest = L) in
// percent on the left axis, the line of P(longest >= L) in percent on the
// right, and the median and the 95 % and 99 % bounds marked along the top.
namespace tumblestat {

// The lengths worth showing: from the largest L with P(longest >= L) of
// 0.9999 or more (at least 0) to the 99.9 % bound plus 2.
struct ChartRange {
  std::int64_t from = 0;
  std::int64_t to = 0;
};
ChartRange ChartRangeOf(const LongestRun& run);

// Replaces the chart's series and axes with those of `run`, numbers in `locale`.
void FillDistributionChart(QChart& chart, const LongestRun& run, const QLocale& locale);

// Fits the ticks along the bottom and the bound marks to the plot's width:
// a narrow chart gets fewer ticks and shorter or shared mark labels.
void FitDistributionChart(QChart& chart, const LongestRun& run, const QLocale& locale);

// What a bar's tooltip says: its length, and both probabilities.
QString BarToolTip(const LongestRun& run, std::int64_t length, const QLocale& locale);

}  // namespace tumblestat
