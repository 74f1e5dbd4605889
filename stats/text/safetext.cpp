// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/safetext.h"

#include <nlohmann/json.hpp>

#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/outcomejson.h"
#include "stats/text/tables.h"

namespace tumblestat {
namespace {

// A chance near the goal, in percent to 4 decimals, or as many more (up to
// 8, inside the engine's error) as tell it from the goal.
std::string FineChanceText(long double probability, const SafetyGoal& goal,
                           const Separators& separators) {
  if (probability == 0) return "0%";
  // 0.0000005 is 0.00005 %, half a unit in the fourth decimal; anything smaller would print as
  // 0.0000% and look like an exact zero.
  if (probability < 0.0000005L) return "less than " + PercentText(0.0001L, 4, separators);
  int decimals = 4;
  // Captures `decimals` by reference, so each pass of the loop below formats both numbers with the
  // raised count.
  const auto rounded = [&](long double percent) {
    return PercentText(percent, decimals, separators);
  };
  // With a goal of 5 %, a chance of 4.999996 % reads 5.0000% and then 5.00000%, the same as the
  // goal, and stops at six decimals as 4.999996%. A chance exactly equal to the goal skips the
  // loop, since no number of decimals would separate them.
  while (decimals < 8 && probability * 100 != goal.maxChance.Value() &&
         rounded(probability * 100) == rounded(goal.maxChance.Value())) {
    ++decimals;
  }
  return rounded(probability * 100);
}

std::string Percent(const ExactDecimal& value, const Separators& separators) {
  return GivenPercentText(value.Value(), separators);
}

std::string Heading(const SafeQuestion& q, const Separators& separators) {
  std::string heading = "Drawdown over " + NumberText(q.trials, 0, separators) +
                        (q.trials == 1 ? " trial" : " trials");
  // A trade list also comes with a table, so it has to be tested before the plain table or its
  // file name would never be shown.
  if (q.table && q.table->trades) {
    heading += " drawn from " + NumberText(q.table->trades->trades, 0, separators) + " trades of " +
               q.table->fileName;
  } else if (q.table) {
    heading += " of " + q.table->table.Text(separators.decimal);
  } else {
    if (q.winPercent) {
      heading += " at a " + GivenPercentText(*q.winPercent, separators) + " win probability";
    }
    heading += ", payoff " + GivenNumberText(q.payoff.value_or(0), 0, separators) + " : 1";
  }
  const std::string stake = q.sizing == Sizing::Fixed ? "a fixed stake" : "a share of the balance";
  // Without a risk only the kind of stake can be named, with no percentage.
  if (!q.risk) return heading + ", " + stake;
  return heading + ", risking " +
         (q.sizing == Sizing::Fixed
              ? "a fixed " + Percent(*q.risk, separators) + " of the starting balance"
              : Percent(*q.risk, separators) + " of the balance") +
         " on each trial";
}

std::string GoalText(const SafeQuestion& q, const Separators& separators) {
  const std::string chance = "at most " + Percent(q.goal.maxChance, separators) + " chance of ";
  // The limit is a loss, but the text speaks of the balance left: a limit of 20 reads "at or below
  // 80.0% of the start".
  if (q.goal.of == ChanceOf::Loss) {
    return chance + "the balance at or below " +
           GivenPercentText(100 - q.goal.limit.Value(), separators) + " of the start";
  }
  return chance + "a drawdown of " + Percent(q.goal.limit, separators) + " or more from a peak";
}

std::string ResolutionText(const SafeQuestion& q, const SafeAnswer& a,
                           const Separators& separators) {
  // The resolution's own scale sets the number of decimals, so the step is printed to the places
  // it was stated in.
  const std::string step = NumberText(a.resolution.Value(), a.resolution.scale, separators);
  return q.SolvesForWin() ? step + " percentage points" : step + "%";
}

// Where the grid's value's unit is said: the risk's stake, or nothing.
std::string OfWhat(const SafeQuestion& q) {
  if (q.SolvesForWin()) return "";
  return q.sizing == Sizing::Fixed ? " of the starting balance" : " of the balance";
}

// A missing value becomes 0 here, which can't be told from a real 0; ValueOrNull and SafeCsv
// therefore check for a value themselves.
double Rounded(const std::optional<ExactDecimal>& value) {
  return value ? static_cast<double>(value->Value()) : 0;
}

nlohmann::ordered_json ValueOrNull(const std::optional<ExactDecimal>& value) {
  return value ? nlohmann::ordered_json(Rounded(value)) : nlohmann::ordered_json(nullptr);
}

std::string ChanceOfName(ChanceOf of) {
  return of == ChanceOf::Drawdown ? "drawdown" : "loss";
}

// The chance at the next grid value, and where its bracket holds the goal,
// what that leaves of the answer.
std::string BeyondText(const SafeQuestion& q, const SafeAnswer& a, const Separators& separators) {
  std::string text =
      FineChanceText(a.chanceBeyond, q.goal, separators) + HalfGapText(a.halfGapBeyond, separators);
  // Here the bracket around the chance spans the goal, so the next value is not shown to fail, and
  // the text says so instead of presenting the answer as the limit.
  if (a.beyondUndecided) {
    text += ", which its bounds do not tell from " + Percent(q.goal.maxChance, separators) +
            ": a larger risk may keep the chance too";
  }
  return text;
}

}  // namespace

// Gives the heading, a line on the trade list if there is one, and then either a single line
// saying that nothing keeps the goal or two lines with the answer and the chances on both sides of
// it.
std::vector<std::string> SafeSummary(const SafeQuestion& q, const SafeAnswer& a,
                                     const Separators& separators) {
  std::vector<std::string> lines{Heading(q, separators)};
  if (q.table && q.table->trades) {
    lines.push_back("Read: " + TradeListText(*q.table->trades, separators));
  }
  const std::string what = q.SolvesForWin() ? "win probability" : "risk";
  const std::string goal = GoalText(q, separators);
  // `beyond` is dereferenced without a test, so a result with no answer must carry the value that
  // failed.
  if (!a.answer) {
    lines.push_back("No " + what + " keeps " + goal + ": at " + Percent(*a.beyond, separators) +
                    OfWhat(q) + " the chance is " + BeyondText(q, a, separators));
    return lines;
  }
  // A higher win probability helps the goal and a higher risk hurts it, so the answer is the
  // smallest of the one or the largest of the other.
  lines.push_back("The " + std::string(q.SolvesForWin() ? "smallest " : "largest ") + what +
                  " with " + goal + ": " + Percent(*a.answer, separators) + OfWhat(q) + " (to " +
                  ResolutionText(q, a, separators) + ")");
  std::string chances = "The chance at " + Percent(*a.answer, separators) + ": " +
                        FineChanceText(a.chanceAt, q.goal, separators) +
                        HalfGapText(a.halfGapAt, separators);
  // With no next value there is no chance to quote, and the line says why the search ended at the
  // edge of its range.
  if (a.beyond) {
    chances += "; at " + Percent(*a.beyond, separators) + ": " + BeyondText(q, a, separators);
  } else {
    chances += q.SolvesForWin() ? "; no lower win probability is on the grid"
                                : "; every risk up to it keeps the chance";
  }
  lines.push_back(chances);
  return lines;
}

// The question's inputs sit at the top level and the result under "solve". Values that don't apply
// are written as null so their keys stay, except the table's keys and the error keys, which are
// left out.
std::string SafeJson(const SafeQuestion& q, const SafeAnswer& a) {
  nlohmann::ordered_json json;
  json["win"] = q.winPercent ? nlohmann::ordered_json(static_cast<double>(*q.winPercent))
                             : nlohmann::ordered_json(nullptr);
  json["payoff"] = q.payoff ? nlohmann::ordered_json(static_cast<double>(*q.payoff))
                            : nlohmann::ordered_json(nullptr);
  if (q.table) AddOutcomesJson(json, *q.table);
  json["trials"] = q.trials;
  json["sizing"] = SizingName(q.sizing);
  json["risk"] = ValueOrNull(q.risk);
  json["limit"] = static_cast<double>(q.goal.limit.Value());
  json["max_chance"] = static_cast<double>(q.goal.maxChance.Value());
  json["chance_of"] = ChanceOfName(q.goal.of);
  nlohmann::ordered_json solve;
  // The key names the quantity solved for, so a reader finds the answer under "win" or "risk".
  solve[q.SolvesForWin() ? "win" : "risk"] = ValueOrNull(a.answer);
  solve["chance_at_answer"] =
      a.answer ? nlohmann::ordered_json(RoundedProbability(a.chanceAt)) : nullptr;
  solve["above"] = ValueOrNull(a.beyond);
  solve["chance_above"] =
      a.beyond ? nlohmann::ordered_json(RoundedProbability(a.chanceBeyond)) : nullptr;
  solve["resolution"] = static_cast<double>(a.resolution.Value());
  // Written only when the chances carry an error bound; without these keys the chances have no
  // bracket to report.
  if (a.ErrorBound() > 0) {
    solve["error_bound"] = static_cast<double>(a.ErrorBound());
    solve["above_undecided"] = a.beyondUndecided;
  }
  json["solve"] = solve;
  return json.dump(2) + "\n";
}

// Writes one header and one row. The fields are joined by hand, so their order must follow the
// header's sixteen names, and a missing value stays an empty field between its commas to keep the
// later columns in place.
std::string SafeCsv(const SafeQuestion& q, const SafeAnswer& a) {
  const auto value = [](const std::optional<ExactDecimal>& v) {
    return v ? ShortestText(Rounded(v)) : std::string();
  };
  // The outcomes text separates its entries with commas, so it has to be quoted to remain a single
  // field.
  const std::string outcomes = q.table ? CsvField(TableOutcomesText(*q.table)) : std::string();
  const std::string win = q.winPercent ? ShortestText(static_cast<double>(*q.winPercent)) : "";
  const std::string payoff = q.payoff ? ShortestText(static_cast<double>(*q.payoff)) : "";
  return "win,payoff,outcomes,trials,sizing,risk,limit,max_chance,chance_of,solve,answer,"
         "chance_at_answer,above,chance_above,resolution,error_bound\n" +
         win + "," + payoff + "," + outcomes + "," + std::to_string(q.trials) + "," +
         SizingName(q.sizing) + "," + value(q.risk) + "," +
         ShortestText(static_cast<double>(q.goal.limit.Value())) + "," +
         ShortestText(static_cast<double>(q.goal.maxChance.Value())) + "," +
         ChanceOfName(q.goal.of) + "," + (q.SolvesForWin() ? "win" : "risk") + "," +
         value(a.answer) + "," + (a.answer ? ShortestText(RoundedProbability(a.chanceAt)) : "") +
         "," + value(a.beyond) + "," +
         (a.beyond ? ShortestText(RoundedProbability(a.chanceBeyond)) : "") + "," +
         ShortestText(static_cast<double>(a.resolution.Value())) + "," +
         (a.ErrorBound() > 0 ? ShortestText(static_cast<double>(a.ErrorBound())) : "") + "\n";
}

}  // namespace tumblestat
