// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/realtext.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stats/text/textformat.h"

namespace tumblestat {
namespace {

// Checks how real numbers and integers become report text, down to the exact characters, padding
// included. The parameterized ReportDirective cases send one value through FormatText under a
// printf-like directive, covering rounding, exponent form and grouping. The later tests call
// FormatReal directly to set the digit limit themselves, or give FormatText several arguments,
// other separators or formats it must refuse.
const Separators kPlain{".", ","};

// The value stays a long double because some cases need more than a double's 53 bits:
// 999999999999999999.5 would already become 10^18 as a double.
struct FormatCase {
  const char* format;
  long double value;
  const char* expected;
};

class ReportDirective : public testing::TestWithParam<FormatCase> {};

TEST_P(ReportDirective, FormatsAsTheReportPrintsIt) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatText(c.format, {c.value}, kPlain), c.expected)
      << c.format << " " << double(c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, ReportDirective,
    testing::Values(FormatCase{"%3.1f", 12.25L, "12.3"},   // half away from zero, not to even
                    FormatCase{"%3.1f", 99.95L, "100.0"},  // carry into a new digit
                    FormatCase{"%7.2f", 0.125L, "   0.13"},
                    FormatCase{"%7.2f", -0.001L, "   0.00"},  // no sign on all-zero digits
                    FormatCase{"%3.1f", -0.04L, "0.0"}, FormatCase{"%3.1f", -0.05L, "-0.1"},
                    FormatCase{"%3.1f", 50, "50.0"}, FormatCase{"%3.1f", 5, "5.0"},
                    FormatCase{"%3.1f", 0, "0.0"}, FormatCase{"%7.2f", -57.94L, " -57.94"},
                    FormatCase{"%7.2f", 0.004999L, "   0.00"},
                    FormatCase{"%7.2f", 0.995L, "   1.00"}));

// Exponent form starts at 10^18, judged after rounding; just below it all eighteen digits are
// printed. Padding still applies to it, so 1.5E20 gets one space to fill seven columns.
INSTANTIATE_TEST_SUITE_P(
    LargeValues, ReportDirective,
    testing::Values(FormatCase{"%3.1f", 1e18L, "1E18"}, FormatCase{"%3.1f", 1e20L, "1E20"},
                    FormatCase{"%7.2f", 1.5e20L, " 1.5E20"},
                    FormatCase{"%3.1f", -1.25e30L, "-1.25E30"},
                    FormatCase{"%3.1f", 999999999999999999.0L, "999999999999999999.0"},
                    FormatCase{"%.0n", 999999999999999999.0L, "999,999,999,999,999,999"},
                    // Eighteen nines and a half round up past 10^18 in the expansion.
                    FormatCase{"%3.1f", 999999999999999999.5L, "1E18"}));

// Rounding comes before grouping: 999.5 first becomes 1000 and only then gets its separator.
INSTANTIATE_TEST_SUITE_P(
    Grouping, ReportDirective,
    testing::Values(FormatCase{"%.0n", 50, "50"}, FormatCase{"%.0n", 999, "999"},
                    FormatCase{"%.0n", 1000, "1,000"}, FormatCase{"%.0n", 10000, "10,000"},
                    FormatCase{"%.0n", 100000, "100,000"}, FormatCase{"%.0n", 1234567, "1,234,567"},
                    FormatCase{"%.0n", 999.5L, "1,000"},
                    FormatCase{"%.2n", -1234.5L, "-1,234.50"}));

// With fifteen digits kept, exponent form begins at 10^15 instead of 10^18.
TEST(FormatReal, FieldPrecisionRoundsAtTheFifteenthDigit) {
  const auto fixed1 = [](long double v) {
    return FormatReal(v, RealNotation::Fixed, 1, 15, kPlain);
  };
  EXPECT_EQ(fixed1(51), "51.0");
  EXPECT_EQ(fixed1(0.1L + 0.2L), "0.3");
  EXPECT_EQ(fixed1(12345678901234.56L), "12345678901234.6");
  // The tenths lie past the fifteenth digit, so they round into the units, 345.6 to 346, and the
  // decimal place is filled with a zero.
  EXPECT_EQ(fixed1(123456789012345.6L), "123456789012346.0");  // 15th digit is the last kept
  EXPECT_EQ(fixed1(999999999999999.0L), "999999999999999.0");
  EXPECT_EQ(fixed1(1e15L), "1E15");
  EXPECT_EQ(fixed1(-1e300L), "-1E300");
}

TEST(FormatReal, UsesTheSeparatorsItIsGiven) {
  const Separators german{",", "."};
  EXPECT_EQ(FormatText("%3.1f|%.0n", {50.0L, 10000.0L}, german), "50,0|10.000");
  EXPECT_EQ(FormatReal(1.5e20L, RealNotation::Fixed, 2, 18, german), "1,5E20");

  // Multi-byte separators: French groups with U+202F, width counts characters.
  const Separators french{",", "\u202f"};
  EXPECT_EQ(FormatText("%.0n", {1234567.0L}, french), "1\u202f234\u202f567");
  const Separators arabic{"\u066b", "\u066c"};
  // Four characters after three spaces make seven; the separator takes two bytes in UTF-8, so
  // counting bytes would leave one space too few.
  EXPECT_EQ(FormatText("%7.2f", {0.125L}, arabic), "   0\u066b13");
}

TEST(FormatText, IntegersPadButNeverCut) {
  EXPECT_EQ(
      FormatText("%3d|%3d|%3d", {std::int64_t{5}, std::int64_t{-7}, std::int64_t{1562}}, kPlain),
      "  5| -7|1562");
  EXPECT_EQ(FormatText("100%%", {}, kPlain), "100%");
}

// Covers a wrong argument type in both directions, too few and too many arguments, and an unknown
// directive.
TEST(FormatText, RejectsMismatchedArguments) {
  EXPECT_THROW(FormatText("%3d", {1.0L}, kPlain), std::invalid_argument);
  EXPECT_THROW(FormatText("%3.1f", {std::int64_t{1}}, kPlain), std::invalid_argument);
  EXPECT_THROW(FormatText("%3.1f %d", {1.0L}, kPlain), std::invalid_argument);
  EXPECT_THROW(FormatText("plain", {1.0L}, kPlain), std::invalid_argument);
  EXPECT_THROW(FormatText("%x", {1.0L}, kPlain), std::invalid_argument);
  // A width that would overflow an int is refused, not wrapped around.
  EXPECT_THROW(FormatText("%4294967297d", {std::int64_t{1}}, kPlain), std::invalid_argument);
  EXPECT_THROW(FormatText("%.99999999999f", {1.0L}, kPlain), std::invalid_argument);
}

TEST(FormatReal, NonFiniteValuesHaveAText) {
  EXPECT_EQ(FormatReal(NAN, RealNotation::Fixed, 2, 18, kPlain), "NAN");
  EXPECT_EQ(FormatReal(-INFINITY, RealNotation::Fixed, 2, 18, kPlain), "-INF");
}

}  // namespace
}  // namespace tumblestat
