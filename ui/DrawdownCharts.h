// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>

#include <vector>

#include "stats/drawdown/drawdown.h"

class QChart;

// The drawdown window's two charts:
//  - the equity fan: the balance's 5-95 % and 25-75 % bands after each
//    trial, its median, a few sample paths to look at, and the starting
//    balance, in percent of the start;
//  - the drawdown distribution: P(maximum drawdown >= x) against x, with
//    the loss limit and the 95 % and 99 % bounds marked.
namespace tumblestat {

// A sample path as the chart draws it: trial, balance in percent of the
// start, at most about 250 points (the chart is a few hundred pixels wide).
QList<QPointF> ChartPath(const std::vector<long double>& balances);

// Whether every balance the fan would show is positive, as a log scale needs.
bool FanIsPositive(const DrawdownReport& report, const std::vector<QList<QPointF>>& paths);

void FillEquityChart(QChart& chart, const DrawdownReport& report,
                     const std::vector<QList<QPointF>>& paths, bool logScale);
void FillDrawdownChart(QChart& chart, const CheckedDrawdownInputs& inputs,
                       const DrawdownReport& report);
// Fits either chart to its plot's width as it changes: the trial ticks, the
// fullest axis title that fits.
void FitDrawdownChart(QChart& chart);

// What the tooltips say at a trial count, and at a drawdown.
QString EquityToolTip(const DrawdownReport& report, double trial, const QLocale& locale);
QString DrawdownToolTip(const DrawdownReport& report, double percent, const QLocale& locale);

}  // namespace tumblestat
