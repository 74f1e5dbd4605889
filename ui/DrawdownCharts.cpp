// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DrawdownCharts.h"

#include <QAreaSeries>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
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

// A bracket's half-gap the distribution's chart draws as a band: half a
// percentage point, a pixel or two at the window's usual size.
constexpr long double kVisibleHalfGap = 0.005L;

QString Percent(long double percent, int decimals, const QLocale& locale) {
  return QString::fromStdString(PercentText(percent, decimals, SeparatorsOf(locale)));
}

QLineSeries* Line(const QList<QPointF>& points, const QPen& pen, const QString& name = {}) {
  auto* line = new QLineSeries;
  line->replace(points);
  line->setPen(pen);
  line->setName(name);
  return line;
}

// A filled area between two edges, without an outline.
QAreaSeries* Area(QLineSeries* high, QLineSeries* low, const QColor& colour, const QString& name) {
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

// The band between two percentiles, `per` percent of the start a unit:
// from the bottom of the lower one's bracket to the top of the upper's.
QAreaSeries* Band(const EquityFan& fan, std::size_t lower, std::size_t upper, const QColor& colour,
                  const QString& name, double per) {
  auto *low = new QLineSeries, *high = new QLineSeries;
  for (std::size_t i = 0; i < fan.percentiles.size(); ++i) {
    const int trial = fan.percentiles[i].trial;
    low->append(trial, static_cast<double>(fan.Low()[i].balance[lower] * 100) / per);
    high->append(trial, static_cast<double>(fan.percentiles[i].balance[upper] * 100) / per);
  }
  return Area(high, low, colour, name);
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
  // The legend lays its entries out within the chart's margins and its own.
  qreal left = 0, right = 0, top = 0, bottom = 0;
  chart.legend()->getContentsMargins(&left, &top, &right, &bottom);
  const qreal room =
      chart.size().width() - chart.margins().left() - chart.margins().right() - left - right;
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
  if (chart.legend()->font() != font) {
    chart.legend()->setFont(font);
    // Entries cut to the old font's widths are laid out again.
    chart.legend()->layout()->invalidate();
  }
}

// The round step at or above `raw`: 1, 2, 2.5 or 5 times a power of ten.
double NiceStep(double raw) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double nice : {1.0, 2.0, 2.5, 5.0}) {
    if (nice * magnitude >= raw) return nice * magnitude;
  }
  return 10 * magnitude;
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
  const double step = std::max(1.0, NiceStep(span / pieces));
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
  // With a character's room to spare: Qt cuts a title a little short of
  // the plot's full length.
  const auto fits = [&](const QString& form) {
    return length <= 0 || metrics.horizontalAdvance(form) + metrics.averageCharWidth() <= length;
  };
  const auto fitting = std::find_if(forms.begin(), forms.end() - 1, fits);
  axis.setTitleText(*fitting);
}

void SetTitleForms(QAbstractAxis& axis, const QStringList& forms, qreal length) {
  axis.setProperty(kTitleForms, forms);
  FitTitle(axis, length);
}

void HideFromLegend(QChart& chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(false);
}

}  // namespace

void ClearChart(QChart& chart) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
}

void AttachSeries(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

void CompactLegend(QChart& chart) {
  chart.legend()->setAlignment(Qt::AlignBottom);
  chart.legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  FitLegend(chart);
}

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

bool FanIsPositive(const EquityFan& fan) {
  for (const EquityPoint& point : fan.Low()) {
    if (point.balance.front() <= 0) return false;
  }
  for (const QPointF& p : fan.line) {
    if (p.y() <= 0) return false;
  }
  for (const QList<QPointF>& path : fan.paths) {
    for (const QPointF& p : path) {
      if (p.y() <= 0) return false;
    }
  }
  return true;
}

EquityFan GameFan(const DrawdownReport& report, std::vector<QList<QPointF>> paths) {
  EquityFan fan;
  fan.percentiles = report.equity;
  fan.paths = std::move(paths);
  fan.trials = report.equity.empty() ? 0 : report.equity.back().trial;
  for (const EquityPoint& point : report.equity) {
    fan.line.append({static_cast<double>(point.trial),
                     static_cast<double>(point.balance[EquityIndex(50)] * 100)});
  }
  fan.lineName = QStringLiteral("median");
  return fan;
}

DrawdownCurve GameCurve(const CheckedDrawdownInputs& inputs, const DrawdownReport& report) {
  return {.sizing = inputs.sizing(),
          .limitPercent = inputs.limitPercent(),
          .points = report.distribution,
          .halfGaps = {},
          .bound95 = report.boundPercent[LevelIndex(0.95L)],
          .bound99 = report.boundPercent[LevelIndex(0.99L)]};
}

EquityFan TableFan(const CheckedTableInputs& inputs, const TableDrawdownReport& report,
                   std::vector<QList<QPointF>> paths) {
  EquityFan fan;
  fan.paths = std::move(paths);
  fan.trials = inputs.trials;
  fan.percentiles = report.equity;
  if (report.equityLow != report.equity) fan.percentilesLow = report.equityLow;
  const bool fixed = inputs.sizing == Sizing::Fixed;
  fan.lineName = fixed ? QStringLiteral("expected") : QStringLiteral("growth");
  fan.lineMeaning = fixed ? QStringLiteral("Expected balance")
                          : QStringLiteral("At the growth per trial, e^(g k)");
  const long double perTrial =
      fixed ? report.expectancyR * inputs.risk.Value() / 100 : report.growth.value_or(0);
  const int step = std::max(1, inputs.trials / kEquityPoints);
  for (int k = 0;; k = std::min(k + step, inputs.trials)) {
    const long double balance = fixed ? 1 + perTrial * k : std::exp(perTrial * k);
    // A balance past what a double holds is left off the line.
    if (!std::isfinite(static_cast<double>(balance * 100))) break;
    fan.line.append({static_cast<double>(k), static_cast<double>(balance * 100)});
    if (k == inputs.trials) break;
  }
  return fan;
}

DrawdownCurve TableCurve(const CheckedTableInputs& inputs, const TableDrawdownReport& report) {
  DrawdownCurve curve;
  curve.sizing = inputs.sizing;
  curve.limitPercent = inputs.limit.Value();
  for (const TableDrawdownReport::Point& point : report.distribution) {
    curve.points.push_back({point.percent, point.atLeast});
    if (report.bracketed) curve.halfGaps.push_back(point.halfGap);
  }
  curve.bound95 = report.boundPercent[LevelIndex(0.95L)];
  curve.bound99 = report.boundPercent[LevelIndex(0.99L)];
  return curve;
}

void FillEquityChart(QChart& chart, const EquityFan& fan, bool logScale) {
  ClearChart(chart);
  chart.setTitle(QStringLiteral("Balance after each trial"));
  const bool dark = IsDarkChart(chart);
  const QColor accent = dark ? QColor(0x6f, 0xb7, 0xff) : QColor(0x1f, 0x6f, 0xc0);
  const QColor text = dark ? QColor(0xdd, 0xdd, 0xdd) : QColor(0x30, 0x30, 0x30);
  const int trials = fan.trials;

  auto* x = new QValueAxis;
  x->setRange(0, std::max(trials, 1));
  x->setLabelFormat(QStringLiteral("%.0f"));
  x->setTitleText(QStringLiteral("Trials"));
  RoundTrialTicks(*x, chart.plotArea().width());
  chart.addAxis(x, Qt::AlignBottom);

  // The axis spans the 5-95 % band and the start; sample paths that wander
  // further are cut at its edges rather than squeeze the band flat. With no
  // band, it spans the line and the paths.
  double low = 100, high = 100;
  for (std::size_t i = 0; i < fan.percentiles.size(); ++i) {
    low = std::min(low, static_cast<double>(fan.Low()[i].balance[EquityIndex(5)] * 100));
    high = std::max(high, static_cast<double>(fan.percentiles[i].balance[EquityIndex(95)] * 100));
  }
  if (fan.percentiles.empty()) {
    for (const QList<QPointF>& points : fan.paths) {
      for (const QPointF& point : points) {
        low = std::min(low, point.y());
        high = std::max(high, point.y());
      }
    }
    for (const QPointF& point : fan.line) {
      low = std::min(low, point.y());
      high = std::max(high, point.y());
    }
  }
  // Past a million times the start, the balance is given in multiples of
  // it: "% of the start" would read with hundreds of digits of exponent.
  const bool multiples = high >= 1e8;
  const double unit = multiples ? 100 : 1;
  QAbstractAxis* y = nullptr;
  // A log scale where the balance spans a tenfold or more: over less, it
  // would show one label or none, and reads as a straight scale anyway.
  const double top = std::log10(high * 1.2), bottom = std::log10(std::max(low, 1e-300) / 1.2);
  const double decades = top - bottom;
  // Two powers of ten at least inside the axis, each a label: 80 to 730
  // spans more than a tenfold but would be labelled 100 alone.
  if (logScale && FanIsPositive(fan) && std::floor(top) - std::ceil(bottom) >= 1) {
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
  if (!fan.percentiles.empty()) {
    AttachSeries(chart,
                 Band(fan, EquityIndex(5), EquityIndex(95), outer, QStringLiteral("5-95%"), unit),
                 x, y);
    AttachSeries(chart,
                 Band(fan, EquityIndex(25), EquityIndex(75), inner, QStringLiteral("25-75%"), unit),
                 x, y);
  }
  QColor pathColour = text;
  // Alone, the paths are what the eye follows: a little stronger.
  pathColour.setAlphaF(fan.percentiles.empty() ? 0.35 : 0.22);
  bool named = false;
  for (QList<QPointF> path : fan.paths) {
    for (QPointF& point : path) point.setY(point.y() / unit);
    QLineSeries* line = Line(path, QPen(pathColour, 1));
    AttachSeries(chart, line, x, y);
    // Without the bands, the legend says what the grey lines are, once.
    if (fan.percentiles.empty() && !named) {
      line->setName(QStringLiteral("samples"));
      named = true;
    } else {
      HideFromLegend(chart, line);
    }
  }
  QList<QPointF> line = fan.line;
  for (QPointF& point : line) point.setY(point.y() / unit);
  AttachSeries(chart, Line(line, QPen(accent, 2), fan.lineName), x, y);
  QPen startPen(text, 1, Qt::DashLine);
  AttachSeries(chart,
               Line({{0, 100 / unit}, {static_cast<double>(std::max(trials, 1)), 100 / unit}},
                    startPen, QStringLiteral("start")),
               x, y);
  CompactLegend(chart);
}

void FillDrawdownChart(QChart& chart, const DrawdownCurve& curve) {
  ClearChart(chart);
  chart.setTitle(QStringLiteral("P(maximum drawdown ≥ x)"));
  const bool dark = IsDarkChart(chart);
  const QColor accent = dark ? QColor(0xff, 0xa0, 0x5a) : QColor(0xc0, 0x50, 0x10);
  const QColor limitColour = dark ? QColor(0xff, 0x60, 0x60) : QColor(0xc0, 0x00, 0x00);
  const QColor text = dark ? QColor(0xdd, 0xdd, 0xdd) : QColor(0x30, 0x30, 0x30);

  double right = 1;
  QList<QPointF> line;
  for (const DrawdownPoint& point : curve.points) {
    line.append({static_cast<double>(point.percent), static_cast<double>(point.atLeast * 100)});
    right = std::max(right, static_cast<double>(point.percent));
  }
  right = std::max(
      {right, static_cast<double>(curve.limitPercent), static_cast<double>(curve.bound99)});
  auto* x = new QValueAxis;
  x->setRange(0, right * 1.02);
  x->applyNiceNumbers();
  x->setLabelFormat(QStringLiteral("%.0f"));
  // Whose percent it is: of the starting balance for fixed stakes (it may
  // pass 100), of the peak for a share of the balance.
  SetTitleForms(*x,
                curve.sizing == Sizing::Fixed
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

  AttachSeries(chart, Line(line, QPen(accent, 2), QStringLiteral("P(≥ x)")), x, y);
  // Where the chances are brackets' middles wide enough to see, the
  // brackets as a band over the line, which shows through it.
  const bool wide = std::any_of(curve.halfGaps.begin(), curve.halfGaps.end(),
                                [](long double gap) { return gap >= kVisibleHalfGap; });
  if (wide) {
    auto *low = new QLineSeries, *high = new QLineSeries;
    for (std::size_t i = 0; i < curve.points.size() && i < curve.halfGaps.size(); ++i) {
      const DrawdownPoint& point = curve.points[i];
      const long double gap = curve.halfGaps[i];
      const auto x0 = static_cast<double>(point.percent);
      low->append(x0, static_cast<double>(std::max(0.0L, point.atLeast - gap) * 100));
      high->append(x0, static_cast<double>(std::min(1.0L, point.atLeast + gap) * 100));
    }
    QColor fill = accent;
    fill.setAlpha(70);
    QAreaSeries* band = Area(high, low, fill, QStringLiteral("bracket"));
    AttachSeries(chart, band, x, y);
    // Four entries are as many as the legend holds at the window's usual
    // size; the band explains itself around its line, and the tooltip and
    // the figures give each half-gap.
    HideFromLegend(chart, band);
  }
  const auto mark = [&](long double at, const QPen& pen, const QString& name) {
    const double where = static_cast<double>(at);
    AttachSeries(chart, Line({{where, 0}, {where, 100}}, pen, name), x, y);
  };
  mark(curve.limitPercent, QPen(limitColour, 1.5, Qt::DashLine), QStringLiteral("limit"));
  mark(curve.bound95, QPen(text, 1, Qt::DotLine), QStringLiteral("95%"));
  mark(curve.bound99, QPen(text, 1, Qt::DashDotLine), QStringLiteral("99%"));
  CompactLegend(chart);
}

void FitAnalysisChart(QChart& chart) {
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

QString EquityToolTip(const EquityFan& fan, double trial, const QLocale& locale) {
  if (!fan.percentiles.empty()) {
    const auto nearest =
        std::min_element(fan.percentiles.begin(), fan.percentiles.end(),
                         [&](const EquityPoint& a, const EquityPoint& b) {
                           return std::abs(a.trial - trial) < std::abs(b.trial - trial);
                         });
    const EquityPoint& bottom =
        fan.Low()[static_cast<std::size_t>(nearest - fan.percentiles.begin())];
    QStringList lines{QStringLiteral("After %1 trials").arg(locale.toString(nearest->trial))};
    for (std::size_t i = 0; i < kEquityPercentiles.size(); ++i) {
      const QString top = Percent(nearest->balance[i] * 100, 2, locale);
      const QString from = Percent(bottom.balance[i] * 100, 2, locale);
      lines << QStringLiteral("%1%: %2 of the start")
                   .arg(kEquityPercentiles[i])
                   .arg(from == top ? top : from + QStringLiteral(" to ") + top);
    }
    return lines.join(u'\n');
  }
  if (fan.line.isEmpty()) return {};
  const auto nearest =
      std::min_element(fan.line.begin(), fan.line.end(), [&](const QPointF& a, const QPointF& b) {
        return std::abs(a.x() - trial) < std::abs(b.x() - trial);
      });
  return QStringLiteral("After %1 trials\n%2: %3 of the start")
      .arg(locale.toString(static_cast<qlonglong>(nearest->x())), fan.lineMeaning,
           Percent(nearest->y(), 2, locale));
}

QString DrawdownToolTip(const DrawdownCurve& curve, double percent, const QLocale& locale) {
  if (curve.points.empty()) return {};
  const auto nearest =
      std::min_element(curve.points.begin(), curve.points.end(),
                       [&](const DrawdownPoint& a, const DrawdownPoint& b) {
                         return std::abs(static_cast<double>(a.percent) - percent) <
                                std::abs(static_cast<double>(b.percent) - percent);
                       });
  const Separators separators = SeparatorsOf(locale);
  QString text = QStringLiteral("A drawdown of %1 or more: %2")
                     .arg(QString::fromStdString(DrawdownPercentText(nearest->percent, separators)),
                          QString::fromStdString(ChanceText(nearest->atLeast, separators)));
  const auto i = static_cast<std::size_t>(nearest - curve.points.begin());
  if (i < curve.halfGaps.size()) {
    text += QString::fromStdString(HalfGapText(curve.halfGaps[i], separators));
  }
  return text;
}

void FillTradeHistogram(QChart& chart, const OutcomeTable& outcomes) {
  ClearChart(chart);
  chart.setTitle(QString());
  const bool dark = IsDarkChart(chart);
  const QColor lossColour = dark ? QColor(0xff, 0x70, 0x70) : QColor(0xc0, 0x30, 0x30);
  const QColor winColour = dark ? QColor(0x70, 0xd0, 0x90) : QColor(0x20, 0x90, 0x50);
  const std::vector<Outcome>& list = outcomes.outcomes();
  if (list.empty()) return;
  const double lowest = static_cast<double>(outcomes.R(list.front()));
  const double highest = static_cast<double>(outcomes.R(list.back()));
  // About 30 bins of a round width, one edge at 0 so that no bin holds
  // both losses and wins.
  const double width = NiceStep(std::max((highest - lowest) / 30, 0.01));
  const auto bin = [&](double r) { return static_cast<int>(std::floor(r / width)); };
  const int first = bin(lowest), last = bin(highest);
  std::vector<double> count(static_cast<std::size_t>(last - first + 1), 0);
  for (const Outcome& outcome : list) {
    count[static_cast<std::size_t>(bin(static_cast<double>(outcomes.R(outcome))) - first)] +=
        static_cast<double>(outcome.weight);
  }
  double tallest = 1;
  auto *losses = new QLineSeries, *wins = new QLineSeries;
  for (int b = first; b <= last; ++b) {
    const double height = count[static_cast<std::size_t>(b - first)];
    tallest = std::max(tallest, height);
    QLineSeries* into = b < 0 ? losses : wins;
    into->append(b * width, 0);
    into->append(b * width, height);
    into->append((b + 1) * width, height);
    into->append((b + 1) * width, 0);
  }
  // A thumbnail: small labels, few ticks, the counts left to the tooltip's
  // "how many trades" and the bars' heights.
  QFont small = chart.font();
  small.setPointSizeF(small.pointSizeF() * 0.75);
  auto* x = new QValueAxis;
  x->setRange(first * width, (last + 1) * width);
  x->setLabelFormat(QStringLiteral("%g R"));
  x->setLabelsFont(small);
  x->setTickCount(5);
  x->applyNiceNumbers();
  chart.addAxis(x, Qt::AlignBottom);
  auto* y = new QValueAxis;
  y->setRange(0, tallest * 1.1);  // the tallest bar clear of the frame
  y->setLabelsVisible(false);
  y->setTickCount(3);
  chart.addAxis(y, Qt::AlignLeft);
  for (auto [series, colour] : {std::pair{losses, lossColour}, std::pair{wins, winColour}}) {
    auto* area = new QAreaSeries(series);
    series->setParent(area);
    area->setColor(colour);
    area->setBorderColor(colour);
    AttachSeries(chart, area, x, y);
  }
  chart.legend()->hide();
}

}  // namespace tumblestat
