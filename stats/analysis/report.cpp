// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The streak report: expected losing runs and the chance of at least one,
// for each run length from --min to --max.
#include "stats/text/report.h"
#include "stats/analysis/analyses.h"
#include "stats/runs/streak.h"
#include "stats/text/tables.h"

namespace tumblestat::analysis {
namespace {

class Report : public Analysis {
 public:
  std::string_view Name() const override { return "report"; }
  std::string_view Description() const override {
    return "Expected losing runs and the chance of at least one, for run lengths min to max.";
  }
  std::vector<Option> Options() const override {
    std::vector<Option> options = SeriesOptions();
    const std::string range = RangeText(InputLimits::kRunLength);
    options.push_back({"min", "L", "Minimum run length, " + range + ".", "5"});
    options.push_back({"max", "L", "Maximum run length, " + range + ".", "20"});
    return options;
  }

  std::string Run(const Given& given, Format format, const Separators& separators,
                  std::stop_token) const override {
    const auto inputs = CheckedStreakInputs::From(
        {RealOption(given, "win", separators).value, WholeOption(given, "trials"),
         WholeOption(given, "min"), WholeOption(given, "max")});
    // The window shows its heading alone for this, as it always has; a
    // script is better told.
    if (inputs.minRunLength() > inputs.maxRunLength()) {
      throw UsageError("--min " + std::to_string(inputs.minRunLength()) +
                       " is greater than --max " + std::to_string(inputs.maxRunLength()) +
                       ": no run lengths to report");
    }
    if (format == Format::Text) {
      std::string out;
      BuildStreakReport(inputs, separators, [&](const std::string& line) { out += line + "\n"; });
      return out;
    }
    std::vector<StreakRow> rows;
    ComputeStreakRows(inputs, [&](const StreakRow& row) { rows.push_back(row); });
    return format == Format::Csv ? StreakRowsCsv(inputs.series(), rows)
                                 : StreakRowsJson(inputs, rows);
  }
};

}  // namespace

const Analysis& ReportAnalysis() {
  static const Report report;
  return report;
}

}  // namespace tumblestat::analysis
