// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/report.h"

#include "stats/product.h"
#include "stats/text/textformat.h"

namespace tumblestat {
namespace {

// Produces the streak report line by line through a callback instead of building one string.
// ComputeStreakRows calls back once per row, and each row is formatted and handed on before the
// next. The heading and row texts come from the same functions that callers can use alone.
constexpr std::string_view kHeading =
    "For a Win %% of %3.1f%% over %.0n trials, the expected LLS are ...";
constexpr std::string_view kCountFormat = "Exp # of LS of length %3d is %3d";
constexpr std::string_view kProbabilityFormat = "  Prob of one or more LS is %7.2f";
constexpr std::string_view kFooterGap = "      ";

}  // namespace

std::string StreakRowLine(const StreakRow& row, const Separators& separators) {
  return FormatText(kCountFormat, {std::int64_t{row.runLength}, row.expectedRounded}, separators) +
         FormatText(kProbabilityFormat, {row.probability}, separators) + "%";
}

std::string StreakReportHeading(const TrialSeries& series, const Separators& separators) {
  // The trial count goes in as a real number for %.0n, while the row counts go in as integers for
  // %3d.
  return FormatText(kHeading, {series.winPercent(), static_cast<long double>(series.trials())},
                    separators);
}

void BuildStreakReport(const CheckedStreakInputs& inputs, const Separators& separators,
                       const LineSink& onLine, const std::function<void(const StreakRow&)>& onRow) {
  const TrialSeries& series = inputs.series();
  onLine(std::string(ProductName));
  onLine("");
  onLine(StreakReportHeading(series, separators));
  onLine("");
  ComputeStreakRows(inputs, [&](const StreakRow& row) {
    // An empty std::function throws when called, hence the test; `onLine` has none and must be
    // callable.
    if (onRow) onRow(row);
    onLine(StreakRowLine(row, separators));
  });
  onLine("");
  onLine("");
  onLine(std::string(MakerWebAddress) + std::string(kFooterGap) + std::string(CopyrightNotice));
}

}  // namespace tumblestat
