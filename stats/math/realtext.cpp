// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/realtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tumblestat {
namespace {

// Turns a long double into text by way of decimal digits, so that the final rounding is done on
// the digits and not in binary. The magnitude is expanded once, cut to the digits that will be
// printed, and only then laid out in positional or exponent form. Rounding can carry into a new
// leading digit and raise the exponent, so the form must be chosen after it.
constexpr int kExpandedDigits = 18;

// value = 0.d0 d1 d2 ... x 10^(exponent + 1): digit i stands for 10^(exponent - i).
struct Decimal {
  std::string digits;
  int exponent = 0;

  // Places outside the stored digits read as 0, which supplies both the zeros after the point and
  // those past the cut: 0.05 has exponent -2, so its first decimal is digit -1, a 0, and its
  // second is digit 0, the 5.
  char DigitAt(int i) const {
    return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)]
                                                         : '0';
  }
  // Empty digits, as rounding may leave them, count as zero too.
  bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

Decimal Expand(long double magnitude) {
  // glibc converts exactly and honours the rounding mode, so this is the
  // correctly rounded (ties to even) 18-digit expansion.
  char text[64];
  std::snprintf(text, sizeof text, "%.*Le", kExpandedDigits - 1, magnitude);
  Decimal d;
  d.digits.push_back(text[0]);
  d.digits.append(text + 2, static_cast<std::size_t>(kExpandedDigits - 1));
  // The text holds a digit, the point, 17 digits and the e at index 19, so the signed exponent
  // starts at index 20.
  d.exponent = std::atoi(text + kExpandedDigits + 2);
  return d;
}

// Keeps `keep` leading digits, rounding half away from zero on the next one.
void RoundHalfUp(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The cut lies above the place before the leading digit, so the value is under half a unit:
  // 0.004 to one decimal has keep = -1 and becomes zero. With keep = 0 the leading digit still
  // decides, and 0.06 becomes 0.1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const auto at = [&](int i) -> char& { return d.digits[static_cast<std::size_t>(i)]; };
  const bool up = at(keep) >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && at(i) == '9') at(i--) = '0';
  if (i >= 0) {
    ++at(i);
  } else {
    // All kept digits were 9, or none were kept: 9.99 cut to two digits goes from 99 to 00, then
    // to 100 with exponent 1.
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  }
}

std::string ExponentText(const Decimal& d, const Separators& separators) {
  std::string significant = d.digits;
  significant.erase(significant.find_last_not_of('0') + 1);
  std::string out(1, significant[0]);
  if (significant.size() > 1) out += separators.decimal + significant.substr(1);
  return out + "E" + std::to_string(d.exponent);
}

std::string PositionalText(const Decimal& d, RealNotation notation, int decimals,
                           const Separators& separators) {
  std::string out;
  if (d.exponent < 0) {
    out = "0";
  } else {
    for (int i = 0; i <= d.exponent; ++i) {
      // Integer digits still to write, this one included: 1234567 gets separators where 6 and 3
      // remain.
      const int remaining = d.exponent - i + 1;
      if (notation == RealNotation::Number && i > 0 && remaining % 3 == 0) {
        out += separators.thousands;
      }
      out += d.DigitAt(i);
    }
  }
  if (decimals > 0) {
    out += separators.decimal;
    for (int k = 1; k <= decimals; ++k) out += d.DigitAt(d.exponent + k);
  }
  return out;
}

}  // namespace

std::string FormatReal(long double value, RealNotation notation, int decimals, int precision,
                       const Separators& separators) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, kExpandedDigits);
  decimals = std::max(decimals, 0);

  Decimal d = Expand(std::fabs(value));
  // 1234.567 at two decimals keeps 3 + 1 + 2 = 6 digits, giving 1234.57; a precision of 5 keeps
  // fewer and gives 1234.60.
  RoundHalfUp(d, std::min(precision, d.exponent + 1 + decimals));
  // A value rounded away to nothing becomes a plain 0, which also drops its sign: -0.001 at two
  // decimals prints 0.00.
  if (d.IsZero()) {
    d = Decimal{};
    d.digits = "0";
  }
  const std::string sign = (value < 0 && !d.IsZero()) ? "-" : "";
  // 999.9 at precision 3 and no decimals has by now carried to 1000, four integer digits, and so
  // prints as 1E3.
  if (d.exponent + 1 > precision) return sign + ExponentText(d, separators);
  return sign + PositionalText(d, notation, decimals, separators);
}

}  // namespace tumblestat
