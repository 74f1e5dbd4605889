// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/outcomejson.h"

#include <cmath>

#include "stats/runs/streakmath.h"
#include "stats/text/drawdowntext.h"

namespace tumblestat {

// Number and field helpers for the CSV and JSON writers, kept together so that the formats round,
// quote and list outcomes alike. Probabilities are scaled by a power of ten, rounded and scaled
// back in long double, and become a double only at the end.
double RoundedProbability(long double value) {
  const long double scale = streakmath::PowInt(10, kDrawdownProbabilityDecimals);  // exact
  return static_cast<double>(std::round(value * scale) / scale);
}

// Text without special characters comes back unchanged; otherwise 5" x, y becomes "5"" x, y".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

void AddOutcomesJson(nlohmann::ordered_json& json, const TableSource& source) {
  json["outcomes"] = nlohmann::ordered_json::array();
  for (const Outcome& outcome : source.table.outcomes()) {
    json["outcomes"].push_back({{"r", static_cast<double>(source.table.R(outcome))},
                                {"chance", static_cast<double>(source.table.Chance(outcome))}});
  }
  // A plain table gets no "trades" key at all, whereas a trade list without a one-R value keeps
  // its "one_r" key as null.
  if (!source.trades) return;
  const TradeList& read = *source.trades;
  json["trades"] = {{"file", source.fileName},
                    {"count", read.trades},
                    {"win_share", static_cast<double>(read.winShare)},
                    {"mean_win", static_cast<double>(read.meanWin)},
                    {"mean_loss", static_cast<double>(read.meanLoss)},
                    {"largest_loss", static_cast<double>(read.largestLoss)},
                    {"rounding", 0.01},
                    {"one_r", read.oneR ? nlohmann::ordered_json(static_cast<double>(*read.oneR))
                                        : nlohmann::ordered_json(nullptr)}};
}

}  // namespace tumblestat
