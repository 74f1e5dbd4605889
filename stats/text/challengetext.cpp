// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/challengetext.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "stats/runs/streakmath.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/outcomejson.h"
#include "stats/text/tables.h"

namespace tumblestat {
namespace {

std::string Percent(const ExactDecimal& value, const Separators& separators) {
  return GivenPercentText(value.Value(), separators);
}

// The first description that fits wins: a win chance together with a payoff, then a trade list,
// then the text of the outcome table. The result carries no closing punctuation, because
// ChallengeInputsLine goes on with "; " after it while HeadingLines uses it as a whole line.
std::string Heading(const ChallengeSource& source, const ChallengeRules& rules,
                    const Separators& separators) {
  std::string heading = "Challenge of at most " + NumberText(rules.trials, 0, separators) +
                        (rules.trials == 1 ? " trial" : " trials");
  // Both values are needed here. With only one of them given, the heading falls through to the
  // trade list or the table.
  if (source.winPercent && source.payoff) {
    return heading + " at a " + GivenPercentText(*source.winPercent, separators) +
           " win probability, payoff " + GivenNumberText(*source.payoff, 0, separators) + " : 1";
  }
  if (source.table.trades) {
    return heading + " drawn from " + NumberText(source.table.trades->trades, 0, separators) +
           " trades";
  }
  return heading + " of " + source.table.table.Text(separators.decimal);
}

// "Risking a fixed 1.0% of the starting balance on each trial", or for a
// share of the balance "Risking 1.0% of the balance on each trial".
std::string StakeLine(const ChallengeRules& rules, const Separators& separators) {
  // ChallengeInputsLine overwrites the first letter to use this mid-sentence, so both wordings
  // have to start with the "R" of "Risking".
  return rules.sizing == Sizing::Fixed
             ? "Risking a fixed " + Percent(rules.risk, separators) +
                   " of the starting balance on each trial"
             : "Risking " + Percent(rules.risk, separators) + " of the balance on each trial";
}

// A bracket's range as read, "A to B" where its ends read apart.
std::string RangeText(const std::string& low, const std::string& high) {
  // The comparison is between the finished texts, not the numbers, so ends that differ only beyond
  // the decimals shown collapse to one figure: 12.31 and 12.34 at one decimal both read "12.3" and
  // give "12.3", not "12.3 to 12.3".
  return low == high ? high : low + " to " + high;
}

// Built as one sentence in pieces: the target and the maximum loss, then what that loss is
// measured from, then the daily limit if there is one. ChallengeInputsLine replaces the leading
// "P", so the text has to go on starting with "Passes".
std::string RulesLine(const ChallengeRules& rules, const Separators& separators) {
  std::string line = "Passes at +" + Percent(rules.target, separators) + "; fails at " +
                     Percent(rules.maxLoss, separators);
  // Each case completes "fails at X" with the level that X is measured from, hence the leading
  // space in each piece.
  switch (rules.rule) {
    case LossRule::Static:
      line += " below the start (static)";
      break;
    case LossRule::Trailing:
      line += " below the highest balance so far (trailing)";
      break;
    case LossRule::TrailingToStart:
      line +=
          " below the highest balance so far, the floor rising no higher than the start "
          "(trailing to the start)";
      break;
  }
  // The number of trials a day is mentioned only beside a daily loss. InputsJson and CsvInputs
  // follow the same rule and leave per_day null or blank without one.
  if (rules.dailyLoss) {
    line += ", or at " + Percent(*rules.dailyLoss, separators) + " below the day's start (" +
            NumberText(rules.perDay, 0, separators) + (rules.perDay == 1 ? " trial" : " trials") +
            " a day)";
  }
  return line;
}

// An amount of money, to the cent, grouped.
std::string Money(long double amount, const Separators& separators) {
  return NumberText(amount, 2, separators);
}

// The share `percent` of the account, in money.
long double Of(long double account, const ExactDecimal& percent) {
  // The percentage is in percent units, not a fraction: 10 of an account of 100,000 is 100,000 *
  // 10 / 100 = 10,000.
  return account * percent.Value() / 100;
}

// The rules in money, where the account's size is given (and the risk, but
// for a sweep):
//   On an account of 100,000.00: a target of 10,000.00, a maximum loss of
//   5,000.00 and a daily loss of 2,000.00; 1,000.00 at risk on each trial
std::optional<std::string> AccountLine(const ChallengeRules& rules,
                                       const std::optional<ExactDecimal>& risk,
                                       const Separators& separators) {
  // No account size means no line at all, and callers add the line only when the optional holds
  // one.
  if (!rules.account) return std::nullopt;
  const long double account = *rules.account;
  std::string line = "On an account of " + Money(account, separators) + ": a target of " +
                     Money(Of(account, rules.target), separators) + ", a maximum loss of " +
                     Money(Of(account, rules.maxLoss), separators);
  if (rules.dailyLoss) {
    line += " and a daily loss of " + Money(Of(account, *rules.dailyLoss), separators);
  }
  // The risk is a parameter of its own, not read from `rules`, so that ChallengeSweepSummary can
  // pass nullopt and end the line after the losses.
  if (risk) {
    // A share of the balance stakes that much of the start on the first
    // trial only.
    line +=
        "; " + Money(Of(account, *risk), separators) +
        (rules.sizing == Sizing::Fixed ? " at risk on each trial" : " at risk on the first trial");
  }
  return line;
}

// The CSV counterpart of OrNull: an absent value becomes an empty field, so the columns after it
// keep their places.
std::string OrNullText(const std::optional<long double>& value) {
  return value ? ShortestText(static_cast<double>(*value)) : "";
}

// Both arms are spelled out as JSON values because the conditional needs one common type. An
// absent value is written as null, so its key is still there.
nlohmann::ordered_json OrNull(const std::optional<long double>& value) {
  return value ? nlohmann::ordered_json(static_cast<double>(*value))
               : nlohmann::ordered_json(nullptr);
}

// A figure derived from the chances (the mean length, attempts and fees per
// pass) to the 10 significant digits that are right: the chances' rounding
// is at most 2e-11 of them.
constexpr int kDerivedDigits = 10;

// Scales the value so that the wanted digits stand before the decimal point, rounds, and scales
// back. For 1234.5678 and 10 digits the exponent is 3, the shift 6, and the value is rounded at
// 1234567800 before the division by 10^6. For 12345678901234 the exponent is 13 and the shift -4,
// so it is divided by 10^4, rounded to 1234567890 and multiplied back to 12345678900000.
double Significant(long double value, int digits = kDerivedDigits) {
  // These values must leave before the loops below: zero times ten stays under 1 and infinity over
  // ten stays infinite, so neither loop would end.
  if (value == 0 || !std::isfinite(value)) return static_cast<double>(value);
  int exponent = 0;  // 10^exponent <= |value| < 10^(exponent + 1)
  // The magnitude is only for finding the exponent. The rounding further down works on the signed
  // value, and std::round takes halves away from zero on both sides.
  long double magnitude = std::fabs(value);
  while (magnitude >= 10) {
    magnitude /= 10;
    ++exponent;
  }
  while (magnitude < 1) {
    magnitude *= 10;
    --exponent;
  }
  // The shift is the number of decimals to keep. It is negative when the value has more digits
  // before the point than are wanted.
  const int shift = digits - 1 - exponent;
  // PowInt needs a count of zero or more: its loop runs until k is 0, and shifting a negative k
  // right stops at -1. So the power is taken of the absolute shift, and the sign decides below
  // whether to multiply or divide first.
  const long double scale = streakmath::PowInt(10, std::abs(shift));  // exact
  return static_cast<double>(shift >= 0 ? std::round(value * scale) / scale
                                        : std::round(value / scale) * scale);
}

// Keeps an absent figure as null and rounds a present one with Significant.
nlohmann::ordered_json SignificantOrNull(const std::optional<long double>& value,
                                         int digits = kDerivedDigits) {
  return value ? nlohmann::ordered_json(Significant(*value, digits))
               : nlohmann::ordered_json(nullptr);
}

// The overload for trial counts. Without it an optional count would convert to the optional long
// double version and be written as a floating-point number, 120.0 in place of 120.
nlohmann::ordered_json OrNull(const std::optional<std::int32_t>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// The inputs but the risk and the fee, which a sweep does not have.
nlohmann::ordered_json InputsJson(const ChallengeSource& source, const ChallengeRules& rules) {
  // An ordered_json keeps its keys in the order they are added, so the order of these statements
  // is the order in the output. ChallengeJson and ChallengeSweepJson both start from this object
  // and append their own keys.
  nlohmann::ordered_json json;
  json["win"] = OrNull(source.winPercent);
  json["payoff"] = OrNull(source.payoff);
  AddOutcomesJson(json, source.table);
  json["trials"] = rules.trials;
  json["sizing"] = SizingName(rules.sizing);
  json["target"] = static_cast<double>(rules.target.Value());
  json["max_loss"] = static_cast<double>(rules.maxLoss.Value());
  json["rule"] = LossRuleName(rules.rule);
  // The value is wrapped in an explicit optional so that it shares a type with nullopt in the
  // conditional and picks the long double OrNull.
  json["daily_loss"] =
      OrNull(rules.dailyLoss ? std::optional<long double>(rules.dailyLoss->Value()) : std::nullopt);
  json["per_day"] = rules.dailyLoss ? nlohmann::ordered_json(rules.perDay) : nullptr;
  json["account"] = OrNull(rules.account);
  return json;
}

// The inputs leading a CSV row, `risk` among them where one is given.
std::string CsvInputs(const ChallengeSource& source, const ChallengeRules& rules,
                      const std::optional<ExactDecimal>& risk) {
  // The order of the fields here has to match the start of the headers in ChallengeCsv and
  // ChallengeSweepCsv. A given risk goes between the trials and the sizing; without one its column
  // is gone, not blank. The text ends with a comma, so a caller appends its own first field
  // directly.
  return CsvField(TableOutcomesText(source.table)) + "," + std::to_string(rules.trials) + "," +
         (risk ? ShortestText(static_cast<double>(risk->Value())) + "," : "") +
         SizingName(rules.sizing) + "," + ShortestText(static_cast<double>(rules.target.Value())) +
         "," + ShortestText(static_cast<double>(rules.maxLoss.Value())) + "," +
         LossRuleName(rules.rule) + "," +
         OrNullText(rules.dailyLoss ? std::optional<long double>(rules.dailyLoss->Value())
                                    : std::nullopt) +
         "," + (rules.dailyLoss ? std::to_string(rules.perDay) : "") + "," +
         OrNullText(rules.account) + ",";
}

// Used for the points of the sweep and for the best one, so both have the same keys.
nlohmann::ordered_json PointJson(const SweepPoint& point) {
  return {{"risk", static_cast<double>(point.risk.Value())},
          {"p_pass", RoundedProbability(point.pass)},
          {"p_fail", RoundedProbability(point.fail)}};
}

// The opening shared by the single-risk and the sweep summaries. A second line names the file and
// describes its trades, but only when the outcomes come from a trade list.
std::vector<std::string> HeadingLines(const ChallengeSource& source, const ChallengeRules& rules,
                                      const Separators& separators) {
  std::vector<std::string> lines{Heading(source, rules, separators)};
  if (source.table.trades) {
    lines.push_back("Read from " + source.table.fileName + ": " +
                    TradeListText(*source.table.trades, separators));
  }
  return lines;
}

}  // namespace

// The name written to the JSON and CSV output. The last rule leaves the switch by break, so the
// return after it serves that rule and gives every path a value.
std::string LossRuleName(LossRule rule) {
  switch (rule) {
    case LossRule::Static:
      return "static";
    case LossRule::Trailing:
      return "trailing";
    case LossRule::TrailingToStart:
      break;
  }
  return "trailing-to-start";
}

// Joins the heading, the stake and the rules into one sentence with "; " between them. Unlike
// ChallengeSummary it gives only the size of the account, not the rules worked out in money.
std::string ChallengeInputsLine(const ChallengeSource& source, const ChallengeRules& rules,
                                const Separators& separators) {
  // Writing to index 0 relies on the text not being empty, which holds because RulesLine and
  // StakeLine both start from a literal.
  std::string rulesLine = RulesLine(rules, separators);
  rulesLine[0] = 'p';  // "passes" continues the line
  std::string stake = StakeLine(rules, separators);
  stake[0] = 'r';
  std::string line = Heading(source, rules, separators) + "; " + stake + "; " + rulesLine;
  if (rules.account) line += "; an account of " + Money(*rules.account, separators);
  return line;
}

std::vector<std::string> ChallengeSummary(const ChallengeSource& source,
                                          const ChallengeRules& rules,
                                          const ChallengeReport& report,
                                          const Separators& separators) {
  std::vector<std::string> lines = HeadingLines(source, rules, separators);
  lines.push_back(StakeLine(rules, separators));
  lines.push_back(RulesLine(rules, separators));
  // The range-for keeps the returned vector alive for the whole loop, and the non-const reference
  // allows each string to be moved out of it.
  for (std::string& line : ChallengeFigureLines(rules, report, separators)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

// The lines come in a set order: the account in money, the chances, the timing, the cost of a
// pass, and the note on brackets. The chances and the timing are always there; the others depend
// on the account, on attempts per pass being known, and on the report being bracketed.
std::vector<std::string> ChallengeFigureLines(const ChallengeRules& rules,
                                              const ChallengeReport& report,
                                              const Separators& separators) {
  std::vector<std::string> lines;
  // The single risk is passed on, so the line ends with the money at stake.
  if (auto account = AccountLine(rules, rules.risk, separators)) lines.push_back(*account);
  std::string ends = "Passes " + ChanceText(report.pass, separators) + ", fails " +
                     ChanceText(report.failMaxLoss + report.failDaily, separators) +
                     " (maximum loss " + ChanceText(report.failMaxLoss, separators);
  // The parenthesis opened above splits the total chance of failing by cause. It stays open here
  // because the daily part is added only under a daily rule.
  if (rules.dailyLoss) ends += ", daily loss " + ChanceText(report.failDaily, separators);
  ends += "), unfinished " + ChanceText(report.unfinished, separators);
  // A bracket's chances: the widest half-gap of the three, said once.
  if (report.bracketed) {
    // Taking the largest of the three half-gaps makes the single statement hold for each chance,
    // at the price of being wider than needed for the others.
    ends +=
        "; each" +
        HalfGapText(std::max({report.passHalfGap, report.failHalfGap, report.unfinishedHalfGap}),
                    separators);
  }
  lines.push_back(ends);
  // A bracketed figure's range runs from its `...From` to itself.
  const auto range = [&](const auto& from, const auto& to, int decimals) {
    const auto high = static_cast<long double>(to);
    // Only a bracketed report has its `from` formatted; otherwise that argument has no effect and
    // the plain figure is returned.
    return report.bracketed
               ? RangeText(NumberText(static_cast<long double>(from), decimals, separators),
                           NumberText(high, decimals, separators))
               : NumberText(high, decimals, separators);
  };
  const std::string lasts = "an attempt lasts " +
                            range(report.meanTrialsFrom, report.meanTrials, 1) +
                            " trials on average";
  // Trials to pass run from their `...From` where that is given.
  const auto trials = [&](const std::optional<std::int32_t>& from, std::int32_t to) {
    // This depends on whether the start is given, not on `bracketed`, since a report that is not
    // bracketed can carry one too. ChallengeJson has a branch for the same case.
    const std::string high = NumberText(to, 0, separators);
    return from ? RangeText(NumberText(*from, 0, separators), high) : high;
  };
  // Three cases: both trial counts are known; passes have some chance but at least one count is
  // missing; or the chance of passing is zero. The mean length of an attempt ends the line in each
  // of them.
  if (report.medianToPass && report.p90ToPass) {
    lines.push_back("Half of the passes by trial " +
                    trials(report.medianToPassFrom, *report.medianToPass) + ", 90% by trial " +
                    trials(report.p90ToPassFrom, *report.p90ToPass) + "; " + lasts);
  } else if (report.pass > 0) {
    lines.push_back("Too few attempts pass to say by when; " + lasts);
  } else {
    lines.push_back("No attempt passes; " + lasts);
  }
  if (report.attemptsPerPass) {
    // The 0 standing in for a missing start is not shown unless the report is bracketed, because
    // `range` ignores its first argument otherwise.
    std::string cost = range(report.attemptsPerPassFrom.value_or(0), *report.attemptsPerPass, 2) +
                       " attempts per pass";
    // Fees are shown only when both the fee itself and the figure derived from it are present. The
    // parenthesis opened here is closed after the optional comparison with the target.
    if (report.feesPerPass && rules.fee) {
      const std::string fees = Money(*report.feesPerPass, separators);
      cost += " (with a fee of " + Money(*rules.fee, separators) + ": " +
              (report.feesPerPassFrom ? RangeText(Money(*report.feesPerPassFrom, separators), fees)
                                      : fees) +
              " in fees per pass";
      if (rules.account) {
        // What a pass costs against what it is for.
        const long double target = Of(*rules.account, rules.target);
        // PercentText takes percent, hence the factor of 100: fees of 500 per pass against a
        // target of 10,000 give 500 / 10,000 * 100 = 5.0%. The upper end of the fees is used when
        // they are a range.
        cost += ", " + PercentText(*report.feesPerPass / target * 100, 1, separators) +
                " of the target's " + Money(target, separators);
      }
      cost += ")";
    }
    lines.push_back(cost);
  }
  if (report.bracketed) {
    lines.push_back(
        "A share of the balance has no exact lattice: each chance is the middle of a proven "
        "bracket, and each range holds the true figure");
  }
  return lines;
}

// Chances go through RoundedProbability and the figures derived from them through Significant. The
// shared inputs come first, then the risk and the fee that a sweep lacks.
std::string ChallengeJson(const ChallengeSource& source, const ChallengeRules& rules,
                          const ChallengeReport& report) {
  nlohmann::ordered_json json = InputsJson(source, rules);
  json["risk"] = static_cast<double>(rules.risk.Value());
  json["fee"] = OrNull(rules.fee);
  json["p_pass"] = RoundedProbability(report.pass);
  json["p_fail_max_loss"] = RoundedProbability(report.failMaxLoss);
  json["p_fail_daily"] = RoundedProbability(report.failDaily);
  json["p_unfinished"] = RoundedProbability(report.unfinished);
  // The report sets the digits for the mean length, the attempts and the fees per pass. The
  // matching `_from` figures below take the default of kDerivedDigits.
  const int digits = report.derivedDigits;
  json["mean_trials"] = Significant(report.meanTrials, digits);
  json["trials_to_pass"] = {{"median", OrNull(report.medianToPass)},
                            {"p90", OrNull(report.p90ToPass)}};
  json["attempts_per_pass"] = SignificantOrNull(report.attemptsPerPass, digits);
  json["fees_per_pass"] = SignificantOrNull(report.feesPerPass, digits);
  // The `_from` keys are left out entirely, not set to null, when they do not apply, so a reader
  // has to test whether they are present.
  if (report.bracketed) {
    // Each chance is a bracket's middle; each other figure the top of the
    // range its `_from` starts.
    json["error_bound"] = static_cast<double>(report.ErrorBound());
    json["mean_trials_from"] = Significant(report.meanTrialsFrom);
    json["trials_to_pass_from"] = {{"median", OrNull(report.medianToPassFrom)},
                                   {"p90", OrNull(report.p90ToPassFrom)}};
    json["attempts_per_pass_from"] = SignificantOrNull(report.attemptsPerPassFrom);
    json["fees_per_pass_from"] = SignificantOrNull(report.feesPerPassFrom);
  } else if (report.medianToPassFrom || report.p90ToPassFrom) {
    // A report that is not bracketed can still give ranges for the trials to pass. One start is
    // enough for the key to appear, and the other is then null.
    json["trials_to_pass_from"] = {{"median", OrNull(report.medianToPassFrom)},
                                   {"p90", OrNull(report.p90ToPassFrom)}};
  }
  if (rules.account) {
    const long double account = *rules.account;
    // The amounts are written as plain doubles, not rounded to the cent as Money does for the
    // text. The daily loss is null inside the object when there is no daily rule, while the whole
    // object is null without an account.
    json["money"] = {
        {"target", static_cast<double>(Of(account, rules.target))},
        {"max_loss", static_cast<double>(Of(account, rules.maxLoss))},
        {"daily_loss",
         OrNull(rules.dailyLoss ? std::optional(Of(account, *rules.dailyLoss)) : std::nullopt)},
        {"risk", static_cast<double>(Of(account, rules.risk))}};
  } else {
    json["money"] = nullptr;
  }
  // Set to an array before the loop so that a report without points still gives [] and not a
  // missing key.
  json["by_trial"] = nlohmann::ordered_json::array();
  // An index is needed because the half-gaps lie in vectors parallel to byTrial. In a bracketed
  // report both must have at least as many entries as byTrial.
  for (std::size_t i = 0; i < report.byTrial.size(); ++i) {
    const ChallengeReport::Point& point = report.byTrial[i];
    nlohmann::ordered_json row = {
        {"trial", point.trial},
        {"p_passed", RoundedProbability(point.passed)},
        {"p_failed", RoundedProbability(point.failedMaxLoss + point.failedDaily)}};
    if (report.bracketed) {
      row["half_gap_passed"] = static_cast<double>(report.passedHalfGaps[i]);
      row["half_gap_failed"] = static_cast<double>(report.failedHalfGaps[i]);
    }
    json["by_trial"].push_back(std::move(row));
  }
  return json.dump(2) + "\n";
}

// One row per point of byTrial, each repeating the inputs so that it can be read by itself. With
// no points the result is the header alone.
std::string ChallengeCsv(const ChallengeSource& source, const ChallengeRules& rules,
                         const ChallengeReport& report) {
  // The inputs are the same on every row, so their text is built once. It already ends with the
  // comma before the trial.
  const std::string prefix = CsvInputs(source, rules, rules.risk);
  // A bracketed row ends with its chances' half-gaps.
  std::string out =
      "outcomes,trials,risk,sizing,target,max_loss,rule,daily_loss,per_day,account,trial,"
      "p_passed,p_failed,p_failed_max_loss,p_failed_daily" +
      std::string(report.bracketed ? ",half_gap_passed,half_gap_failed" : "") + "\n";
  for (std::size_t i = 0; i < report.byTrial.size(); ++i) {
    const ChallengeReport::Point& point = report.byTrial[i];
    // The two causes of failure are added before rounding, so p_failed can differ in its last
    // digit from the sum of the two rounded columns after it.
    out += prefix + std::to_string(point.trial) + "," +
           ShortestText(RoundedProbability(point.passed)) + "," +
           ShortestText(RoundedProbability(point.failedMaxLoss + point.failedDaily)) + "," +
           ShortestText(RoundedProbability(point.failedMaxLoss)) + "," +
           ShortestText(RoundedProbability(point.failedDaily));
    // The same condition adds the two names to the header, which keeps the rows and the header
    // equally long.
    if (report.bracketed) {
      out += "," + ShortestText(static_cast<double>(report.passedHalfGaps[i])) + "," +
             ShortestText(static_cast<double>(report.failedHalfGaps[i]));
    }
    out += "\n";
  }
  return out;
}

// Follows the layout of ChallengeSummary, with the swept range in place of the single stake and
// the best risk in place of the figures.
std::vector<std::string> ChallengeSweepSummary(const ChallengeSource& source,
                                               const ChallengeRules& rules, const RiskSweep& sweep,
                                               const SweepReport& report,
                                               const Separators& separators) {
  std::vector<std::string> lines = HeadingLines(source, rules, separators);
  // The count is of the risks in the report. Those left out as too fine are not among them, so it
  // can be lower than the range and the step suggest.
  lines.push_back("Risking a fixed share of the starting balance on each trial: swept from " +
                  Percent(sweep.low, separators) + " to " + Percent(sweep.high, separators) +
                  " in steps of " + Percent(sweep.step, separators) + " (" +
                  NumberText(static_cast<long double>(report.points.size()), 0, separators) +
                  (report.points.size() == 1 ? " risk)" : " risks)"));
  lines.push_back(RulesLine(rules, separators));
  // Passing nullopt drops the money at risk, which has no single value in a sweep.
  if (auto account = AccountLine(rules, std::nullopt, separators)) lines.push_back(*account);
  lines.push_back(BestRiskText(report, separators));
  return lines;
}

std::string BestRiskText(const SweepReport& report, const Separators& separators) {
  // This takes the first point as the lowest risk worked out, so `points` must not be empty when
  // `tooFine` is above zero. An empty text means that nothing was left out, and both sentences
  // below test for that.
  const std::string leftOut = report.tooFine > 0
                                  ? "the sweep's risks below " +
                                        Percent(report.points.front().risk, separators) +
                                        " were too fine to compute"
                                  : "";
  // The best chance being exactly zero means that there is no best risk to name.
  if (report.best.pass == 0) {
    return "No risk of the sweep passes" + (leftOut.empty() ? "" : " (" + leftOut + ")");
  }
  // The 1.0L / 100 is already in percent, so it stands for a hundredth of a percent, the spacing
  // of the refinement. It is written out here and not taken from the report, so it has to be kept
  // in step with the refinement itself.
  return "The best risk " + Percent(report.best.risk, separators) + ": passes " +
         ChanceText(report.best.pass, separators) + ", fails " +
         ChanceText(report.best.fail, separators) + " (the best of the sweep, refined to " +
         PercentText(1.0L / 100, kRefinedRiskDecimals, separators) + " around it" +
         (leftOut.empty() ? "" : "; " + leftOut) + ")";
}

// Has no risk or fee key; the swept range under risk_sweep takes their place.
std::string ChallengeSweepJson(const ChallengeSource& source, const ChallengeRules& rules,
                               const RiskSweep& sweep, const SweepReport& report) {
  nlohmann::ordered_json json = InputsJson(source, rules);
  json["risk_sweep"] = {{"low", static_cast<double>(sweep.low.Value())},
                        {"high", static_cast<double>(sweep.high.Value())},
                        {"step", static_cast<double>(sweep.step.Value())}};
  // Created as an array first, so that a sweep without points is written as [].
  json["sweep"] = nlohmann::ordered_json::array();
  for (const SweepPoint& point : report.points) json["sweep"].push_back(PointJson(point));
  // The risks below the first worked out were too fine to compute.
  json["too_fine_below"] =
      report.tooFine > 0
          ? nlohmann::ordered_json(static_cast<double>(report.points.front().risk.Value()))
          : nlohmann::ordered_json(nullptr);
  // The best risk is refined around the best point of the sweep, so it need not equal any risk
  // listed above.
  json["best"] = PointJson(report.best);
  return json.dump(2) + "\n";
}

// The risk varies from row to row, so it is left out of the shared prefix and comes after the
// account, not after the trials as in ChallengeCsv. The refined best risk is not given a row of
// its own.
std::string ChallengeSweepCsv(const ChallengeSource& source, const ChallengeRules& rules,
                              const SweepReport& report) {
  const std::string prefix = CsvInputs(source, rules, std::nullopt);
  std::string out =
      "outcomes,trials,sizing,target,max_loss,rule,daily_loss,per_day,account,risk,p_pass,"
      "p_fail\n";
  for (const SweepPoint& point : report.points) {
    out += prefix + ShortestText(static_cast<double>(point.risk.Value())) + "," +
           ShortestText(RoundedProbability(point.pass)) + "," +
           ShortestText(RoundedProbability(point.fail)) + "\n";
  }
  return out;
}

}  // namespace tumblestat
