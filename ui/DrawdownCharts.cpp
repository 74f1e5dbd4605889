// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DrawdownCharts.h"

#include <QAreaSeries>
#include <QChart>
#include <QFontMetricsF>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "platform/core/localeseparators.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "ui/ChartTheme.h"

namespace tumblestat {
namespace {

constexpr int kMostPathPoints = 250;

QString Percent(long double percent, int decimals, const QLocale& locale) {
  return QString::fromStdString(PercentText(percent, decimals, SeparatorsOf(locale)));
}

void ClearChart(QChart& chart) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
}

QLineSeries* Line(const QList<QPointF>& points, const QPen& pen, const QString& name = {}) {
  auto* line = new QLineSeries;
  line->replace(points);
  line->setPen(pen);
  line->setName(name);
  return line;
}

// The band between two percentiles, `per` percent of the start a unit.
QAreaSeries* Band(const DrawdownReport& report, std::size_t lower, std::size_t upper,
                  const QColor& colour, const QString& name, double per) {
  auto *low = new QLineSeries, *high = new QLineSeries;
  for (const EquityPoint& point : report.equity) {
    low->append(point.trial, static_cast<double>(point.balance[lower] * 100) / per);
    high->append(point.trial, static_cast<double>(point.balance[upper] * 100) / per);
  }
  auto* band = new QAreaSeries(high, low);
  // The area draws its edges but does not own them.
  high->setParent(band);
  low->setParent(band);
  band->setName(name);
  band->setColor(colour);
  band->setBorderColor(Qt::transparent);
  band->setPen(Qt::NoPen);
  return band;
}

// A legend in a smaller type than the chart's own, smaller still where the
// chart is too narrow for its entries in one row, down to a floor: always
// the same for the same width, however often the chart is filled (from the
// chart's font, never from the legend's own). Each marker drawn as its
// series is, so that lines show their dash patterns.
constexpr qreal kLegendScale = 0.85;
constexpr qreal kSmallestLegendPoints = 6.5;

void FitLegend(QChart& chart) {
  QStringList names;
  for (QLegendMarker* marker : chart.legend()->markers()) {
    if (marker->isVisible()) names << marker->label();
  }
  QFont font = chart.font();
  font.setPointSizeF(font.pointSizeF() * kLegendScale);
  const qreal room = chart.size().width();
  const auto needed = [&](const QFont& tried) {
    // Each entry: its marker, a gap and its name, then a gap to the next;
    // the legend's own margins at either end.
    const QFontMetricsF metrics(tried);
    qreal width = 4 * metrics.height();
    for (const QString& name : names)
      width += metrics.horizontalAdvance(name) + 2.5 * metrics.height();
    return width;
  };
  while (room > 0 && font.pointSizeF() > kSmallestLegendPoints && needed(font) > room) {
    font.setPointSizeF(std::max(kSmallestLegendPoints, font.pointSizeF() - 0.5));
  }
  if (chart.legend()->font() != font) chart.legend()->setFont(font);
}

void CompactLegend(QChart& chart) {
  chart.legend()->setAlignment(Qt::AlignBottom);
  chart.legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  FitLegend(chart);
}

// Room for one trial label and the space after it.
constexpr qreal kTrialLabelGap = 24;

// Ticks at a round number of trials (1, 2, 2.5 or 5 times a power of ten:
// 0, 2,000, 4,000 rather than 1875, 3750), at most five, and no more than
// the plot's width has room to label.
void RoundTrialTicks(QValueAxis& axis, qreal plotWidth) {
  const double span = std::max(axis.max(), 1.0);
  const QFontMetricsF metrics(axis.labelsFont());
  const qreal label = metrics.horizontalAdvance(QString::number(axis.max(), 'f', 0));
  const int pieces =
      plotWidth > 0 ? std::clamp(static_cast<int>(plotWidth / (label + kTrialLabelGap)), 1, 5) : 5;
  const double raw = span / pieces;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (const double nice : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (nice * magnitude >= raw) {
      step = nice * magnitude;
      break;
    }
  }
  step = std::max(1.0, step);
  axis.setTickType(QValueAxis::TicksDynamic);
  axis.setTickAnchor(0);
  axis.setTickInterval(step);
}

// An axis title in forms from the fullest to the shortest: the chart shows
// the fullest that fits along the plot, never one cut short.
constexpr char kTitleForms[] = "tumblestatTitleForms";

void FitTitle(QAbstractAxis& axis, qreal length) {
  const QStringList forms = axis.property(kTitleForms).toStringList();
  if (forms.isEmpty()) return;
  const QFontMetricsF metrics(axis.titleFont());
  const auto fits = [&](const QString& form) {
    return length <= 0 || metrics.horizontalAdvance(form) <= length;
  };
  const auto fitting = std::find_if(forms.begin(), forms.end() - 1, fits);
  axis.setTitleText(*fitting);
}

void SetTitleForms(QAbstractAxis& axis, const QStringList& forms, qreal length) {
  axis.setProperty(kTitleForms, forms);
  FitTitle(axis, length);
}

void Attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

void HideFromLegend(QChart& chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(false);
}

}  // namespace

QList<QPointF> ChartPath(const std::vector<long double>& balances) {
  QList<QPointF> points;
  const std::size_t count = balances.size();
  const std::size_t step =
      std::max<std::size_t>(1, (count + kMostPathPoints - 1) / kMostPathPoints);
  for (std::size_t k = 0; k < count; k += step) {
    points.append({static_cast<double>(k), static_cast<double>(balances[k] * 100)});
  }
  if (count > 0 && (count - 1) % step != 0) {
    points.append({static_cast<double>(count - 1), static_cast<double>(balances.back() * 100)});
  }
  return points;
}

bool FanIsPositive(const DrawdownReport& report, const std::vector<QList<QPointF>>& paths) {
  for (const EquityPoint& point : report.equity) {
    if (point.balance.front() <= 0) return false;
  }
  for (const QList<QPointF>& path : paths) {
    for (const QPointF& p : path) {
      if (p.y() <= 0) return false;
    }
  }
  return true;
}

void FillEquityChart(QChart& chart, const DrawdownReport& report,
                     const std::vector<QList<QPointF>>& paths, bool logScale) {
  ClearChart(chart);
  chart.setTitle(QStringLiteral("Balance after each trial"));
  const bool dark = IsDarkChart(chart);
  const QColor accent = dark ? QColor(0x6f, 0xb7, 0xff) : QColor(0x1f, 0x6f, 0xc0);
  const QColor text = dark ? QColor(0xdd, 0xdd, 0xdd) : QColor(0x30, 0x30, 0x30);
  const int trials = report.equity.empty() ? 0 : report.equity.back().trial;

  auto* x = new QValueAxis;
  x->setRange(0, std::max(trials, 1));
  x->setLabelFormat(QStringLiteral("%.0f"));
  x->setTitleText(QStringLiteral("Trials"));
  RoundTrialTicks(*x, chart.plotArea().width());
  chart.addAxis(x, Qt::AlignBottom);

  // The axis spans the 5-95 % band and the start; sample paths that wander
  // further are cut at its edges rather than squeeze the band flat.
  double low = 100, high = 100;
  for (const EquityPoint& point : report.equity) {
    low = std::min(low, static_cast<double>(point.balance[EquityIndex(5)] * 100));
    high = std::max(high, static_cast<double>(point.balance[EquityIndex(95)] * 100));
  }
  // Past a million times the start, the balance is given in multiples of
  // it: "% of the start" would read with hundreds of digits of exponent.
  const bool multiples = high >= 1e8;
  const double unit = multiples ? 100 : 1;
  QAbstractAxis* y = nullptr;
  // A log scale where the balance spans a tenfold or more: over less, it
  // would show one label or none, and reads as a straight scale anyway.
  const double decades = std::log10(high * 1.2) - std::log10(std::max(low, 1e-300) / 1.2);
  if (logScale && FanIsPositive(report, paths) && decades >= 1) {
    auto* log = new QLogValueAxis;
    // One label a power of ten, or of a bigger step where there are many,
    // so that the labels never crowd each other out.
    log->setBase(std::pow(10.0, std::max(1.0, std::ceil(decades / 6))));
    log->setMinorTickCount(0);
    log->setLabelFormat(QStringLiteral("%g"));
    log->setRange(low / 1.2 / unit, high * 1.2 / unit);
    y = log;
  } else {
    auto* linear = new QValueAxis;
    const double pad = std::max(1.0, (high - low) * 0.05);
    linear->setRange((low - pad) / unit, (high + pad) / unit);
    linear->setLabelFormat(multiples ? QStringLiteral("%g") : QStringLiteral("%.0f"));
    linear->applyNiceNumbers();
    y = linear;
  }
  SetTitleForms(*y,
                multiples ? QStringList{QStringLiteral("Balance (× the start)"),
                                        QStringLiteral("Balance (× start)")}
                          : QStringList{QStringLiteral("Balance (% of the start)"),
                                        QStringLiteral("Balance (% of start)")},
                chart.plotArea().height());
  chart.addAxis(y, Qt::AlignLeft);
  QColor outer = accent, inner = accent;
  outer.setAlphaF(0.18);
  inner.setAlphaF(0.35);
  Attach(chart, Band(report, EquityIndex(5), EquityIndex(95), outer, QStringLiteral("5-95%"), unit),
         x, y);
  Attach(chart,
         Band(report, EquityIndex(25), EquityIndex(75), inner, QStringLiteral("25-75%"), unit), x,
         y);
  QColor pathColour = text;
  pathColour.setAlphaF(0.22);
  for (QList<QPointF> path : paths) {
    for (QPointF& point : path) point.setY(point.y() / unit);
    QLineSeries* line = Line(path, QPen(pathColour, 1));
    Attach(chart, line, x, y);
    HideFromLegend(chart, line);
  }
  QList<QPointF> median;
  for (const EquityPoint& point : report.equity) {
    median.append({static_cast<double>(point.trial),
                   static_cast<double>(point.balance[EquityIndex(50)] * 100) / unit});
  }
  Attach(chart, Line(median, QPen(accent, 2), QStringLiteral("median")), x, y);
  QPen startPen(text, 1, Qt::DashLine);
  Attach(chart,
         Line({{0, 100 / unit}, {static_cast<double>(std::max(trials, 1)), 100 / unit}}, startPen,
              QStringLiteral("start")),
         x, y);
  CompactLegend(chart);
}

void FillDrawdownChart(QChart& chart, const CheckedDrawdownInputs& inputs,
                       const DrawdownReport& report) {
  ClearChart(chart);
  chart.setTitle(QStringLiteral("P(maximum drawdown ≥ x)"));
  const bool dark = IsDarkChart(chart);
  const QColor accent = dark ? QColor(0xff, 0xa0, 0x5a) : QColor(0xc0, 0x50, 0x10);
  const QColor limitColour = dark ? QColor(0xff, 0x60, 0x60) : QColor(0xc0, 0x00, 0x00);
  const QColor text = dark ? QColor(0xdd, 0xdd, 0xdd) : QColor(0x30, 0x30, 0x30);

  double right = 1;
  QList<QPointF> curve;
  for (const DrawdownPoint& point : report.distribution) {
    curve.append({static_cast<double>(point.percent), static_cast<double>(point.atLeast * 100)});
    right = std::max(right, static_cast<double>(point.percent));
  }
  right = std::max({right, static_cast<double>(inputs.limitPercent()),
                    static_cast<double>(report.boundPercent[LevelIndex(0.99L)])});
  auto* x = new QValueAxis;
  x->setRange(0, right * 1.02);
  x->applyNiceNumbers();
  x->setLabelFormat(QStringLiteral("%.0f"));
  // Whose percent it is: of the starting balance for fixed stakes (it may
  // pass 100), of the peak for a share of the balance.
  SetTitleForms(*x,
                inputs.sizing() == Sizing::Fixed
                    ? QStringList{QStringLiteral("Drawdown from a peak (% of the start)"),
                                  QStringLiteral("Drawdown (% of the start)"),
                                  QStringLiteral("Drawdown (% of start)")}
                    : QStringList{QStringLiteral("Drawdown from a peak (% of the peak)"),
                                  QStringLiteral("Drawdown (% of the peak)"),
                                  QStringLiteral("Drawdown (% of peak)")},
                chart.plotArea().width());
  chart.addAxis(x, Qt::AlignBottom);
  auto* y = new QValueAxis;
  y->setRange(0, 100);
  y->setLabelFormat(QStringLiteral("%.0f"));
  y->setTitleText(QStringLiteral("Chance (%)"));
  chart.addAxis(y, Qt::AlignLeft);

  Attach(chart, Line(curve, QPen(accent, 2), QStringLiteral("P(≥ x)")), x, y);
  const auto mark = [&](long double at, const QPen& pen, const QString& name) {
    const double where = static_cast<double>(at);
    Attach(chart, Line({{where, 0}, {where, 100}}, pen, name), x, y);
  };
  mark(inputs.limitPercent(), QPen(limitColour, 1.5, Qt::DashLine), QStringLiteral("limit"));
  mark(report.boundPercent[LevelIndex(0.95L)], QPen(text, 1, Qt::DotLine), QStringLiteral("95%"));
  mark(report.boundPercent[LevelIndex(0.99L)], QPen(text, 1, Qt::DashDotLine),
       QStringLiteral("99%"));
  CompactLegend(chart);
}

void FitDrawdownChart(QChart& chart) {
  FitLegend(chart);
  const QRectF plot = chart.plotArea();
  for (QAbstractAxis* axis : chart.axes()) {
    const bool across = axis->orientation() == Qt::Horizontal;
    if (axis->property(kTitleForms).isValid()) {
      FitTitle(*axis, across ? plot.width() : plot.height());
    } else if (auto* trials = qobject_cast<QValueAxis*>(axis); trials && across) {
      RoundTrialTicks(*trials, plot.width());
    }
  }
}

QString EquityToolTip(const DrawdownReport& report, double trial, const QLocale& locale) {
  if (report.equity.empty()) return {};
  const auto nearest = std::min_element(
      report.equity.begin(), report.equity.end(), [&](const EquityPoint& a, const EquityPoint& b) {
        return std::abs(a.trial - trial) < std::abs(b.trial - trial);
      });
  QStringList lines{QStringLiteral("After %1 trials").arg(locale.toString(nearest->trial))};
  for (std::size_t i = 0; i < kEquityPercentiles.size(); ++i) {
    lines << QStringLiteral("%1%: %2 of the start")
                 .arg(kEquityPercentiles[i])
                 .arg(Percent(nearest->balance[i] * 100, 2, locale));
  }
  return lines.join(u'\n');
}

QString DrawdownToolTip(const DrawdownReport& report, double percent, const QLocale& locale) {
  if (report.distribution.empty()) return {};
  const auto nearest =
      std::min_element(report.distribution.begin(), report.distribution.end(),
                       [&](const DrawdownPoint& a, const DrawdownPoint& b) {
                         return std::abs(static_cast<double>(a.percent) - percent) <
                                std::abs(static_cast<double>(b.percent) - percent);
                       });
  return QStringLiteral("A drawdown of %1 or more: %2")
      .arg(QString::fromStdString(DrawdownPercentText(nearest->percent, SeparatorsOf(locale))),
           QString::fromStdString(ChanceText(nearest->atLeast, SeparatorsOf(locale))));
}

}  // namespace tumblestat
