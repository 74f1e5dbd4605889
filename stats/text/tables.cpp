// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/tables.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

namespace tumblestat {
namespace {

// A figure as a table gives it: below 1e-300 a double holds only a few of
// its digits, if any, so it is written as 0 rather than as a subnormal that
// has lost its precision.
double Figure(long double value) {
  // The magnitude is compared, so a tiny negative value becomes 0 as well. NaN fails the
  // comparison and is passed on as NaN.
  return std::fabs(value) < 1e-300L ? 0.0 : static_cast<double>(value);
}

// Streak probabilities arrive as percentages and leave as fractions. The division comes first, so
// the 1e-300 cut applies to the number actually written: 5e-299 percent is 5e-301 as a fraction
// and is written as 0.
double Fraction(long double percent) {
  return Figure(percent / 100);
}

// "0.5" and the like, for the keys of the bounds: the level as written.
std::string LevelKey(std::size_t level) {
  // Narrowing to double first lets ShortestText find the short form: 0.95 becomes "0.95" and not a
  // long tail of digits.
  return ShortestText(static_cast<double>(LongestRun::kLevels[level]));
}

// "45,500,": the win percentage and the trial count, leading every row.
std::string SeriesColumns(const TrialSeries& series) {
  // The result ends in a comma, so callers append their own first column directly.
  return ShortestText(static_cast<double>(series.winPercent())) + "," +
         std::to_string(series.trials()) + ",";
}

}  // namespace

std::string ShortestText(double value) {
  // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so 32
  // leave room.
  char text[32];
  // std::to_chars ignores the locale and writes no terminating null, so the string below is built
  // from the range up to `end`.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

std::string StreakRowsCsv(const TrialSeries& series, const std::vector<StreakRow>& rows) {
  // The inputs are the same for the whole series, so they are formatted once and repeated on each
  // row.
  const std::string inputs = SeriesColumns(series);
  std::string out = "win,trials,run_length,expected_runs,expected_runs_rounded,p_at_least_one\n";
  for (const StreakRow& row : rows) {
    out += inputs + std::to_string(row.runLength) + "," + ShortestText(Figure(row.expected)) + "," +
           std::to_string(row.expectedRounded) + "," + ShortestText(Fraction(row.probability)) +
           "\n";
  }
  return out;
}

std::string StreakRowsJson(const CheckedStreakInputs& inputs, const std::vector<StreakRow>& rows) {
  // ordered_json keeps the keys in the order they are set here; plain nlohmann::json would sort
  // them by name.
  nlohmann::ordered_json json;
  json["win"] = static_cast<double>(inputs.series().winPercent());
  json["trials"] = inputs.series().trials();
  json["min_run_length"] = inputs.minRunLength();
  json["max_run_length"] = inputs.maxRunLength();
  // Set before the loop so that no rows gives an empty array and not a missing key.
  json["rows"] = nlohmann::ordered_json::array();
  for (const StreakRow& row : rows) {
    // A braced list whose entries are all pairs led by a string becomes a JSON object, so each row
    // is appended as one object.
    json["rows"].push_back({{"run_length", row.runLength},
                            {"expected_runs", Figure(row.expected)},
                            {"expected_runs_rounded", row.expectedRounded},
                            {"p_at_least_one", Fraction(row.probability)}});
  }
  return json.dump(2) + "\n";
}

std::string LongestRunCsv(const LongestRun& run, std::optional<long double> riskPercent) {
  const std::string inputs = SeriesColumns(run.series());
  std::string out = "win,trials,length,p_at_least,p_exactly";
  // The rows below test the same optional. Both places must add the same two columns in the same
  // order, or header and cells drift apart.
  if (riskPercent) out += ",drawdown_percent,fixed_stake_loss_percent";
  out += "\n";
  // ListedEnd() is one past the last length listed.
  for (std::int64_t L = 1, end = run.ListedEnd(); L < end; ++L) {
    out += inputs + std::to_string(L) + "," + ShortestText(Figure(run.AtLeast(L))) + "," +
           ShortestText(Figure(run.Exactly(L)));
    if (riskPercent) {
      // At 1% risk a run of 13 costs 100 * (1 - 0.99^13) = 12.25% when the stake is a share of the
      // balance, and 13% at a fixed stake.
      out += "," + ShortestText(static_cast<double>(DrawdownPercent(L, *riskPercent))) + "," +
             ShortestText(static_cast<double>(FixedStakeLoss(L, *riskPercent)));
    }
    out += "\n";
  }
  return out;
}

std::string LongestRunJson(const LongestRun& run, std::optional<long double> riskPercent) {
  nlohmann::ordered_json json;
  json["win"] = static_cast<double>(run.series().winPercent());
  json["trials"] = run.series().trials();
  json["mean"] = static_cast<double>(run.mean());
  json["sd"] = static_cast<double>(run.standardDeviation());
  json["mode"] = run.mode();
  json["median"] = run.median();
  nlohmann::ordered_json bounds = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < LongestRun::kLevels.size(); ++i) {
    // The drawdown object below uses the same keys, so a script can look up one level in both.
    bounds[LevelKey(i)] = run.bound(i);
  }
  json["bounds"] = bounds;
  if (riskPercent) {
    nlohmann::ordered_json drawdown = nlohmann::ordered_json::object();
    drawdown["risk_per_trial"] = static_cast<double>(*riskPercent);
    for (std::size_t i = 0; i < LongestRun::kLevels.size(); ++i) {
      const std::int32_t L = run.bound(i);
      drawdown[LevelKey(i)] = {
          {"length", L},
          {"drawdown_percent", static_cast<double>(DrawdownPercent(L, *riskPercent))},
          {"fixed_stake_loss_percent", static_cast<double>(FixedStakeLoss(L, *riskPercent))}};
    }
    json["drawdown"] = drawdown;
  }
  json["distribution"] = nlohmann::ordered_json::array();
  for (std::int64_t L = 1, end = run.ListedEnd(); L < end; ++L) {
    json["distribution"].push_back({{"length", L},
                                    {"p_at_least", Figure(run.AtLeast(L))},
                                    {"p_exactly", Figure(run.Exactly(L))}});
  }
  return json.dump(2) + "\n";
}

}  // namespace tumblestat
