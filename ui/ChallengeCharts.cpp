// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ChallengeCharts.h"

#include <QAreaSeries>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "platform/core/localeseparators.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "ui/ChartTheme.h"
#include "ui/DrawdownCharts.h"

namespace tumblestat {
namespace {

// Draws the challenge's two charts from finished reports and looks up points of the sweep. Both
// fill functions clear the chart, add a new pair of axes, attach freshly made series to that pair
// and finish with a compact legend, so the same chart can be filled again with new figures.
// Nothing is kept between calls: reports, risk and locale come in as arguments. Chances arrive as
// shares of 1 and are multiplied by 100 for the percent axes, while risks are in percent already.
const QColor kPassed(0x2e, 0x8b, 0x57);
const QColor kFailedMaxLoss(0xc0, 0x39, 0x2b);
const QColor kFailedDaily(0xe6, 0x7e, 0x22);
const QColor kRunning(0x9e, 0x9e, 0x9e);
const QColor kSweep(0x1f, 0x6f, 0xb4);

// The axis is made without a parent; the chart owns it once addAxis has taken it.
QValueAxis* Axis(const QString& title, double low, double high) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  axis->setLabelFormat(QStringLiteral("%g"));
  return axis;
}

// The band between two cumulative chances, in percent.
QAreaSeries* Band(const QList<QPointF>& upper, const QList<QPointF>& lower, const QColor& colour,
                  const QString& name) {
  // An area series points to its two edge lines without owning them. As children of the band they
  // are deleted together with it.
  auto *high = new QLineSeries, *low = new QLineSeries;
  high->replace(upper);
  low->replace(lower);
  auto* band = new QAreaSeries(high, low);
  high->setParent(band);
  low->setParent(band);
  band->setName(name);
  band->setColor(colour);
  band->setBorderColor(colour);
  band->setPen(QPen(colour, 0.5));
  return band;
}

QString Percent(long double percent, const QLocale& locale) {
  return QString::fromStdString(GivenPercentText(percent, SeparatorsOf(locale)));
}

}  // namespace

void FillChallengeChart(QChart& chart, const ChallengeReport& report, bool dailyLoss) {
  ClearChart(chart);
  chart.setTitle(QStringLiteral("Passed, failed and still running"));
  // An empty report still needs an axis of some width, so the range is then 0 to 1.
  const double last = report.byTrial.empty() ? 1 : std::max(1, report.byTrial.back().trial);
  auto* x = Axis(QStringLiteral("Trials"), 0, last);
  auto* y = Axis(QStringLiteral("Chance (%)"), 0, 100);
  // %g would write 1000000 as 1e+06; this keeps trial numbers in plain digits.
  x->setLabelFormat(QStringLiteral("%.0f"));
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  // Cumulative edges: passed, then the maximum loss, the daily loss, and
  // what still runs up to 100 %.
  QList<QPointF> zero, passed, failedMax, failedDaily, whole;
  for (const ChallengeReport::Point& point : report.byTrial) {
    // Each edge adds its share to the edge below. Shares of 0.5, 0.25 and 0.125 give edges at 50,
    // 75 and 87.5, which leaves 12.5 for what still runs.
    const double k = point.trial;
    const double p = static_cast<double>(point.passed) * 100;
    const double m = p + static_cast<double>(point.failedMaxLoss) * 100;
    const double d = m + static_cast<double>(point.failedDaily) * 100;
    zero.append({k, 0});
    passed.append({k, p});
    failedMax.append({k, m});
    // Rounding can carry the sum a hair past 100; the cap keeps this edge from crossing the top
    // one.
    failedDaily.append({k, std::min(d, 100.0)});
    whole.append({k, 100});
  }
  AttachSeries(chart, Band(passed, zero, kPassed, QStringLiteral("passed")), x, y);
  AttachSeries(chart, Band(failedMax, passed, kFailedMaxLoss, QStringLiteral("failed (loss)")), x,
               y);
  // The running band starts at the failedDaily edge even when this band is left out. With daily
  // shares of 0 that edge lies on the maximum loss edge, so no gap opens.
  if (dailyLoss) {
    AttachSeries(
        chart, Band(failedDaily, failedMax, kFailedDaily, QStringLiteral("failed (daily)")), x, y);
  }
  AttachSeries(chart, Band(whole, failedDaily, kRunning, QStringLiteral("running")), x, y);
  // Two points at one trial make a vertical line over the full height. Its colour is read from the
  // title now, so a new theme reaches it only when the chart is filled again.
  if (report.medianToPass) {
    auto* median = new QLineSeries;
    median->append(*report.medianToPass, 0);
    median->append(*report.medianToPass, 100);
    median->setPen(QPen(chart.titleBrush().color(), 1.5, Qt::DashLine));
    median->setName(QStringLiteral("median pass"));
    AttachSeries(chart, median, x, y);
  }
  CompactLegend(chart);
  // Bands read best as squares of their colour; Qt also cuts the names of
  // bands drawn as their series short, however wide the legend.
  chart.legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
}

void FillSweepChart(QChart& chart, const SweepReport* sweep, const ExactDecimal& risk,
                    long double pass, const QLocale& locale, Sizing sizing) {
  ClearChart(chart);
  chart.setTitle(sweep ? QStringLiteral("The chance of passing against the risk")
                 : sizing == Sizing::Fixed ? QStringLiteral("Sweeping the risk...")
                                           : QStringLiteral("The risk is swept for a fixed stake"));
  // The axis reaches at least 5 and widens for the current risk and the sweep's last point: a risk
  // of 8 with a sweep ending at 5 gives 0 to 8. Looking at the last point alone counts on risks in
  // rising order.
  double high = std::max(5.0, static_cast<double>(risk.Value()));
  if (sweep && !sweep->points.empty()) {
    high = std::max(high, static_cast<double>(sweep->points.back().risk.Value()));
  }
  auto* x = Axis(QStringLiteral("Risk per trial (%)"), 0, high);
  auto* y = Axis(QStringLiteral("Chance of passing (%)"), 0, 100);
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  if (sweep) {
    auto* line = new QLineSeries;
    for (const SweepPoint& point : sweep->points) {
      line->append(static_cast<double>(point.risk.Value()), static_cast<double>(point.pass) * 100);
    }
    line->setPen(QPen(kSweep, 2));
    line->setName(QStringLiteral("P(pass)"));
    AttachSeries(chart, line, x, y);
    auto* best = new QScatterSeries;
    best->append(static_cast<double>(sweep->best.risk.Value()),
                 static_cast<double>(sweep->best.pass) * 100);
    best->setColor(kPassed);
    best->setMarkerSize(11);
    best->setName(QStringLiteral("best, ") + Percent(sweep->best.risk.Value(), locale));
    AttachSeries(chart, best, x, y);
  }
  // The current risk is placed by its own computed chance, not by a swept point, so it is also
  // right between two swept risks or beyond the last.
  auto* current = new QScatterSeries;
  current->append(static_cast<double>(risk.Value()), static_cast<double>(pass) * 100);
  current->setColor(kFailedMaxLoss);
  current->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  current->setMarkerSize(9);
  current->setName(QStringLiteral("this risk, ") + Percent(risk.Value(), locale));
  AttachSeries(chart, current, x, y);
  CompactLegend(chart);
}

// Compares distances along the risk axis only. With points at 1.20 and 1.25, a risk of 1.23 is
// 0.03 and 0.02 away and gives 1.25; on a tie the earlier point wins. The result is a copy, so it
// may outlive the sweep.
std::optional<SweepPoint> NearestSweepPoint(const SweepReport& sweep, double risk) {
  if (sweep.points.empty()) return std::nullopt;
  return *std::min_element(sweep.points.begin(), sweep.points.end(),
                           [risk](const SweepPoint& a, const SweepPoint& b) {
                             return std::fabs(static_cast<double>(a.risk.Value()) - risk) <
                                    std::fabs(static_cast<double>(b.risk.Value()) - risk);
                           });
}

QString SweepToolTip(const SweepPoint& point, const QLocale& locale) {
  const Separators separators = SeparatorsOf(locale);
  // One arg call fills all three places in a single pass, so percent signs inside the inserted
  // texts are not taken for place markers.
  return QStringLiteral("Risk %1: passes %2, fails %3")
      .arg(Percent(point.risk.Value(), locale),
           QString::fromStdString(ChanceText(point.pass, separators)),
           QString::fromStdString(ChanceText(point.fail, separators)));
}

}  // namespace tumblestat
