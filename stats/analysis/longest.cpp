// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The distribution of the longest losing run, and what its bounds cost at a
// risk per trial.
#include <optional>

#include "stats/analysis/analyses.h"
#include "stats/math/cancel.h"
#include "stats/runs/longestrun.h"
#include "stats/text/longesttext.h"
#include "stats/text/tables.h"

namespace tumblestat::analysis {
namespace {

// Computes the distribution of the longest losing run once and hands that one result to the
// formatter for the chosen format. The risk plays no part in the computation: it travels beside
// the result, and the formatters use it to add costs. Options are read and checked first, so bad
// input is refused before the work begins.
class Longest : public Analysis {
 public:
  std::string_view Name() const override { return "longest"; }
  std::string_view Description() const override {
    return "The longest losing run: its mean, spread, likeliest length and confidence bounds.";
  }
  std::vector<Option> Options() const override {
    std::vector<Option> options = SeriesOptions();
    options.push_back({"risk", "R",
                       "Percent of the balance risked on each trial, more than 0 and less than "
                       "100: adds what a run as long as each bound costs (csv: what a run of "
                       "each length costs).",
                       ""});
    return options;
  }

  std::string Run(const Given& given, Format format, const Separators& separators,
                  std::stop_token stop) const override {
    const TrialSeries series = SeriesOf(given, separators);
    std::optional<long double> risk;
    // Left empty when the option is absent, so the formatters can tell no risk from a given one.
    if (given.IsSet("risk")) risk = CheckedRiskPercent(RealOption(given, "risk", separators));
    const std::optional<LongestRun> run = LongestRun::Compute(series, stop);
    // An empty result means the computation was stopped. Throwing here keeps a partial answer from
    // being printed, and the dereferences below depend on it.
    if (!run) throw Cancelled();
    switch (format) {
      case Format::Csv:
        return LongestRunCsv(*run, risk);
      case Format::Json:
        return LongestRunJson(*run, risk);
      case Format::Text:
        break;
    }
    return Lines(LongestRunSummary(*run, separators, risk));
  }
};

}  // namespace

const Analysis& LongestAnalysis() {
  static const Longest longest;
  return longest;
}

}  // namespace tumblestat::analysis
