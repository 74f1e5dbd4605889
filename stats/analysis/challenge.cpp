// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An evaluation challenge: a profit target before a static, trailing or
// daily loss limit.
#include "stats/challenge/challenge.h"
#include "stats/analysis/analyses.h"
#include "stats/challenge/risksweep.h"
#include "stats/inputs/numparse.h"
#include "stats/text/challengetext.h"

namespace tumblestat::analysis {
namespace {

// Turns the options of one command into checked rules, has the chances computed, and writes them
// as text, CSV or JSON. Run reads the outcomes, settles which options may go together, fills a
// ChallengeInputs and passes it through ChallengeRules::From before any computing starts. From
// there a single risk goes to ComputeChallenge, while a swept risk goes through RunSweep. The
// class has no fields, so one shared instance serves every call.
class Challenge : public Analysis {
 public:
  std::string_view Name() const override { return "challenge"; }
  std::string_view Description() const override {
    return "The exact chance of reaching --target before a loss limit (static, trailing, or "
           "trailing up to the start, with an optional daily loss) within --trials trials: the "
           "chances of passing, failing and not finishing, the trials to pass, the fees per "
           "pass, and the chances by trial (csv, json). Every amount is in percent of the "
           "starting balance, each stake a fixed --risk percent of it (or with --sizing fraction, "
           "of "
           "the balance at the time: bracketed, for a static floor without a daily loss).";
  }
  // The names must match the strings that Run, SweepOption and SourceOf look up. The trials' range
  // text is built from the same InputLimits constant that ChallengeRules::From checks, so the help
  // follows a changed limit.
  std::vector<Option> Options() const override {
    return {
        {"win", "W", "Win probability in percent, more than 0 and less than 100.", "50"},
        {"payoff", "B",
         "What a win pays for a loss of one stake, " + RangeText(InputLimits::kPayoff) + ".", ""},
        {"outcomes", "T", "Instead of --win and --payoff, a table of results in R and chances.",
         ""},
        {"trades", "FILE", "Instead of --win and --payoff, a file of closed trades.", ""},
        {"trials", "N",
         "The most trials of an attempt, " + RangeText(InputLimits::kChallengeTrials) + ".", ""},
        {"risk", "R", "The stake, in percent of the starting balance.", ""},
        {"sizing", "S",
         "fixed (the default for a challenge), or fraction: a share of the balance, for a "
         "static floor without a daily loss, bracketed.",
         "fixed"},
        {"target", "T", "The profit target in percent of the start, more than 0, at most 1000.",
         ""},
        {"max-loss", "M",
         "The maximum loss in percent of the start, more than 0 and less than 100.", ""},
        {"rule", "RULE",
         "Where the maximum loss is measured from: static (the start), trailing (the highest "
         "balance so far) or trailing-to-start (that, but never above the start).",
         "static"},
        {"daily-loss", "D",
         "A daily loss limit in percent of the start, from each day's starting balance; needs "
         "--per-day.",
         ""},
        {"per-day", "K", "Trials a day, with --daily-loss.", ""},
        {"fee", "F", "The fee of one attempt, in money: the fees per pass.", ""},
        {"account", "A",
         "The account's size, in money: the rules and the risk in money too, and the fees per "
         "pass against the target's profit.",
         ""},
        {"risk-sweep", "[LO:HI:STEP]",
         "Instead of --risk, the chance of passing at every risk from LO to HI percent in steps "
         "of STEP (" +
             std::string(kDefaultRiskSweep) + " when left out, at most " +
             std::to_string(kMostSweepRisks) +
             " risks), and the best risk, refined to 0.01% around the best of the sweep.",
         kDefaultRiskSweep},
    };
  }
  // A bar separates options that can stand in for one another, as a table of outcomes does for a
  // payoff. The win chance is not listed because it defaults to 50.
  std::vector<std::string> Needed() const override {
    return {"payoff|outcomes|trades", "risk|risk-sweep", "trials", "target", "max-loss"};
  }

  std::string Run(const Given& given, Format format, const Separators& separators,
                  std::stop_token stop) const override {
    // Read first, so a fault in the outcomes is reported before any conflict between the other
    // options.
    const ChallengeSource source = SourceOf(given, separators);
    // True when exactly one of the pair is given. ChallengeRules::From checks the pair again, but
    // its message does not name the options as typed.
    if (given.IsSet("daily-loss") != given.IsSet("per-day")) {
      throw UsageError(given.IsSet("daily-loss") ? "--daily-loss needs --per-day"
                                                 : "--per-day needs --daily-loss");
    }
    // Stays empty for a single risk; the later branches test it to tell the two modes apart.
    std::optional<RiskSweep> sweep;
    if (given.IsSet("risk-sweep")) {
      // Both refusals come before the range is parsed, so a conflict is reported ahead of a
      // malformed range.
      Refuse(given, "risk", "cannot be given with --risk-sweep, which sweeps the risk");
      Refuse(given, "fee", "does not apply to --risk-sweep");
      sweep = SweepOption(given, separators);
    }
    ChallengeInputs in;
    in.trials = WholeOption(given, "trials");
    // A sweep has no single risk, but ChallengeRules::From needs one to check, so the low end
    // fills in: 0.5:3:0.25 gives 0.5 here.
    in.riskPercent =
        sweep ? GivenNumber(sweep->low.Value()) : RealOption(given, "risk", separators);
    // The sizing's default is a fixed stake here, whatever other analyses
    // default to.
    in.sizing =
        given.IsSet("sizing") && ChoiceOption(given, "sizing", {"fixed", "fraction"}) == "fraction"
            ? Sizing::Fraction
            : Sizing::Fixed;
    in.targetPercent = RealOption(given, "target", separators);
    in.maxLossPercent = RealOption(given, "max-loss", separators);
    const std::string rule =
        ChoiceOption(given, "rule", {"static", "trailing", "trailing-to-start"});
    // The last arm is reached without a test of its own and relies on ChoiceOption's list. A
    // fourth rule added to that list alone would be taken as trailing-to-start.
    in.rule = rule == "static"     ? LossRule::Static
              : rule == "trailing" ? LossRule::Trailing
                                   : LossRule::TrailingToStart;
    // Testing one option is enough, since the check above leaves both set or neither.
    if (given.IsSet("daily-loss")) {
      in.dailyLossPercent = RealOption(given, "daily-loss", separators);
      in.perDay = WholeOption(given, "per-day");
    }
    // Without a fee the report's fees per pass are left unset; in a sweep a fee has already been
    // refused.
    if (given.IsSet("fee")) in.fee = RealOption(given, "fee", separators);
    if (given.IsSet("account")) in.account = RealOption(given, "account", separators);
    // Values outside their range throw here. So does a fraction sizing with a trailing floor or a
    // daily loss, which therefore gets that message even when a sweep was asked for too.
    const ChallengeRules rules = ChallengeRules::From(in);
    if (sweep && rules.sizing == Sizing::Fraction) {
      throw UsageError("--risk-sweep sweeps a fixed stake: --sizing fraction does not apply");
    }
    // Has to come before the single computation, because in a sweep the rules hold only the lowest
    // risk.
    if (sweep) return RunSweep(source, rules, *sweep, format, separators, stop);
    const ChallengeReport report = ComputeChallenge(source.table.table, rules, stop);
    // Text leaves the switch for the return below. With no default case, a compiler can warn when
    // a new format is not handled.
    switch (format) {
      case Format::Csv:
        return ChallengeCsv(source, rules, report);
      case Format::Json:
        return ChallengeJson(source, rules, report);
      case Format::Text:
        break;
    }
    return Lines(ChallengeSummary(source, rules, report, separators));
  }

 private:
  // The risk inside the rules is just the sweep's low end, so the range itself is passed
  // alongside.
  static std::string RunSweep(const ChallengeSource& source, const ChallengeRules& rules,
                              const RiskSweep& sweep, Format format, const Separators& separators,
                              std::stop_token stop) {
    const SweepReport report = SweepChallengeRisk(source.table.table, rules, sweep, stop);
    switch (format) {
      case Format::Csv:
        return ChallengeSweepCsv(source, rules, report);
      case Format::Json:
        return ChallengeSweepJson(source, rules, sweep, report);
      case Format::Text:
        break;
    }
    return Lines(ChallengeSweepSummary(source, rules, sweep, report, separators));
  }

  // LO:HI:STEP, each a number as --risk takes it.
  static RiskSweep SweepOption(const Given& given, const Separators& separators) {
    const std::string typed = given.Text("risk-sweep");
    // Starting with one empty part keeps back() valid for the first character. Empty parts are
    // kept: 1::2 splits into three and passes the count below, leaving the empty middle to the
    // number reading, while 0.5:3 splits into two and is refused.
    std::vector<std::string> parts{""};
    for (const char c : typed) {
      if (c == ':') {
        parts.emplace_back();
      } else {
        parts.back() += c;
      }
    }
    if (parts.size() != 3) {
      throw UsageError("--risk-sweep: '" + typed + "' is not LO:HI:STEP, as in " +
                       kDefaultRiskSweep);
    }
    std::vector<GivenNumber> numbers;
    for (const std::string& part : parts) {
      // Each part is read with the user's own separators, so with a decimal comma 0,5:3:0,25 is
      // split at the colons first and then read.
      const TypedNumber read = ReadTypedNumber(part, separators.decimal, separators.thousands);
      if (read.reading != TypedNumber::Reading::Number) {
        throw UsageError("--risk-sweep: '" + part + "' in '" + typed + "' is not a number");
      }
      // The typed text is kept beside the value.
      numbers.emplace_back(read.value, part);
    }
    // The count check above makes these three indices valid; they are low, high and step, in that
    // order.
    return RiskSweep::From(numbers[0], numbers[1], numbers[2]);
  }

  // The outcomes: a table typed or read, or the game's win and payoff.
  static ChallengeSource SourceOf(const Given& given, const Separators& separators) {
    if (given.IsSet("outcomes") || given.IsSet("trades")) {
      // The two empty values are the win chance and the payoff, which a table of outcomes does not
      // have.
      return {OutcomesOption(given), std::nullopt, std::nullopt};
    }
    const GivenNumber win = RealOption(given, "win", separators);
    const GivenNumber payoff = RealOption(given, "payoff", separators);
    // The table is built from text written anew from the parsed values, so the separators the user
    // typed do not reach it.
    return {{OutcomeTable::WinLoss(PlainNumberText(win.value), PlainNumberText(payoff.value)),
             std::nullopt, std::string()},
            win.value,
            payoff.value};
  }
};

}  // namespace

const Analysis& ChallengeAnalysis() {
  // Built on the first call, which the language makes thread-safe, and kept until the program
  // ends, so callers may hold the reference.
  static const Challenge challenge;
  return challenge;
}

}  // namespace tumblestat::analysis
