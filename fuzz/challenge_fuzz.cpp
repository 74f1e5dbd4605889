// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A challenge for any small table and rules, a fixed stake or a share of
// the balance: a clear refusal, or chances that are probabilities summing
// to 1, growing trial by trial, with the trials to pass in order (and for
// a share of the balance, each range in order).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "stats/challenge/attempt.h"
#include "stats/challenge/challenge.h"
#include "stats/challenge/peakrenewal.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A trailing floor at a fixed stake without a daily loss followed peak by
// peak, as the challenge does where the chain is dear: the same chances
// as the chain's at every trial, within the renewal's bound, and the
// chain's trials to pass within the renewal's range.
void CheckPeakByPeak(const tumblestat::OutcomeTable& table, const tumblestat::ChallengeRules& rules,
                     const tumblestat::ChallengeReport& chain) {
  using tumblestat::LossRule;
  if (rules.sizing != tumblestat::Sizing::Fixed || rules.dailyLoss ||
      rules.rule == LossRule::Static) {
    return;
  }
  const std::vector<tumblestat::Move> moves = tumblestat::MovesOf(table);
  const auto steps = [&](const tumblestat::ExactDecimal& percent) {
    return tumblestat::StepsFor(percent, table.LatticeStep(), rules.risk);
  };
  const tumblestat::PeakLimits limits{steps(rules.target), steps(rules.maxLoss), rules.trials};
  if (rules.rule == LossRule::TrailingToStart && limits.target > limits.maxLoss) return;
  if (!tumblestat::PeakRenewalTakes(moves.back().steps, rules.trials)) return;
  const auto renewal = tumblestat::FollowPeakByPeak(moves, limits, rules.fee, {});
  Check(renewal.has_value());
  for (std::size_t k = 0; k < chain.byTrial.size(); ++k) {
    Check(std::fabs(renewal->byTrial[k].passed - chain.byTrial[k].passed) < 1e-12L);
    Check(std::fabs(renewal->byTrial[k].failedMaxLoss - chain.byTrial[k].failedMaxLoss) < 1e-12L);
  }
  if (renewal->medianToPass) {
    Check(chain.medianToPass && *chain.medianToPass <= *renewal->medianToPass &&
          *chain.medianToPass >= renewal->medianToPassFrom.value_or(*renewal->medianToPass));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  // Two to four outcomes from the first bytes: results in quarter R from -6
  // to 6 (distinct), weights 1 to 8 in a total that keeps chances decimal.
  const int count = 2 + data[0] % 3;
  if (size < static_cast<std::size_t>(8 + 2 * count)) return 0;
  std::string table;
  int total = 0;
  for (int i = 0; i < count; ++i) total += 1 + data[1 + i] % 4;
  // Weights over a total of 2, 4, 5, 8, 10, 16 or 20 read exactly in percent.
  if (100000000 % total != 0) return 0;
  for (int i = 0; i < count; ++i) {
    const int quarter = static_cast<int>(data[1 + count + i] % 49) - 24;
    const int weight = 1 + data[1 + i] % 4;
    table += (i ? "," : "") + std::to_string(quarter / 4.0) + ":" +
             std::to_string(weight * 100.0 / total);
  }
  const std::uint8_t* rule = data + 1 + 2 * count;
  tumblestat::ChallengeInputs in;
  in.trials = 1 + rule[0] % 40;
  in.riskPercent = 0.5L * (1 + rule[1] % 8);
  in.targetPercent = 0.5L * (1 + rule[2] % 30);
  in.maxLossPercent = 0.5L * (1 + rule[3] % 30);
  in.rule = static_cast<tumblestat::LossRule>(rule[4] % 3);
  // A share of the balance: bracketed under a static floor, else refused.
  if (rule[4] / 3 % 2) in.sizing = tumblestat::Sizing::Fraction;
  if (rule[5] % 2) {
    in.dailyLossPercent = 0.5L * (1 + rule[5] / 2 % 12);
    in.perDay = 1 + rule[6] % 12;
  }
  try {
    const tumblestat::OutcomeTable outcomes = tumblestat::OutcomeTable::Parse(table);
    const tumblestat::ChallengeRules rules = tumblestat::ChallengeRules::From(in);
    const tumblestat::ChallengeReport report = tumblestat::ComputeChallenge(outcomes, rules);
    for (const long double p :
         {report.pass, report.failMaxLoss, report.failDaily, report.unfinished}) {
      Check(p >= 0 && p <= 1);
    }
    Check(std::fabs(report.pass + report.failMaxLoss + report.failDaily + report.unfinished - 1) <
          1e-12L);
    Check(report.meanTrials >= 0 && report.meanTrials <= in.trials + 1e-9L);
    Check(report.byTrial.size() == static_cast<std::size_t>(in.trials) + 1);
    for (std::size_t k = 1; k < report.byTrial.size(); ++k) {
      const auto& now = report.byTrial[k];
      const auto& before = report.byTrial[k - 1];
      Check(now.passed >= before.passed && now.failedMaxLoss >= before.failedMaxLoss &&
            now.failedDaily >= before.failedDaily && now.passed <= 1);
    }
    Check(!in.dailyLossPercent || report.failDaily >= 0);
    Check(in.dailyLossPercent || report.failDaily == 0);
    if (report.medianToPass) Check(*report.medianToPass <= *report.p90ToPass);
    CheckPeakByPeak(outcomes, rules, report);
    if (report.bracketed) {
      Check(report.ErrorBound() >= 0 && report.ErrorBound() <= 1);
      Check(report.meanTrialsFrom <= report.meanTrials);
      if (report.medianToPass) Check(*report.medianToPassFrom <= *report.medianToPass);
      if (report.p90ToPass) Check(*report.p90ToPassFrom <= *report.p90ToPass);
    }
  } catch (const tumblestat::InputError&) {
  }
  return 0;
}
