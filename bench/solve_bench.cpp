// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How much may I risk: the largest risk keeping P(drawdown >= 20 %) at
// most 5 % over 500 trials (W 55, payoff 2) with either sizing, the
// smallest win rate at a risk, the largest share over a table, and a challenge's sweep of 100 risks
// (W 50, payoff 2, target 10, loss 10, 1,000 trials, static), text and all.
#include <benchmark/benchmark.h>

#include "stats/challenge/risksweep.h"
#include "stats/drawdown/saferisk.h"
#include "stats/text/challengetext.h"
#include "stats/text/safetext.h"

namespace {

using namespace tumblestat;

SafeQuestion Question(Sizing sizing) {
  SafeQuestion question;
  question.winPercent = 55;
  question.payoff = 2;
  question.trials = 500;
  question.sizing = sizing;
  question.goal = {{20, 0}, {5, 0}, ChanceOf::Drawdown};
  return question;
}

void SafeRisk(benchmark::State& state, Sizing sizing) {
  const SafeQuestion question = Question(sizing);
  for (auto _ : state) {
    const SafeAnswer answer =
        LargestSafeRisk(TrialSeries::Checked(55, 500), {2, 0}, sizing, question.goal);
    benchmark::DoNotOptimize(SafeJson(question, answer));
  }
}

void BM_SafeRiskFixed(benchmark::State& state) {
  SafeRisk(state, Sizing::Fixed);
}
void BM_SafeRiskFraction(benchmark::State& state) {
  SafeRisk(state, Sizing::Fraction);
}

// A share of the balance over three outcomes, bracketed, at 500 and 10,000
// trials.
void BM_SafeRiskTableFraction(benchmark::State& state) {
  SafeQuestion question = Question(Sizing::Fraction);
  question.winPercent.reset();
  question.payoff.reset();
  question.table = TableSource{OutcomeTable::Parse("2:28,0.2:20,-1:52"), std::nullopt, ""};
  question.trials = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const SafeAnswer answer =
        LargestSafeRisk(question.table->table, question.trials, Sizing::Fraction, question.goal);
    benchmark::DoNotOptimize(SafeJson(question, answer));
  }
}

void BM_SafeWinFraction(benchmark::State& state) {
  SafeQuestion question = Question(Sizing::Fraction);
  question.winPercent.reset();
  question.risk = ExactDecimal{18, 1};
  for (auto _ : state) {
    const SafeAnswer answer =
        SmallestSafeWin(500, {2, 0}, *question.risk, Sizing::Fraction, question.goal);
    benchmark::DoNotOptimize(SafeJson(question, answer));
  }
}

void BM_ChallengeSweep100(benchmark::State& state) {
  const ChallengeSource source{{OutcomeTable::WinLoss("50", "2"), std::nullopt, ""}, 50.0L, 2.0L};
  ChallengeInputs in;
  in.trials = 1000;
  in.targetPercent = 10;
  in.maxLossPercent = 10;
  const ChallengeRules rules = ChallengeRules::From(in);
  const RiskSweep sweep = RiskSweep::From(0.05L, 5, 0.05L);
  for (auto _ : state) {
    const SweepReport report = SweepChallengeRisk(source.table.table, rules, sweep);
    benchmark::DoNotOptimize(ChallengeSweepJson(source, rules, sweep, report));
  }
}

BENCHMARK(BM_SafeRiskFixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeRiskFraction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeRiskTableFraction)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeWinFraction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChallengeSweep100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
