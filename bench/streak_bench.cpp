// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The streak engine against the straightforward loop, measured side by side.
//  - Heaviest: the heaviest calculation the window allows, 100000 trials and
//    run lengths 3 to 300, at W 50 (rows stop early) and W 1 (none can).
//  - FullRange: what the command line allows at most, run lengths 1 to
//    100000 (the straightforward loop would take minutes, so it has no twin).
//  - Defaults and ShortSeries: small calculations, which must not pay for
//    the machinery.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "stats/runs/streak.h"
#include "stats/runs/streakmath.h"
#include "tests/support/norun_baseline.h"

namespace {

using tumblestat::CheckedStreakInputs;

CheckedStreakInputs Inputs(long double win, int minLength, int maxLength, int trials = 100000) {
  return CheckedStreakInputs::From({win, static_cast<long double>(trials),
                                    static_cast<long double>(minLength),
                                    static_cast<long double>(maxLength)});
}

void RunEngine(benchmark::State& state, const CheckedStreakInputs& inputs) {
  for (auto _ : state) {
    std::size_t rows = 0;
    tumblestat::ComputeStreakRows(inputs, [&](const auto& row) {
      benchmark::DoNotOptimize(row);
      ++rows;
    });
    benchmark::DoNotOptimize(rows);
  }
}

// The straightforward loop in the 80-bit format, with each row's expected count formed as the
// engine forms it, so that both do the same work.
void RunBaseline(benchmark::State& state, double win, int minLength, int maxLength,
                 int trials = 100000) {
  using namespace tumblestat::streakmath;
  const long double p = win / 100.0L, q = (100.0L - win) / 100;
  std::vector<long double> table;
  for (auto _ : state) {
    for (int L = minLength; L <= maxLength; ++L) {
      tumblestat::StreakRow row{L, 0, 0, 0};
      if (L <= trials) {
        const long double qL = PowInt(q, L);
        row.expected = StoreDouble(qL * (static_cast<long double>(trials - L) * p + 1));
        row.expectedRounded = RoundToInt64(row.expected);
        row.probability = NoRunBaseline(p, q, L, trials, table).atLeast * 100;
      }
      benchmark::DoNotOptimize(row);
    }
  }
}

void BM_Engine_Heaviest_W50(benchmark::State& s) {
  RunEngine(s, Inputs(50, 3, 300));
}
void BM_Baseline_Heaviest_W50(benchmark::State& s) {
  RunBaseline(s, 50, 3, 300);
}
void BM_Engine_Heaviest_W1(benchmark::State& s) {
  RunEngine(s, Inputs(1, 3, 300));
}
void BM_Baseline_Heaviest_W1(benchmark::State& s) {
  RunBaseline(s, 1, 3, 300);
}
void BM_Engine_FullRange_W50(benchmark::State& s) {
  RunEngine(s, Inputs(50, 1, 100000));
}
void BM_Engine_FullRange_W1(benchmark::State& s) {
  RunEngine(s, Inputs(1, 1, 100000));
}
// A tiny win probability: runs are long and likely, and rows settle only
// once they are certain.
void BM_Engine_FullRange_Worst(benchmark::State& s) {
  RunEngine(s, Inputs(0.001L, 1, 100000));
}

// Small calculations must not pay for the machinery: the window's defaults
// and a short series.
void BM_Engine_Defaults(benchmark::State& s) {
  RunEngine(s, Inputs(50, 5, 20, 10000));
}
void BM_Baseline_Defaults(benchmark::State& s) {
  RunBaseline(s, 50, 5, 20, 10000);
}
void BM_Engine_ShortSeries(benchmark::State& s) {
  RunEngine(s, Inputs(50, 3, 300, 60));
}
void BM_Baseline_ShortSeries(benchmark::State& s) {
  RunBaseline(s, 50, 3, 300, 60);
}

BENCHMARK(BM_Engine_Defaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_Defaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_ShortSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_ShortSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_Heaviest_W50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Heaviest_W50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Heaviest_W1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Heaviest_W1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_FullRange_W50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_FullRange_W1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_FullRange_Worst)->Unit(benchmark::kMillisecond)->Iterations(1);

// A fast answer is worth nothing unless it is the same answer, to within
// the rounding of a full run.
void CheckEngineMatchesBaseline(long double win) {
  const long double p = win / 100, q = (100 - win) / 100;
  std::vector<long double> table;
  tumblestat::ComputeStreakRows(Inputs(win, 3, 300), [&](const tumblestat::StreakRow& row) {
    const long double baseline = NoRunBaseline(p, q, row.runLength, 100000, table).atLeast * 100;
    if (std::fabs(row.probability - baseline) > 1e-13L * baseline) {
      std::fprintf(stderr, "engine differs from baseline at W=%Lg L=%d\n", win, row.runLength);
      std::exit(1);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  CheckEngineMatchesBaseline(50);
  CheckEngineMatchesBaseline(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
