// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Everything the drawdown report holds for one input: P(MDD >= limit), the
// loss limit, the distribution, the five bounds and the equity percentiles.
//  - W 45, b 1.5, r 1 %, limit 20 %, n 1000, 10000 and 100000, either
//    sizing: the goals are 100 ms at 10000 and 500 ms at 100000.
//  - The worst cases found by bench/drawdown_grid.cpp: a game with no edge
//    at a small risk (W 50, b 1, r 0.1 %, a share of the balance), where
//    excursions below a peak last the whole series and every threshold
//    needs the transform, and a losing one (W 45, b 1, r 1 %), where the
//    band of an excursion is wide; at 31623 trials, as they were first
//    timed, and at 100000, where they took 31 s and 8.8 s before the
//    bounds could be given as ranges. The slowest of the grid since: no
//    edge at 0.001 % (W 50, b 1), both sizings, and the slowest now, a
//    game that loses slowly at a fixed stake (W 45, b 1: its peaks stay
//    within reach for 16,000 trials, and its bounds' searches are exact
//    on the lattice of whole stakes), at 100000.
//  - The old worst case (W 30, b 0.2, r 10 %: certain ruin, which took
//    38 s at 10000 trials).
//  - A trader's own table (2 R 28 %, 0.2 R 20 %, -1 R 52 %) with a fixed
//    stake of 1 %: P(MDD >= 20 %) alone, on the table's lattice (100 steps
//    of 0.2 R), at 1000 and 10000 trials.
//  - A journal of 300 trades (TradeJournal: 45 % won, wins spread to 7 R,
//    losses about 1 R, about 210 distinct results at 0.01 R), everything
//    the JSON prints at 1000 trials, a fixed stake of 1 %: the goal is
//    200 ms; and its loss chain and bounds alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/drawdown/outcomedrawdown.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/drawdown/tableequity.h"
#include "stats/inputs/outcomes.h"
#include "tradejournal.h"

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
void BM_Drawdown_Share_n100000(benchmark::State& s) {
  Run(s, 45, 100000, 1.5L, 1, Sizing::Fraction);
}
void BM_Drawdown_Fixed_n100000(benchmark::State& s) {
  Run(s, 45, 100000, 1.5L, 1, Sizing::Fixed);
}
void BM_Drawdown_WorstNoEdge(benchmark::State& s) {
  Run(s, 50, 31623, 1, 0.1L, Sizing::Fraction);
}
void BM_Drawdown_WorstLosing(benchmark::State& s) {
  Run(s, 45, 31623, 1, 1, Sizing::Fraction);
}
void BM_Drawdown_WorstNoEdge_n100000(benchmark::State& s) {
  Run(s, 50, 100000, 1, 0.1L, Sizing::Fraction);
}
void BM_Drawdown_WorstLosing_n100000(benchmark::State& s) {
  Run(s, 45, 100000, 1, 1, Sizing::Fraction);
}
void BM_Drawdown_GridNoEdgeShare_n100000(benchmark::State& s) {
  Run(s, 50, 100000, 1, 0.001L, Sizing::Fraction);
}
void BM_Drawdown_GridNoEdgeFixed_n100000(benchmark::State& s) {
  Run(s, 50, 100000, 1, 0.001L, Sizing::Fixed);
}
void BM_Drawdown_GridLosingFixed_n100000(benchmark::State& s) {
  Run(s, 45, 100000, 1, 1, Sizing::Fixed);
}
void BM_Drawdown_OldWorstCertainRuin(benchmark::State& s) {
  Run(s, 30, 10000, 0.2L, 10, Sizing::Fraction);
}

void RunTable(benchmark::State& state, std::int64_t trials) {
  const auto table = tumblestat::OutcomeTable::Parse("2:28,0.2:20,-1:52");
  for (auto _ : state) {
    benchmark::DoNotOptimize(tumblestat::FixedStakeDrawdownReaches(table, trials, 100));
  }
}
void BM_TableFixedLimit_n1000(benchmark::State& s) {
  RunTable(s, 1000);
}
void BM_TableFixedLimit_n10000(benchmark::State& s) {
  RunTable(s, 10000);
}

// Everything the JSON prints for a table: both chances and the bounds.
void RunWholeTable(benchmark::State& state, std::int64_t trials, tumblestat::Sizing sizing) {
  const auto table = tumblestat::OutcomeTable::Parse("2:28,0.2:20,-1:52");
  const auto inputs =
      tumblestat::CheckedTableInputs::From(static_cast<long double>(trials), 1, sizing, 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tumblestat::ComputeTableDrawdown(table, inputs));
  }
}
void BM_TableFixed_n1000(benchmark::State& s) {
  RunWholeTable(s, 1000, Sizing::Fixed);
}
void BM_TableFixed_n10000(benchmark::State& s) {
  RunWholeTable(s, 10000, Sizing::Fixed);
}
void BM_TableFraction_n1000(benchmark::State& s) {
  RunWholeTable(s, 1000, Sizing::Fraction);
}
void BM_TableFraction_n10000(benchmark::State& s) {
  RunWholeTable(s, 10000, Sizing::Fraction);
}

using tumblestat::bench::TradeJournal;

void BM_TradeJournalFixed_n1000(benchmark::State& state) {
  const auto table = TradeJournal();
  const auto inputs = tumblestat::CheckedTableInputs::From(1000, 1, Sizing::Fixed, 20);
  for (auto _ : state) benchmark::DoNotOptimize(tumblestat::ComputeTableDrawdown(table, inputs));
  state.counters["outcomes"] = static_cast<double>(table.outcomes().size());
}
void BM_TradeJournalLossChain_n1000(benchmark::State& state) {
  const auto moves = tumblestat::FixedStakeMoves(TradeJournal());
  for (auto _ : state) benchmark::DoNotOptimize(tumblestat::LatticeLossReaches(moves, 1000, 2000));
}
void BM_TradeJournalBounds_n1000(benchmark::State& state) {
  const auto moves = tumblestat::FixedStakeMoves(TradeJournal());
  const std::vector<long double> levels{0.5L, 0.9L, 0.95L, 0.99L, 0.999L};
  for (auto _ : state) {
    benchmark::DoNotOptimize(tumblestat::LatticeDrawdownBounds(moves, 1000, levels, 0));
  }
}

// The balance's fan alone: a fixed stake's exact percentiles and a share
// of the balance's brackets, for the three-outcome table and the journal.
void RunEquity(benchmark::State& state, const tumblestat::OutcomeTable& table, std::int64_t trials,
               Sizing sizing) {
  const auto inputs =
      tumblestat::CheckedTableInputs::From(static_cast<long double>(trials), 1, sizing, 20);
  for (auto _ : state) benchmark::DoNotOptimize(tumblestat::ComputeTableEquity(table, inputs));
}
void BM_TableEquityFixed_n10000(benchmark::State& s) {
  RunEquity(s, tumblestat::OutcomeTable::Parse("2:28,0.2:20,-1:52"), 10000, Sizing::Fixed);
}
void BM_TableEquityFraction_n10000(benchmark::State& s) {
  RunEquity(s, tumblestat::OutcomeTable::Parse("2:28,0.2:20,-1:52"), 10000, Sizing::Fraction);
}
void BM_TradeJournalEquityFixed_n1000(benchmark::State& s) {
  RunEquity(s, TradeJournal(), 1000, Sizing::Fixed);
}
void BM_TradeJournalEquityFraction_n1000(benchmark::State& s) {
  RunEquity(s, TradeJournal(), 1000, Sizing::Fraction);
}

}  // namespace

BENCHMARK(BM_TradeJournalFixed_n1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TradeJournalLossChain_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradeJournalBounds_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableEquityFixed_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableEquityFraction_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradeJournalEquityFixed_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradeJournalEquityFraction_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableFixed_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableFixed_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableFraction_n1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TableFraction_n10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Drawdown_Share_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Fixed_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Share_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Fixed_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drawdown_Share_n100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Drawdown_Fixed_n100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Drawdown_WorstNoEdge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Drawdown_WorstLosing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Drawdown_WorstNoEdge_n100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Drawdown_WorstLosing_n100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Drawdown_GridNoEdgeShare_n100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Drawdown_GridNoEdgeFixed_n100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Drawdown_GridLosingFixed_n100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Drawdown_OldWorstCertainRuin)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(BM_TableFixedLimit_n1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableFixedLimit_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
