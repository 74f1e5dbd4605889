// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/challenge/risksweep.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tumblestat {
namespace {

// `value` in units of 10^-scale, scale at least value's own.
std::int64_t UnitsAt(ExactDecimal value, int scale) {
  // Scaling up multiplies by a power of ten, so no digit is lost: 0.05 held as 5 at scale 2
  // becomes 500 at scale 4.
  return value.units * ExactDecimal{0, scale - value.scale}.Denominator();
}

[[noreturn]] void Refuse(const std::string& why) {
  throw InputError(InputField::Risk, "Risk sweep: " + why);
}

// Works on its own copy of the rules, so the caller's risk stays as it was. Both kinds of failure
// are added into one chance, and a TooFineError passes through to the caller.
SweepPoint PointAt(const OutcomeTable& table, ChallengeRules rules, ExactDecimal risk,
                   std::stop_token stop) {
  rules.risk = risk;
  const ChallengeReport report = ComputeChallenge(table, rules, stop);
  return {risk, report.pass, report.failMaxLoss + report.failDaily};
}

}  // namespace

RiskSweep RiskSweep::From(const GivenNumber& low, const GivenNumber& high,
                          const GivenNumber& step) {
  RiskSweep sweep;
  sweep.low = CheckedDecimal(InputField::Risk, "The sweep's lowest risk", low,
                             InputLimits::kRiskPercent, true);
  sweep.high = CheckedDecimal(InputField::Risk, "The sweep's highest risk", high,
                              InputLimits::kRiskPercent, true);
  sweep.step =
      CheckedDecimal(InputField::Risk, "The sweep's step", step, InputLimits::kRiskPercent, true);
  // At one common scale the checks below are exact integer arithmetic. For 0.05:5:0.05 the scale
  // is 2, the span 500 - 5 = 495 and the step 5, which gives 495 / 5 + 1 = 100 risks, both ends
  // counted.
  const int scale = std::max({sweep.low.scale, sweep.high.scale, sweep.step.scale});
  const std::int64_t span = UnitsAt(sweep.high, scale) - UnitsAt(sweep.low, scale);
  const std::int64_t by = UnitsAt(sweep.step, scale);
  if (span < 0) Refuse("the lowest risk " + low.Named() + " is above the highest " + high.Named());
  if (span % by != 0) {
    Refuse("the step " + step.Named() + " does not divide " + high.Named() + " - " + low.Named());
  }
  if (span / by + 1 > kMostSweepRisks) {
    Refuse("it would take " + std::to_string(span / by + 1) + " risks, more than " +
           std::to_string(kMostSweepRisks));
  }
  return sweep;
}

std::vector<ExactDecimal> RiskSweep::Risks() const {
  const int scale = std::max({low.scale, high.scale, step.scale});
  std::vector<ExactDecimal> risks;
  // Since From has made sure the step divides the span, counting in whole units lands exactly on
  // the highest risk.
  for (std::int64_t u = UnitsAt(low, scale); u <= UnitsAt(high, scale); u += UnitsAt(step, scale)) {
    risks.push_back({u, scale});
  }
  return risks;
}

SweepReport SweepChallengeRisk(const OutcomeTable& table, ChallengeRules rules,
                               const RiskSweep& sweep, std::stop_token stop) {
  // A share of the balance's brackets take far longer than a fixed stake's
  // exact chances, and a sweep of them would be one of ranges.
  if (rules.sizing != Sizing::Fixed) Refuse("it sweeps a fixed stake, not a share of the balance");
  SweepReport report;
  std::optional<TooFineError> refused;
  for (const ExactDecimal& risk : sweep.Risks()) {
    try {
      report.points.push_back(PointAt(table, rules, risk, stop));
    } catch (const TooFineError& tooFine) {
      ++report.tooFine;
      refused = tooFine;
      continue;
    }
    // Risks come in increasing order, so the strict comparison keeps the smallest among equals.
    // The first point is taken whatever its chance, even 0, so that best is always one of the
    // points.
    if (report.points.back().pass > report.best.pass || report.points.size() == 1) {
      report.best = report.points.back();
    }
  }
  // A sweep made by From has at least one risk, so having no points means a refusal was kept.
  if (report.points.empty()) throw *refused;
  // The finer grid strictly between the best risk's neighbours, inside the
  // sweep's range.
  const int scale = std::max({sweep.step.scale, report.best.risk.scale, kRefinedRiskDecimals});
  const std::int64_t fine = UnitsAt({1, kRefinedRiskDecimals}, scale);
  const std::int64_t best = UnitsAt(report.best.risk, scale);
  std::int64_t bestUnits = best;
  const std::int64_t by = UnitsAt(sweep.step, scale);
  // Both bounds are exclusive: the neighbours stay out, while the unit added beyond each end of
  // the sweep lets that end in. With 0.05 best in steps of 0.05, u runs from 5 to 9 at scale 2.
  const std::int64_t low = std::max(best - by, UnitsAt(sweep.low, scale) - 1);
  const std::int64_t high = std::min(best + by, UnitsAt(sweep.high, scale) + 1);
  // Starts at the first multiple of fine above low: with fine at 10, a low of 120 or 125 gives
  // 130.
  for (std::int64_t u = (low / fine + 1) * fine; u < high; u += fine) {
    if (u == best) continue;
    SweepPoint point;
    try {
      point = PointAt(table, rules, {u, scale}, stop);
    } catch (const TooFineError&) {
      continue;  // below the sweep's first risk worked out: left out likewise
    }
    // The tie rule lets a finer risk below the best replace it at an equal chance, but not one
    // above.
    if (point.pass > report.best.pass || (point.pass == report.best.pass && u < bestUnits)) {
      report.best = point;
      bestUnits = u;
    }
  }
  return report;
}

}  // namespace tumblestat
