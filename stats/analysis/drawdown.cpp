// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The maximum drawdown and the loss limit for a payoff ratio and a stake.
#include "stats/drawdown/drawdown.h"
#include "stats/analysis/analyses.h"
#include "stats/drawdown/saferisk.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/safetext.h"

namespace tumblestat::analysis {
namespace {

// Answers a drawdown question by one of three paths: a win chance with a payoff ratio, a table of
// outcomes, or a search for the risk or win chance that meets a target. Run picks the path from
// the options that are set. Each path reads its options, checks them, computes under the stop
// token, then formats the result as CSV, JSON or text. The arithmetic and the wording sit behind
// those calls, so what is decided here is which options belong together and which solver receives
// them.
class Drawdown : public Analysis {
 public:
  std::string_view Name() const override { return "drawdown"; }
  std::string_view Description() const override {
    return "The exact distribution of the maximum drawdown for a payoff ratio and a position "
           "size: its confidence bounds, the chance of reaching --limit from a peak and from "
           "the start, the distribution (csv) and the balance's percentiles (json). With "
           "--outcomes or --trades, for a trader's own results: the bounds and both chances "
           "(text and json) and the distribution (csv), exact for a fixed stake and bracketed for "
           "a share of the balance "
           "(each chance with its half-gap, each bound as a range). With --solve, the largest "
           "risk (or the smallest win probability) that keeps the chance of --limit at most "
           "--max-chance.";
  }
  std::vector<Option> Options() const override {
    // Run also reads win and trials, which are not pushed below: they come with the shared series
    // options.
    std::vector<Option> options = SeriesOptions();
    options.push_back(
        {"payoff", "B",
         "What a win pays for a loss of one stake, " + RangeText(InputLimits::kPayoff) + ".", ""});
    options.push_back({"outcomes", "T",
                       "Instead of --win and --payoff, a table of results in R and their "
                       "chances in percent, summing to 100: \"2:28,0.2:20,-1:52\".",
                       ""});
    options.push_back({"trades", "FILE",
                       "Instead of --win and --payoff, a file of closed trades (a column r in "
                       "R or pnl in money, else the first column of numbers), each drawn with "
                       "the same chance.",
                       ""});
    options.push_back({"risk", "R", "The stake, in percent of the balance (see --sizing).", ""});
    options.push_back({"sizing", "S",
                       "fraction (the default) stakes --risk percent of the balance at the "
                       "time; fixed stakes --risk percent of the starting balance every time.",
                       "fraction"});
    // The help text and the last field both state the default of 20, so the two have to change
    // together.
    options.push_back({"limit", "X",
                       "The loss limit in percent, more than 0 and less than 100 (default 20).",
                       "20"});
    options.push_back({"solve", "WHAT",
                       "risk: instead of --risk, the largest risk with at most --max-chance "
                       "percent chance of --limit (exact to 0.000001% for a fixed stake, to "
                       "0.0001% for a share of the balance, bracketed over a table); win: instead "
                       "of --win, the smallest "
                       "win probability that keeps it, to 0.0001 percentage points.",
                       ""});
    options.push_back({"max-chance", "A",
                       "With --solve, the chance the answer may leave, in percent, more than 0 "
                       "and less than 100.",
                       ""});
    options.push_back({"chance-of", "WHAT",
                       "With --solve: drawdown (the default), a drawdown of --limit from a peak; "
                       "loss, the balance at or below --limit below the start.",
                       "drawdown"});
    return options;
  }
  std::vector<std::string> Needed() const override {
    // Each entry is a group of alternatives split by a bar. --max-chance is not listed because it
    // is required only with --solve, a condition this list does not express, so RunSolve checks
    // it.
    return {"payoff|outcomes|trades", "risk|solve"};
  }

  std::string Run(const Given& given, Format format, const Separators& separators,
                  std::stop_token stop) const override {
    // This test has to come before the one for a table: --solve risk also accepts --outcomes or
    // --trades, and with the order reversed such a call would go to RunTable, which never looks at
    // --solve.
    if (given.IsSet("solve")) return RunSolve(given, format, separators, stop);
    // Without --solve these two options would have no effect on the result, so they are turned
    // down instead of being silently ignored.
    Refuse(given, "max-chance", "needs --solve");
    Refuse(given, "chance-of", "needs --solve");
    if (given.IsSet("outcomes") || given.IsSet("trades")) {
      return RunTable(given, format, separators, stop);
    }
    DrawdownInputs in;
    in.winPercent = RealOption(given, "win", separators).value;
    in.trials = WholeOption(given, "trials");
    in.payoff = RealOption(given, "payoff", separators);
    in.riskPercent = RealOption(given, "risk", separators);
    in.sizing = ChoiceOption(given, "sizing", {"fixed", "fraction"}) == "fixed" ? Sizing::Fixed
                                                                                : Sizing::Fraction;
    in.limitPercent = RealOption(given, "limit", separators);
    // ComputeDrawdown and the formatters take the checked type, not the raw struct, so a bad value
    // is reported here before any computation starts.
    const auto inputs = CheckedDrawdownInputs::From(in);
    const DrawdownReport report = ComputeDrawdown(inputs, stop);
    switch (format) {
      case Format::Csv:
        return DrawdownCsv(inputs, report);
      case Format::Json:
        return DrawdownJson(inputs, report);
      case Format::Text:
        // Text leaves the switch for the return below, which also gives the function a result on
        // every path.
        break;
    }
    return Lines(DrawdownSummary(inputs, report, separators));
  }

 private:
  static Sizing SizingOption(const Given& given) {
    // Whatever is not "fixed" becomes Fraction, so a third name added to the list would be taken
    // for Fraction until it gets a branch of its own.
    return ChoiceOption(given, "sizing", {"fixed", "fraction"}) == "fixed" ? Sizing::Fixed
                                                                           : Sizing::Fraction;
  }

  // How much may I risk: the largest risk, or the smallest win rate.
  static std::string RunSolve(const Given& given, Format format, const Separators& separators,
                              std::stop_token stop) {
    // The two modes fix different things. With win, the payoff and risk are given and the win
    // chance is sought: --payoff 2 --risk 1 --limit 20 --max-chance 5 asks for the smallest win
    // chance that leaves at most a 5% chance of a 20% drawdown. With risk, the stake is sought and
    // the win chance and payoff, or a table, are given.
    const bool forWin = ChoiceOption(given, "solve", {"risk", "win"}) == "win";
    if (!given.IsSet("max-chance")) throw UsageError("--solve needs --max-chance");
    SafeQuestion question;
    question.sizing = SizingOption(given);
    // The limit becomes an exact decimal, whole units over a denominator, so a value such as 0.1
    // is not rounded to a binary fraction. The final true goes with percentages whose ends are
    // excluded, as the help says: more than 0 and less than 100.
    question.goal.limit =
        CheckedDecimal(InputField::Limit, "Loss limit", RealOption(given, "limit", separators),
                       InputLimits::kLimitPercent, true);
    question.goal.maxChance =
        CheckedDecimal(InputField::MaxChance, "Chance", RealOption(given, "max-chance", separators),
                       InputLimits::kMaxChancePercent, true);
    question.goal.of = ChoiceOption(given, "chance-of", {"drawdown", "loss"}) == "loss"
                           ? ChanceOf::Loss
                           : ChanceOf::Drawdown;
    SafeAnswer answer;
    if (forWin) {
      // The win chance is the unknown here, and a table would already fix the chances of its
      // results, so neither can be combined with this mode.
      Refuse(given, "win", "cannot be given with --solve win, which finds it");
      Refuse(given, "outcomes", "cannot be given with --solve win: it needs --payoff");
      Refuse(given, "trades", "cannot be given with --solve win: it needs --payoff");
      if (!given.IsSet("risk")) throw UsageError("--solve win needs --risk");
      // The series check wants a win chance as well as a trial count, but here there is none yet.
      // The lowest allowed one fills the place, and only trials() is read from the result, so it
      // never reaches the solver.
      const auto series =
          TrialSeries::Checked(InputLimits::kWinPercent.low, WholeOption(given, "trials"));
      // Kept whole because it is used twice: the plain value is recorded in the question for the
      // output, and the number as given goes to the range check, which runs before the solver is
      // entered.
      const GivenNumber payoff = RealOption(given, "payoff", separators);
      question.payoff = payoff.value;
      question.trials = series.trials();
      question.risk =
          CheckedDecimal(InputField::Risk, "Risk per trial", RealOption(given, "risk", separators),
                         InputLimits::kRiskPercent, true);
      answer = SmallestSafeWin(
          question.trials,
          CheckedDecimal(InputField::Payoff, "Payoff ratio", payoff, InputLimits::kPayoff, false),
          *question.risk, question.sizing, question.goal, stop);
    } else {
      Refuse(given, "risk", "cannot be given with --solve risk, which finds it");
      if (given.IsSet("outcomes") || given.IsSet("trades")) {
        // Stored in the question first, so that the solver and the formatter work from the same
        // table.
        question.table = OutcomesOption(given);
        // As in the win mode, the win chance only fills a place: the chances come from the table,
        // and just the trial count is kept.
        question.trials =
            TrialSeries::Checked(InputLimits::kWinPercent.low, WholeOption(given, "trials"))
                .trials();
        answer = LargestSafeRisk(question.table->table, question.trials, question.sizing,
                                 question.goal, stop);
      } else {
        // Here the win chance is a real input, so the whole series goes to the solver and is also
        // copied into the question for the output.
        const TrialSeries series = SeriesOf(given, separators);
        const GivenNumber payoff = RealOption(given, "payoff", separators);
        question.winPercent = series.winPercent();
        question.payoff = payoff.value;
        question.trials = series.trials();
        answer = LargestSafeRisk(
            series,
            CheckedDecimal(InputField::Payoff, "Payoff ratio", payoff, InputLimits::kPayoff, false),
            question.sizing, question.goal, stop);
      }
    }
    if (format == Format::Json) return SafeJson(question, answer);
    if (format == Format::Csv) return SafeCsv(question, answer);
    return Lines(SafeSummary(question, answer, separators));
  }

  // A trader's own outcomes, typed or read from a file, with a fixed stake.
  static std::string RunTable(const Given& given, Format format, const Separators& separators,
                              std::stop_token stop) {
    // The rows carry both the results and their chances, so no win chance or payoff is read on
    // this path. The computation gets only the inner table, while the formatters get the whole
    // source.
    const TableSource table = OutcomesOption(given);
    const auto inputs = CheckedTableInputs::From(
        WholeOption(given, "trials"), RealOption(given, "risk", separators),
        ChoiceOption(given, "sizing", {"fixed", "fraction"}) == "fixed" ? Sizing::Fixed
                                                                        : Sizing::Fraction,
        RealOption(given, "limit", separators));
    // Only the JSON gives the balance's percentiles.
    const TableDrawdownReport report = ComputeTableDrawdown(
        table.table, inputs, stop,
        format == Format::Json ? BalancePercentiles::Computed : BalancePercentiles::Skipped);
    if (format == Format::Json) return TableDrawdownJson(table, inputs, report);
    if (format == Format::Csv) return TableDrawdownCsv(table, inputs, report);
    return Lines(TableDrawdownSummary(table, inputs, report, separators));
  }
};

}  // namespace

const Analysis& DrawdownAnalysis() {
  // Built on the first call, which the language makes safe across threads, and kept until the
  // program ends, so callers may hold the reference.
  static const Drawdown drawdown;
  return drawdown;
}

}  // namespace tumblestat::analysis
