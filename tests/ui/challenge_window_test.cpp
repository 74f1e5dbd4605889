// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The challenge window on the offscreen platform: the figures of the
// command line for the inputs typed, the worker (a slow input overtaken by
// a fast one), the sweep chart choosing a risk, the outcomes shared with
// the drawdown window, and its exports.
#include "ui/ChallengeWindow.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/widgets/numericedit.h"
#include "stats/text/challengetext.h"
#include "tests/support/headerfit.h"
#include "ui/ChallengeCharts.h"
#include "ui/DrawdownWindow.h"
#include "ui/main.h"

namespace {

using tumblestat::NumericEdit;
using tumblestat::TrialSeries;

constexpr int kLongWaitMs = 600000;

NumericEdit* Field(QWidget& window, const char* name) {
  return window.findChild<NumericEdit*>(name);
}

void Type(NumericEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

void Settle(ChallengeWindow& window) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle() && window.SweepIdle(); }, kLongWaitMs));
}

struct Window {
  Window() {
    window.SetInputDelay(std::chrono::milliseconds(0));
    window.SetQuickResultWait(std::chrono::milliseconds(0));
  }
  ChallengeWindow window;
};

struct Case {
  const char* name;
  const char* payoff;
  const char* risk;
  const char* target;
  const char* maxLoss;
  int rule;           // the list's place: static, trailing, trailing to the start
  const char* daily;  // nullptr: no daily loss
  const char* perDay;
  const char* trials;
  const char* fee;      // "": none
  const char* account;  // "": none
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class ChallengeWindowFigures : public testing::TestWithParam<Case> {};

// What the window shows for the inputs typed is what the command line
// prints for them.
TEST_P(ChallengeWindowFigures, AreTheCommandLinesForTheInputsTyped) {
  const Case& c = GetParam();
  Window w;
  w.window.ShowSeries(TrialSeries::Checked(50, 10000));
  Type(Field(w.window, "ePayoff"), c.payoff);
  Type(Field(w.window, "eRisk"), c.risk);
  Type(Field(w.window, "eTarget"), c.target);
  Type(Field(w.window, "eMaxLoss"), c.maxLoss);
  w.window.findChild<QComboBox*>("cbRule")->setCurrentIndex(c.rule);
  w.window.findChild<QCheckBox*>("chkDailyLoss")->setChecked(c.daily != nullptr);
  if (c.daily) {
    Type(Field(w.window, "eDailyLoss"), c.daily);
    Type(Field(w.window, "ePerDay"), c.perDay);
  }
  Type(Field(w.window, "eTrials"), c.trials);
  Type(Field(w.window, "eFee"), c.fee);
  Type(Field(w.window, "eAccount"), c.account);
  Settle(w.window);
  const ChallengeFigures* shown = w.window.Figures();
  ASSERT_TRUE(shown);

  tumblestat::ChallengeInputs in;
  in.trials = std::stold(c.trials);
  in.riskPercent = std::stold(c.risk);
  in.targetPercent = std::stold(c.target);
  in.maxLossPercent = std::stold(c.maxLoss);
  in.rule = static_cast<tumblestat::LossRule>(c.rule);
  if (c.daily) {
    in.dailyLossPercent = std::stold(c.daily);
    in.perDay = std::stold(c.perDay);
  }
  if (*c.fee) in.fee = std::stold(c.fee);
  if (*c.account) in.account = std::stold(c.account);
  const auto rules = tumblestat::ChallengeRules::From(in);
  const tumblestat::ChallengeSource source{
      {tumblestat::OutcomeTable::WinLoss("50", c.payoff), std::nullopt, ""},
      50.0L,
      std::stold(c.payoff)};
  const auto report = tumblestat::ComputeChallenge(source.table.table, rules);
  EXPECT_EQ(ChallengeJson(shown->source, shown->rules, shown->report),
            ChallengeJson(source, rules, report));
  const QString summary = w.window.findChild<QLabel*>("lSummary")->text();
  for (const std::string& line : ChallengeFigureLines(rules, report, tumblestat::Separators{})) {
    EXPECT_TRUE(summary.contains(QString::fromStdString(line))) << line;
  }
  EXPECT_EQ(w.window.findChild<QLabel*>("lHeading")->text(),
            QString::fromStdString(ChallengeInputsLine(source, rules, tumblestat::Separators{})));
  // The sweep follows, off the GUI thread, with its best risk said.
  const tumblestat::SweepReport* sweep = w.window.Sweep();
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->points.size(), 100u);
  EXPECT_TRUE(summary.contains("The best risk ") ||
              w.window.findChild<QLabel*>("lSummary")->text().contains("The best risk "));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChallengeWindowFigures,
    testing::Values(Case{"Static", "2", "1", "10", "5", 0, nullptr, "", "200", "", ""},
                    Case{"TrailingWithAFeeAndAnAccount", "1.5", "0.5", "8", "6", 1, nullptr, "",
                         "500", "150", "25000"},
                    Case{"TrailingToStartDaily", "2", "1", "10", "5", 2, "2", "3", "200", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A slow input followed by a fast one: only the fast one's figures show.
TEST(ChallengeWindowWork, NoResultOfAnOlderInputIsShown) {
  Window w;
  w.window.ShowSeries(TrialSeries::Checked(50, 10000));
  Type(Field(w.window, "ePayoff"), "1");
  Type(Field(w.window, "eRisk"), "0.1");
  w.window.findChild<QComboBox*>("cbRule")->setCurrentIndex(1);
  Type(Field(w.window, "eTrials"), "100000");
  EXPECT_EQ(w.window.Figures(), nullptr);
  Type(Field(w.window, "eTrials"), "300");
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  EXPECT_EQ(w.window.Figures()->rules.trials, 300);
  EXPECT_TRUE(w.window.findChild<QLabel*>("lHeading")
                  ->text()
                  .startsWith("Challenge of at most 300 trials"));
}

// Out of range is refused where it shows; a daily loss unticked is no
// input and is not refused.
TEST(ChallengeWindowWork, RefusesWhereTheInputShows) {
  Window w;
  w.window.ShowSeries(TrialSeries::Checked(50, 10000));
  Settle(w.window);
  Type(Field(w.window, "eMaxLoss"), "100");
  Settle(w.window);
  EXPECT_EQ(w.window.Figures(), nullptr);
  EXPECT_FALSE(Field(w.window, "eMaxLoss")->styleSheet().isEmpty());
  EXPECT_TRUE(w.window.findChild<QLabel*>("lStatus")->text().contains(
      "Maximum loss 100 is outside the allowed range 0.1 to 99"));
  Type(Field(w.window, "eMaxLoss"), "10");
  Type(Field(w.window, "eDailyLoss"), "500");
  Settle(w.window);
  EXPECT_TRUE(w.window.Figures());
  EXPECT_TRUE(Field(w.window, "eDailyLoss")->styleSheet().isEmpty());
  // A table half typed is no input while the win and loss is chosen.
  w.window.findChild<QTableWidget*>("tOutcomes")->item(0, 0)->setText("two");
  Settle(w.window);
  EXPECT_TRUE(w.window.Figures());
  // An account of nothing is refused; an empty field is no account.
  Type(Field(w.window, "eAccount"), "0");
  Settle(w.window);
  EXPECT_EQ(w.window.Figures(), nullptr);
  EXPECT_FALSE(Field(w.window, "eAccount")->styleSheet().isEmpty());
  Type(Field(w.window, "eAccount"), "");
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  EXPECT_FALSE(w.window.Figures()->rules.account);
  // A share of the balance is bracketed under a static floor without a
  // daily loss, and has no sweep; a trailing floor is refused, saying why.
  w.window.findChild<QComboBox*>("cbSizing")->setCurrentIndex(1);
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  EXPECT_TRUE(w.window.Figures()->report.bracketed);
  EXPECT_TRUE(w.window.findChild<QLabel*>("lSummary")->text().contains("percentage points"));
  EXPECT_EQ(w.window.findChild<QChartView*>("cvSweep")->chart()->title(),
            "The risk is swept for a fixed stake");
  w.window.findChild<QComboBox*>("cbRule")->setCurrentIndex(1);
  Settle(w.window);
  EXPECT_EQ(w.window.Figures(), nullptr);
  EXPECT_TRUE(w.window.findChild<QLabel*>("lStatus")->text().contains(
      "only a static floor without a daily loss is worked out"));
  EXPECT_FALSE(Field(w.window, "eMaxLoss")->styleSheet().isEmpty());
  // An outcome that would take the whole balance: refused where the table is.
  w.window.findChild<QComboBox*>("cbRule")->setCurrentIndex(0);
  w.window.SetOutcomes(ChallengeWindow::Outcomes::Table);
  auto* outcomes = w.window.findChild<QTableWidget*>("tOutcomes");
  outcomes->item(0, 0)->setText("2");  // typed as "two" above
  for (int row = 0; row < outcomes->rowCount(); ++row) {
    if (outcomes->item(row, 0) && outcomes->item(row, 0)->text() == "-1") {
      outcomes->item(row, 0)->setText("-100");
    }
  }
  Settle(w.window);
  EXPECT_EQ(w.window.Figures(), nullptr);
  EXPECT_TRUE(w.window.findChild<QLabel*>("lStatus")->text().contains(
      "The outcome -100 R would take the whole balance or more"))
      << w.window.findChild<QLabel*>("lStatus")->text().toStdString();
}

// A click on the sweep's line sets the risk field to the risk under it, and
// the figures follow; the sweep, which does not depend on the risk, stays.
TEST(ChallengeWindowSweep, AClickSetsTheRisk) {
  Window w;
  w.window.show();
  w.window.resize(1100, 800);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.ShowSeries(TrialSeries::Checked(50, 10000));
  Settle(w.window);
  const tumblestat::SweepReport* sweep = w.window.Sweep();
  ASSERT_TRUE(sweep);
  auto* view = w.window.findChild<QChartView*>("cvSweep");
  QLineSeries* line = nullptr;
  for (QAbstractSeries* series : view->chart()->series()) {
    if (!line) line = qobject_cast<QLineSeries*>(series);
  }
  ASSERT_TRUE(line);
  const QPointF at(2.5,
                   static_cast<double>(tumblestat::NearestSweepPoint(*sweep, 2.5)->pass) * 100);
  const QPoint pixel =
      view->mapFromScene(view->chart()->mapToScene(view->chart()->mapToPosition(at, line)));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pixel);
  EXPECT_EQ(Field(w.window, "eRisk")->text(), "2.5");
  Settle(w.window);
  ASSERT_TRUE(w.window.Figures());
  EXPECT_EQ(w.window.Figures()->rules.risk.Value(), 2.5L);
  EXPECT_EQ(w.window.Sweep(), sweep);  // not swept again
  // Copy and the CSV carry the sweep after the chances by trial.
  w.window.bbCopyClick();
  EXPECT_TRUE(QApplication::clipboard()->text().contains("Risk per trial (%)\tP(pass)\tP(fail)"));
}

// At its smallest, with each choice of outcomes, every label reads whole
// and the charts say every word, the daily loss on and at 2,000 trials.
TEST(ChallengeWindowLayout, NothingIsCutAtTheSmallestSize) {
  Window w;
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.ShowSeries(TrialSeries::Checked(50, 10000));
  w.window.findChild<QCheckBox*>("chkDailyLoss")->setChecked(true);
  Type(Field(w.window, "eTrials"), "2000");
  Type(Field(w.window, "eRisk"), "2");
  const int width = w.window.minimumWidth();
  for (const auto outcomes : {ChallengeWindow::Outcomes::WinLoss, ChallengeWindow::Outcomes::Table,
                              ChallengeWindow::Outcomes::TradeList}) {
    SCOPED_TRACE(static_cast<int>(outcomes));
    w.window.SetOutcomes(outcomes);
    // The editors show under the fields: the window keeps its width.
    EXPECT_EQ(w.window.minimumWidth(), width);
    w.window.resize(w.window.minimumSize());
    Settle(w.window);
    QApplication::processEvents();
    for (QLabel* label : w.window.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()) continue;
      EXPECT_GE(label->width(), label->minimumSizeHint().width())
          << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    if (outcomes == ChallengeWindow::Outcomes::TradeList) continue;  // none loaded: no figures
    for (const char* name : {"cvTrials", "cvSweep"}) {
      const auto* view = w.window.findChild<QChartView*>(name);
      // The legend lays its entries out a moment after a resize.
      (void)QTest::qWaitFor([&] { return CutShortTexts(*view).isEmpty(); }, 2000);
      const QStringList cut = CutShortTexts(*view);
      EXPECT_TRUE(cut.isEmpty()) << name << ": " << cut.join(", ").toStdString();
    }
  }
}

// The table and the trade list are the same in both windows: loaded in
// one, they are there in the other.
TEST(ChallengeWindowOutcomes, AreSharedWithTheDrawdownWindow) {
  QTemporaryDir dir;
  const QString path = dir.filePath("journal.csv");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pnl\n250\n-120\n-95\n410\n-130\n80\n-110\n-100\n520\n-140\n30\n-90\n");
  }
  TfrmMain main;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(main.findChild<NumericEdit*>("eTrials"), Qt::Key_Return);  // Calculate
  QTest::keyClick(&main, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  ChallengeWindow* challenge = main.Challenge();
  ASSERT_TRUE(challenge);
  EXPECT_EQ(challenge->windowTitle(), "Challenge");
  EXPECT_EQ(main.findChild<QAction*>("Challenge1")->shortcut(), QKeySequence("Ctrl+Shift+C"));
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(&main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  DrawdownWindow* drawdown = main.Drawdown();
  ASSERT_TRUE(drawdown);
  challenge->SetInputDelay(std::chrono::milliseconds(0));
  challenge->SetOutcomes(ChallengeWindow::Outcomes::TradeList);
  drawdown->SetOutcomes(DrawdownWindow::Outcomes::TradeList);
  ASSERT_TRUE(drawdown->LoadTradeList(path));
  EXPECT_EQ(challenge->findChild<QLabel*>("lTrades")->text(),
            drawdown->findChild<QLabel*>("lTrades")->text());
  Settle(*challenge);
  ASSERT_TRUE(challenge->Figures());
  EXPECT_EQ(challenge->Figures()->source.table.trades->trades, 12);
  // A cell typed in one table is typed in the other.
  auto* own = challenge->findChild<QTableWidget*>("tOutcomes");
  own->item(0, 0)->setText("3");
  EXPECT_EQ(drawdown->findChild<QTableWidget*>("tOutcomes")->item(0, 0)->text(), "3");
  // The main window's document has the challenge's section while it is open.
  QStringList headings;
  for (const tumblestat::PrintedSection& section : main.ReportToPrint().sections) {
    headings << section.heading;
  }
  EXPECT_TRUE(headings.contains("Challenge")) << headings.join(", ").toStdString();
  // Escape closes the challenge window only.
  QTest::keyClick(Field(*challenge, "eRisk"), Qt::Key_Escape);
  EXPECT_FALSE(challenge->isVisible());
  EXPECT_TRUE(drawdown->isVisible());
  EXPECT_TRUE(main.isVisible());
}

}  // namespace
