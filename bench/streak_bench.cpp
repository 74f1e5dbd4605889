// The heaviest calculation the window allows: W = 50, 100000 trials, L = 3..300.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "stats/streak.h"
#include "tests/support/norun_baseline.h"

namespace {

const tumblestat::CheckedStreakInputs kHeaviest =
    tumblestat::CheckedStreakInputs::From({50, 100000, 3, 300});

std::vector<tumblestat::StreakRow> EngineRows() {
  std::vector<tumblestat::StreakRow> rows;
  tumblestat::ComputeStreakRows(kHeaviest, [&](const auto& row) { rows.push_back(row); });
  return rows;
}

void BM_Engine(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t rows = 0;
    tumblestat::ComputeStreakRows(kHeaviest, [&](const auto& row) {
      benchmark::DoNotOptimize(row);
      ++rows;
    });
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond);

void BM_Baseline(benchmark::State& state) {
  std::vector<double> table;
  for (auto _ : state) {
    for (int L = 3; L <= 300; ++L)
      benchmark::DoNotOptimize(NoRunBaseline(0.5, 0.5, L, 100000, table));
  }
}
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond);

// A fast answer is worth nothing unless it is the same answer.
void CheckEngineMatchesBaseline() {
  std::vector<double> table;
  for (const auto& row : EngineRows()) {
    const long double baseline =
        (1.0L - NoRunBaseline(0.5, 0.5, row.runLength, 100000, table)) * 100;
    if (row.probability != baseline) {
      std::fprintf(stderr, "engine differs from baseline at L=%d\n", row.runLength);
      std::exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  CheckEngineMatchesBaseline();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
