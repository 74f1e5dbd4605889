// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The longest-run window on the offscreen platform: what the chart and the
// table hold, how the window follows the main window, and its exports.
#include "ui/DistributionWindow.h"

#include <QAction>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "platform/widgets/numericedit.h"
#include "stats/runs/streak.h"
#include "stats/text/longesttext.h"
#include "stats/text/tables.h"
#include "tests/support/headerfit.h"
#include "tests/support/modal.h"
#include "tests/support/qtprint.h"
#include "tests/support/spreadsheet.h"
#include "tests/support/tools.h"
#include "ui/DistributionChart.h"
#include "ui/main.h"

namespace {

using tumblestat::LongestRun;
using tumblestat::TrialSeries;

QChart* ChartOf(DistributionWindow& window) {
  return window.findChild<QChartView*>("chartView")->chart();
}

QList<QPointF> BarOutline(DistributionWindow& window) {
  for (QAbstractSeries* series : ChartOf(window)->series()) {
    if (auto* bars = qobject_cast<QAreaSeries*>(series)) return bars->upperSeries()->points();
  }
  return {};
}

QList<QPointF> AtLeastLine(DistributionWindow& window) {
  for (QAbstractSeries* series : ChartOf(window)->series()) {
    if (auto* line = qobject_cast<QLineSeries*>(series)) return line->points();
  }
  return {};
}

QString Cell(DistributionWindow& window, int row, int column) {
  const QTableWidgetItem* item = window.findChild<QTableWidget*>("tBounds")->item(row, column);
  return item ? item->text() : QString();
}

QString Heading(DistributionWindow& window) {
  return window.findChild<QLabel*>("lHeading")->text();
}

// Generous: sanitizer builds on a loaded machine are many times slower.
constexpr int kLongWaitMs = 600000;

// Shows a series and waits until its figures are on screen, however long the
// worker takes: a quick series usually settles at once, but not on a busy machine.
void ShowAndSettle(DistributionWindow& window, const TrialSeries& series) {
  window.ShowSeries(series);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, kLongWaitMs));
}

struct Input {
  long double winPercent;
  int trials;
};

class Chart : public testing::TestWithParam<Input> {};

// Each bar is as tall as P(longest = L) and the line as high as the
// report's "one or more runs of L or more", both in percent.
TEST_P(Chart, BarsAndLineHoldTheEngineValues) {
  const TrialSeries series = TrialSeries::Checked(GetParam().winPercent, GetParam().trials);
  DistributionWindow window;
  ShowAndSettle(window, series);
  const LongestRun run = LongestRun::Compute(series);
  const tumblestat::ChartRange range = tumblestat::ChartRangeOf(run);
  const QList<QPointF> bars = BarOutline(window), line = AtLeastLine(window);
  ASSERT_EQ(bars.size(), 4 * (range.to - range.from + 1));
  ASSERT_EQ(line.size(), range.to - range.from + 1);

  std::map<std::int64_t, long double> report;  // L -> percent, from the report's engine
  tumblestat::ComputeStreakRows(
      tumblestat::CheckedStreakInputs::From(
          {GetParam().winPercent, static_cast<long double>(GetParam().trials),
           static_cast<long double>(std::max<std::int64_t>(range.from, 1)),
           static_cast<long double>(std::max<std::int64_t>(range.to, 1))}),
      [&](const tumblestat::StreakRow& row) { report[row.runLength] = row.probability; });
  for (std::int64_t L = range.from; L <= range.to; ++L) {
    const auto i = static_cast<qsizetype>(L - range.from);
    EXPECT_NEAR(bars[4 * i + 1].y(), static_cast<double>(run.Exactly(L) * 100), 1e-9) << L;
    EXPECT_NEAR(bars[4 * i + 1].x(), L - 0.5, 0.2) << L;
    EXPECT_NEAR(line[i].x(), L, 1e-12);
    if (L >= 1) {
      EXPECT_NEAR(line[i].y(), static_cast<double>(report[L]), 1e-9) << L;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Chart,
                         testing::Values(Input{45, 500}, Input{0, 1000}, Input{100, 1000},
                                         Input{1, 100000}));

TEST(DistributionChart, CertainOutcomesShowOneBar) {
  for (const auto& [w, n, longest] : {std::tuple{0.0L, 1000, 1000}, std::tuple{100.0L, 1000, 0}}) {
    DistributionWindow window;
    ShowAndSettle(window, TrialSeries::Checked(w, n));
    const QList<QPointF> bars = BarOutline(window);
    int shown = 0;
    for (qsizetype i = 1; i < bars.size(); i += 4) {
      if (bars[i].y() > 0) {
        ++shown;
        EXPECT_NEAR(bars[i].y(), 100, 1e-12);
        EXPECT_NEAR(bars[i].x(), longest - 0.5, 0.2);
      }
    }
    EXPECT_EQ(shown, 1);
    // The axes end at the data and read in quarters, not 0/33/67/100.
    for (QAbstractAxis* axis : ChartOf(window)->axes()) {
      auto* values = qobject_cast<QValueAxis*>(axis);
      if (!values) continue;
      if (axis->orientation() == Qt::Horizontal) {
        EXPECT_EQ(values->min(), longest - 0.5) << w;
        EXPECT_EQ(values->max(), longest + 0.5) << w;
      } else {
        EXPECT_EQ(values->max(), 100) << w;
        EXPECT_EQ(values->tickCount(), 5) << w;
      }
    }
  }
}

TEST(DistributionChart, BoundMarkersStandAtTheirLengths) {
  DistributionWindow window;
  window.resize(900, 700);
  window.show();
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  QCategoryAxis* marks = nullptr;
  for (QAbstractAxis* axis : ChartOf(window)->axes(Qt::Horizontal)) {
    if (auto* category = qobject_cast<QCategoryAxis*>(axis)) marks = category;
  }
  ASSERT_TRUE(marks);
  const QStringList labels = marks->categoriesLabels();
  ASSERT_EQ(labels, (QStringList{"median: 9", "95%: 13", "99%: 16"}));
  EXPECT_EQ(marks->endValue(labels[0]), 9);
  EXPECT_EQ(marks->endValue(labels[1]), 13);
  EXPECT_EQ(marks->endValue(labels[2]), 16);
}

// The bound marks in a chart of a given width, as the chart draws them.
struct DrawnMarks {
  QStringList labels;     // the axis' categories, blanks included
  std::vector<qreal> at;  // where each stands
  QStringList cutShort;   // texts drawn with an ellipsis
};

DrawnMarks MarksAtWidth(const LongestRun& run, int width) {
  QChartView view;
  view.resize(width, 320);
  tumblestat::FillDistributionChart(*view.chart(), run, QLocale::c());
  QObject::connect(view.chart(), &QChart::plotAreaChanged, &view,
                   [&] { tumblestat::FitDistributionChart(*view.chart(), run, QLocale::c()); });
  view.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTest::qWait(100);  // the layout settles and the marks are fitted
  DrawnMarks marks;
  for (QAbstractAxis* axis : view.chart()->axes(Qt::Horizontal)) {
    auto* category = qobject_cast<QCategoryAxis*>(axis);
    if (!category) continue;
    marks.labels = category->categoriesLabels();
    for (const QString& label : marks.labels) marks.at.push_back(category->endValue(label));
  }
  marks.cutShort = CutShortTexts(view);
  return marks;
}

// However narrow the chart, every bound keeps its line at its own length
// and no mark's text is cut short: the marks give up their numbers, then
// neighbours share a label, "median" becoming "50%".
TEST(DistributionChart, MarksNarrowButAreNeverCutShort) {
  const LongestRun run = LongestRun::Compute(TrialSeries::Checked(50, 10000));
  const std::vector<qreal> bounds = {static_cast<qreal>(run.bound(0)),
                                     static_cast<qreal>(run.bound(2)),
                                     static_cast<qreal>(run.bound(3))};
  ASSERT_EQ(bounds, (std::vector<qreal>{12, 16, 18}));
  const struct {
    int width;
    QStringList labels;  // blanks left out
  } cases[] = {
      {900, {"median: 12", "95%: 16", "99%: 18"}},
      {560, {"median", "95%", "99%"}},
      {380, {"50%", "95%, 99%", ""}},
      {240, {"50%, 95%, 99%", "", ""}},
  };
  for (const auto& [width, labels] : cases) {
    const DrawnMarks marks = MarksAtWidth(run, width);
    QStringList shown = marks.labels;
    for (QString& label : shown) label.remove(QChar(0x200B));
    EXPECT_EQ(shown, labels) << width;
    EXPECT_EQ(marks.at, bounds) << width;
    for (const QString& text : marks.cutShort) {
      EXPECT_FALSE(text.startsWith("median") || text.startsWith("50%"))
          << width << ": " << text.toStdString();
    }
  }
}

// WCAG 2 contrast between two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The bars, the "or longer" line and the bound marks stand out from the
// chart's background (3:1, as graphics need) in the light and the dark
// theme alike, wherever the background's gradient runs.
TEST(DistributionChart, ItsColoursStandOutInEitherTheme) {
  const LongestRun run = LongestRun::Compute(TrialSeries::Checked(50, 1000));
  for (const QChart::ChartTheme theme : {QChart::ChartThemeLight, QChart::ChartThemeDark}) {
    QChart chart;
    chart.setTheme(theme);
    tumblestat::FillDistributionChart(chart, run, QLocale::c());
    QList<QColor> backgrounds;
    const QBrush brush = chart.backgroundBrush();
    if (brush.gradient()) {
      for (const auto& [at, color] : brush.gradient()->stops()) backgrounds << color;
    } else {
      backgrounds << brush.color();
    }
    QList<QColor> drawn;
    for (QAbstractSeries* series : chart.series()) {
      if (auto* bars = qobject_cast<QAreaSeries*>(series)) drawn << bars->color();
      if (auto* line = qobject_cast<QLineSeries*>(series)) drawn << line->pen().color();
    }
    for (QAbstractAxis* axis : chart.axes(Qt::Horizontal)) {
      if (qobject_cast<QCategoryAxis*>(axis)) drawn << axis->gridLinePen().color();
    }
    ASSERT_EQ(drawn.size(), 3);
    for (const QColor& background : backgrounds) {
      for (const QColor& color : drawn) {
        EXPECT_GE(Contrast(color, background), 3) << theme << " " << color.name().toStdString()
                                                  << " on " << background.name().toStdString();
      }
    }
  }
}

TEST(DistributionChart, TooltipGivesLengthAndBothChances) {
  const LongestRun run = LongestRun::Compute(TrialSeries::Checked(45, 500));
  const QString tip = tumblestat::BarToolTip(run, 9, QLocale::c());
  EXPECT_EQ(tip, "Longest run 9\nExactly 9: 21.43%\n9 or longer: 64.75%");
}

TEST(DistributionWindowTable, RiskMovesOnlyTheDrawdownColumns) {
  DistributionWindow window;
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  const QList<QPointF> bars = BarOutline(window);
  const QStringList atMost = {Cell(window, 0, 1), Cell(window, 4, 1)};
  EXPECT_EQ(atMost, (QStringList{"9", "20"}));
  EXPECT_EQ(Cell(window, 2, 2), "12.25%");  // 1 - 0.99^13
  EXPECT_EQ(Cell(window, 2, 3), "13.00%");

  auto* risk = window.findChild<tumblestat::NumericEdit*>("eRisk");
  risk->setText("2.5");
  EXPECT_EQ(Cell(window, 2, 2), "28.05%");  // 1 - 0.975^13 = 0.280450...
  EXPECT_EQ(Cell(window, 2, 3), "32.50%");
  EXPECT_EQ((QStringList{Cell(window, 0, 1), Cell(window, 4, 1)}), atMost);
  EXPECT_EQ(BarOutline(window), bars);
  risk->setText("50");  // a fixed stake that loses more than the whole balance says so
  EXPECT_EQ(Cell(window, 2, 3), "650.00%: all of it");
  auto* table = window.findChild<QTableWidget*>("tBounds");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Drawdown\nat 50.0%");
  // Out of range is refused where it shows, not clamped: the field keeps
  // what was typed, is marked, and the columns wait for a risk in range.
  for (const char* typed : {"80", "0", "0.001", "x"}) {
    risk->setText(typed);
    EXPECT_EQ(Cell(window, 2, 2), "") << typed;
    EXPECT_EQ(Cell(window, 2, 3), "") << typed;
    EXPECT_EQ(risk->text(), typed);
    EXPECT_FALSE(risk->styleSheet().isEmpty()) << typed;
  }
  EXPECT_EQ(risk->toolTip(), "Risk per trial: 'x' is not a number");
  risk->setText("80");
  EXPECT_EQ(risk->toolTip(), "Risk per trial 80 is outside the allowed range 0.1 to 50");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Drawdown\n(risk refused)");
  risk->setText("0.1");  // the range's own end is inside it
  EXPECT_EQ(Cell(window, 2, 3), "1.30%");
  EXPECT_TRUE(risk->styleSheet().isEmpty());
}

TEST(DistributionWindowLayout, TheTableShowsWholeAtTheSmallestSize) {
  DistributionWindow window;
  window.resize(window.minimumSize());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  auto* table = window.findChild<QTableWidget*>("tBounds");
  for (const char* risk : {"2.5", "12.5", "x"}) {
    window.findChild<tumblestat::NumericEdit*>("eRisk")->setText(risk);
    // The header lays its sections out after a resize, a moment later.
    (void)QTest::qWaitFor([&] { return bool(TableShowsWhole(*table)); }, kLayoutWaitMs);
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_TRUE(TableShowsWhole(*table)) << "risk " << risk;
  }
  // Nor does the chart cut a word short, however close its marks.
  const auto* view = window.findChild<QChartView*>("chartView");
  for (const int trials : {500, 10000, 100000}) {
    ShowAndSettle(window, TrialSeries::Checked(90, trials));
    (void)QTest::qWaitFor([&] { return CutShortTexts(*view).isEmpty(); }, kLayoutWaitMs);
    EXPECT_TRUE(CutShortTexts(*view).isEmpty())
        << trials << ": " << CutShortTexts(*view).join(" | ").toStdString();
  }
}

// The mouse wheel over a numeric field steps it, as over any spin box.
TEST(DistributionWindowTable, TheWheelStepsTheRisk) {
  DistributionWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* risk = window.findChild<tumblestat::NumericEdit*>("eRisk");
  const QPoint middle = risk->rect().center();
  QWheelEvent up(middle, risk->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(risk, &up);
  EXPECT_EQ(risk->text(), "1.5");
  QWheelEvent down(middle, risk->mapToGlobal(middle), QPoint(), QPoint(0, -240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(risk, &down);
  EXPECT_EQ(risk->text(), "0.5");
}

class FollowingTheMainWindow : public testing::Test {
 protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  tumblestat::NumericEdit* field(const char* name) {
    return window.findChild<tumblestat::NumericEdit*>(name);
  }
  TfrmMain window;
};

TEST_F(FollowingTheMainWindow, OneWindowOfItsOwnBesideTheMainWindow) {
  QStringList menus;
  for (QAction* menu : window.findChild<QMenuBar*>()->actions()) menus << menu->text();
  EXPECT_EQ(menus, (QStringList{"&File", "A&nalysis", "&About"}));
  auto* open = window.findChild<QAction*>("LongestLosingRun1");
  EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+L"));
  open->trigger();
  DistributionWindow* first = window.Distribution();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->windowTitle(), "Longest Losing Run");
  EXPECT_FALSE(first->isModal());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  // Not kept above the main window, nor minimised with it.
  EXPECT_EQ(first->parentWidget(), nullptr);
  ASSERT_TRUE(first->windowHandle());
  EXPECT_EQ(first->windowHandle()->transientParent(), nullptr);
  open->trigger();
  EXPECT_EQ(window.Distribution(), first);  // raised, not made again
  QTest::keyClick(first->findChild<tumblestat::NumericEdit*>("eRisk"), Qt::Key_Escape);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(window.isVisible());  // Escape closes this window, not the program
}

TEST(DistributionWindowKeys, EveryControlIsReachedByTab) {
  DistributionWindow window;
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.findChild<tumblestat::NumericEdit*>("eRisk")->setFocus();
  QStringList visited;
  for (int i = 0; i < 7; ++i) {
    visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(visited, (QStringList{"eRisk", "tBounds", "bbSaveChart", "bbPrint", "bbCopy",
                                  "bbExportCsv", "bbClose"}));
}

TEST_F(FollowingTheMainWindow, CalculateUpdatesItAndARefusedOneDoesNot) {
  window.LongestLosingRun1Click();
  DistributionWindow* distribution = window.Distribution();
  EXPECT_EQ(Heading(*distribution),
            "Longest losing run in 10,000 trials at a 50.0% win probability");  // the fields
  field("eWinProb")->setText("45");
  field("eTrials")->setText("500");
  window.bbOKClick();
  EXPECT_EQ(Heading(*distribution), "Longest losing run in 500 trials at a 45.0% win probability");
  field("eWinProb")->setText("150");
  const auto box = AnswerMessageBox([&] { window.bbOKClick(); });
  ASSERT_TRUE(box);
  EXPECT_EQ(Heading(*distribution), "Longest losing run in 500 trials at a 45.0% win probability");
}

TEST_F(FollowingTheMainWindow, FieldsThatCannotBeCalculatedShowWhy) {
  field("eWinProb")->setText("150");
  window.LongestLosingRun1Click();
  DistributionWindow* distribution = window.Distribution();
  auto* problem = distribution->findChild<QLabel*>("lProblem");
  EXPECT_EQ(distribution->findChild<QStackedWidget*>("stFigures")->currentWidget(), problem);
  EXPECT_EQ(problem->text(), "Win probability must be between 0 and 100.");
  EXPECT_FALSE(distribution->findChild<QPushButton*>("bbSaveChart")->isEnabled());
  EXPECT_EQ(distribution->Run(), nullptr);
}

// A series whose distribution takes a tenth of a second or more: runs are
// thousands of trials long and a thousand lengths need the full recurrence.
// The windows that compute it wait no time for a quick result.
TrialSeries SlowSeries() {
  return TrialSeries::Checked(0.08L, 100000);
}

QString ProblemText(DistributionWindow& window) {
  return window.findChild<QLabel*>("lProblem")->text();
}

// The line over figures that no longer answer the inputs: why not.
QString StatusText(DistributionWindow& window) {
  auto* status = window.findChild<QLabel*>("lStatus");
  return status->isVisibleTo(&window) ? status->text() : QString();
}

TEST_F(FollowingTheMainWindow, ASlowSeriesComputesWithoutFreezingTheWindows) {
  window.LongestLosingRun1Click();
  DistributionWindow* distribution = window.Distribution();
  distribution->SetQuickResultWait(std::chrono::milliseconds(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return distribution->Idle(); }, kLongWaitMs));
  ASSERT_TRUE(distribution->Run());
  // Typed and entered as a user would.
  for (const auto& [name, text] : {std::pair{"eWinProb", "0.08"}, {"eTrials", "100000"}}) {
    field(name)->selectAll();
    QTest::keyClicks(field(name), text);
  }
  QTest::keyClick(field("eTrials"), Qt::Key_Return);
  // The old series stays on show, greyed and marked as not current, while
  // the new one is computed; nothing of it can be exported as current.
  EXPECT_EQ(distribution->Run(), nullptr);
  EXPECT_EQ(Heading(*distribution),
            "Longest losing run in 100,000 trials at a 0.08% win probability");
  EXPECT_EQ(StatusText(*distribution), "Computing the distribution...");
  EXPECT_FALSE(distribution->findChild<QWidget*>("chartView")->isEnabled());
  EXPECT_EQ(distribution->findChild<QStackedWidget*>("stFigures")->currentWidget(),
            distribution->findChild<QWidget*>("chartView"));
  EXPECT_FALSE(distribution->findChild<QPushButton*>("bbCopy")->isEnabled());
  // The event loop runs meanwhile: a key typed into the main window lands.
  bool handled = false;
  QTimer::singleShot(0, &window, [&] {
    QTest::keyClick(field("eMin"), Qt::Key_End);
    QTest::keyClicks(field("eMin"), "0");
    handled = distribution->Run() == nullptr;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 5000));
  EXPECT_EQ(field("eMin")->text(), "50");
  ASSERT_TRUE(QTest::qWaitFor([&] { return distribution->Run() != nullptr; }, kLongWaitMs));
  EXPECT_EQ(distribution->Run()->series().trials(), 100000);
  EXPECT_TRUE(distribution->findChild<QPushButton*>("bbCopy")->isEnabled());
  EXPECT_TRUE(distribution->findChild<QWidget*>("chartView")->isEnabled());
  EXPECT_EQ(StatusText(*distribution), "");
}

TEST(DistributionWindowWork, ANewerSeriesWinsOverASlowerOlderOne) {
  DistributionWindow window;
  window.SetQuickResultWait(std::chrono::milliseconds(0));
  window.ShowSeries(SlowSeries());
  EXPECT_EQ(window.Run(), nullptr);
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  // Idle: the older work has ended and can no longer hand anything over.
  ASSERT_TRUE(window.Run());
  EXPECT_EQ(window.Run()->series().trials(), 500);
  EXPECT_EQ(Heading(window), "Longest losing run in 500 trials at a 45.0% win probability");
}

TEST(DistributionWindowWork, AProblemCancelsTheComputation) {
  DistributionWindow window;
  window.SetQuickResultWait(std::chrono::milliseconds(0));
  window.ShowSeries(SlowSeries());
  window.ShowProblem("Number of trials 200000 is outside the allowed range 0 to 100000");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, kLongWaitMs));
  EXPECT_EQ(window.Run(), nullptr);
  EXPECT_EQ(ProblemText(window),
            "Number of trials 200000 is outside the allowed range 0 to 100000.");
}

// The worker sees the stop and ends there, rather than running on to the
// end of a long computation: closing returns once it has.
TEST(DistributionWindowWork, ClosingStopsTheComputation) {
  const int stopped = DistributionWindow::StoppedWorks();
  auto window = std::make_unique<DistributionWindow>();
  window->SetQuickResultWait(std::chrono::milliseconds(0));
  window->ShowSeries(SlowSeries());
  EXPECT_FALSE(window->Idle());
  window.reset();
  EXPECT_EQ(DistributionWindow::StoppedWorks(), stopped + 1);
}

// Cancel keeps the last figures on show, greyed and marked; the worker stops.
TEST(DistributionWindowWork, CancelKeepsTheLastFiguresGreyed) {
  DistributionWindow window;
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  window.SetQuickResultWait(std::chrono::milliseconds(0));
  const int stopped = DistributionWindow::StoppedWorks();
  window.ShowSeries(SlowSeries());
  window.bbCancelClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, kLongWaitMs));
  EXPECT_EQ(DistributionWindow::StoppedWorks(), stopped + 1);
  EXPECT_EQ(window.Run(), nullptr);
  EXPECT_TRUE(StatusText(window).startsWith("Stopped."));
  EXPECT_EQ(window.findChild<QStackedWidget*>("stFigures")->currentWidget(),
            window.findChild<QWidget*>("chartView"));
  EXPECT_FALSE(window.findChild<QWidget*>("chartView")->isEnabled());
  EXPECT_TRUE(Heading(window).startsWith("Longest losing run in 100,000 trials"));
}

TEST(DistributionWindowExport, SavesPngAndSvgAndCopiesTheTable) {
  QTemporaryDir dir;
  DistributionWindow window;
  window.resize(700, 700);
  window.show();
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QSize chart = window.findChild<QChartView*>("chartView")->size();

  window.SaveChart(dir.filePath("chart.png"), DistributionWindow::ChartFormat::Png);
  const QImage png(dir.filePath("chart.png"));
  EXPECT_EQ(png.width(), chart.width() * window.devicePixelRatio());
  EXPECT_GT(png.height(), chart.height() * window.devicePixelRatio());  // and its title line
  window.SaveChart(dir.filePath("chart.svg"), DistributionWindow::ChartFormat::Svg);
  QSvgRenderer svg(dir.filePath("chart.svg"));
  EXPECT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox().width(), chart.width());
  QFile svgFile(dir.filePath("chart.svg"));
  ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
  const QString svgText = QString::fromUtf8(svgFile.readAll());
  // The heading is drawn in the picture, not only named in its metadata.
  EXPECT_GE(svgText.count("Longest losing run in 500 trials"), 2);
  EXPECT_TRUE(svgText.contains("Mean 9.53"));

  window.bbCopyClick();
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  const LongestRun run = LongestRun::Compute(TrialSeries::Checked(45, 500));
  EXPECT_EQ(lines[0], "Longest losing run in 500 trials at a 45.0% win probability");
  EXPECT_EQ(lines[1], "Mean 9.53, standard deviation 2.14, most likely 9");
  const qsizetype header = lines.indexOf("Length\tExactly L\tL or longer");
  ASSERT_GT(header, 4);
  EXPECT_TRUE(lines[header - 2].startsWith("  99.9%: 20 losses in a row cost"));
  EXPECT_EQ(lines[header + 9],
            "9\t" + QString::fromStdString(tumblestat::ShortestText(double(run.Exactly(9)))) +
                "\t" + QString::fromStdString(tumblestat::ShortestText(double(run.AtLeast(9)))));
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A name typed without a suffix gets the filter's before the dialog checks
// for an existing file: "holiday" beside holiday.png is asked about, and No
// and then Cancel leave it byte for byte.
TEST(DistributionWindowExport, SaveChartAsksBeforeReplacingTheNameItWrites) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("holiday.png");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("last summer's photo");
  }
  DistributionWindow window;
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  QString asked;
  WithModalSteps([&] { window.bbSaveChartClick(); },
                 {[&](QWidget* dialog) { TypeIntoSaveDialog(dialog, dir.filePath("holiday")); },
                  [&](QWidget* box) {
                    auto* question = qobject_cast<QMessageBox*>(box);
                    ASSERT_TRUE(question);
                    asked = question->text();
                    Later(question->button(QMessageBox::No));
                  },
                  [&](QWidget* dialog) {
                    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                  }});
  EXPECT_TRUE(asked.startsWith("holiday.png already exists")) << asked.toStdString();
  EXPECT_EQ(FileBytes(existing), "last summer's photo");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"holiday.png"});

  // Yes replaces it, with a PNG; "x.svg" typed with the PNG filter is SVG.
  WithModalSteps(
      [&] { window.bbSaveChartClick(); },
      {[&](QWidget* dialog) { TypeIntoSaveDialog(dialog, dir.filePath("holiday")); },
       [&](QWidget* box) { Later(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)); }});
  EXPECT_TRUE(FileBytes(existing).startsWith("\x89PNG"));
  WithModalSteps([&] { window.bbSaveChartClick(); },
                 {[&](QWidget* dialog) { TypeIntoSaveDialog(dialog, dir.filePath("x.svg")); }});
  EXPECT_TRUE(QSvgRenderer(dir.filePath("x.svg")).isValid());
}

TEST(DistributionWindowExport, AFailedChartSaveGivesTheSaveError) {
  DistributionWindow window;
  ShowAndSettle(window, TrialSeries::Checked(45, 500));
  try {
    window.SaveChart("/nonexistent-tumblestat-dir/chart.png", DistributionWindow::ChartFormat::Png);
    ADD_FAILURE() << "saved";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Cannot create file /nonexistent-tumblestat-dir/chart.png");
  }
}

TEST_F(FollowingTheMainWindow, ExportCsvWaitsForAReportAndReadsBackInLibreOffice) {
  SKIP_WITHOUT_PROGRAM("soffice");
  auto* exportCsv = window.findChild<QAction*>("ExportCSV1");
  EXPECT_FALSE(exportCsv->isEnabled());
  window.bbOKClick();
  EXPECT_TRUE(exportCsv->isEnabled());
  QTemporaryDir dir;
  const QString path = dir.filePath("Results.csv");
  window.ExportCsv(path);
  std::vector<tumblestat::StreakRow> rows;
  tumblestat::ComputeStreakRows(tumblestat::CheckedStreakInputs::From({50, 10000, 5, 20}),
                                [&](const tumblestat::StreakRow& row) { rows.push_back(row); });
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(),
            tumblestat::StreakRowsCsv(TrialSeries::Checked(50, 10000), rows));  // the CLI's routine

  const auto read = ReadCsvWithLibreOffice(path);
  ASSERT_EQ(read.size(), rows.size() + 1);
  EXPECT_EQ(read[0], (QStringList{"win", "trials", "run_length", "expected_runs",
                                  "expected_runs_rounded", "p_at_least_one"}));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(read[i + 1][0].toDouble(), 50);
    EXPECT_EQ(read[i + 1][1].toInt(), 10000);
    EXPECT_EQ(read[i + 1][2].toInt(), rows[i].runLength);
    EXPECT_NEAR(read[i + 1][3].toDouble(), rows[i].expected, 1e-14 * rows[i].expected);
    EXPECT_EQ(read[i + 1][4].toLongLong(), rows[i].expectedRounded);
    EXPECT_NEAR(read[i + 1][5].toDouble(), double(rows[i].probability / 100), 1e-14);
  }
}

}  // namespace
