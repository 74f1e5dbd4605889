// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The longest-run distribution: the summary a window shows as the user types.
//  - W50: a fair game over 100000 trials.
//  - Worst: the slowest in-range input found (W 0.08, 100000 trials, from a
//    scan of W 0.001 to 50), where runs are a thousand trials and more long,
//    and for a thousand lengths P(no run) is so small that neither closed
//    form keeps it and the full recurrence is needed. Lengths are split
//    between two cores there.
//  - Straightforward_W50: one full recurrence for every length from 1 until
//    D(L) < 1e-30, the way the distribution would be computed without the
//    closed forms and the bounds (for the worst input that takes minutes).
#include <benchmark/benchmark.h>

#include <vector>

#include "stats/runs/longestrun.h"
#include "tests/support/norun_baseline.h"

namespace {

using tumblestat::LongestRun;
using tumblestat::TrialSeries;

void RunLongest(benchmark::State& state, long double win) {
  const TrialSeries series = TrialSeries::Checked(win, 100000);
  for (auto _ : state) benchmark::DoNotOptimize(LongestRun::Compute(series).mean());
}

void BM_LongestRun_W50(benchmark::State& s) {
  RunLongest(s, 50);
}
void BM_LongestRun_Worst(benchmark::State& s) {
  RunLongest(s, 0.08L);
}

void BM_LongestRun_Straightforward_W50(benchmark::State& state) {
  std::vector<long double> table;
  for (auto _ : state) {
    long double mean = 0;
    for (int L = 1; L <= 100000; ++L) {
      const long double atLeast = NoRunBaseline(0.5L, 0.5L, L, 100000, table).atLeast;
      if (atLeast < 1e-30L) break;
      mean += atLeast;
    }
    benchmark::DoNotOptimize(mean);
  }
}

BENCHMARK(BM_LongestRun_W50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestRun_Worst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LongestRun_Straightforward_W50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
