// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/inputs/numparse.h"
#include "stats/product.h"
#include "stats/runs/longestrun.h"
#include "stats/text/longesttext.h"

namespace tumblestat {
namespace {

// Checks the streak report as whole lines of text, from checked inputs to the footer. Most tests
// go through Report, which validates the inputs, runs BuildStreakReport and gathers the emitted
// lines in order, so a test can compare the full list or pick a line by its position. The layout
// is four lines up to the table, one row per streak length, two blank lines and the footer. The
// decimal-tie test instead parses typed text and calls the heading and percent functions directly.
const Separators kPlain{".", ","};

// The inputs are, in order, win percent, trials, shortest and longest streak length. The callback
// appends to a local vector by reference, so the lines must all be delivered before
// BuildStreakReport returns.
std::vector<std::string> Report(StreakInputs inputs, const Separators& separators = kPlain) {
  std::vector<std::string> lines;
  BuildStreakReport(CheckedStreakInputs::From(inputs), separators,
                    [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

// Built from the product's own constants, so a change to the address or notice does not break the
// layout tests; only the six spaces between them are fixed here.
std::string Footer() {
  return std::string(MakerWebAddress) + "      " + std::string(CopyrightNotice);
}

// Lengths 5 to 20 give sixteen rows, 23 lines in all. The expected count roughly halves with each
// extra loss: about 10,000 / 64 = 156 at length 5, 0.61 at length 13, printed as 1, and 0.31 at
// length 14, printed as 0.
TEST(StreakReport, DefaultInputsGiveTheFullReport) {
  const std::vector<std::string> expected = {
      "Tumblestat",
      "",
      "For a Win % of 50.0% over 10,000 trials, the expected LLS are ...",
      "",
      "Exp # of LS of length   5 is 156  Prob of one or more LS is  100.00%",
      "Exp # of LS of length   6 is  78  Prob of one or more LS is  100.00%",
      "Exp # of LS of length   7 is  39  Prob of one or more LS is  100.00%",
      "Exp # of LS of length   8 is  20  Prob of one or more LS is  100.00%",
      "Exp # of LS of length   9 is  10  Prob of one or more LS is   99.99%",
      "Exp # of LS of length  10 is   5  Prob of one or more LS is   99.26%",
      "Exp # of LS of length  11 is   2  Prob of one or more LS is   91.34%",
      "Exp # of LS of length  12 is   1  Prob of one or more LS is   70.52%",
      "Exp # of LS of length  13 is   1  Prob of one or more LS is   45.67%",
      "Exp # of LS of length  14 is   0  Prob of one or more LS is   26.28%",
      "Exp # of LS of length  15 is   0  Prob of one or more LS is   14.14%",
      "Exp # of LS of length  16 is   0  Prob of one or more LS is    7.34%",
      "Exp # of LS of length  17 is   0  Prob of one or more LS is    3.74%",
      "Exp # of LS of length  18 is   0  Prob of one or more LS is    1.89%",
      "Exp # of LS of length  19 is   0  Prob of one or more LS is    0.95%",
      "Exp # of LS of length  20 is   0  Prob of one or more LS is    0.47%",
      "",
      "",
      Footer(),
  };
  EXPECT_EQ(Report({50, 10000, 5, 20}), expected);
}

struct RowCase {
  StreakInputs inputs;
  const char* line;
};

class ReportRows : public testing::TestWithParam<RowCase> {};

// Each case asks for a single length, so the report has 4 + 1 + 2 + 1 = 8 lines and its row is at
// index 4. The size is asserted first because indexing a shorter vector would be undefined.
TEST_P(ReportRows, PrintTheExactFigures) {
  const RowCase& c = GetParam();
  const auto lines = Report(c.inputs);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], c.line);
}

// Counts that fall on a tie go to the even number. The expected number of runs of at least k
// losses is (n - k)pq^k + q^k: for 50 trials and length 4 that is 1.5, printed as 2, and for 82
// trials it is 2.5, also printed as 2. With no wins, 50 trials are one run of 50 and can never
// hold 51. A count of 1562 widens its column rather than being cut.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportRows,
    testing::Values(RowCase{{50, 50, 3, 3},
                            "Exp # of LS of length   3 is   3  Prob of one or more LS is   98.27%"},
                    RowCase{{50, 50, 4, 4},
                            "Exp # of LS of length   4 is   2  Prob of one or more LS is   82.74%"},
                    RowCase{{50, 50, 5, 5},
                            "Exp # of LS of length   5 is   1  Prob of one or more LS is   55.19%"},
                    RowCase{{50, 50, 6, 6},
                            "Exp # of LS of length   6 is   0  Prob of one or more LS is   31.46%"},
                    RowCase{{50, 82, 4, 4},
                            "Exp # of LS of length   4 is   2  Prob of one or more LS is   94.70%"},
                    RowCase{{40, 100, 8, 8},
                            "Exp # of LS of length   8 is   1  Prob of one or more LS is   48.97%"},
                    RowCase{{0, 50, 50, 50},
                            "Exp # of LS of length  50 is   1  Prob of one or more LS is  100.00%"},
                    RowCase{{0, 50, 51, 51},
                            "Exp # of LS of length  51 is   0  Prob of one or more LS is    0.00%"},
                    RowCase{{10, 50, 50, 50},
                            "Exp # of LS of length  50 is   0  Prob of one or more LS is    0.52%"},
                    RowCase{
                        {50, 100000, 5, 5},
                        "Exp # of LS of length   5 is 1562  Prob of one or more LS is  100.00%"}));

TEST(StreakReport, HeadingRestatesTheInputs) {
  // The heading is the third line, whatever the table holds; at() throws if the report is shorter
  // than that.
  const auto heading = [](long double w, long double n, const Separators& s = kPlain) {
    return Report({w, n, 5, 5}, s).at(2);
  };
  EXPECT_EQ(heading(12.25L, 10000),
            "For a Win % of 12.3% over 10,000 trials, the expected LLS are ...");
  EXPECT_EQ(heading(99.95L, 100000),
            "For a Win % of 100.0% over 100,000 trials, the expected LLS are ...");
  EXPECT_EQ(heading(5, 50), "For a Win % of 5.0% over 50 trials, the expected LLS are ...");
  EXPECT_EQ(heading(50, 10000, {",", "."}),
            "For a Win % of 50,0% over 10.000 trials, the expected LLS are ...");
}

// Inputs just above a decimal tie in the 80-bit format, read as typed: a
// runtime that reads a double and widens it lands below the tie and rounds
// the other way (9.9%, 74.8%, 104.23%). Run on every build, Windows too.
TEST(StreakReport, TypedInputsOnADecimalTieRoundAsTyped) {
  // Parsing at run time is the point: a literal such as 9.95L would be converted by the compiler
  // and bypass ParseReal. The dereference needs text that parses.
  const auto typed = [](const char* text) { return *ParseReal(text, "."); };
  const auto heading = [&](const char* w) {
    return StreakReportHeading(TrialSeries::Checked(typed(w), 1000), kPlain);
  };
  EXPECT_EQ(heading("9.95"), "For a Win % of 10.0% over 1,000 trials, the expected LLS are ...");
  EXPECT_EQ(heading("74.85"), "For a Win % of 74.9% over 1,000 trials, the expected LLS are ...");
  // 15 times 6.949 is 104.235, a tie at the second decimal, so an input read slightly low would
  // show in the last digit.
  EXPECT_EQ(PercentText(FixedStakeLoss(15, typed("6.949")), 2, kPlain), "104.24%");
}

// A minimum of 21 over a maximum of 20 passes the input check and simply yields no rows. The blank
// line before the table then meets the two after it, which makes three in a row.
TEST(StreakReport, MinimumAboveMaximumGivesTheSevenFixedLines) {
  EXPECT_EQ(
      Report({50, 10000, 21, 20}),
      (std::vector<std::string>{"Tumblestat", "",
                                "For a Win % of 50.0% over 10,000 trials, the expected LLS are ...",
                                "", "", "", Footer()}));
}

}  // namespace
}  // namespace tumblestat
