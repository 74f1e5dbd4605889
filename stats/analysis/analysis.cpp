// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/analysis/analysis.h"

#include "stats/analysis/analyses.h"
#include "stats/inputs/numparse.h"

namespace tumblestat::analysis {
namespace {

// Keeps the list of analyses and the helpers they share for turning typed options into checked
// values. A caller looks an analysis up with Find() and runs it; the analysis then reads its
// options through these functions, which take the text from Given. Text that does not fit ends in
// a UsageError that names the option and, where a value was typed, quotes it.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

std::string Switch(std::string_view name) {
  return "--" + std::string(name);
}

// The option's text without the blanks (spaces, tabs) around it: every
// number is read the same way, whichever option it is for.
std::string Unblanked(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const std::vector<const Analysis*>& Analyses() {
  // Built on the first call, so it does not depend on the order in which static objects of
  // different files are set up. The order here is the order callers see.
  static const std::vector<const Analysis*> all = {&ReportAnalysis(), &LongestAnalysis(),
                                                   &DrawdownAnalysis(), &ChallengeAnalysis()};
  return all;
}

const Analysis* Find(std::string_view name) {
  for (const Analysis* analysis : Analyses()) {
    if (analysis->Name() == name) return analysis;
  }
  // An unknown name gives a null pointer, which the caller must check before use.
  return nullptr;
}

std::vector<Option> SeriesOptions() {
  return {{"win", "W", "Win probability in percent, " + RangeText(InputLimits::kWinPercent) + ".",
           "50"},
          {"trials", "N", "Number of trials, " + RangeText(InputLimits::kTrials) + ".", "10000"}};
}

TrialSeries SeriesOf(const Given& given, const Separators& separators) {
  return TrialSeries::Checked(RealOption(given, "win", separators).value,
                              WholeOption(given, "trials"));
}

GivenNumber RealOption(const Given& given, std::string_view name, const Separators& separators) {
  const std::string typed = given.Text(name);
  const std::string option = Switch(name) + ": " + Quoted(typed);
  const TypedNumber read = ReadTypedNumber(typed, separators.decimal, separators.thousands);
  switch (read.reading) {
    case TypedNumber::Reading::Number:
      // The value comes with the typed text minus its outer blanks, so " 2.5 " is kept as "2.5".
      return {read.value, Unblanked(typed)};
    case TypedNumber::Reading::Ambiguous:
      throw UsageError(option + " is ambiguous here: write the decimal mark as '" +
                       separators.decimal + "'");
    case TypedNumber::Reading::NotANumber:
      // Leaves the switch for the throw below it.
      break;
  }
  throw UsageError(option + " is not a number");
}

long double WholeOption(const Given& given, std::string_view name) {
  const std::string typed = given.Text(name);
  // Outer blanks are dropped before parsing, so " 12 " reads as 12, while an error message still
  // quotes the text as typed.
  const auto value = ParseInteger(Unblanked(typed));
  if (!value) throw UsageError(Switch(name) + ": " + Quoted(typed) + " is not a whole number");
  return *value;
}

std::string ChoiceOption(const Given& given, std::string_view name,
                         const std::vector<std::string>& choices) {
  const std::string typed = given.Text(name);
  std::string list;
  for (const std::string& choice : choices) {
    if (typed == choice) return choice;
    // The list grows as choices fail to match, so it is complete by the time the error needs it:
    // "static, trailing, trailing-to-start".
    list += (list.empty() ? "" : ", ") + choice;
  }
  throw UsageError(Switch(name) + ": " + Quoted(typed) + " is not one of " + list);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

void Refuse(const Given& given, std::string_view name, const std::string& why) {
  if (given.IsSet(name)) throw UsageError(Switch(name) + " " + why);
}

TableSource OutcomesOption(const Given& given) {
  const bool typed = given.IsSet("outcomes");
  // Without --outcomes the source is taken to be --trades, so a caller checks first that one of
  // the two is set.
  const std::string source = typed ? "--outcomes" : "--trades";
  if (typed) Refuse(given, "trades", "cannot be given with --outcomes");
  Refuse(given, "win", "cannot be given with " + source);
  Refuse(given, "payoff", "cannot be given with " + source);
  // A typed table has no trade list and no file name to go with it.
  if (typed) return {OutcomeTable::Parse(given.Text("outcomes")), std::nullopt, std::string()};
  TradeList trades = ReadTradeListFile(given.Text("trades"));
  // Copied before trades is moved into the result, because the result holds both the table and the
  // list it came from.
  OutcomeTable table = trades.outcomes;
  return {std::move(table), std::move(trades), given.Text("trades")};
}

}  // namespace tumblestat::analysis
