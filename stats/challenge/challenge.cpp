// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/challenge/challenge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "stats/math/cancel.h"

namespace tumblestat {
namespace {

__extension__ using Wide = __int128;

Wide PowerOfTen(int exponent) {
  Wide result = 1;
  for (int k = 0; k < exponent; ++k) result *= 10;
  return result;
}

// How many lattice steps `percent` of the start is, rounded up: a balance
// `n` steps below (or above) a mark is at or past `percent` from it exactly
// when n >= this. A step is `step` / kOutcomeUnit R, and one R is `risk`
// percent of the start.
std::int64_t StepsFor(ExactDecimal percent, std::int64_t step, ExactDecimal risk) {
  const Wide num = Wide{percent.units} * kOutcomeUnit * PowerOfTen(risk.scale);
  const Wide den = PowerOfTen(percent.scale) * step * risk.units;
  return static_cast<std::int64_t>((num + den - 1) / den);
}

// The lattice grows with the limits over the step: past this many cells
// (two arrays of 80-bit values, 64 MB) the rules are refused as too fine.
constexpr std::int64_t kMostCells = std::int64_t{1} << 21;

// Where an attempt stands between trials: the peak p and the drawdown
// below it d, in lattice steps above the start (for the static rule p
// stays 0 and d is minus the balance), and with a daily loss, e, what this
// day has lost so far. A row holds every e of one (p, d).
struct Lattice {
  std::int64_t target = 0;   // the balance passes at this many steps up
  std::int64_t maxLoss = 0;  // the floor is this many steps below its mark
  std::int64_t daily = 0;    // a day fails at this many steps down (0: none)
  std::int64_t peaks = 1, depths = 0, depthOffset = 0;
  std::int64_t dayLosses = 1, dayOffset = 0;

  std::int64_t Row(std::int64_t p, std::int64_t d) const {
    return (p * depths + d + depthOffset) * dayLosses;
  }
};

Lattice LatticeFor(const ChallengeRules& rules, std::int64_t step, std::int64_t mostUp) {
  Lattice lattice;
  lattice.target = StepsFor(rules.target, step, rules.risk);
  lattice.maxLoss = StepsFor(rules.maxLoss, step, rules.risk);
  switch (rules.rule) {
    case LossRule::Static:
      lattice.depths = lattice.target + lattice.maxLoss - 1;
      lattice.depthOffset = lattice.target - 1;
      break;
    case LossRule::Trailing:
      lattice.peaks = lattice.target;
      lattice.depths = lattice.maxLoss;
      break;
    case LossRule::TrailingToStart:
      lattice.peaks = lattice.target;
      lattice.depths = std::max(lattice.target - 1, lattice.maxLoss);
      break;
  }
  if (rules.dailyLoss) {
    lattice.daily = StepsFor(*rules.dailyLoss, step, rules.risk);
    // A day gains at most its trials' largest win each, and never the
    // whole way from the floor to the target.
    const std::int64_t gain =
        std::min(Wide{rules.perDay} * mostUp, Wide{lattice.target + lattice.depths}) > 0
            ? static_cast<std::int64_t>(
                  std::min(Wide{rules.perDay} * mostUp, Wide{lattice.target + lattice.depths}))
            : 0;
    lattice.dayOffset = gain;
    lattice.dayLosses = gain + lattice.daily;
  }
  const Wide cells = Wide{lattice.peaks} * lattice.depths * lattice.dayLosses;
  if (cells > kMostCells) {
    throw InputError(InputField::Target,
                     "These limits are " + std::to_string(lattice.target) + " and " +
                         std::to_string(lattice.maxLoss) +
                         " steps of the outcomes' lattice from the start: too fine to compute "
                         "(a larger risk per trial, or results with fewer decimals, make it "
                         "coarser)");
  }
  return lattice;
}

struct Move {
  std::int64_t steps;
  long double chance;
};

// The trials of byTrial, in order.
std::vector<std::int32_t> RecordedTrials(std::int32_t trials) {
  std::vector<std::int32_t> recorded;
  for (std::int32_t k = 0; k <= std::min(trials, kChallengeEveryTrialUpTo); ++k) {
    recorded.push_back(k);
  }
  if (trials > kChallengeEveryTrialUpTo) {
    const std::int32_t rest = trials - kChallengeEveryTrialUpTo;
    const std::int32_t stride = std::max(1, rest / kChallengeLaterPoints);
    for (std::int32_t k = kChallengeEveryTrialUpTo + stride; k < trials; k += stride) {
      recorded.push_back(k);
    }
    recorded.push_back(trials);
  }
  return recorded;
}

// The smallest k with passed[k] >= share * total, the last k where the
// sums' rounding leaves it short.
std::int32_t TrialsToPass(const std::vector<long double>& passed, long double share) {
  const long double level = share * passed.back();
  const auto at = std::lower_bound(passed.begin(), passed.end(), level);
  return static_cast<std::int32_t>(std::min<std::ptrdiff_t>(
      at - passed.begin(), static_cast<std::ptrdiff_t>(passed.size()) - 1));
}

}  // namespace

ChallengeRules ChallengeRules::From(const ChallengeInputs& inputs) {
  ChallengeRules rules;
  const InputRange trials = InputLimits::kChallengeTrials;
  if (!(inputs.trials >= trials.low && inputs.trials <= trials.high)) {
    throw InputError(InputField::Trials,
                     OutsideRangeMessage("Most trials", GivenNumber(inputs.trials), trials));
  }
  rules.trials = static_cast<std::int32_t>(inputs.trials);
  rules.risk = CheckedDecimal(InputField::Risk, "Risk per trial", inputs.riskPercent,
                              InputLimits::kRiskPercent, true);
  rules.target = CheckedDecimal(InputField::Target, "Profit target", inputs.targetPercent,
                                InputLimits::kTargetPercent, false);
  rules.maxLoss = CheckedDecimal(InputField::MaxLoss, "Maximum loss", inputs.maxLossPercent,
                                 InputLimits::kLossPercent, true);
  rules.sizing = inputs.sizing;
  rules.rule = inputs.rule;
  if (inputs.dailyLossPercent.has_value() != inputs.perDay.has_value()) {
    throw InputError(InputField::DailyLoss,
                     "A daily loss needs the trials a day, and the trials a day a daily loss");
  }
  if (inputs.dailyLossPercent) {
    rules.dailyLoss = CheckedDecimal(InputField::DailyLoss, "Daily loss", *inputs.dailyLossPercent,
                                     InputLimits::kLossPercent, true);
    const InputRange perDay = InputLimits::kPerDay;
    if (!(*inputs.perDay >= perDay.low && *inputs.perDay <= perDay.high) ||
        *inputs.perDay != std::trunc(*inputs.perDay)) {
      throw InputError(InputField::PerDay,
                       OutsideRangeMessage("Trials a day", GivenNumber(*inputs.perDay), perDay) +
                           " (a whole number)");
    }
    rules.perDay = static_cast<std::int32_t>(*inputs.perDay);
  }
  if (inputs.fee) {
    const InputRange fee = InputLimits::kFee;
    if (!(inputs.fee->value >= fee.low && inputs.fee->value <= fee.high)) {
      throw InputError(InputField::Fee, OutsideRangeMessage("Fee", *inputs.fee, fee));
    }
    rules.fee = inputs.fee->value;
  }
  return rules;
}

ChallengeReport ComputeChallenge(const OutcomeTable& table, const ChallengeRules& rules,
                                 std::stop_token stop) {
  if (rules.sizing != Sizing::Fixed) {
    throw InputError(
        InputField::Risk,
        "A challenge is computed with a fixed stake only, for now: use --sizing fixed");
  }
  const std::int64_t step = table.LatticeStep();
  std::vector<Move> moves;
  std::int64_t mostUp = 0;
  for (const Outcome& outcome : table.outcomes()) {
    moves.push_back({outcome.r / step, table.Chance(outcome)});
    mostUp = std::max(mostUp, outcome.r / step);
  }
  const Lattice lattice = LatticeFor(rules, step, mostUp);
  const std::int64_t E = lattice.dayLosses;
  const auto cells = static_cast<std::size_t>(lattice.peaks * lattice.depths * E);
  std::vector<long double> now(cells, 0), next(cells, 0);
  now[static_cast<std::size_t>(lattice.Row(0, 0) + lattice.dayOffset)] = 1;

  ChallengeReport report;
  const std::vector<std::int32_t> recorded = RecordedTrials(rules.trials);
  std::size_t nextRecord = 0;
  std::vector<long double> passedBy{0};
  passedBy.reserve(static_cast<std::size_t>(rules.trials) + 1);
  long double running = 1;
  const auto record = [&](std::int32_t k) {
    while (nextRecord < recorded.size() && recorded[nextRecord] <= k) {
      report.byTrial.push_back(
          {recorded[nextRecord], report.pass, report.failMaxLoss, report.failDaily});
      ++nextRecord;
    }
  };
  record(0);
  for (std::int32_t k = 1; k <= rules.trials; ++k) {
    ThrowIfStopped(stop);
    report.meanTrials += running;
    std::fill(next.begin(), next.end(), 0.0L);
    for (std::int64_t p = 0; p < lattice.peaks; ++p) {
      for (std::int64_t d = -lattice.depthOffset; d < lattice.depths - lattice.depthOffset; ++d) {
        const long double* row = now.data() + lattice.Row(p, d);
        long double rowMass = 0;
        for (std::int64_t e = 0; e < E; ++e) rowMass += row[e];
        if (rowMass == 0) continue;
        for (const Move& move : moves) {
          const std::int64_t balance = p - d + move.steps;
          if (balance >= lattice.target) {
            report.pass += move.chance * rowMass;
            continue;
          }
          std::int64_t peak = 0, depth = -balance;
          bool failed = false;
          switch (rules.rule) {
            case LossRule::Static:
              failed = depth >= lattice.maxLoss;
              break;
            case LossRule::Trailing:
              peak = std::max(p, balance);
              depth = peak - balance;
              failed = depth >= lattice.maxLoss;
              break;
            case LossRule::TrailingToStart:
              // The floor trails the peak until it reaches the start, and
              // stays there: below the start once the peak is maxLoss up.
              peak = std::max(p, balance);
              depth = peak - balance;
              failed = depth >= std::max(peak, lattice.maxLoss);
              break;
          }
          // A trial that breaks both limits counts as the maximum loss.
          if (failed) {
            report.failMaxLoss += move.chance * rowMass;
            continue;
          }
          long double* into = next.data() + lattice.Row(peak, depth);
          if (E == 1) {
            into[0] += move.chance * row[0];
            continue;
          }
          // Today's loss e grows by what the move loses: a cell whose loss
          // reaches the daily limit fails.
          for (std::int64_t e = 0; e < E; ++e) {
            if (row[e] == 0) continue;
            const std::int64_t lost = e - lattice.dayOffset - move.steps;
            if (lost >= lattice.daily) {
              report.failDaily += move.chance * row[e];
            } else {
              into[lost + lattice.dayOffset] += move.chance * row[e];
            }
          }
        }
      }
    }
    now.swap(next);
    // A new day starts with nothing lost.
    if (rules.dailyLoss && k % rules.perDay == 0) {
      for (std::size_t row = 0; row < cells; row += static_cast<std::size_t>(E)) {
        long double mass = 0;
        for (std::int64_t e = 0; e < E; ++e) {
          mass += now[row + static_cast<std::size_t>(e)];
          now[row + static_cast<std::size_t>(e)] = 0;
        }
        now[row + static_cast<std::size_t>(lattice.dayOffset)] = mass;
      }
    }
    running = 0;
    for (const long double mass : now) running += mass;
    passedBy.push_back(report.pass);
    record(k);
  }
  report.unfinished = running;
  if (report.pass > 0) {
    report.medianToPass = TrialsToPass(passedBy, 0.5L);
    report.p90ToPass = TrialsToPass(passedBy, 0.9L);
    report.attemptsPerPass = 1 / report.pass;
    if (rules.fee) report.feesPerPass = *rules.fee / report.pass;
  }
  return report;
}

}  // namespace tumblestat
