// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The drawdown window on the offscreen platform, driven with real key and
// mouse events: opening, following Calculate, refusals, the worker thread
// (cancel, stale results, a main window that keeps working) and exports.
#include "ui/DrawdownWindow.h"

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <set>

#include "platform/widgets/numericedit.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "tests/support/headerfit.h"
#include "tests/support/modal.h"
#include "tests/support/spreadsheet.h"
#include "tests/support/tools.h"
#include "ui/DistributionWindow.h"
#include "ui/DrawdownCharts.h"
#include "ui/main.h"

namespace {

using tumblestat::NumericEdit;
using tumblestat::TrialSeries;

// Generous: sanitizer builds on a loaded machine are many times slower.
constexpr int kLongWaitMs = 600000;

// Inputs that take seconds: a game with no edge over many trials at a
// small risk, where each threshold's band is wide and excursions long.
TrialSeries SlowSeries() {
  return TrialSeries::Checked(50, 100000);
}

QString Heading(DrawdownWindow& window) {
  return window.findChild<QLabel*>("lHeading")->text();
}
QString ProblemText(DrawdownWindow& window) {
  return window.findChild<QLabel*>("lProblem")->text();
}
// The line over figures that no longer answer the inputs: why not.
QString StatusText(DrawdownWindow& window) {
  auto* status = window.findChild<QLabel*>("lStatus");
  return status->isVisibleTo(&window) ? status->text() : QString();
}
QWidget* Page(DrawdownWindow& window) {
  return window.findChild<QStackedWidget*>("stFigures")->currentWidget();
}
NumericEdit* Field(DrawdownWindow& window, const char* name) {
  return window.findChild<NumericEdit*>(name);
}

void Settle(DrawdownWindow& window) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, kLongWaitMs));
}

// Replaces a field's text by typing, as a user would.
void Type(NumericEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

// A window with no delays, so that every step is decided by events alone.
struct Window {
  Window() {
    window.SetInputDelay(std::chrono::milliseconds(0));
    window.SetQuickResultWait(std::chrono::milliseconds(0));
  }
  DrawdownWindow window;
};

TEST(DrawdownWindowFigures, AreTheEnginesForTheInputsTyped) {
  Window w;
  w.window.ShowSeries(TrialSeries::Checked(45, 1000));
  Settle(w.window);
  Type(Field(w.window, "ePayoff"), "2");
  Type(Field(w.window, "eLimit"), "15");
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(1);
  Settle(w.window);
  const DrawdownFigures* shown = w.window.Figures();
  ASSERT_TRUE(shown);
  const auto inputs =
      tumblestat::CheckedDrawdownInputs::From({45, 1000, 2, 1, tumblestat::Sizing::Fixed, 15});
  const tumblestat::DrawdownReport report = tumblestat::ComputeDrawdown(inputs);
  EXPECT_EQ(shown->report.drawdownReachesLimit, report.drawdownReachesLimit);
  EXPECT_EQ(shown->report.boundPercent, report.boundPercent);
  EXPECT_EQ(Heading(w.window),
            QString::fromStdString(DrawdownInputsLine(inputs, tumblestat::Separators{})));
  auto* table = w.window.findChild<QTableWidget*>("tBounds");
  EXPECT_FALSE(table->isColumnHidden(2));  // fixed stakes: also in stakes
  EXPECT_EQ(table->item(0, 2)->text(), QString::fromStdString(FormatReal(
                                           report.boundStakes[0], tumblestat::RealNotation::Number,
                                           2, 18, tumblestat::Separators{})) +
                                           " R");
  // The distribution chart holds the engine's points, in percent.
  QChart* chart = w.window.findChild<QChartView*>("cvDrawdown")->chart();
  const auto* curve = qobject_cast<QLineSeries*>(chart->series().front());
  ASSERT_TRUE(curve);
  ASSERT_EQ(curve->count(), static_cast<int>(report.distribution.size()));
  EXPECT_DOUBLE_EQ(curve->at(5).y(), static_cast<double>(report.distribution[5].atLeast * 100));
}

TEST(DrawdownWindowLayout, TheTableShowsWholeAtTheSmallestSize) {
  Window w;
  w.window.resize(w.window.minimumSize());
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.ShowSeries(TrialSeries::Checked(45, 1000));
  auto* table = w.window.findChild<QTableWidget*>("tBounds");
  for (int sizing : {0, 1}) {
    w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(sizing);
    Settle(w.window);
    ASSERT_TRUE(w.window.Figures());
    // The header lays its sections out after a resize, a moment later.
    (void)QTest::qWaitFor([&] { return bool(TableShowsWhole(*table)); }, kLayoutWaitMs);
    EXPECT_EQ(w.window.size(), w.window.minimumSize());
    EXPECT_TRUE(TableShowsWhole(*table)) << "sizing " << sizing;
  }
}

// No text in either chart drawn with an ellipsis, at the smallest size,
// for the win and loss and with the table's editor on show.
void TheChartsSayEveryWord() {
  for (const auto outcomes : {DrawdownWindow::Outcomes::WinLoss, DrawdownWindow::Outcomes::Table}) {
    Window w;
    w.window.SetOutcomes(outcomes);
    w.window.resize(w.window.minimumSize());
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.window.ShowSeries(TrialSeries::Checked(45, 10000));
    for (int sizing : {0, 1}) {
      w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(sizing);
      Settle(w.window);
      ASSERT_TRUE(w.window.CurrentFigures());
      for (const char* name : {"cvEquity", "cvDrawdown"}) {
        const auto* view = w.window.findChild<QChartView*>(name);
        (void)QTest::qWaitFor([&] { return CutShortTexts(*view).isEmpty(); }, kLayoutWaitMs);
        EXPECT_TRUE(CutShortTexts(*view).isEmpty())
            << name << ", outcomes " << static_cast<int>(outcomes) << ", sizing " << sizing << ": "
            << CutShortTexts(*view).join(" | ").toStdString();
      }
    }
  }
}

// At its smallest, the window's charts still say every word: no axis
// label, title or legend entry is cut short, the trials reaching 10,000,
// in the test platform's type and in a desktop's larger one.
TEST(DrawdownWindowLayout, TheChartsSayEveryWordAtTheSmallestSize) {
  const QFont before = QApplication::font();
  QFont larger = before;
  larger.setPointSizeF(before.pointSizeF() * 1.2);
  for (const QFont& font : {before, larger}) {
    SCOPED_TRACE(font.pointSizeF());
    QApplication::setFont(font);
    TheChartsSayEveryWord();
  }
  QApplication::setFont(before);
}

TEST(DrawdownWindowFigures, TooltipsGiveTheExactFiguresUnderTheCursor) {
  const auto inputs =
      tumblestat::CheckedDrawdownInputs::From({45, 1000, 1.5, 1, tumblestat::Sizing::Fraction, 20});
  const tumblestat::DrawdownReport report = tumblestat::ComputeDrawdown(inputs);
  const QLocale c(QLocale::C);
  const tumblestat::DrawdownPoint& point = report.distribution[40];
  EXPECT_EQ(
      tumblestat::DrawdownToolTip(tumblestat::GameCurve(inputs, report),
                                  static_cast<double>(point.percent) + 1e-6, c),
      QString::fromStdString("A drawdown of " + tumblestat::PercentText(point.percent, 2, {}) +
                             " or more: " + tumblestat::ChanceText(point.atLeast, {})));
  const tumblestat::EquityPoint& at = report.equity[100];
  const QStringList lines =
      tumblestat::EquityToolTip(tumblestat::GameFan(report, {}), at.trial + 0.3, c).split('\n');
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("After %1 trials").arg(at.trial));
  EXPECT_EQ(lines[3],
            QString::fromStdString("50%: " + tumblestat::PercentText(at.balance[2] * 100, 2, {}) +
                                   " of the start"));
}

struct Refusal {
  const char* field;
  const char* text;
  const char* message;
};

class DrawdownWindowRefuses : public testing::TestWithParam<Refusal> {};

// Out of range is refused where it shows, never clamped: the text stays as
// typed, also after the focus moves on. The last figures stay on show,
// greyed, under the refusal.
TEST_P(DrawdownWindowRefuses, InputOutsideItsRange) {
  Window w;
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.ShowSeries(TrialSeries::Checked(45, 500));
  Settle(w.window);
  NumericEdit* field = Field(w.window, GetParam().field);
  Type(field, GetParam().text);
  QTest::keyClick(field, Qt::Key_Tab);
  Settle(w.window);
  EXPECT_EQ(field->text(), GetParam().text);
  EXPECT_EQ(Page(w.window), w.window.findChild<QWidget*>("pgFigures"));
  EXPECT_FALSE(w.window.findChild<QWidget*>("pgFigures")->isEnabled());
  EXPECT_EQ(StatusText(w.window), GetParam().message);
  EXPECT_FALSE(field->styleSheet().isEmpty());  // marked
  EXPECT_EQ(w.window.Figures(), nullptr);
  EXPECT_FALSE(w.window.findChild<QPushButton*>("bbCopy")->isEnabled());
  // Mended, it computes again and the mark goes.
  Type(field, "2");
  Settle(w.window);
  EXPECT_TRUE(w.window.Figures());
  EXPECT_TRUE(field->styleSheet().isEmpty());
  EXPECT_EQ(StatusText(w.window), "");
  EXPECT_TRUE(w.window.findChild<QWidget*>("pgFigures")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DrawdownWindowRefuses,
    testing::Values(
        Refusal{"ePayoff", "200", "Payoff ratio 200 is outside the allowed range 0.01 to 100."},
        Refusal{"ePayoff", "0", "Payoff ratio 0 is outside the allowed range 0.01 to 100."},
        Refusal{"eRisk", "60", "Risk per trial 60 is outside the allowed range 0.1 to 50."},
        Refusal{"eLimit", "99.5", "Loss limit 99.5 is outside the allowed range 1 to 99."},
        Refusal{"eLimit", "", "Loss limit: '' is not a number."},
        Refusal{"ePayoff", "1.1234567", "Payoff ratio 1.1234567 has more than 6 decimals."},
        Refusal{"eMaxChance", "100",
                "Chance allowed 100 is outside the allowed range 0.01 to 99."}));

// The largest risk with at most the chance allowed of this drawdown: the
// command line's answer, for the game and for a table; Use it puts it in
// the risk field, whose figures then keep the chance.
TEST(DrawdownWindowSafeRisk, IsTheCommandLinesAnswerAndUseItSetsTheRisk) {
  Window w;
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.ShowSeries(TrialSeries::Checked(55, 500));
  Type(Field(w.window, "ePayoff"), "2");
  Type(Field(w.window, "eMaxChance"), "5");
  Settle(w.window);
  auto* answer = w.window.findChild<QLabel*>("lSafeRisk");
  EXPECT_EQ(answer->text(), "1.8261%");
  EXPECT_EQ(answer->toolTip(), "The chance at 1.8261%: 4.5682%;\nat 1.8262%: 5.0957%");
  QTest::mouseClick(w.window.findChild<QPushButton*>("bbUseSafeRisk"), Qt::LeftButton);
  EXPECT_EQ(Field(w.window, "eRisk")->text(), "1.8261");
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  EXPECT_LE(w.window.Figures()->report.drawdownReachesLimit, 0.05L);
  EXPECT_NEAR(w.window.Figures()->report.drawdownReachesLimit, 0.045682L, 1e-6L);
  // The same line in what Copy gives.
  w.window.bbCopyClick();
  EXPECT_TRUE(QApplication::clipboard()->text().contains(
      "The largest risk with at most 5.0% chance of a drawdown of 20.0% or more from a peak: "
      "1.8261% of the balance (to 0.0001%)"));

  // A table with a fixed stake: exact to a millionth of a percent.
  w.window.SetOutcomes(DrawdownWindow::Outcomes::Table);
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(1);
  Settle(w.window);
  EXPECT_EQ(answer->text(), "0.518134%");
  EXPECT_TRUE(w.window.findChild<QPushButton*>("bbUseSafeRisk")->isEnabled());
  // A share of the balance over a table: bracketed, as the command line's
  // answer (0.5657 %) is, with the brackets' half-gaps in the tooltip.
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(0);
  Settle(w.window);
  EXPECT_EQ(answer->text(), "0.5657%");
  EXPECT_TRUE(answer->toolTip().startsWith("The chance at 0.5657%: "))
      << answer->toolTip().toStdString();
  EXPECT_TRUE(answer->toolTip().contains(" percentage points")) << answer->toolTip().toStdString();
  EXPECT_TRUE(w.window.findChild<QPushButton*>("bbUseSafeRisk")->isEnabled());
}

TEST(DrawdownWindowWork, CancelStopsTheComputationAndSaysSo) {
  DrawdownWindow window;
  window.SetInputDelay(std::chrono::milliseconds(0));
  window.SetQuickResultWait(std::chrono::milliseconds(0));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Type(Field(window, "eRisk"), "0.1");
  const int stopped = DrawdownWindow::StoppedWorks();
  window.ShowSeries(SlowSeries());
  EXPECT_EQ(ProblemText(window), "Computing the drawdown...");
  auto* cancel = window.findChild<QPushButton*>("bbCancel");
  // The Cancel button comes after a moment, not at once.
  EXPECT_FALSE(cancel->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible(); }, 5000));
  QTest::mouseClick(cancel, Qt::LeftButton);
  Settle(window);
  // The worker saw the stop and ended; nothing comes of it.
  EXPECT_EQ(DrawdownWindow::StoppedWorks(), stopped + 1);
  EXPECT_EQ(window.Figures(), nullptr);
  EXPECT_TRUE(ProblemText(window).startsWith("Stopped."));
}

// With figures on show, Cancel keeps them, greyed and marked as not current.
TEST(DrawdownWindowWork, CancelKeepsTheLastFiguresGreyed) {
  Window w;
  w.window.ShowSeries(TrialSeries::Checked(45, 300));
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  Type(Field(w.window, "eRisk"), "0.1");
  w.window.ShowSeries(SlowSeries());
  w.window.bbCancelClick();
  Settle(w.window);
  EXPECT_EQ(w.window.Figures(), nullptr);
  EXPECT_EQ(Page(w.window), w.window.findChild<QWidget*>("pgFigures"));
  EXPECT_FALSE(w.window.findChild<QWidget*>("pgFigures")->isEnabled());
  EXPECT_TRUE(StatusText(w.window).startsWith("Stopped."));
}

// A slow input followed by a fast one: only the fast one's figures show.
TEST(DrawdownWindowWork, NoResultOfAnOlderInputIsShown) {
  Window w;
  Type(Field(w.window, "eRisk"), "0.1");
  w.window.ShowSeries(SlowSeries());
  EXPECT_EQ(w.window.Figures(), nullptr);
  w.window.ShowSeries(TrialSeries::Checked(45, 300));
  // Idle: the slow work has ended and can no longer hand anything over.
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  EXPECT_EQ(w.window.Figures()->inputs.series().trials(), 300);
  EXPECT_TRUE(Heading(w.window).startsWith("Drawdown over 300 trials"));
}

// An input typed stops the work in progress at once, not when typing
// pauses: the worker itself sees the stop.
TEST(DrawdownWindowWork, AnInputChangeStopsTheWorkAtOnce) {
  Window w;
  w.window.SetInputDelay(std::chrono::milliseconds(60000));  // typing "never" pauses
  Type(Field(w.window, "eRisk"), "0.1");
  const int stopped = DrawdownWindow::StoppedWorks();
  w.window.ShowSeries(SlowSeries());
  QTest::keyClicks(Field(w.window, "ePayoff"), "5");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return DrawdownWindow::StoppedWorks() == stopped + 1; }, kLongWaitMs));
  EXPECT_EQ(w.window.Figures(), nullptr);
  EXPECT_FALSE(w.window.Idle());  // the new inputs wait to be read
}

class WithTheMainWindow : public testing::Test {
 protected:
  void SetUp() override {
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
  }
  NumericEdit* MainField(const char* name) { return main.findChild<NumericEdit*>(name); }
  DrawdownWindow* Open() {
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    DrawdownWindow* window = main.Drawdown();
    if (window) {
      window->SetInputDelay(std::chrono::milliseconds(0));
      Settle(*window);
    }
    return window;
  }
  TfrmMain main;
};

TEST_F(WithTheMainWindow, CtrlShiftDOpensOneWindowAndEscapeClosesOnlyIt) {
  auto* action = main.findChild<QAction*>("DrawdownandRuin1");
  EXPECT_EQ(action->text(), "&Drawdown and Ruin...");
  EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+Shift+D"));
  DrawdownWindow* window = Open();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Drawdown and Ruin");
  EXPECT_FALSE(window->isModal());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(Heading(*window).startsWith("Drawdown over 10,000 trials at a 50.0% win"));
  const QRect place = window->geometry();
  QTest::keyClick(Field(*window, "ePayoff"), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(Open(), window);  // the same window, where it was
  EXPECT_EQ(window->geometry(), place);
}

TEST_F(WithTheMainWindow, FollowsCalculateAndSaysWhyWhenItCannot) {
  DrawdownWindow* window = Open();
  ASSERT_TRUE(window);
  Type(MainField("eWinProb"), "45");
  Type(MainField("eTrials"), "2000");
  QTest::keyClick(MainField("eTrials"), Qt::Key_Return);
  Settle(*window);
  ASSERT_TRUE(window->Figures());
  EXPECT_EQ(window->Figures()->inputs.series().trials(), 2000);
  EXPECT_TRUE(Heading(*window).startsWith("Drawdown over 2,000 trials at a 45.0% win"));

  // A refused Calculate leaves it as it was; the main window's box says why.
  Type(MainField("eWinProb"), "150");
  const auto box =
      AnswerMessageBox([&] { QTest::keyClick(MainField("eWinProb"), Qt::Key_Return); });
  ASSERT_TRUE(box);
  ASSERT_TRUE(window->Figures());
  EXPECT_EQ(window->Figures()->inputs.series().trials(), 2000);
}

// Opened before any Calculate, it takes the main window's fields, and says
// why when they cannot be calculated.
TEST_F(WithTheMainWindow, FieldsThatCannotBeCalculatedShowWhy) {
  Type(MainField("eWinProb"), "150");
  DrawdownWindow* window = Open();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Figures(), nullptr);
  EXPECT_EQ(ProblemText(*window), "Win probability must be between 0 and 100.");
  EXPECT_FALSE(window->findChild<QPushButton*>("bbSaveChart")->isEnabled());
}

TEST_F(WithTheMainWindow, RiskIsOneSettingForBothWindows) {
  DrawdownWindow* drawdown = Open();
  ASSERT_TRUE(drawdown);
  main.LongestLosingRun1Click();
  auto* longest = main.Distribution()->findChild<NumericEdit*>("eRisk");
  Type(drawdown->RiskField(), "2.5");
  EXPECT_EQ(longest->text(), "2.5");
  Type(longest, "0.5");
  EXPECT_EQ(drawdown->RiskField()->text(), "0.5");
  Settle(*drawdown);
  ASSERT_TRUE(drawdown->Figures());
  EXPECT_EQ(drawdown->Figures()->inputs.riskPercent(), 0.5L);
}

// While a long computation runs, the main window takes keys as they come:
// a key typed there is handled while the work is still going on.
TEST_F(WithTheMainWindow, TheMainWindowKeepsWorkingMeanwhile) {
  DrawdownWindow* window = Open();
  ASSERT_TRUE(window);
  Type(window->RiskField(), "0.1");
  Settle(*window);
  window->SetQuickResultWait(std::chrono::milliseconds(0));
  Type(MainField("eTrials"), "100000");
  QTest::keyClick(MainField("eTrials"), Qt::Key_Return);  // W 50, 100000 trials: seconds
  ASSERT_FALSE(window->Idle());
  bool typed = false, stillWorking = false;
  QTimer::singleShot(0, &main, [&] {
    Type(MainField("eMin"), "7");
    typed = true;
    stillWorking = !window->Idle();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return typed; }, 5000));
  EXPECT_TRUE(stillWorking);
  EXPECT_EQ(MainField("eMin")->text(), "7");
  window->bbCancelClick();
  Settle(*window);
}

TEST(DrawdownWindowExport, ChartsCopyAndCsvCarryTheInputs) {
  QTemporaryDir dir;
  Window w;
  w.window.resize(1000, 760);
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.ShowSeries(TrialSeries::Checked(45, 500));
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  const QString inputs = QString::fromStdString(
      DrawdownInputsLine(w.window.Figures()->inputs, tumblestat::Separators{}));

  w.window.SaveChart(dir.filePath("charts.png"), DrawdownWindow::ChartFormat::Png);
  const QImage png(dir.filePath("charts.png"));
  ASSERT_FALSE(png.isNull());
  const QSize equity = w.window.findChild<QChartView*>("cvEquity")->size();
  const QSize drawdown = w.window.findChild<QChartView*>("cvDrawdown")->size();
  EXPECT_EQ(png.width(), (equity.width() + drawdown.width()) * w.window.devicePixelRatio());
  EXPECT_GT(png.height(), std::max(equity.height(), drawdown.height()));
  std::set<QRgb> colours;
  for (int y = 0; y < png.height(); y += 7) {
    for (int x = 0; x < png.width(); x += 7) colours.insert(png.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 20u);  // bands, lines and text, not a blank page

  w.window.SaveChart(dir.filePath("charts.svg"), DrawdownWindow::ChartFormat::Svg);
  QSvgRenderer svg(dir.filePath("charts.svg"));
  EXPECT_TRUE(svg.isValid());
  QFile svgFile(dir.filePath("charts.svg"));
  ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
  const QString svgText = QString::fromUtf8(svgFile.readAll());
  EXPECT_TRUE(svgText.contains("Drawdown over 500 trials")) << "the title line is in the file";

  w.window.bbCopyClick();
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  EXPECT_EQ(lines[0], inputs);
  EXPECT_TRUE(lines.contains("Confidence\tMaximum drawdown (%)"));

  w.window.ExportCsv(dir.filePath("drawdown.csv"));
  QFile csv(dir.filePath("drawdown.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().toStdString(),
            DrawdownCsv(w.window.Figures()->inputs, w.window.Figures()->report));
}

TEST(DrawdownWindowExport, CsvReadsBackInLibreOffice) {
  SKIP_WITHOUT_PROGRAM("soffice");
  QTemporaryDir dir;
  Window w;
  w.window.ShowSeries(TrialSeries::Checked(45, 400));
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  const QString path = dir.filePath("Drawdown.csv");
  w.window.ExportCsv(path);
  const auto read = ReadCsvWithLibreOffice(path);
  const auto& points = w.window.Figures()->report.distribution;
  ASSERT_EQ(read.size(), points.size() + 1);
  EXPECT_EQ(read[0], (QStringList{"win", "trials", "payoff", "risk", "sizing", "limit",
                                  "drawdown_percent", "p_at_least"}));
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(read[i + 1][4], "fraction");
    EXPECT_NEAR(read[i + 1][6].toDouble(), static_cast<double>(points[i].percent),
                1e-12 * static_cast<double>(points[i].percent));
    EXPECT_NEAR(read[i + 1][7].toDouble(), static_cast<double>(points[i].atLeast), 6e-11);
  }
}

// A dark palette gives both windows' charts the dark theme.
TEST(DrawdownWindowLooks, ChartsFollowADarkPalette) {
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::WindowText, Qt::white);
  QApplication::setPalette(dark);
  Window w;
  DistributionWindow longest;
  w.window.ShowSeries(TrialSeries::Checked(45, 300));
  Settle(w.window);
  EXPECT_EQ(w.window.findChild<QChartView*>("cvEquity")->chart()->theme(), QChart::ChartThemeDark);
  EXPECT_EQ(longest.findChild<QChartView*>("chartView")->chart()->theme(), QChart::ChartThemeDark);
  QApplication::setPalette(before);
  QApplication::processEvents();
  EXPECT_EQ(w.window.findChild<QChartView*>("cvDrawdown")->chart()->theme(),
            QChart::ChartThemeLight);
}

// Brackets wide enough to see are drawn as a band around the middles,
// never past 0 or 100 % (and kept out of the legend, which holds four
// entries); narrow ones leave the chart as it was.
TEST(DrawdownWindowLooks, WideBracketsShowAsABandAroundTheCurve) {
  tumblestat::DrawdownCurve curve;
  curve.sizing = tumblestat::Sizing::Fraction;
  curve.limitPercent = 20;
  curve.points = {{0, 1}, {10, 0.9L}, {20, 0.4L}, {30, 0.02L}};
  curve.bound95 = 25;
  curve.bound99 = 30;
  const auto bandOf = [](QChart& chart) -> QAreaSeries* {
    for (QAbstractSeries* series : chart.series()) {
      if (series->name() == "bracket") return qobject_cast<QAreaSeries*>(series);
    }
    return nullptr;
  };
  QChart narrow;
  curve.halfGaps = {0, 1e-4L, 4e-3L, 1e-5L};
  tumblestat::FillDrawdownChart(narrow, curve);
  EXPECT_FALSE(bandOf(narrow));
  QChart wide;
  curve.halfGaps = {0, 0.2L, 0.31L, 0.05L};
  tumblestat::FillDrawdownChart(wide, curve);
  QAreaSeries* band = bandOf(wide);
  ASSERT_TRUE(band);
  const QList<QPointF> high = band->upperSeries()->points(), low = band->lowerSeries()->points();
  EXPECT_EQ(high, (QList<QPointF>{{0, 100}, {10, 100}, {20, 71}, {30, 7}}));
  ASSERT_EQ(low.size(), 4);
  EXPECT_DOUBLE_EQ(low[1].y(), 70);
  EXPECT_DOUBLE_EQ(low[2].y(), 9);
  EXPECT_DOUBLE_EQ(low[3].y(), 0);
  for (QLegendMarker* marker : wide.legend()->markers(band)) EXPECT_FALSE(marker->isVisible());
  // The curve itself is still the first series, the middles.
  const auto* line = qobject_cast<QLineSeries*>(wide.series().front());
  ASSERT_TRUE(line);
  EXPECT_DOUBLE_EQ(line->at(2).y(), 40);
}

TEST(DrawdownWindowLooks, LogScaleOnlyWhereTheBalanceStaysPositive) {
  Window w;
  Type(Field(w.window, "ePayoff"), "2");
  Type(Field(w.window, "eRisk"), "10");
  w.window.ShowSeries(TrialSeries::Checked(50, 500));  // a fan over many tenfolds
  Settle(w.window);
  auto* log = w.window.findChild<QCheckBox*>("cbLogScale");
  EXPECT_TRUE(log->isEnabled());
  QChart* equity = w.window.findChild<QChartView*>("cvEquity")->chart();
  EXPECT_TRUE(qobject_cast<QLogValueAxis*>(equity->axes(Qt::Vertical).front()));
  QTest::mouseClick(log, Qt::LeftButton);
  EXPECT_FALSE(qobject_cast<QLogValueAxis*>(equity->axes(Qt::Vertical).front()));
  QTest::mouseClick(log, Qt::LeftButton);
  // Fixed stakes of 30 %: the balance goes below zero, so no log scale.
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(1);
  Type(Field(w.window, "eRisk"), "30");
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  EXPECT_FALSE(log->isEnabled());
}

// A fan that spans less than a tenfold would show one label on a log scale
// (a fixed stake of 1 %: 80 to 160 % of the start): it reads on a straight
// one, with round labels, whatever the box says.
TEST(DrawdownWindowLooks, ANarrowFanIsReadableWithTheLogScaleTicked) {
  Window w;
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(1);
  Type(Field(w.window, "eLimit"), "10");
  w.window.ShowSeries(TrialSeries::Checked(50, 100));
  Settle(w.window);
  ASSERT_TRUE(w.window.findChild<QCheckBox*>("cbLogScale")->isChecked());
  QChart* equity = w.window.findChild<QChartView*>("cvEquity")->chart();
  auto* axis = qobject_cast<QValueAxis*>(equity->axes(Qt::Vertical).front());
  ASSERT_TRUE(axis);
  EXPECT_GE(axis->tickCount(), 3);
  EXPECT_LE(axis->min(), 100);
  EXPECT_GE(axis->max(), 100);
}

// The legends keep their size however often the charts are filled again
// (each new computation fills them).
TEST(DrawdownWindowLooks, TheLegendsKeepTheirSize) {
  Window w;
  // Laid out first: a legend is fitted to its chart's width at each fill,
  // and a window not yet shown may still change it between fills.
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.ShowSeries(TrialSeries::Checked(45, 200));
  Settle(w.window);
  const auto sizes = [&] {
    QList<qreal> out;
    for (const char* name : {"cvEquity", "cvDrawdown"}) {
      out << w.window.findChild<QChartView*>(name)->chart()->legend()->font().pointSizeF();
    }
    return out;
  };
  const QList<qreal> first = sizes();
  for (int limit = 11; limit <= 20; ++limit) {
    Type(Field(w.window, "eLimit"), QString::number(limit));
    Settle(w.window);
  }
  EXPECT_EQ(sizes(), first);
  EXPECT_GT(first.front(), 4);
}

}  // namespace

// A trader's own outcomes: the table typed in the window and a trade list
// loaded into it give what the command line gives for the same inputs.
namespace outcomes {

using Outcomes = DrawdownWindow::Outcomes;

QTableWidget* OutcomeTable(DrawdownWindow& window) {
  return window.findChild<QTableWidget*>("tOutcomes");
}

void SetCell(DrawdownWindow& window, int row, int column, const QString& text) {
  OutcomeTable(window)->item(row, column)->setText(text);
}

// A journal in money: one R is the mean loss.
QString WriteTrades(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

const QByteArray kJournal =
    "date,pnl\n1,250\n2,-120\n3,-95\n4,410\n5,-130\n6,80\n7,-110\n8,-100\n9,520\n10,-140\n"
    "11,30\n12,-90\n";

TEST(DrawdownWindowOutcomes, ATableGivesTheCommandLinesFigures) {
  struct Case {
    int sizingIndex;
    tumblestat::Sizing sizing;
  };
  for (const Case c : {Case{1, tumblestat::Sizing::Fixed}, Case{0, tumblestat::Sizing::Fraction}}) {
    Window w;
    w.window.SetOutcomes(Outcomes::Table);
    w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(c.sizingIndex);
    w.window.ShowSeries(TrialSeries::Checked(45, 300));
    Settle(w.window);
    const TableDrawdownFigures* shown = w.window.TableFigures();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(w.window.Figures());
    const tumblestat::TableSource source{tumblestat::OutcomeTable::Parse("2:28,0.2:20,-1:52"),
                                         std::nullopt, ""};
    const auto inputs = tumblestat::CheckedTableInputs::From(300, 1, c.sizing, 20);
    const tumblestat::TableDrawdownReport report = ComputeTableDrawdown(source.table, inputs);
    EXPECT_EQ(Heading(w.window), QString::fromStdString(TableDrawdownInputsLine(
                                     source, inputs, tumblestat::Separators{})));
    EXPECT_EQ(shown->Csv(), TableDrawdownCsv(source, inputs, report));
    const QString summary = w.window.findChild<QLabel*>("lSummary")->text();
    for (const std::string& line :
         TableDrawdownFigureLines(inputs, report, tumblestat::Separators{})) {
      EXPECT_TRUE(summary.contains(QString::fromStdString(line))) << line;
    }
    // The bounds: in R beside the percent for a fixed stake only, and as
    // the range they lie in where bracketed.
    auto* bounds = w.window.findChild<QTableWidget*>("tBounds");
    EXPECT_EQ(bounds->isColumnHidden(2), c.sizing == tumblestat::Sizing::Fraction);
    EXPECT_EQ(bounds->item(2, 1)->text().toStdString(),
              TableBoundDepthText(inputs, report, 2, tumblestat::Separators{}));
    // The charts: the distribution as computed, and a fan of the balance's
    // percentiles, sample paths and the line the edge gives.
    QChart* chart = w.window.findChild<QChartView*>("cvDrawdown")->chart();
    const auto* curve = qobject_cast<QLineSeries*>(chart->series().front());
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->count(), static_cast<int>(report.distribution.size()));
    EXPECT_DOUBLE_EQ(curve->at(3).y(), static_cast<double>(report.distribution[3].atLeast * 100));
    QStringList names;
    for (QAbstractSeries* series : w.window.findChild<QChartView*>("cvEquity")->chart()->series()) {
      if (!series->name().isEmpty()) names << series->name();
    }
    EXPECT_EQ(names, (QStringList{"5-95%", "25-75%",
                                  c.sizing == tumblestat::Sizing::Fixed ? "expected" : "growth",
                                  "start"}));
    // Each percentile in the tooltip, as the range its bracket leaves
    // where that shows.
    const QLocale locale(QLocale::C);
    const tumblestat::EquityPoint &top = report.equity[150], &bottom = report.equityLow[150];
    const QStringList tip = EquityToolTip(shown->fan, top.trial, locale).split('\n');
    ASSERT_EQ(tip.size(), 6);
    const std::string high = tumblestat::PercentText(top.balance[4] * 100, 2, {});
    const std::string low = tumblestat::PercentText(bottom.balance[4] * 100, 2, {});
    EXPECT_EQ(tip[5].toStdString(),
              "95%: " + (low == high ? high : low + " to " + high) + " of the start");
    EXPECT_EQ(low != high, c.sizing == tumblestat::Sizing::Fraction);
  }
}

struct TableRefusal {
  const char* name;
  int row, column;
  const char* text;
  int sizingIndex;
  const char* message;  // in the window's problem or status line
  const char* sum;      // under the table's buttons
};

class DrawdownWindowRefusesATable : public testing::TestWithParam<TableRefusal> {};

// A table that cannot be computed says why where the figures are, and the
// last figures stay, greyed, as for a field.
TEST_P(DrawdownWindowRefusesATable, SayingWhy) {
  const TableRefusal& c = GetParam();
  Window w;
  w.window.SetOutcomes(Outcomes::Table);
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(c.sizingIndex);
  w.window.ShowSeries(TrialSeries::Checked(45, 200));
  Settle(w.window);
  ASSERT_TRUE(w.window.TableFigures());
  SetCell(w.window, c.row, c.column, QString::fromUtf8(c.text));
  Settle(w.window);
  EXPECT_FALSE(w.window.CurrentFigures());
  EXPECT_TRUE(StatusText(w.window).contains(QString::fromUtf8(c.message)))
      << StatusText(w.window).toStdString();
  EXPECT_EQ(w.window.findChild<QLabel*>("lOutcomeSum")->text(), QString::fromUtf8(c.sum));
  // Mended, the figures come back.
  SetCell(w.window, 0, 0, "2");
  SetCell(w.window, 0, 1, "28");
  Settle(w.window);
  EXPECT_TRUE(w.window.TableFigures());
  EXPECT_EQ(w.window.findChild<QLabel*>("lOutcomeSum")->text(), "Sum 100%");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawdownWindowRefusesATable,
    testing::Values(
        TableRefusal{"SumNot100", 0, 1, "26", 1, "The chances sum to 98%, not 100%",
                     "Sum 98%, not 100%"},
        TableRefusal{"NotANumber", 0, 0, "two", 1, "Row 1: the result \"two\" is not a number",
                     "Sum 100%"},
        TableRefusal{"TooManyDecimals", 0, 0, "2.00001", 1,
                     "Row 1: the result \"2.00001\" has more than 4 decimals", "Sum 100%"},
        TableRefusal{"TakesTheWholeBalance", 0, 0, "-100", 0,
                     "The outcome -100 R would take the whole balance or more at a stake of 1% "
                     "of it",
                     "Sum 100%"}),
    [](const testing::TestParamInfo<TableRefusal>& info) { return std::string(info.param.name); });

TEST(DrawdownWindowOutcomes, ATradeListLoadedShowsWhatWasReadAndItsFigures) {
  QTemporaryDir dir;
  const QString path = WriteTrades(dir, "journal.csv", kJournal);
  Window w;
  w.window.SetOutcomes(Outcomes::TradeList);
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(1);
  w.window.ShowSeries(TrialSeries::Checked(45, 250));
  Settle(w.window);
  EXPECT_TRUE(StatusText(w.window).contains("No trade list is loaded") ||
              ProblemText(w.window).contains("No trade list is loaded"));
  ASSERT_TRUE(w.window.LoadTradeList(path));
  Settle(w.window);
  const TableDrawdownFigures* shown = w.window.TableFigures();
  ASSERT_TRUE(shown);
  const tumblestat::TradeList read = tumblestat::ReadTradeListFile(path.toStdString());
  const tumblestat::TableSource source{read.outcomes, read, "journal.csv"};
  const auto inputs = tumblestat::CheckedTableInputs::From(250, 1, tumblestat::Sizing::Fixed, 20);
  EXPECT_EQ(shown->Csv(),
            TableDrawdownCsv(source, inputs, ComputeTableDrawdown(source.table, inputs)));
  EXPECT_EQ(Heading(w.window), QString::fromStdString(TableDrawdownInputsLine(
                                   source, inputs, tumblestat::Separators{})));
  const QString what = w.window.findChild<QLabel*>("lTrades")->text();
  EXPECT_TRUE(what.startsWith("journal.csv: 12 trades\n")) << what.toStdString();
  EXPECT_TRUE(what.contains("1 R = 112.14, the mean loss")) << what.toStdString();
  // The histogram: losses and wins, each trade counted once.
  QChart* histogram = w.window.findChild<QChartView*>("cvTrades")->chart();
  ASSERT_EQ(histogram->series().size(), 2);
  // A file that cannot be used is refused by name and line, and the list
  // already loaded stays, with its figures.
  const QString bad = WriteTrades(dir, "short.csv", "r\n1\n-1\n2\n");
  const auto box = AnswerMessageBox([&] { EXPECT_FALSE(w.window.LoadTradeList(bad)); });
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text.contains("short.csv")) << box->text.toStdString();
  EXPECT_TRUE(box->text.contains("10")) << box->text.toStdString();
  Settle(w.window);
  EXPECT_EQ(w.window.findChild<QLabel*>("lTrades")->text(), what);
  ASSERT_TRUE(w.window.TableFigures());
  EXPECT_EQ(w.window.TableFigures()->source.fileName, "journal.csv");
}

// A table or a trade list shows under the fields, not beside them: the
// window keeps its width (beside them, a loaded list once widened it by
// some 430 pixels, past a laptop's screen), and where the pane makes it
// taller at the screen's foot it moves up rather than off the screen.
TEST(DrawdownWindowOutcomes, ThePanesKeepTheWindowsWidthAndOnItsScreen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Window w;
  w.window.resize(w.window.minimumSize());
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  const QRect screen = w.window.screen()->availableGeometry();
  const int width = w.window.width();
  w.window.move(screen.right() + 1 - w.window.frameGeometry().width(),
                screen.bottom() + 1 - w.window.frameGeometry().height());
  ASSERT_TRUE(w.window.LoadTradeList(WriteTrades(dir, "journal.csv", kJournal)));
  for (const auto outcomes : {Outcomes::Table, Outcomes::TradeList, Outcomes::WinLoss}) {
    SCOPED_TRACE(static_cast<int>(outcomes));
    w.window.SetOutcomes(outcomes);
    QApplication::processEvents();
    EXPECT_EQ(w.window.minimumWidth(), width);
    EXPECT_EQ(w.window.width(), width);
    const QRect frame = w.window.frameGeometry();
    EXPECT_GE(frame.top(), screen.top());
    EXPECT_GE(frame.left(), screen.left());
    if (frame.height() <= screen.height()) {
      EXPECT_LE(frame.bottom(), screen.bottom());
    }
    EXPECT_LE(frame.right(), screen.right());
  }
}

}  // namespace outcomes
