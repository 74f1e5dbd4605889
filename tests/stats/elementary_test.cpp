// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Our own exponential, logarithm, sine and cosine against 30-digit values
// from mpmath (tests/support/make_elementary_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "stats/inputs/numparse.h"
#include "stats/math/elementary.h"

namespace tumblestat::elementary {
namespace {

long double Read(const std::string& text) {
  return ParseReal(text, ".").value();
}

// How many units in the last place of `expected` separate the two.
long double UnitsApart(long double actual, long double expected) {
  const long double ulp =
      std::nextafter(std::fabs(expected), std::numeric_limits<long double>::infinity()) -
      std::fabs(expected);
  return std::fabs(actual - expected) / ulp;
}

TEST(Elementary, WithinFourUnitsOfTheReference) {
  std::ifstream file(TUMBLESTAT_TEST_DATA "/elementary_reference.tsv");
  ASSERT_TRUE(file) << "missing reference data";
  std::string line;
  int checked = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, argument, value;
    std::getline(fields, name, '\t');
    std::getline(fields, argument, '\t');
    std::getline(fields, value, '\t');
    const long double expected = Read(value);
    long double actual = 0;
    if (name == "cos" || name == "sin") {
      const std::size_t slash = argument.find('/');
      const CosSin root =
          UnitRoot(std::stoll(argument.substr(0, slash)), std::stoll(argument.substr(slash + 1)));
      actual = name == "cos" ? root.cos : root.sin;
      // Values near 0 are held absolutely, as the transform uses them.
      if (std::fabs(expected) < 1e-3L) {
        EXPECT_LE(std::fabs(actual - expected), 1e-19L) << line;
        ++checked;
        continue;
      }
    } else {
      const long double x = Read(argument);
      actual = name == "exp"     ? Exp(x)
               : name == "expm1" ? Expm1(x)
               : name == "log"   ? Log(x)
                                 : Log1p(x);
    }
    EXPECT_LE(UnitsApart(actual, expected), 4) << line << ": got " << static_cast<double>(actual);
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(Elementary, EdgesOfTheRange) {
  EXPECT_EQ(Exp(0), 1);
  EXPECT_EQ(Exp(-20000), 0);
  EXPECT_TRUE(std::isinf(Exp(20000)));
  EXPECT_EQ(Expm1(0), 0);
  EXPECT_EQ(Log(1), 0);
  EXPECT_TRUE(std::isinf(Log(0)) && Log(0) < 0);
  EXPECT_TRUE(std::isnan(Log(-1)));
  EXPECT_EQ(Log1p(0), 0);
  EXPECT_TRUE(std::isnan(Log1p(-2)));
}

TEST(Elementary, UnitRootsAreExactlySymmetric) {
  // The transform pairs the root at k with the one at n - k: conjugates.
  for (const std::int64_t n : {8, 48, 1024, 200003}) {
    for (std::int64_t k = 1; k < n; k += std::max<std::int64_t>(1, n / 37)) {
      const CosSin a = UnitRoot(k, n), b = UnitRoot(n - k, n);
      EXPECT_EQ(a.cos, b.cos) << k << "/" << n;
      EXPECT_EQ(a.sin, -b.sin) << k << "/" << n;
    }
  }
}

}  // namespace
}  // namespace tumblestat::elementary
