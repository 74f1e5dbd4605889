// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window and the analysis windows, end to end, against the
// engine alone. Calculate uses the heaviest input the fields allow (100000
// trials, run lengths 3 to 300); the longest-run window a fair game over
// 100000 trials.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "platform/core/localeseparators.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/numericedit.h"
#include "stats/drawdown/drawdown.h"
#include "stats/runs/longestrun.h"
#include "stats/text/report.h"
#include "ui/ChallengeWindow.h"
#include "ui/DistributionWindow.h"
#include "ui/DrawdownWindow.h"
#include "ui/main.h"

namespace {

const tumblestat::CheckedStreakInputs kHeaviest =
    tumblestat::CheckedStreakInputs::From({50, 100000, 3, 300});

void BM_EngineAndReport(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t lines = 0;
    tumblestat::BuildStreakReport(kHeaviest, tumblestat::SystemSeparators(),
                                  [&](const std::string& line) { lines += line.size(); });
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_EngineAndReport)->Unit(benchmark::kMillisecond);

void BM_WindowCalculate(benchmark::State& state) {
  TfrmMain window;
  window.findChild<tumblestat::NumericEdit*>("eTrials")->setText("100000");
  window.findChild<tumblestat::NumericEdit*>("eMin")->setText("3");
  window.findChild<tumblestat::NumericEdit*>("eMax")->setText("300");
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.bbOKClick();
    QApplication::processEvents();  // include the repaint a user waits for
  }
}
BENCHMARK(BM_WindowCalculate)->Unit(benchmark::kMillisecond);

// The longest-run window after a Calculate, with the chart laid out and
// painted offscreen, beside the distribution alone.
const tumblestat::TrialSeries kFairSeries = tumblestat::TrialSeries::Checked(50, 100000);

void BM_LongestRunAlone(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(tumblestat::LongestRun::Compute(kFairSeries).mean());
}
BENCHMARK(BM_LongestRunAlone)->Unit(benchmark::kMillisecond);

void BM_DistributionWindowUpdate(benchmark::State& state) {
  DistributionWindow window;
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.ShowSeries(kFairSeries);
    window.grab();  // lays the chart out and paints it, as showing it would
  }
}
BENCHMARK(BM_DistributionWindowUpdate)->Unit(benchmark::kMillisecond);

// The drawdown window for the default inputs (W 50, 10000 trials, payoff
// 1.5, 1 % of the balance, limit 20 %): what the worker computes, and what
// the window then does with it.

void BM_DrawdownAlone(benchmark::State& state) {
  const auto inputs = tumblestat::CheckedDrawdownInputs::From(
      {50, 10000, 1.5L, 1, tumblestat::Sizing::Fraction, 20});
  for (auto _ : state) benchmark::DoNotOptimize(DrawdownWindow::Compute(inputs, {}));
}
BENCHMARK(BM_DrawdownAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the largest risk that keeps the limit's chance at most 5 %,
// as the window works it out beside the figures: what that line adds.
void BM_DrawdownWithSafeRisk(benchmark::State& state) {
  const auto inputs = tumblestat::CheckedDrawdownInputs::From(
      {50, 10000, 1.5L, 1, tumblestat::Sizing::Fraction, 20});
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DrawdownWindow::Compute(inputs, {}, nullptr, tumblestat::ExactDecimal{5, 0}));
  }
}
BENCHMARK(BM_DrawdownWithSafeRisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The slowest input the window takes (its risk field goes down to 0.1 %):
// no edge over 100,000 trials, with the largest risk beside it.
void BM_DrawdownWithSafeRiskSlowest(benchmark::State& state) {
  const auto inputs = tumblestat::CheckedDrawdownInputs::From(
      {50, 100000, 1, 0.1L, tumblestat::Sizing::Fraction, 20});
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DrawdownWindow::Compute(inputs, {}, nullptr, tumblestat::ExactDecimal{5, 0}));
  }
}
BENCHMARK(BM_DrawdownWithSafeRiskSlowest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// What the window adds: the figures handed over, the summary and the table
// filled, both charts built, laid out and painted.
void BM_DrawdownWindowShow(benchmark::State& state) {
  const auto inputs = tumblestat::CheckedDrawdownInputs::From(
      {50, 10000, 1.5L, 1, tumblestat::Sizing::Fraction, 20});
  const std::shared_ptr<const DrawdownFigures> figures = DrawdownWindow::Compute(inputs, {});
  DrawdownWindow window;
  window.resize(980, 760);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.Display(figures);
    window.grab();  // lays both charts out and paints them, as showing them would
  }
}
BENCHMARK(BM_DrawdownWindowShow)->Unit(benchmark::kMillisecond);

// What the challenge window adds to the engine (W 50, payoff 2, 1 %,
// target 10, trailing loss 10, daily loss 5 at 3 a day, 1,000 trials): the
// figures handed over, the summary and both charts built, laid out and
// painted, the sweep already in.
void BM_ChallengeWindowShow(benchmark::State& state) {
  tumblestat::ChallengeInputs in;
  in.trials = 1000;
  in.targetPercent = 10;
  in.maxLossPercent = 10;
  in.rule = tumblestat::LossRule::Trailing;
  in.dailyLossPercent = 5;
  in.perDay = 3;
  const auto rules = tumblestat::ChallengeRules::From(in);
  const tumblestat::ChallengeSource source{
      {tumblestat::OutcomeTable::WinLoss("50", "2"), std::nullopt, ""}, 50.0L, 2.0L};
  const auto figures = std::make_shared<const ChallengeFigures>(
      source, rules, tumblestat::ComputeChallenge(source.table.table, rules));
  ChallengeWindow window;
  window.resize(1100, 780);
  window.show();
  window.Display(figures);
  while (!window.SweepIdle()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  for (auto _ : state) {
    window.Display(figures);
    window.grab();
  }
}
BENCHMARK(BM_ChallengeWindowShow)->Unit(benchmark::kMillisecond);

// How long the event loop goes without turning while the drawdown window
// computes a slow input (W 50, 100000 trials, risk 0.1 %): the longest gap
// between the ticks of a 1 ms timer over two seconds, as "max_gap_ms". A
// key typed into the main window waits no longer than that.
void BM_EventLoopGapWhileComputing(benchmark::State& state) {
  DrawdownWindow window;
  window.SetInputDelay(std::chrono::milliseconds(0));
  window.RiskField()->setText("0.1");
  window.show();
  double worst = 0;
  for (auto _ : state) {
    window.ShowSeries(tumblestat::TrialSeries::Checked(50, 100000));
    QElapsedTimer clock, total;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      worst = std::max(worst, static_cast<double>(clock.nsecsElapsed()) / 1e6);
      clock.restart();
    });
    clock.start();
    total.start();
    tick.start();
    while (total.elapsed() < 2000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    tick.stop();
    window.bbCancelClick();
    while (!window.Idle()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  state.counters["max_gap_ms"] = worst;
}
BENCHMARK(BM_EventLoopGapWhileComputing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tumblestat::InstallFontSubstitutes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
