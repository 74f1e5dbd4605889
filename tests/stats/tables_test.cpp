// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The script formats: CSV and JSON carry full precision with a full stop,
// whatever the locale, and hold the same figures as the engine.
#include "stats/text/tables.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

namespace tumblestat {
namespace {

// Splits on line ends and commas alone, with no handling of quotes, so it suits only tables whose
// fields hold neither. Row 0 is the heading, which puts data row i at index i + 1. An empty last
// field would be dropped, since getline yields nothing after a final comma.
std::vector<std::vector<std::string>> Cells(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Gathers the rows the engine hands to its callback, in that order, so both writers are held to
// the same figures.
std::vector<StreakRow> Rows(const CheckedStreakInputs& inputs) {
  std::vector<StreakRow> rows;
  ComputeStreakRows(inputs, [&](const StreakRow& row) { rows.push_back(row); });
  return rows;
}

TEST(Tables, ShortestTextReadsBackAsTheSameDouble) {
  // 0.9999999999999999 lies just below 1 and would become 1 if written with 15 digits; the exact
  // comparison catches such a loss.
  for (const double value : {0.1, 1.0 / 3, 156.203125, 1e-300, 0.9999999999999999, 0.0}) {
    EXPECT_EQ(std::stod(ShortestText(value)), value) << ShortestText(value);
  }
  // Reading back alone would also pass for a text padded with needless digits, so these two pin
  // the form itself.
  EXPECT_EQ(ShortestText(0.5), "0.5");
  EXPECT_EQ(ShortestText(1e-20), "1e-20");
}

TEST(Tables, ReportRowsAsCsvAndJson) {
  const auto inputs = CheckedStreakInputs::From({50, 10000, 5, 20});
  const auto rows = Rows(inputs);
  const auto cells = Cells(StreakRowsCsv(inputs.series(), rows));
  ASSERT_EQ(cells.size(), rows.size() + 1);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"win", "trials", "run_length", "expected_runs",
                                                "expected_runs_rounded", "p_at_least_one"}));
  // By hand: a run of 5 starts at the first trial with chance 1/32, or after a win at one of 9995
  // others with chance 1/64, so (1 + 9995 / 2) / 32 = 156.203125. The chance of at least one is so
  // near 1 that it prints as 1.
  EXPECT_EQ(cells[1], (std::vector<std::string>{"50", "10000", "5", "156.203125", "156", "1"}));
  const auto json = nlohmann::json::parse(StreakRowsJson(inputs, rows));
  EXPECT_EQ(json["trials"], 10000);
  ASSERT_EQ(json["rows"].size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(cells[i + 1][0], "50");
    EXPECT_EQ(cells[i + 1][1], "10000");
    EXPECT_EQ(std::stoi(cells[i + 1][2]), rows[i].runLength);
    EXPECT_EQ(std::stod(cells[i + 1][3]), rows[i].expected);
    EXPECT_EQ(std::stoll(cells[i + 1][4]), rows[i].expectedRounded);
    // The row holds a percentage and the file a fraction. Dividing before narrowing to double
    // matters, as the comparison is exact.
    EXPECT_EQ(std::stod(cells[i + 1][5]), static_cast<double>(rows[i].probability / 100));
    EXPECT_EQ(json["rows"][i]["run_length"], rows[i].runLength);
    EXPECT_EQ(json["rows"][i]["expected_runs"].get<double>(), rows[i].expected);
    EXPECT_EQ(json["rows"][i]["p_at_least_one"].get<double>(),
              static_cast<double>(rows[i].probability / 100));
  }
}

TEST(Tables, LongestRunAsCsvAndJson) {
  const LongestRun run = LongestRun::Compute(TrialSeries::Checked(45, 500));
  const auto cells = Cells(LongestRunCsv(run));
  EXPECT_EQ(cells[0],
            (std::vector<std::string>{"win", "trials", "length", "p_at_least", "p_exactly"}));
  EXPECT_EQ(cells[1][0], "45");
  EXPECT_EQ(cells[1][1], "500");
  const auto json = nlohmann::json::parse(LongestRunJson(run, 1.0L));
  EXPECT_EQ(json["win"].get<double>(), 45.0);
  EXPECT_EQ(json["trials"], 500);
  EXPECT_EQ(json["mean"].get<double>(), static_cast<double>(run.mean()));
  EXPECT_EQ(json["sd"].get<double>(), static_cast<double>(run.standardDeviation()));
  EXPECT_EQ(json["mode"], 9);
  EXPECT_EQ(json["median"], 9);
  // Each bound is the shortest length that the longest run stays within at that level: reaching 13
  // has a chance near 0.09, reaching 14 just under 0.05, hence 13 at 0.95. Comparing parsed JSON
  // ignores spacing and key order.
  EXPECT_EQ(json["bounds"],
            nlohmann::json::parse(R"({"0.5":9,"0.9":12,"0.95":13,"0.99":16,"0.999":20})"));
  EXPECT_EQ(json["drawdown"]["0.95"]["length"], 13);
  // At 1 % risk, 13 losses in a row leave 0.99^13 = 0.877522 of the balance; fixed stakes lose 13
  // times 1 %.
  EXPECT_NEAR(json["drawdown"]["0.95"]["drawdown_percent"].get<double>(), 12.2478, 1e-4);
  EXPECT_EQ(json["drawdown"]["0.95"]["fixed_stake_loss_percent"].get<double>(), 13.0);

  // Lengths from 1 while D(L) >= 1e-15, the same in both.
  const auto& distribution = json["distribution"];
  ASSERT_EQ(distribution.size() + 1, cells.size());
  ASSERT_GT(distribution.size(), 20u);
  for (std::size_t i = 0; i < distribution.size(); ++i) {
    const auto L = static_cast<std::int64_t>(i + 1);
    EXPECT_EQ(distribution[i]["length"], L);
    EXPECT_EQ(distribution[i]["p_at_least"].get<double>(), static_cast<double>(run.AtLeast(L)));
    EXPECT_EQ(distribution[i]["p_exactly"].get<double>(), static_cast<double>(run.Exactly(L)));
    EXPECT_EQ(std::stoll(cells[i + 1][2]), L);
    EXPECT_EQ(std::stod(cells[i + 1][3]), static_cast<double>(run.AtLeast(L)));
    EXPECT_GE(run.AtLeast(L), 1e-15L);
  }
  // With the check inside the loop, this fixes the cut from both sides: the last length listed
  // still reaches 1e-15 and the next does not.
  EXPECT_LT(run.AtLeast(static_cast<std::int64_t>(distribution.size()) + 1), 1e-15L);
  // Without a risk argument there is nothing to work a drawdown from, so the key is absent.
  EXPECT_FALSE(nlohmann::json::parse(LongestRunJson(run)).contains("drawdown"));
}

}  // namespace
}  // namespace tumblestat
