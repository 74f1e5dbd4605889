// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>

class QAbstractAxis;
class QAbstractSeries;
class QChart;

#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/inputs/outcomes.h"

class QChart;

// The drawdown window's two charts:
//  - the equity fan: the balance's 5-95 % and 25-75 % bands after each
//    trial, its median, a few sample paths to look at, and the starting
//    balance, in percent of the start;
//  - the drawdown distribution: P(maximum drawdown >= x) against x, with
//    the loss limit and the 95 % and 99 % bounds marked.
namespace tumblestat {

struct TableDrawdownReport;
struct CheckedTableInputs;

// The balance over the trials as the fan chart draws it: the percentile
// bands and their median where they are known; else one line, named, that
// is known exactly (the expected balance, or the geometric mean); and the
// sample paths, as ChartPath draws them.
struct EquityFan {
  // The percentiles, each the top of its bracket where one is open; and
  // the bottoms, empty where every percentile is known.
  std::vector<EquityPoint> percentiles, percentilesLow;
  const std::vector<EquityPoint>& Low() const {
    return percentilesLow.empty() ? percentiles : percentilesLow;
  }
  QList<QPointF> line;  // (trial, balance in percent of the start)
  QString lineName;     // in the legend
  QString lineMeaning;  // in the tooltip, where there are no percentiles
  std::vector<QList<QPointF>> paths;
  int trials = 0;
};

// P(MDD >= x) as the distribution chart draws it, with what it marks.
struct DrawdownCurve {
  Sizing sizing = Sizing::Fixed;
  long double limitPercent = 0;
  std::vector<DrawdownPoint> points;
  std::vector<long double> halfGaps;  // one a point where bracketed, else none
  long double bound95 = 0, bound99 = 0;
};

// The game's figures, and a table's (whose fan has no percentiles yet: the
// expected balance for a fixed stake, and for a share of the balance the
// balance growing at the log growth per trial g, e^(g k)).
EquityFan GameFan(const DrawdownReport& report, std::vector<QList<QPointF>> paths);
DrawdownCurve GameCurve(const CheckedDrawdownInputs& inputs, const DrawdownReport& report);
EquityFan TableFan(const CheckedTableInputs& inputs, const TableDrawdownReport& report,
                   std::vector<QList<QPointF>> paths);
DrawdownCurve TableCurve(const CheckedTableInputs& inputs, const TableDrawdownReport& report);

// A sample path as the chart draws it: trial, balance in percent of the
// start, at most about 250 points (the chart is a few hundred pixels wide).
// Pieces every chart of the analysis windows shares: emptied of its series
// and axes; a series on two axes; the legend below, smaller type, markers
// drawn as their series are.
void ClearChart(QChart& chart);
void AttachSeries(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y);
void CompactLegend(QChart& chart);

QList<QPointF> ChartPath(const std::vector<long double>& balances);

// Whether every balance the fan would show is positive, as a log scale needs.
bool FanIsPositive(const EquityFan& fan);

void FillEquityChart(QChart& chart, const EquityFan& fan, bool logScale);
void FillDrawdownChart(QChart& chart, const DrawdownCurve& curve);
// Fits a chart of an analysis window to its plot's width as it changes:
// the legend's type, round ticks across, the fullest axis title that fits.
void FitAnalysisChart(QChart& chart);

// What the tooltips say at a trial count, and at a drawdown.
QString EquityToolTip(const EquityFan& fan, double trial, const QLocale& locale);
QString DrawdownToolTip(const DrawdownCurve& curve, double percent, const QLocale& locale);

// A trade list's results as a histogram: trades in each bin of R, losses
// and wins in two colours.
void FillTradeHistogram(QChart& chart, const OutcomeTable& outcomes);

}  // namespace tumblestat
