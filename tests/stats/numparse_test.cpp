// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/inputs/numparse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace tumblestat {
namespace {

struct RealCase {
  const char* text;
  const char* separator;
  std::optional<long double> expected;
};

class ParseRealCases : public testing::TestWithParam<RealCase> {};

TEST_P(ParseRealCases, AcceptsOnlyPlainDecimalNumbers) {
  const RealCase& c = GetParam();
  EXPECT_EQ(ParseReal(c.text, c.separator), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRealCases,
    testing::Values(RealCase{"50", ".", 50}, RealCase{"  -12.25  ", ".", -12.25L},
                    RealCase{"+1E20", ".", 1e20L}, RealCase{"2.5e-3", ".", 2.5e-3L},
                    RealCase{"50,0", ",", 50}, RealCase{".5", ".", 0.5L}, RealCase{"5.", ".", 5},
                    // Rounded to the 80-bit format, not to double and widened,
                    // on every runtime: the compiler's literals are the reference.
                    RealCase{"0.1", ".", 0.1L}, RealCase{"9.95", ".", 9.95L},
                    RealCase{"74.85", ".", 74.85L}, RealCase{"6.949", ".", 6.949L},
                    RealCase{"1e4932", ".", 1e4932L}, RealCase{"9,95", ",", 9.95L},
                    // Below the normal range: zero, as no input range reaches there.
                    RealCase{"1e-4940", ".", 0}, RealCase{"", ".", std::nullopt},
                    RealCase{"-", ".", std::nullopt}, RealCase{"50,0", ".", std::nullopt},
                    RealCase{"1,000", ",", 1}, RealCase{"1.000", ",", std::nullopt},
                    RealCase{"1.000.5", ".", std::nullopt}, RealCase{"1e", ".", std::nullopt},
                    RealCase{"e5", ".", std::nullopt}, RealCase{"12abc", ".", std::nullopt},
                    // Beyond the extended range: still numbers, infinite or zero.
                    RealCase{"1e99999", ".", std::numeric_limits<long double>::infinity()},
                    RealCase{"-1e5000", ".", -std::numeric_limits<long double>::infinity()},
                    RealCase{"0.0001e4940", ".", std::numeric_limits<long double>::infinity()},
                    RealCase{"1e-99999", ".", 0}, RealCase{"12345e-5000", ".", 0},
                    RealCase{"inf", ".", std::nullopt}, RealCase{"nan", ".", std::nullopt}));

#if defined(__GLIBC__)
// A program that takes the user's locale for the C library too (as Qt does)
// still reads the C form it builds. The locale with a decimal comma is made
// here, into a folder of the test's own (localedef, LOCPATH), so that the
// test runs on every machine, whatever locales it has.
TEST(ParseRealLocale, DoesNotDependOnTheCLibrarysLocale) {
  char folder[] = "/tmp/tumblestat-locale.XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder));
  const std::string made = std::string(folder) + "/de_DE.UTF-8";
  const std::string command = "localedef -c -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "localedef could not make de_DE (Debian: locales)";
  ::setenv("LOCPATH", folder, 1);
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(ParseReal("0.1", "."), 0.1L);
  EXPECT_EQ(ParseReal("0,1", ","), 0.1L);
  std::setlocale(LC_NUMERIC, before.c_str());
  ::unsetenv("LOCPATH");
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}
#endif

TEST(ParseInteger, AcceptsSignedWholeNumbersIn32Bits) {
  EXPECT_EQ(ParseInteger("10000"), 10000);
  EXPECT_EQ(ParseInteger("  0050"), 50);
  EXPECT_EQ(ParseInteger("+7"), 7);
  EXPECT_EQ(ParseInteger("-5"), -5);
  EXPECT_EQ(ParseInteger("2147483647"), 2147483647);
  EXPECT_EQ(ParseInteger("-2147483648"), -2147483647 - 1);
  for (const char* bad : {"", "-", "12 ", "1.0", "2147483648", "12345678901", "1e3", "x"}) {
    EXPECT_EQ(ParseInteger(bad), std::nullopt) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace tumblestat
