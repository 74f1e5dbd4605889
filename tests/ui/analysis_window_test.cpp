// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What every analysis window does, on a window whose work the test holds in
// its hand: a work that waits until it is let go or told to stop, so that
// every order of events can be made to happen, whatever the machine's speed.
#include "ui/AnalysisWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using tumblestat::AnalysisFigures;
using tumblestat::AnalysisWindow;

constexpr int kLongWaitMs = 600000;

struct Number : AnalysisFigures {
  explicit Number(int v) : value(v) {}
  int value;
};

// A work the test lets go, or that fails when let go, or stops when told.
class Gate {
 public:
  void Open(bool fail = false) {
    const std::lock_guard lock(mutex_);
    open_ = true;
    fail_ = fail;
    changed_.notify_all();
  }
  // The work reports `share` done, then waits.
  AnalysisWindow::Work Work(int value, double share = 0) {
    return
        [this, value, share](std::stop_token stop,
                             tumblestat::Progress& progress) -> std::unique_ptr<AnalysisFigures> {
          progress.Report(share);
          // Made before the lock: where the stop came first, it runs at once.
          std::stop_callback wake(stop, [this] {
            const std::lock_guard inner(mutex_);
            changed_.notify_all();
          });
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return open_ || stop.stop_requested(); });
          if (stop.stop_requested()) return nullptr;
          if (fail_) throw std::runtime_error("the calculation failed on the way");
          return std::make_unique<Number>(value);
        };
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false, fail_ = false;
};

class TestWindow : public AnalysisWindow {
 public:
  TestWindow() : AnalysisWindow(nullptr) {
    auto* layout = new QVBoxLayout(this);
    const auto named = [&](QWidget* part, const char* name) {
      part->setObjectName(QLatin1String(name));
      layout->addWidget(part);
    };
    named(heading, "lHeading");
    named(status, "lStatus");
    named(progress, "pbBusy");
    named(cancel, "bbCancel");
    named(stack, "stFigures");
    named(copy, "bbCopy");
    for (const char* name : {"bbSaveChart", "bbPrint", "bbExportCsv"}) {
      named(new QPushButton, name);
    }
    problem->setObjectName("lProblem");
    stack->addWidget(figures);
    stack->addWidget(problem);
    SetUp({.fileStem = "Test",
           .printTitle = "test",
           .figuresPage = figures,
           .figures = {figures},
           .remembered = {}});
    SetQuickResultWait(std::chrono::milliseconds(0));
  }
  void Start(AnalysisWindow::Work work, const QString& name) {
    Compute(name, std::move(work), QStringLiteral("Computing..."));
  }
  using AnalysisWindow::InputChanged;
  using AnalysisWindow::Refuse;
  int ShownValue() const { return Shown() ? static_cast<const Number*>(Shown())->value : -1; }

  QString ClipboardText() const override { return QString::number(ShownValue()); }
  std::optional<tumblestat::PrintedSection> Section() const override { return std::nullopt; }
  QByteArray ChartImage(tumblestat::ChartFormat) override { return {}; }
  QList<QStringList> InputRows(const tumblestat::TrialSeries&) const override { return {}; }
  bool Answers(const tumblestat::TrialSeries&) const override { return false; }

  QLabel* heading = new QLabel;
  QLabel* status = new QLabel;
  QProgressBar* progress = new QProgressBar;
  QPushButton* cancel = new QPushButton;
  QStackedWidget* stack = new QStackedWidget;
  QLabel* figures = new QLabel;
  QLabel* problem = new QLabel;
  QPushButton* copy = new QPushButton;

 protected:
  void Recompute() override { Start(next, QStringLiteral("again")); }
  void ShowFigures(std::shared_ptr<const AnalysisFigures> shown) override {
    figures->setNum(static_cast<const Number&>(*shown).value);
  }
  std::string CsvText() const override { return {}; }

 public:
  AnalysisWindow::Work next;
};

void Settle(TestWindow& window) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, kLongWaitMs));
}

TEST(AnalysisWindow, ShowsTheFiguresWhenTheyCome) {
  Gate gate;  // outlives the window, whose work may still wait on it
  TestWindow window;
  window.Start(gate.Work(7), "seven");
  EXPECT_FALSE(window.Current());
  EXPECT_EQ(window.problem->text(), "Computing...");
  gate.Open();
  Settle(window);
  EXPECT_TRUE(window.Current());
  EXPECT_EQ(window.ShownValue(), 7);
  EXPECT_EQ(window.heading->text(), "seven");
  EXPECT_EQ(window.stack->currentWidget(), window.figures);
  EXPECT_TRUE(window.copy->isEnabled());
}

TEST(AnalysisWindow, TheStatusLineSaysHowFarTheWorkHasComeAndTheTimeLeft) {
  {
    Gate gate;
    TestWindow window;
    window.Start(gate.Work(1), "no measure");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.progress->isVisibleTo(&window); }, kLongWaitMs));
    EXPECT_EQ(window.progress->maximum(), 0);  // a bar that moves, with no share
    EXPECT_EQ(window.status->text(), "Computing...");
    gate.Open();
    Settle(window);
  }
  Gate gate;
  TestWindow window;
  window.Start(gate.Work(7, 0.25), "a quarter");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.progress->isVisibleTo(&window); }, kLongWaitMs));
  EXPECT_EQ(window.progress->value() * 4, window.progress->maximum());
  EXPECT_TRUE(window.status->text().startsWith("Computing... 25% done"))
      << window.status->text().toStdString();
  // After a second's work, the time left: three times what it took.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.status->text().contains("left"); }, kLongWaitMs));
  EXPECT_TRUE(QRegularExpression("^Computing\\.\\.\\. 25% done, about \\d+ seconds left$")
                  .match(window.status->text())
                  .hasMatch())
      << window.status->text().toStdString();
  gate.Open();
  Settle(window);
  EXPECT_FALSE(window.progress->isVisibleTo(&window));
  EXPECT_FALSE(window.status->isVisibleTo(&window));
}

TEST(TimeLeftText, ReadsInTheUnitThatSuitsIt) {
  const std::pair<double, const char*> cases[] = {
      {0.2, "about a second left"},    {1.4, "about a second left"},
      {1.6, "about 2 seconds left"},   {59.4, "about 59 seconds left"},
      {59.6, "about a minute left"},   {150, "about 3 minutes left"},
      {3569, "about 59 minutes left"}, {3571, "about an hour left"},
      {7200, "about 2 hours left"},    {1e9, "about 277778 hours left"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(tumblestat::TimeLeftText(seconds), text) << seconds;
}

// A failure in the work shows as a refused input does, never as a window
// left computing; the figures before it stay, greyed.
TEST(AnalysisWindow, AFailureInTheWorkShowsInPlaceOfFigures) {
  TestWindow window;
  Gate first, failing;
  window.Start(first.Work(1), "one");
  first.Open();
  Settle(window);
  window.Start(failing.Work(2), "two");
  failing.Open(true);
  Settle(window);
  EXPECT_FALSE(window.Current());
  EXPECT_EQ(window.status->text(), "the calculation failed on the way.");
  EXPECT_TRUE(window.status->isVisibleTo(&window));
  EXPECT_FALSE(window.progress->isVisibleTo(&window));
  EXPECT_EQ(window.ShownValue(), 1);
  EXPECT_FALSE(window.figures->isEnabled());
  EXPECT_FALSE(window.copy->isEnabled());
}

// An older work that finishes after a newer one started is never shown,
// and the newer one's figures are; the older one was told to stop.
TEST(AnalysisWindow, NoResultOfOlderInputsIsShown) {
  TestWindow window;
  Gate older, newer;
  const int stopped = AnalysisWindow::StoppedWorks();
  window.Start(older.Work(1), "older");
  window.Start(newer.Work(2), "newer");
  newer.Open();
  Settle(window);
  EXPECT_EQ(AnalysisWindow::StoppedWorks(), stopped + 1);
  older.Open();
  QApplication::processEvents();
  EXPECT_EQ(window.ShownValue(), 2);
  EXPECT_EQ(window.heading->text(), "newer");
  EXPECT_TRUE(window.Current());
}

// Cancel, a refusal and a changed input each keep the last figures on
// show, greyed and marked as not current, with the reason.
TEST(AnalysisWindow, TheLastFiguresStayGreyedWhenTheyAreNotCurrent) {
  TestWindow window;
  Gate shown, cancelled, again;
  window.Start(shown.Work(5), "five");
  shown.Open();
  Settle(window);

  window.Start(cancelled.Work(6), "six");
  window.bbCancelClick();
  Settle(window);
  EXPECT_TRUE(window.status->text().startsWith("Stopped."));
  EXPECT_EQ(window.ShownValue(), 5);
  EXPECT_EQ(window.stack->currentWidget(), window.figures);
  EXPECT_FALSE(window.figures->isEnabled());

  window.Refuse("seven", "Risk per trial 80 is outside the allowed range 0.1 to 50.");
  EXPECT_EQ(window.status->text(), "Risk per trial 80 is outside the allowed range 0.1 to 50.");
  EXPECT_EQ(window.ShownValue(), 5);
  EXPECT_FALSE(window.figures->isEnabled());

  window.next = again.Work(8);
  window.SetInputDelay(std::chrono::milliseconds(60000));
  window.InputChanged();
  EXPECT_FALSE(window.figures->isEnabled());
  EXPECT_FALSE(window.Idle());  // the inputs wait for typing to pause
  window.SetInputDelay(std::chrono::milliseconds(0));
  window.InputChanged();
  again.Open();
  Settle(window);
  EXPECT_EQ(window.ShownValue(), 8);
  EXPECT_TRUE(window.figures->isEnabled());
  EXPECT_FALSE(window.status->isVisibleTo(&window));
}

// Closing with work in progress returns once the worker has seen the stop.
TEST(AnalysisWindow, ClosingStopsTheWork) {
  const int stopped = AnalysisWindow::StoppedWorks();
  Gate never;
  {
    TestWindow window;
    window.Start(never.Work(1), "one");
  }
  EXPECT_EQ(AnalysisWindow::StoppedWorks(), stopped + 1);
}

}  // namespace
