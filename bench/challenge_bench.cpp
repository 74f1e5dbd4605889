// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Everything `tumblestat-report challenge --format json` computes and
// prints, for the rule sets traders bring: static, trailing and daily
// limits over a win and a loss, a three-outcome table over 5,000 trials,
// the slowest inputs found, and a trader's journal under a trailing floor.
#include <benchmark/benchmark.h>

#include <utility>

#include "stats/challenge/challenge.h"
#include "stats/text/challengetext.h"
#include "tradejournal.h"

namespace {

using tumblestat::ChallengeInputs;
using tumblestat::LossRule;

void Run(benchmark::State& state, tumblestat::OutcomeTable table, const ChallengeInputs& in) {
  const tumblestat::ChallengeSource source{
      {std::move(table), std::nullopt, ""}, std::nullopt, std::nullopt};
  const auto rules = tumblestat::ChallengeRules::From(in);
  for (auto _ : state) {
    const auto report = tumblestat::ComputeChallenge(source.table.table, rules);
    benchmark::DoNotOptimize(tumblestat::ChallengeJson(source, rules, report));
  }
}

void Run(benchmark::State& state, const char* outcomes, const ChallengeInputs& in) {
  Run(state, tumblestat::OutcomeTable::Parse(outcomes), in);
}

ChallengeInputs Rules(long double trials, LossRule rule, bool daily) {
  ChallengeInputs in;
  in.trials = trials;
  in.riskPercent = 1;
  in.targetPercent = 10;
  in.maxLossPercent = 10;
  in.rule = rule;
  if (daily) {
    in.dailyLossPercent = 5;
    in.perDay = 3;
  }
  return in;
}

void BM_ChallengeStatic(benchmark::State& state) {
  Run(state, "2:50,-1:50", Rules(1000, LossRule::Static, false));
}
// A share of the balance under a static floor: two chains on a lattice of
// the log of the balance, refined to a half-gap of 1e-4.
void BM_ChallengeShareStaticTable(benchmark::State& state) {
  ChallengeInputs in = Rules(1000, LossRule::Static, false);
  in.sizing = tumblestat::Sizing::Fraction;
  Run(state, "2:28,0.2:20,-1:52", in);
}
void BM_ChallengeShareStaticTradeJournal(benchmark::State& state) {
  ChallengeInputs in = Rules(1000, LossRule::Static, false);
  in.sizing = tumblestat::Sizing::Fraction;
  Run(state, tumblestat::bench::TradeJournal(), in);
}
void BM_ChallengeTrailing(benchmark::State& state) {
  Run(state, "2:50,-1:50", Rules(1000, LossRule::Trailing, false));
}
void BM_ChallengeTrailingDaily(benchmark::State& state) {
  Run(state, "2:50,-1:50", Rules(1000, LossRule::Trailing, true));
}
void BM_ChallengeTableTrailingDaily_n5000(benchmark::State& state) {
  Run(state, "2:28,0.2:20,-1:52", Rules(5000, LossRule::Trailing, true));
}

// The slowest found: a trailing floor 500 steps of the lattice under a peak
// that may be anywhere up to 500 steps above the start, over attempts that
// last about 1,300 trials and are followed for some 30,000.
void BM_ChallengeWorstFound(benchmark::State& state) {
  ChallengeInputs in = Rules(100000, LossRule::Trailing, false);
  in.riskPercent = 0.1L;
  Run(state, "2:28,0.2:20,-1:52", in);
}

// A static floor a long way from the start on both sides, which no
// attempt reaches within the trials: 110,000 balances of 0.01 R, every
// trial followed to the end, mostly in 80 bits (58 s before a static
// floor's band was followed alone, 4.2 s after).
void BM_ChallengeStaticFarLimits_n100000(benchmark::State& state) {
  ChallengeInputs in = Rules(100000, LossRule::Static, false);
  in.riskPercent = 0.01L;
  in.targetPercent = 1000;
  in.maxLossPercent = 99;
  Run(state, "2:50,-1:50", in);
}

// A fair game at 0.01 % under a trailing floor, 1,000 peaks by 1,000
// depths, the attempts running to the end: the chain over every state took
// 6 to 7 s at 10,000 trials and over five minutes at 100,000; peak by peak
// it is a chain of 1,000 depths and some thirty transforms.
void BM_ChallengeTrailingFairGame_n10000(benchmark::State& state) {
  ChallengeInputs in = Rules(10000, LossRule::Trailing, false);
  in.riskPercent = 0.01L;
  Run(state, "1:50,-1:50", in);
}
void BM_ChallengeTrailingFairGame_n100000(benchmark::State& state) {
  ChallengeInputs in = Rules(100000, LossRule::Trailing, false);
  in.riskPercent = 0.01L;
  Run(state, "1:50,-1:50", in);
}
// The same with a gain of three steps: the passages from level to level
// are a 3 x 3 matrix, nine times the transforms.
void BM_ChallengeTrailingFairGameThreeUp_n100000(benchmark::State& state) {
  ChallengeInputs in = Rules(100000, LossRule::Trailing, false);
  in.riskPercent = 0.01L;
  Run(state, "3:25,-1:75", in);
}

// A trailing floor with a daily loss over days of four trials, each day
// followed sequence by sequence: 40,000 trials of a near-even game.
void BM_ChallengeDailyToStart_n40000(benchmark::State& state) {
  ChallengeInputs in = Rules(40000, LossRule::TrailingToStart, true);
  in.riskPercent = 0.5L;
  in.dailyLossPercent = 3;
  in.perDay = 4;
  Run(state, "1.02:50,-1:50", in);
}

// A 300-trade journal (results in hundredths of an R) under a trailing
// floor: 1,000 peaks by 1,000 depths of the lattice, each moved by every
// one of some 210 results a trial.
void BM_ChallengeTradeJournalTrailing_n100(benchmark::State& state) {
  Run(state, tumblestat::bench::TradeJournal(), Rules(100, LossRule::Trailing, false));
}
// The same journal under a static floor with a daily loss of 5 % over
// days of three trials (1,999 balances, each day's end from each within
// some 2,000 of them): each start's day worked out once, then some 250
// days followed through them.
void BM_ChallengeTradeJournalStaticDaily_n1000(benchmark::State& state) {
  Run(state, tumblestat::bench::TradeJournal(), Rules(1000, LossRule::Static, true));
}
// The slowest input found so far: the same over 1,000 trials, of which the
// chain follows about 250 (all but 1e-15 of the attempts have ended).
void BM_ChallengeTradeJournalTrailing_n1000(benchmark::State& state) {
  Run(state, tumblestat::bench::TradeJournal(), Rules(1000, LossRule::Trailing, false));
}

BENCHMARK(BM_ChallengeTrailingFairGame_n10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChallengeTrailingFairGame_n100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChallengeTrailingFairGameThreeUp_n100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ChallengeStaticFarLimits_n100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ChallengeShareStaticTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChallengeShareStaticTradeJournal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChallengeStatic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChallengeTrailing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChallengeTrailingDaily)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChallengeTableTrailingDaily_n5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChallengeWorstFound)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ChallengeDailyToStart_n40000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ChallengeTradeJournalTrailing_n100)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ChallengeTradeJournalStaticDaily_n1000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ChallengeTradeJournalTrailing_n1000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
