// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/drawdowntext.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "stats/math/elementary.h"
#include "stats/runs/streakmath.h"
#include "stats/text/longesttext.h"
#include "stats/text/outcomejson.h"
#include "stats/text/tables.h"

namespace tumblestat {
namespace {

// The p_ values of both the JSON and the CSV forms pass through this one rounding, so the two
// print the same chance alike. Half-gaps and the error bound do not go through it.
double Probability(long double value) {
  return RoundedProbability(value);
}

// Narrows to double first, as the JSON functions do with the same inputs, so a risk or a limit is
// the same number in both outputs.
std::string Shortest(long double value) {
  return ShortestText(static_cast<double>(value));
}

// The key for a level in "bounds", "bounds_r" and "bounds_from" alike, so a script can look up one
// level in all three. `level` indexes kLevels and must be below its size.
std::string LevelKey(std::size_t level) {
  return ShortestText(static_cast<double>(DrawdownReport::kLevels[level]));
}

using Bounds = std::array<long double, DrawdownReport::kLevels.size()>;

// The keys every drawdown's JSON has after its edge: the chances of the
// limit, and the bounds (in R too for fixed stakes).
void AddLimitsAndBounds(nlohmann::ordered_json& json, Sizing sizing, long double drawdownReaches,
                        long double lossReaches, const Bounds& percent, const Bounds& stakes) {
  // An ordered_json keeps its keys in the order they are added, so the order of these statements
  // is the order in the output.
  json["p_drawdown_at_least_limit"] = Probability(drawdownReaches);
  json["p_loss_at_least_limit"] = Probability(lossReaches);
  nlohmann::ordered_json bounds = nlohmann::ordered_json::object();
  nlohmann::ordered_json boundsStakes = nlohmann::ordered_json::object();
  // `percent` and `stakes` run parallel to kLevels: entry i of each belongs to level i.
  for (std::size_t i = 0; i < DrawdownReport::kLevels.size(); ++i) {
    bounds[LevelKey(i)] = DrawdownPercentValue(percent[i], sizing);
    boundsStakes[LevelKey(i)] = static_cast<double>(stakes[i]);
  }
  json["bounds"] = bounds;
  // The stakes are gathered for either sizing but written for a fixed one only, so what a caller
  // passes as `stakes` for a share of the balance has no effect.
  if (sizing == Sizing::Fixed) json["bounds_r"] = boundsStakes;
}

// Where some bound is a range, where each begins.
void AddBoundsFrom(nlohmann::ordered_json& json, Sizing sizing, const Bounds& low) {
  // Once this is called it writes all levels, also those whose range is a single value, so
  // "bounds_from" has the same keys as "bounds". Whether to call it at all is the caller's
  // decision.
  nlohmann::ordered_json from = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < DrawdownReport::kLevels.size(); ++i) {
    from[LevelKey(i)] = DrawdownPercentValue(low[i], sizing);
  }
  json["bounds_from"] = from;
}

// The balance's percentiles, one row a trial count.
nlohmann::ordered_json EquityJson(const std::vector<EquityPoint>& equity) {
  // Made an array at once, so that no points give [] and not null.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const EquityPoint& point : equity) {
    nlohmann::ordered_json row;
    row["trial"] = point.trial;
    // The balances of a point stand in the order of kEquityPercentiles; a percentile added there
    // needs its balance at the same place in EquityPoint.
    for (std::size_t i = 0; i < kEquityPercentiles.size(); ++i) {
      row["p" + std::to_string(kEquityPercentiles[i])] = static_cast<double>(point.balance[i]);
    }
    rows.push_back(row);
  }
  return rows;
}

void AddGrowth(nlohmann::ordered_json& json, std::optional<long double> growth) {
  // Both branches are made ordered_json because a conditional needs one type for a number and a
  // null.
  const auto orNull = [](std::optional<long double> value) {
    return value ? nlohmann::ordered_json(static_cast<double>(*value))
                 : nlohmann::ordered_json(nullptr);
  };
  json["growth"] = orNull(growth);
  json["growth_log"] = orNull(growth);
  // Expm1 gives e^g - 1 without the loss of digits that subtracting 1 from e^g has for a small g.
  // A log growth of 0.01 gives 1.005 percent, slightly more than g itself.
  json["growth_percent"] =
      orNull(growth ? std::optional<long double>(elementary::Expm1(*growth) * 100) : std::nullopt);
}

}  // namespace

// A bracketed chance's half-gap: " ± 0.002 percentage points", nothing
// for an exact one.
std::string HalfGapText(long double halfGap, const Separators& separators) {
  // An empty text, so that callers can append the result to a line without asking whether the
  // chance is exact.
  if (halfGap <= 0) return "";
  const long double points = halfGap * 100;
  // `halfGap` is a probability, so times 100 it is in percentage points. A half-gap of 0.000004 is
  // 0.0004 points and reads "less than 0.001"; one of 0.0000123 is 0.00123 points, which becomes
  // 1.23 thousandths, is raised to 2 and reads 0.002.
  if (points < 0.0005L)
    return " ± less than " + NumberText(0.001L, 3, separators) + " percentage points";
  // Rounded up, so that the gap said is never narrower than the true one.
  return " ± " + NumberText(std::ceil(points * 1000) / 1000, 3, separators) + " percentage points";
}

// Whatever is not Fixed counts as a share of the balance, here and in most of the wording below. A
// third sizing would need its own case at each of these tests, since none of them would fail to
// compile.
std::string SizingName(Sizing sizing) {
  return sizing == Sizing::Fixed ? "fixed" : "fraction";
}

std::string DrawdownHeading(const CheckedDrawdownInputs& inputs, const Separators& separators) {
  const TrialSeries& s = inputs.series();
  return "Drawdown over " + NumberText(s.trials(), 0, separators) +
         (s.trials() == 1 ? " trial" : " trials") + " at a " +
         GivenPercentText(s.winPercent(), separators) + " win probability";
}

// The line has to begin with the word "Payoff": DrawdownInputsLine overwrites its first letter to
// join it to the heading.
std::string DrawdownSizingLine(const CheckedDrawdownInputs& inputs, const Separators& separators) {
  // The payoff with the digits it was given: "1.5", "2", "1.25".
  const std::string payoff = GivenNumberText(inputs.payoff(), 0, separators);
  const std::string risk = GivenPercentText(inputs.riskPercent(), separators);
  return "Payoff " + payoff + " : 1, risking " +
         (inputs.sizing() == Sizing::Fixed ? "a fixed " + risk + " of the starting balance"
                                           : risk + " of the balance") +
         " on each trial";
}

// The order of the tests matters: exact 0 is taken out first, so the next line only meets chances
// that would be rounded away.
std::string ChanceText(long double probability, const Separators& separators) {
  if (probability == 0) return "0%";
  // 0.00005 is 0.005%, the half-way point to 0.01%. A chance of 0.00004 would print as 0.00% and
  // so reads "less than 0.01%".
  if (probability < 0.00005L) return "less than " + PercentText(0.01L, 2, separators);
  // The mirror case at the top: 0.99996 is 99.996% and would print as 100.00%. An exact 1 fails
  // the second test and falls through to the plain percentage.
  if (probability >= 0.99995L && probability < 1)
    return "more than " + PercentText(99.99L, 2, separators);
  return PercentText(probability * 100, 2, separators);
}

std::string DrawdownPercentText(long double percent, const Separators& separators, Sizing sizing) {
  // From 99.995 on, two decimals would read 100.00%. So 99.997 reads "over 99.99%" for either
  // sizing. At 100 the two part: a fixed stake prints 100.00%, and 120 prints 120.00%, as such a
  // drawdown is measured against the starting balance and can pass it; a share of the balance
  // stays at "over 99.99%".
  const bool nearlyAll = percent >= 99.995L && (percent < 100 || sizing == Sizing::Fraction);
  if (nearlyAll) return "over " + PercentText(99.99L, 2, separators);
  return PercentText(percent, 2, separators);
}

namespace {

// Whether a bound's range is one value, or reads as one in the text's two
// decimals.
bool RangeReadsAsOne(long double low, long double high, const Separators& separators,
                     Sizing sizing) {
  // Ends of 23.231 and 23.234 both read 23.23% and count as one. Equality is tested first because
  // the two ends are worded by different functions: a single value of 99.997 would otherwise give
  // "over 99.99%" against "100.00%" and pass for a range.
  return low == high ||
         DrawdownPercentText(low, separators, sizing) == PercentText(high, 2, separators);
}

std::string BoundText(long double percent, long double stakes, Sizing sizing,
                      const Separators& separators) {
  // A share of the balance returns from this branch, so `stakes` is used for fixed stakes only.
  if (sizing == Sizing::Fraction) {
    // The same threshold as in DrawdownPercentText, but worded as an upper limit, because "over
    // 99.99% or less" would contradict itself.
    if (percent >= 99.995L) return "less than " + PercentText(100, 0, separators);
    return PercentText(percent, 2, separators) + " or less";
  }
  std::string text = DrawdownPercentText(percent, separators) + " (" +
                     NumberText(stakes, 2, separators) + " R) or less";
  // Strictly above 100: a drawdown of exactly the starting balance gets no remark. A percent of
  // 120 with 60 stakes reads "120.00% (60.00 R) or less, a loss of more than the starting
  // balance".
  if (percent > 100) text += ", a loss of more than the starting balance";
  return text;
}

// "Expectancy 0.125 R (0.13% of the balance) per trial; Kelly fraction
// 8.33%", then the growth where there is one.
std::string EdgeText(long double expectancy, long double riskPercent, Sizing sizing,
                     std::optional<long double> kelly, std::optional<long double> growth,
                     const Separators& separators) {
  const std::string whose =
      sizing == Sizing::Fixed ? " of the starting balance)" : " of the balance)";
  // One R is `riskPercent` of the balance, so the product is the expectancy in percent: 0.08 R at
  // a risk of 2.5% is 0.20%.
  std::string edge = "Expectancy " + NumberText(expectancy, 3, separators) + " R (" +
                     PercentText(expectancy * riskPercent, 2, separators) + whose + " per trial";
  // Without a Kelly fraction the sentence simply goes on without it. The remarks test the
  // unrounded value, so a slightly negative one is still called a negative edge where its two
  // decimals show only zeros.
  if (kelly) {
    edge += "; Kelly fraction " + PercentText(*kelly, 2, separators);
    if (*kelly < 0) edge += " (negative edge)";
    if (*kelly == 0) edge += " (no edge)";
  }
  if (growth) {
    // `growth` is the mean log growth. Expm1 turns it into the change per trial that people expect
    // to read: 0.00117 becomes 0.117%.
    edge +=
        "; growth " + PercentText(elementary::Expm1(*growth) * 100, 3, separators) + " per trial";
  }
  return edge;
}

std::string LimitText(long double limitPercent, Sizing sizing, long double chance,
                      const Separators& separators) {
  // With fixed stakes the percent is of the starting balance: said so.
  const std::string ofWhat = sizing == Sizing::Fixed ? " of the starting balance" : "";
  // The chance stands at the very end because TableDrawdownFigureLines appends the half-gap
  // directly to it. LossText keeps to the same rule.
  return "A drawdown of " + GivenPercentText(limitPercent, separators) + ofWhat +
         " or more from a peak: " + ChanceText(chance, separators);
}

std::string LossText(long double limitPercent, long double chance, const Separators& separators) {
  // The limit is a loss, but the line names the balance that is left: a limit of 20 reads "at or
  // below 80.0% of the start". Unlike LimitText, this measures from the start and not from a peak.
  return "The balance at or below " + GivenPercentText(100 - limitPercent, separators) +
         " of the start: " + ChanceText(chance, separators);
}

// The bound lines: the median on a line of its own, the rest on one line.
template <typename Bound>
void AddBoundLines(std::vector<std::string>& lines, Bound bound, const Separators& separators) {
  // `bound` is called with an index into kLevels and returns the text for it, which lets the game
  // and the table share this layout. The sentence only makes sense while the level at index 0 is
  // the one that belongs on its own line.
  lines.push_back("The deepest drawdown from a peak, " + LevelText(0, separators) +
                  " of the time: " + bound(0));
  std::string others;
  for (std::size_t i = 1; i < DrawdownReport::kLevels.size(); ++i) {
    // The gap goes before each level but the first of this line, so the line neither starts nor
    // ends with spaces.
    if (i > 1) others += "   ";
    others += LevelText(i, separators) + ": " + bound(i);
  }
  lines.push_back(others);
}

}  // namespace

std::string DrawdownBoundText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                              std::size_t level, const Separators& separators) {
  // `bound` already carries the R figure and "or less". In a range only the upper end has them,
  // once, at the end of the phrase: "18.80% to 18.85% or less".
  const std::string bound =
      BoundText(report.boundPercent[level], report.boundStakes[level], inputs.sizing(), separators);
  const std::string low =
      DrawdownPercentText(report.boundLowPercent[level], separators, inputs.sizing());
  // A range whose ends read differently is given as both.
  return RangeReadsAsOne(report.boundLowPercent[level], report.boundPercent[level], separators,
                         inputs.sizing())
             ? bound
             : low + " to " + bound;
}

std::string DrawdownBoundDepthText(const CheckedDrawdownInputs& inputs,
                                   const DrawdownReport& report, std::size_t level,
                                   const Separators& separators) {
  const std::string high =
      DrawdownPercentText(report.boundPercent[level], separators, inputs.sizing());
  const std::string low =
      DrawdownPercentText(report.boundLowPercent[level], separators, inputs.sizing());
  // Compares the finished texts and not the values, so ends that differ only beyond the decimals
  // shown give one depth. For 99.996 and 99.998 both texts are "over 99.99%", said once.
  return low == high ? high : low + " to " + high;
}

std::string DrawdownRangeNote() {
  // Without a full stop, as the other summary lines are. TableDrawdownSummary uses this note too,
  // for ranges that do not come from a bracket.
  return "A bound given as a range lies in it: there the chance of passing it lies too near the "
         "level to tell within the time the exact way takes";
}

std::string DrawdownEdgeText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                             const Separators& separators) {
  // This and the next two functions only pick values out of the inputs and the report. The wording
  // is in the helpers that the table's lines use as well, so a change there shows in both
  // summaries.
  return EdgeText(report.expectancyStakes, inputs.riskPercent(), inputs.sizing(),
                  report.kellyPercent, report.growth, separators);
}

std::string DrawdownLimitText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                              const Separators& separators) {
  return LimitText(inputs.limitPercent(), inputs.sizing(), report.drawdownReachesLimit, separators);
}

std::string LossLimitText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                          const Separators& separators) {
  return LossText(inputs.limitPercent(), report.lossReachesLimit, separators);
}

std::string DrawdownInputsLine(const CheckedDrawdownInputs& inputs, const Separators& separators) {
  std::string sizing = DrawdownSizingLine(inputs, separators);
  // Works on a local copy, and relies on DrawdownSizingLine returning a text that starts with a
  // capital P.
  sizing[0] = 'p';  // "Payoff" continues the line
  return DrawdownHeading(inputs, separators) + "; " + sizing + ", loss limit " +
         GivenPercentText(inputs.limitPercent(), separators);
}

std::vector<std::string> DrawdownSummary(const CheckedDrawdownInputs& inputs,
                                         const DrawdownReport& report,
                                         const Separators& separators) {
  // The order here is the order on screen; AddBoundLines then appends two more lines.
  std::vector<std::string> lines = {
      DrawdownHeading(inputs, separators), DrawdownSizingLine(inputs, separators),
      DrawdownEdgeText(inputs, report, separators), DrawdownLimitText(inputs, report, separators),
      LossLimitText(inputs, report, separators)};
  AddBoundLines(
      lines, [&](std::size_t i) { return DrawdownBoundText(inputs, report, i, separators); },
      separators);
  for (std::size_t i = 0; i < DrawdownReport::kLevels.size(); ++i) {
    // The same test that DrawdownBoundText makes, so the note appears just when a range was
    // printed above it. The loop stops at the first one, which keeps the note from being repeated.
    if (!RangeReadsAsOne(report.boundLowPercent[i], report.boundPercent[i], separators,
                         inputs.sizing())) {
      lines.push_back(DrawdownRangeNote());
      break;
    }
  }
  return lines;
}

std::string DrawdownCsv(const CheckedDrawdownInputs& inputs, const DrawdownReport& report) {
  // The inputs are the same in each row, so they are joined once. The order of the fields has to
  // match the header line below, and the closing comma leads into the two columns that vary.
  const std::string prefix =
      Shortest(inputs.series().winPercent()) + "," + std::to_string(inputs.series().trials()) +
      "," + Shortest(inputs.payoff()) + "," + Shortest(inputs.riskPercent()) + "," +
      SizingName(inputs.sizing()) + "," + Shortest(inputs.limitPercent()) + ",";
  std::string out = "win,trials,payoff,risk,sizing,limit,drawdown_percent,p_at_least\n";
  for (const DrawdownPoint& point : report.distribution) {
    out += prefix + ShortestText(DrawdownPercentValue(point.percent, inputs.sizing())) + "," +
           ShortestText(Probability(point.atLeast)) + "\n";
  }
  return out;
}

std::string DrawdownJson(const CheckedDrawdownInputs& inputs, const DrawdownReport& report) {
  nlohmann::ordered_json json;
  json["win"] = static_cast<double>(inputs.series().winPercent());
  json["trials"] = inputs.series().trials();
  json["payoff"] = static_cast<double>(inputs.payoff());
  json["sizing"] = SizingName(inputs.sizing());
  json["risk"] = static_cast<double>(inputs.riskPercent());
  json["limit"] = static_cast<double>(inputs.limitPercent());
  json["expectancy_r"] = static_cast<double>(report.expectancyStakes);
  json["kelly"] = static_cast<double>(report.kellyPercent);
  // The log growth per trial, E ln(balance ratio), kept as `growth` for
  // scripts that read it; and the per-trial change it means, e^g - 1, in
  // percent, as the text shows it.
  AddGrowth(json, report.growth);
  AddLimitsAndBounds(json, inputs.sizing(), report.drawdownReachesLimit, report.lossReachesLimit,
                     report.boundPercent, report.boundStakes);
  if (report.BoundsAreRanges()) AddBoundsFrom(json, inputs.sizing(), report.boundLowPercent);
  // Set before the loop, so that an empty distribution is written as [] and not as null.
  json["distribution"] = nlohmann::ordered_json::array();
  for (const DrawdownPoint& point : report.distribution) {
    // nlohmann's library reads a list of pairs that each begin with a string as an object, so this
    // adds { "drawdown": ..., "p_at_least": ... } and not a nested array.
    json["distribution"].push_back(
        {{"drawdown", DrawdownPercentValue(point.percent, inputs.sizing())},
         {"p_at_least", Probability(point.atLeast)}});
  }
  json["equity"] = EquityJson(report.equity);
  // dump(2) indents by two spaces and does not end the last line, hence the newline.
  return json.dump(2) + "\n";
}

std::string TableOutcomesText(const TableSource& source, std::string_view decimal) {
  // A trade list, where there is one, takes precedence over the table's own text. `decimal`
  // affects only the table's text; the count is written without group marks.
  return source.trades ? source.fileName + " (" + std::to_string(source.trades->trades) + " trades)"
                       : source.table.Text(decimal);
}

std::string TableDrawdownCsv(const TableSource& source, const CheckedTableInputs& inputs,
                             const TableDrawdownReport& report) {
  // The outcomes must be quoted as a field: "-1 R 52%, 0.2 R 20%, 2 R 28%" holds commas that would
  // otherwise split it into three columns.
  const std::string prefix = CsvField(TableOutcomesText(source)) + "," +
                             std::to_string(inputs.trials) + "," + Shortest(inputs.risk.Value()) +
                             "," + SizingName(inputs.sizing) + "," +
                             Shortest(inputs.limit.Value()) + ",";
  std::string out =
      "outcomes,trials,risk,sizing,limit,drawdown_percent,drawdown_r,p_at_least,half_gap\n";
  for (const TableDrawdownReport::Point& point : report.distribution) {
    // For a share of the balance drawdown_r is left empty, but its commas stay, so the later
    // columns keep their places under the header.
    out += prefix + ShortestText(DrawdownPercentValue(point.percent, inputs.sizing)) + "," +
           (inputs.sizing == Sizing::Fixed ? ShortestText(static_cast<double>(point.r)) : "") +
           "," + ShortestText(Probability(point.atLeast)) + "," +
           ShortestText(static_cast<double>(point.halfGap)) + "\n";
  }
  return out;
}

std::string TableDrawdownHeading(const TableSource& source, const CheckedTableInputs& inputs,
                                 const Separators& separators) {
  const std::string heading = "Drawdown over " + NumberText(inputs.trials, 0, separators) +
                              (inputs.trials == 1 ? " trial" : " trials");
  if (source.trades) {
    // The file is not named here: the summary names it on its next line, and
    // TableDrawdownInputsLine adds it behind this text.
    return heading + " drawn from " + NumberText(source.trades->trades, 0, separators) + " trades";
  }
  return heading + " of " + source.table.Text(separators.decimal);
}

std::string TradeListText(const TradeList& read, const Separators& separators) {
  // `winShare` is a fraction of 1, unlike the percentages in the inputs: 0.42 reads 42.0%.
  std::string what = PercentText(read.winShare * 100, 1, separators) + " won, mean win " +
                     NumberText(read.meanWin, 2, separators) + " R, mean loss " +
                     NumberText(read.meanLoss, 2, separators) + " R, largest loss " +
                     NumberText(read.largestLoss, 2, separators) + " R; results rounded to 0.01 R";
  // The value of 1 R is mentioned only where the list has one, so `oneR` is read only after this
  // test.
  if (read.oneR) what += "; 1 R = " + NumberText(*read.oneR, 2, separators) + ", the mean loss";
  return what;
}

std::string TableSizingLine(const CheckedTableInputs& inputs, const Separators& separators) {
  const std::string risk = GivenPercentText(inputs.risk.Value(), separators);
  // Both forms must begin with "Risking", since TableDrawdownInputsLine replaces the first letter
  // with a small one.
  return inputs.sizing == Sizing::Fixed
             ? "Risking a fixed " + risk + " of the starting balance on each trial"
             : "Risking " + risk + " of the balance on each trial";
}

std::string TableDrawdownInputsLine(const TableSource& source, const CheckedTableInputs& inputs,
                                    const Separators& separators) {
  std::string heading = TableDrawdownHeading(source, inputs, separators);
  // Continues the heading to "... drawn from 300 trades of trades.csv", which depends on the
  // heading ending in the word "trades".
  if (source.trades) heading += " of " + source.fileName;
  std::string sizing = TableSizingLine(inputs, separators);
  sizing[0] = 'r';  // "Risking" continues the line
  return heading + "; " + sizing + ", loss limit " +
         GivenPercentText(inputs.limit.Value(), separators);
}

std::vector<std::string> TableDrawdownFigureLines(const CheckedTableInputs& inputs,
                                                  const TableDrawdownReport& report,
                                                  const Separators& separators) {
  const long double limit = inputs.limit.Value();
  // Three lines in a fixed order: edge, limit, loss. The half-gap adds nothing to an exact chance,
  // so exact and bracketed reports need no separate paths.
  return {EdgeText(report.expectancyR, inputs.risk.Value(), inputs.sizing, report.kellyPercent,
                   report.growth, separators),
          LimitText(limit, inputs.sizing, report.drawdownReachesLimit, separators) +
              HalfGapText(report.drawdownHalfGap, separators),
          LossText(limit, report.lossReachesLimit, separators) +
              HalfGapText(report.lossHalfGap, separators)};
}

std::string TableBoundDepthText(const CheckedTableInputs& inputs, const TableDrawdownReport& report,
                                std::size_t level, const Separators& separators) {
  const std::string high =
      DrawdownPercentText(report.boundPercent[level], separators, inputs.sizing);
  const std::string low =
      DrawdownPercentText(report.boundLowPercent[level], separators, inputs.sizing);
  // The same rule as in DrawdownBoundDepthText: a range is shown only where its ends read
  // differently.
  return low != high ? low + " to " + high : high;
}

std::string TableBracketNote() {
  return "A share of the balance over more than two outcomes has no exact lattice: each chance "
         "is the middle of a proven bracket, and each bound lies in the range given";
}

std::vector<std::string> TableDrawdownSummary(const TableSource& source,
                                              const CheckedTableInputs& inputs,
                                              const TableDrawdownReport& report,
                                              const Separators& separators) {
  std::vector<std::string> lines{TableDrawdownHeading(source, inputs, separators)};
  if (source.trades) {
    lines.push_back("Read from " + source.fileName + ": " +
                    TradeListText(*source.trades, separators));
  }
  lines.push_back(TableSizingLine(inputs, separators));
  // The loop keeps the returned vector alive until it ends, so its strings can be moved out
  // instead of copied.
  for (std::string& line : TableDrawdownFigureLines(inputs, report, separators)) {
    lines.push_back(std::move(line));
  }
  AddBoundLines(
      lines,
      [&](std::size_t i) {
        // Put together as in DrawdownBoundText, with the table report's R values in place of the
        // game's stakes.
        const std::string bound =
            BoundText(report.boundPercent[i], report.boundR[i], inputs.sizing, separators);
        const std::string low =
            DrawdownPercentText(report.boundLowPercent[i], separators, inputs.sizing);
        // A bound whose range's ends read differently is given as both.
        if (RangeReadsAsOne(report.boundLowPercent[i], report.boundPercent[i], separators,
                            inputs.sizing)) {
          return bound;
        }
        return low + " to " + bound;
      },
      separators);
  // At most one note is added. A bracketed report takes the first even if its bounds differ too,
  // because the bracket is then the reason for the ranges.
  if (report.bracketed) {
    lines.push_back(TableBracketNote());
  } else if (report.boundLowPercent != report.boundPercent) {
    lines.push_back(DrawdownRangeNote());  // the game's, for a win and a loss
  }
  return lines;
}

std::string TableDrawdownJson(const TableSource& source, const CheckedTableInputs& inputs,
                              const TableDrawdownReport& report) {
  nlohmann::ordered_json json;
  // Written as null and not left out, so that a script made for the game's JSON still finds the
  // keys "win" and "payoff".
  json["win"] = nullptr;
  json["trials"] = inputs.trials;
  json["payoff"] = nullptr;
  json["sizing"] = SizingName(inputs.sizing);
  json["risk"] = static_cast<double>(inputs.risk.Value());
  json["limit"] = static_cast<double>(inputs.limit.Value());
  AddOutcomesJson(json, source);
  json["expectancy_r"] = static_cast<double>(report.expectancyR);
  // Null where no Kelly fraction exists; the text leaves it out in that case.
  json["kelly"] = report.kellyPercent
                      ? nlohmann::ordered_json(static_cast<double>(*report.kellyPercent))
                      : nlohmann::ordered_json(nullptr);
  // For a fixed stake the three growth keys are absent here, while DrawdownJson writes them for
  // either sizing, so a script has to allow for both.
  if (inputs.sizing == Sizing::Fraction) AddGrowth(json, report.growth);
  AddLimitsAndBounds(json, inputs.sizing, report.drawdownReachesLimit, report.lossReachesLimit,
                     report.boundPercent, report.boundR);
  json["distribution"] = nlohmann::ordered_json::array();
  for (const TableDrawdownReport::Point& point : report.distribution) {
    nlohmann::ordered_json row;
    row["drawdown"] = DrawdownPercentValue(point.percent, inputs.sizing);
    // A missing key does here what the empty column does in the CSV.
    if (inputs.sizing == Sizing::Fixed) row["drawdown_r"] = static_cast<double>(point.r);
    row["p_at_least"] = Probability(point.atLeast);
    // Present for a bracketed report only, whereas the CSV has a half_gap in each row.
    if (report.bracketed) row["half_gap"] = static_cast<double>(point.halfGap);
    json["distribution"].push_back(row);
  }
  // The chances' largest half-gap, and where each bound's range starts.
  if (report.bracketed) json["error_bound"] = static_cast<double>(report.ErrorBound());
  // A bracketed report gets "bounds_from" even where the two ends are equal; an exact one only if
  // some bound is a range.
  if (report.bracketed || report.boundLowPercent != report.boundPercent) {
    AddBoundsFrom(json, inputs.sizing, report.boundLowPercent);
  }
  // Each percentile's balance, or where a bracket leaves it open the top
  // of it and, in `equity_from`, the bottom.
  json["equity"] = EquityJson(report.equity);
  // Left out when both ends agree throughout, so its presence tells a reader that "equity" holds
  // upper ends. Its rows have the same keys, since EquityJson writes both.
  if (report.equity != report.equityLow) json["equity_from"] = EquityJson(report.equityLow);
  return json.dump(2) + "\n";
}

}  // namespace tumblestat
