// Calculate end to end in the main window against the bare engine, for the
// heaviest input the fields allow: 100000 trials, run lengths 3 to 300.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "platform/fonts.h"
#include "platform/localeseparators.h"
#include "platform/numericedit.h"
#include "stats/report.h"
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
