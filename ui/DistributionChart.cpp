// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DistributionChart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/localeseparators.h"
#include "stats/text/longesttext.h"
#include "ui/ChartTheme.h"

namespace tumblestat {
namespace {

// With few bars, a gap between them reads better; with many, bars touch.
constexpr std::int64_t kMostBarsWithGaps = 150;
constexpr qreal kGap = 0.15;

// The bound marks: the median, 95 % and 99 %.
constexpr std::size_t kMarkedLevels[] = {LevelIndex(0.5L), LevelIndex(0.95L), LevelIndex(0.99L)};

// Room for one tick label along the bottom, and between two mark labels.
constexpr qreal kPixelsPerTick = 70;
constexpr qreal kLabelGap = 12;

QString Percent(long double fraction, const QLocale& locale) {
  return QString::fromStdString(PercentText(fraction * 100, 2, SeparatorsOf(locale)));
}

struct Mark {
  std::int32_t length;
  QString names;   // "median", "95%", or "95%, 99%" where bounds coincide
  QString levels;  // the same, shorter: "50%" for the median
};

// The marked bounds in increasing length; bounds that coincide share a mark.
std::vector<Mark> Marks(const LongestRun& run, const QLocale& locale) {
  const auto add = [](QString& list, const QString& item) {
    list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + item;
  };
  std::map<std::int32_t, Mark> byLength;
  for (const std::size_t level : kMarkedLevels) {
    Mark& mark = byLength[run.bound(level)];
    const QString levelText = QString::fromStdString(LevelText(level, SeparatorsOf(locale)));
    add(mark.names, level == LevelIndex(0.5L) ? QStringLiteral("median") : levelText);
    add(mark.levels, levelText);
  }
  std::vector<Mark> marks;
  for (auto [length, mark] : byLength) {
    mark.length = length;
    marks.push_back(mark);
  }
  return marks;
}

// A round step (1, 2 or 5 times a power of ten) that cuts `span` into at
// most `pieces`.
qreal NiceStep(qreal span, int pieces) {
  const qreal rough = std::max<qreal>(span / pieces, 1);
  const qreal power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const qreal factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

QCategoryAxis* MarksAxis(QChart& chart) {
  for (QAbstractAxis* axis : chart.axes(Qt::Horizontal)) {
    if (auto* marks = qobject_cast<QCategoryAxis*>(axis)) return marks;
  }
  return nullptr;
}

QValueAxis* LengthAxis(QChart& chart) {
  for (QAbstractAxis* axis : chart.axes(Qt::Horizontal)) {
    if (axis->type() == QAbstractAxis::AxisTypeValue) return static_cast<QValueAxis*>(axis);
  }
  return nullptr;
}

}  // namespace

ChartRange ChartRangeOf(const LongestRun& run) {
  ChartRange range;
  for (std::int64_t L = 0; L < run.End() && run.AtLeast(L) >= 0.9999L; ++L) range.from = L;
  // Two lengths past the 99.9 % bound show the tail thin out, but never
  // past the longest run there can be: n trials, or none when nothing loses.
  const std::int64_t longest = run.series().q() > 0 ? run.series().trials() : 0;
  range.to = std::min<std::int64_t>(run.bound(LongestRun::kLevels.size() - 1) + 2, longest);
  return range;
}

void FillDistributionChart(QChart& chart, const LongestRun& run, const QLocale& locale) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setLocalizeNumbers(true);
  chart.setLocale(locale);

  const ChartRange range = ChartRangeOf(run);
  const qreal gap = range.to - range.from + 1 <= kMostBarsWithGaps ? kGap : 0;
  auto* outline = new QLineSeries;
  auto* atLeast = new QLineSeries;
  QList<QPointF> bars, line;
  qreal tallest = 0;
  for (std::int64_t L = range.from; L <= range.to; ++L) {
    const auto x = static_cast<qreal>(L);
    const auto height = static_cast<qreal>(run.Exactly(L) * 100);
    tallest = std::max(tallest, height);
    bars << QPointF(x - 0.5 + gap, 0) << QPointF(x - 0.5 + gap, height)
         << QPointF(x + 0.5 - gap, height) << QPointF(x + 0.5 - gap, 0);
    line << QPointF(x, static_cast<qreal>(run.AtLeast(L) * 100));
  }
  outline->replace(bars);
  atLeast->replace(line);

  auto* barSeries = new QAreaSeries(outline);
  outline->setParent(barSeries);  // an area series does not own its outline
  barSeries->setName(QStringLiteral("Longest run = L"));
  // Colours that stand out from the theme's background, dark or light.
  const bool dark = IsDarkChart(chart);
  barSeries->setColor(dark ? QColor(0xE0, 0x4A, 0x4A) : QColor(0xC8, 0x1E, 0x1E));
  barSeries->setBorderColor(dark ? QColor(0xF0, 0x8C, 0x8C) : QColor(0x8C, 0x10, 0x10));
  atLeast->setName(QStringLiteral("A run of L or longer"));
  QPen linePen(dark ? QColor(0x7F, 0xB8, 0xFF) : QColor(0x20, 0x50, 0xA0));
  linePen.setWidthF(2);
  atLeast->setPen(linePen);
  chart.addSeries(barSeries);
  chart.addSeries(atLeast);

  const qreal min = static_cast<qreal>(range.from) - 0.5, max = static_cast<qreal>(range.to) + 0.5;
  auto* lengths = new QValueAxis;
  lengths->setTitleText(QStringLiteral("Longest losing run, L"));
  lengths->setLabelFormat(QStringLiteral("%.0f"));
  lengths->setRange(min, max);
  lengths->setTickType(QValueAxis::TicksDynamic);
  lengths->setTickAnchor(0);
  lengths->setTickInterval(NiceStep(max - min, 8));  // refitted to the width below
  auto* exactly = new QValueAxis;
  exactly->setTitleText(QStringLiteral("Exactly L (%)"));
  exactly->setLabelFormat(QStringLiteral("%.0f"));
  exactly->setRange(0, std::max<qreal>(tallest * 1.1, 1));
  exactly->applyNiceNumbers();
  if (exactly->max() > 100) {
    // A certain length fills the height, in quarters like the right axis.
    exactly->setRange(0, 100);
    exactly->setTickCount(5);
  }
  if (exactly->max() < 5) exactly->setLabelFormat(QStringLiteral("%.1f"));
  auto* orLonger = new QValueAxis;
  orLonger->setTitleText(QStringLiteral("L or longer (%)"));
  orLonger->setLabelFormat(QStringLiteral("%.0f"));
  orLonger->setRange(0, 100);
  auto* marks = new QCategoryAxis;
  marks->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  marks->setRange(min, max);
  QPen dashed(dark ? QColor(0xB0, 0xB0, 0xB0) : QColor(Qt::darkGray));
  dashed.setStyle(Qt::DashLine);
  marks->setGridLinePen(dashed);
  marks->setLineVisible(false);
  marks->setTruncateLabels(false);  // the labels are fitted below, shared rather than cut

  chart.addAxis(lengths, Qt::AlignBottom);
  chart.addAxis(marks, Qt::AlignTop);
  chart.addAxis(exactly, Qt::AlignLeft);
  chart.addAxis(orLonger, Qt::AlignRight);
  barSeries->attachAxis(lengths);
  barSeries->attachAxis(marks);
  barSeries->attachAxis(exactly);
  atLeast->attachAxis(lengths);
  atLeast->attachAxis(orLonger);
  FitDistributionChart(chart, run, locale);
}

void FitDistributionChart(QChart& chart, const LongestRun& run, const QLocale& locale) {
  QValueAxis* lengths = LengthAxis(chart);
  QCategoryAxis* marks = MarksAxis(chart);
  if (!lengths || !marks) return;
  const qreal span = lengths->max() - lengths->min();
  const qreal width = std::max<qreal>(chart.plotArea().width(), 1);
  const QFontMetricsF metrics(marks->labelsFont());
  lengths->setTickInterval(NiceStep(span, std::max(2, static_cast<int>(width / kPixelsPerTick))));

  // Each mark reads "median: 723" where there is room, "median" where there
  // is less, "50%" where there is less still, and shares its neighbour's
  // label where there is none.
  const std::vector<Mark> all = Marks(run, locale);
  const auto x = [&](const Mark& mark) { return (mark.length - lengths->min()) / span * width; };
  using Form = std::function<QString(const Mark&)>;
  const Form forms[] = {
      [&](const Mark& mark) {
        return mark.names + QStringLiteral(": ") + locale.toString(mark.length);
      },
      [](const Mark& mark) { return mark.names; },
      [](const Mark& mark) { return mark.levels; },
  };
  // Every mark keeps its own line at its own length; one without room for
  // its text lends it to the label before it and takes a blank one (blanks
  // of different lengths, as a category axis needs its labels to differ).
  using Labels = std::vector<std::pair<const Mark*, QString>>;  // where, and what it says
  const auto layOut = [&](const Form& form, int& shared) {
    Labels labels;
    std::size_t named = 0;  // the label that last took text
    shared = 0;
    for (const Mark& mark : all) {
      const QString text = form(mark);
      if (!labels.empty() && x(mark) - x(*labels[named].first) <
                                 metrics.horizontalAdvance(labels[named].second) + kLabelGap) {
        labels[named].second += QStringLiteral(", ") + text;
        labels.emplace_back(&mark, QString(static_cast<qsizetype>(labels.size()), QChar(0x200B)));
        ++shared;
      } else {
        named = labels.size();
        labels.emplace_back(&mark, text);
      }
    }
    return labels;
  };
  // The fullest form where none shares; where some must, the shortest that
  // shares the fewest.
  Labels labels;
  int fewest = std::numeric_limits<int>::max();
  for (const Form& form : forms) {
    int shared = 0;
    Labels tried = layOut(form, shared);
    if (shared < fewest || (shared == fewest && shared > 0)) {
      fewest = shared;
      labels = std::move(tried);
    }
  }
  for (const QString& old : marks->categoriesLabels()) marks->remove(old);
  marks->setStartValue(lengths->min());
  for (const auto& [mark, text] : labels) marks->append(text, mark->length);
}

QString BarToolTip(const LongestRun& run, std::int64_t length, const QLocale& locale) {
  return QStringLiteral("Longest run %1\nExactly %1: %2\n%1 or longer: %3")
      .arg(locale.toString(static_cast<qlonglong>(length)), Percent(run.Exactly(length), locale),
           Percent(run.AtLeast(length), locale));
}

}  // namespace tumblestat
