// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the analysis windows open, and what the program keeps from one run
// to the next. These run on a wide offscreen screen (wide_screen.json), as
// a desktop has, so that there is room beside the main window.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/widgets/numericedit.h"
#include "tests/support/modal.h"
#include "ui/ChallengeWindow.h"
#include "ui/DistributionWindow.h"
#include "ui/DrawdownWindow.h"
#include "ui/Remembered.h"
#include "ui/SaveDialog.h"
#include "ui/main.h"

namespace {

using tumblestat::AnalysisWindow;
using tumblestat::NumericEdit;

// One run of the program: its main window, shown.
struct ProgramRun {
  ProgramRun() {
    main.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
  }
  NumericEdit* MainField(const char* name) { return main.findChild<NumericEdit*>(name); }
  template <typename Window>
  Window* Open(const char* action, Window* (TfrmMain::*window)() const) {
    main.findChild<QAction*>(action)->trigger();
    Window* opened = (main.*window)();
    EXPECT_TRUE(opened && QTest::qWaitForWindowExposed(opened));
    return opened;
  }
  DrawdownWindow* Drawdown() { return Open("DrawdownandRuin1", &TfrmMain::Drawdown); }
  DistributionWindow* Distribution() { return Open("LongestLosingRun1", &TfrmMain::Distribution); }
  ChallengeWindow* Challenge() { return Open("Challenge1", &TfrmMain::Challenge); }
  TfrmMain main;
};

QRect GlobalRect(const QWidget& widget) {
  return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

TEST(AnalysisWindowPlace, OwnWindowsBesideTheMainWindowClosingWithIt) {
  ProgramRun run;
  ASSERT_GE(run.main.screen()->availableGeometry().width(), 1600) << "wide_screen.json not used";
  const QList<AnalysisWindow*> windows = {run.Distribution(), run.Drawdown()};
  for (AnalysisWindow* window : windows) {
    ASSERT_TRUE(window);
    // Not kept above the main window, nor minimised with it.
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), nullptr);
    // Beside it: none of the main window's inputs is covered.
    EXPECT_FALSE(window->frameGeometry().intersects(run.main.frameGeometry()))
        << window->frameGeometry().x() << " " << run.main.frameGeometry().right();
    for (const char* name : {"eWinProb", "eTrials", "eMin", "eMax"}) {
      EXPECT_FALSE(window->frameGeometry().intersects(GlobalRect(*run.MainField(name)))) << name;
    }
  }
  // The second does not hide the first's title bar.
  EXPECT_NE(windows[1]->frameGeometry().topLeft(), windows[0]->frameGeometry().topLeft());
  run.main.close();
  for (AnalysisWindow* window : windows) EXPECT_FALSE(window->isVisible());
}

TEST(AnalysisWindowPlace, NoRoomBesideNarrowsItAtTheScreensEdge) {
  ProgramRun run;
  // The main window in the middle of a screen too narrow for a window on
  // either side: the analysis window goes to the screen's right edge, as
  // narrow as it may be, over as little of the main window as it can.
  const QList<QScreen*> screens = QGuiApplication::screens();
  const auto found = std::find_if(screens.begin(), screens.end(),
                                  [](const QScreen* s) { return s->name() == "narrow"; });
  ASSERT_NE(found, screens.end());
  QScreen* narrow = *found;
  const QRect screen = narrow->availableGeometry();
  run.main.move(screen.center().x() - run.main.frameGeometry().width() / 2, screen.top() + 40);
  ASSERT_EQ(run.main.screen(), narrow);
  DrawdownWindow* window = run.Drawdown();
  EXPECT_EQ(window->frameGeometry().right(), screen.right());
  EXPECT_EQ(window->width(), window->minimumWidth());
  EXPECT_TRUE(screen.contains(window->frameGeometry()));
}

TEST(Remembering, TheDrawdownInputsAndPlaceSurviveARestartTheMainFieldsDoNot) {
  QPoint place;
  QString initialWin;
  {
    ProgramRun first;
    initialWin = first.MainField("eWinProb")->text();
    first.MainField("eWinProb")->setText("60");
    DrawdownWindow* window = first.Drawdown();
    window->findChild<NumericEdit*>("ePayoff")->setText("2.5");
    window->findChild<NumericEdit*>("eRisk")->setText("2");
    window->findChild<NumericEdit*>("eLimit")->setText("30");
    auto* sizing = window->findChild<QComboBox*>("cbSizing");
    sizing->setCurrentIndex(sizing->findText("Fixed stake", Qt::MatchStartsWith));
    ASSERT_GE(sizing->currentIndex(), 0);
    // A table of outcomes, chosen and edited: a row changed, one added.
    window->SetOutcomes(DrawdownWindow::Outcomes::Table);
    auto* table = window->findChild<QTableWidget*>("tOutcomes");
    table->item(0, 0)->setText("2.5");
    table->insertRow(3);
    table->setItem(3, 0, new QTableWidgetItem("-2"));
    table->setItem(3, 1, new QTableWidgetItem("0"));
    window->move(window->pos() + QPoint(40, 30));
    place = window->pos();
    first.main.close();
  }
  ProgramRun second;
  EXPECT_EQ(second.MainField("eWinProb")->text(), initialWin);  // the main window starts as always
  DrawdownWindow* window = second.Drawdown();
  EXPECT_EQ(window->findChild<NumericEdit*>("ePayoff")->text(), "2.5");
  EXPECT_EQ(window->findChild<NumericEdit*>("eRisk")->text(), "2");
  EXPECT_EQ(window->findChild<NumericEdit*>("eLimit")->text(), "30");
  EXPECT_TRUE(window->findChild<QComboBox*>("cbSizing")->currentText().startsWith("Fixed stake"));
  EXPECT_EQ(window->findChild<QComboBox*>("cbOutcomes")->currentText(), "Table");
  EXPECT_TRUE(window->findChild<QWidget*>("wTable")->isVisible());
  const auto* table = window->findChild<QTableWidget*>("tOutcomes");
  ASSERT_EQ(table->rowCount(), 4);
  EXPECT_EQ(table->item(0, 0)->text(), "2.5");
  EXPECT_EQ(table->item(3, 0)->text(), "-2");
  EXPECT_EQ(table->item(2, 1)->text(), "52");
  EXPECT_EQ(window->pos(), place);
  // The shared risk reaches the other window too.
  EXPECT_EQ(second.Distribution()->findChild<NumericEdit*>("eRisk")->text(), "2");
}

// The challenge window's own inputs, its check box among them, survive a
// restart; its risk is its own, not the risk the other windows share.
TEST(Remembering, TheChallengeInputsSurviveARestart) {
  {
    ProgramRun first;
    ChallengeWindow* window = first.Challenge();
    window->findChild<NumericEdit*>("eRisk")->setText("0.75");
    window->findChild<NumericEdit*>("eTarget")->setText("8");
    window->findChild<NumericEdit*>("eFee")->setText("99");
    window->findChild<QComboBox*>("cbRule")->setCurrentIndex(2);
    window->findChild<QCheckBox*>("chkDailyLoss")->setChecked(true);
    first.Drawdown()->RiskField()->setText("3");
    first.main.close();
  }
  ProgramRun second;
  ChallengeWindow* window = second.Challenge();
  EXPECT_EQ(window->findChild<NumericEdit*>("eRisk")->text(), "0.75");
  EXPECT_EQ(window->findChild<NumericEdit*>("eTarget")->text(), "8");
  EXPECT_EQ(window->findChild<NumericEdit*>("eFee")->text(), "99");
  EXPECT_EQ(window->findChild<QComboBox*>("cbRule")->currentIndex(), 2);
  EXPECT_TRUE(window->findChild<QCheckBox*>("chkDailyLoss")->isChecked());
  EXPECT_TRUE(window->findChild<NumericEdit*>("eDailyLoss")->isEnabled());
}

// The trade list loaded is read again from its file at the next start, as
// it reads then; a file gone since leaves none loaded, and no complaint.
TEST(Remembering, TheTradeListIsReadAgainFromItsFile) {
  QTemporaryDir folder;
  const QString fileName = folder.filePath("journal.csv");
  const auto write = [&](const char* text) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  };
  write("r\n2\n-1\n-1\n2\n-1\n-1\n2\n-1\n-1\n0.5\n");
  {
    ProgramRun first;
    ASSERT_TRUE(first.Drawdown()->LoadTradeList(fileName));
    first.main.close();
  }
  write("r\n2\n-1\n-1\n2\n-1\n-1\n2\n-1\n-1\n0.5\n3\n");  // a trade more since
  {
    ProgramRun second;
    ChallengeWindow* window = second.Challenge();
    const QString shown = window->findChild<QLabel*>("lTrades")->text();
    EXPECT_TRUE(shown.startsWith("journal.csv: 11 trades")) << shown.toStdString();
    second.main.close();
  }
  ASSERT_TRUE(QFile::remove(fileName));
  ProgramRun third;
  EXPECT_EQ(third.Drawdown()->findChild<QLabel*>("lTrades")->text(), "No trade list loaded");
}

TEST(Remembering, KeptValuesThatNoLongerFitAreRefusedOrLeftAlone) {
  {
    tumblestat::Remembered kept;
    kept.setValue("DrawdownWindow/ePayoff", "-3");
    kept.setValue("DrawdownWindow/cbSizing", "no such sizing");
  }
  ProgramRun run;
  DrawdownWindow* window = run.Drawdown();
  window->SetInputDelay(std::chrono::milliseconds(0));
  EXPECT_EQ(window->findChild<NumericEdit*>("ePayoff")->text(), "-3");
  EXPECT_EQ(window->findChild<QComboBox*>("cbSizing")->currentIndex(), 0);
  EXPECT_EQ(window->Figures(), nullptr);  // refused with its message, not computed
  EXPECT_TRUE(window->findChild<QLabel*>("lProblem")->text().contains("Payoff ratio"));
}

// Saves the main window's CSV into `folder` through the dialog, or, with
// an empty folder, cancels it; returns the folder the dialog proposed.
QString ExportThrough(TfrmMain& main, void (TfrmMain::*command)(), const QString& folder) {
  QString proposed;
  WithModalSteps([&] { (main.*command)(); }, {[&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   ASSERT_TRUE(dialog);
                   proposed = dialog->directory().absolutePath();
                   if (folder.isEmpty()) {
                     dialog->reject();
                   } else {
                     TypeIntoSaveDialog(dialog, QDir(folder).filePath("mine"));
                   }
                 }});
  return proposed;
}

TEST(Remembering, EachKindOfFileIsProposedWhereOneWasLastSaved) {
  QTemporaryDir dir;
  const QString csvFolder = QDir(dir.path()).filePath("csv here");
  ASSERT_TRUE(QDir().mkpath(csvFolder));
  {
    ProgramRun first;
    first.main.bbOKClick();
    EXPECT_EQ(ExportThrough(first.main, &TfrmMain::ExportCSV1Click, csvFolder),
              QFileInfo(DefaultSaveFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(QDir(csvFolder).filePath("mine.csv")));
    first.main.close();
  }
  ProgramRun second;
  second.main.bbOKClick();
  EXPECT_EQ(ExportThrough(second.main, &TfrmMain::ExportCSV1Click, {}), csvFolder);
  // Another kind of file has a folder of its own.
  EXPECT_EQ(ExportThrough(second.main, &TfrmMain::ExportPDF1Click, {}),
            QFileInfo(DefaultSaveFolder()).absoluteFilePath());
  // A folder since removed is not proposed.
  ASSERT_TRUE(QDir(csvFolder).removeRecursively());
  EXPECT_EQ(ExportThrough(second.main, &TfrmMain::ExportCSV1Click, {}),
            QFileInfo(DefaultSaveFolder()).absoluteFilePath());
}

TEST(Remembering, IsKeptInTheUsersSettingsFolder) {
  // The tests' own private folder here (qt_test_main), ~/.config for a user.
  EXPECT_EQ(tumblestat::Remembered().fileName(),
            QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Tumblestat/Tumblestat.conf"));
}

}  // namespace
