// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Everything the drawdown report holds for one input: P(MDD >= limit), the
// loss limit, the distribution, the five bounds and the equity percentiles.
//  - W 45, b 1.5, r 1 %, limit 20 %, n 1000 and 10000, either sizing.
//  - Worst: the slowest input found with n <= 100000 and r >= 0.1 % (W 50,
//    b 1, r 0.1 %, a share of the balance, n 100000): a game with no edge,
//    so excursions below a peak last the whole series and the drawdown's
//    tail reaches far. Every threshold then costs n times the width of its
//    band of win counts in the excursion, and about 160 thresholds are
//    needed.
#include <benchmark/benchmark.h>

#include "stats/drawdown/drawdown.h"

namespace {

using tumblestat::CheckedDrawdownInputs;
using tumblestat::ComputeDrawdown;
using tumblestat::Sizing;

void Run(benchmark::State& state, long double win, long double trials, long double payoff,
         long double risk, Sizing sizing) {
  const auto inputs = CheckedDrawdownInputs::From({win, trials, payoff, risk, sizing, 20});
  for (auto _ : state) benchmark::DoNotOptimize(ComputeDrawdown(inputs).drawdownReachesLimit);
}

void BM_Drawdown_Share_n1000(benchmark::State& s) {
  Run(s, 45, 1000, 1.5L, 1, Sizing::Fraction);
}
void BM_Drawdown_Fixed_n1000(benchmark::State& s) {
  Run(s, 45, 1000, 1.5L, 1, Sizing::Fixed);
}
void BM_Drawdown_Share_n10000(benchmark::State& s) {
  Run(s, 45, 10000, 1.5L, 1, Sizing::Fraction);
}
void BM_Drawdown_Fixed_n10000(benchmark::State& s) {
  Run(s, 45, 10000, 1.5L, 1, Sizing::Fixed);
}
void BM_Drawdown_Worst(benchmark::State& s) {
  Run(s, 50, 100000, 1, 0.1L, Sizing::Fraction);
}

}  // namespace

BENCHMARK(BM_Drawdown_Share_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Fixed_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Share_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Fixed_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Worst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
