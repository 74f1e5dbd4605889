// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// FormatReal on arbitrary 80-bit patterns: the text must have the shape its
// notation promises and stand for the value within the rounding allowed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>

#include "stats/math/realtext.h"

namespace {

using tumblestat::FormatReal;
using tumblestat::RealNotation;

const tumblestat::Separators kPlain{".", ","};

bool HasNonZeroDigit(const std::string& text) {
  return text.find_first_of("123456789") != std::string::npos;
}

// "-1,234.50": the whole part (grouped in number notation), then exactly
// `decimals` decimals.
const std::regex& Positional(RealNotation notation, int decimals) {
  static std::map<std::pair<RealNotation, int>, std::regex> made;
  auto [it, added] = made.try_emplace({notation, decimals});
  if (added) {
    const std::string whole =
        notation == RealNotation::Number ? "(0|[1-9][0-9]{0,2}(,[0-9]{3})*)" : "(0|[1-9][0-9]*)";
    it->second = std::regex(
        "^-?" + whole + (decimals > 0 ? "\\.[0-9]{" + std::to_string(decimals) + "}" : "") + "$");
  }
  return it->second;
}

void Check(long double value, RealNotation notation, int decimals, int precision) {
  const std::string text = FormatReal(value, notation, decimals, precision, kPlain);
  if (std::isnan(value)) {
    if (text != "NAN") std::abort();
    return;
  }
  if (std::isinf(value)) {
    if (text != (value < 0 ? "-INF" : "INF")) std::abort();
    return;
  }
  static const std::regex exponent("^-?[1-9](\\.[0-9]*[1-9])?E[0-9]+$");
  const bool isExponent = std::regex_match(text, exponent);
  if (!isExponent && !std::regex_match(text, Positional(notation, decimals))) std::abort();
  if (text[0] == '-' && !HasNonZeroDigit(text)) std::abort();  // no "-0.00"

  // Read it back. The error allowed: the last printed place (or the last
  // significant digit), plus the 18-digit expansion.
  std::string plain = text;
  std::erase(plain, ',');
  const long double back = std::strtold(plain.c_str(), nullptr);
  if (std::isinf(back)) {
    // Only the largest values can round up past the top of the range.
    if (std::fabs(value) < 1e4931L) std::abort();
    return;
  }
  const long double magnitude = std::fabs(value);
  const int leading = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
  const int lastPlace =
      isExponent ? leading - precision + 1 : std::max(-decimals, leading - precision + 1);
  const long double allowed = std::pow(10.0L, lastPlace + 1) + magnitude * 1e-16L;
  if (std::fabs(back - value) > allowed) std::abort();
  if (isExponent && std::fabs(value) < std::pow(10.0L, precision - 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  long double value = 0;
  std::memcpy(&value, data, 10);  // every 80-bit pattern, unnormals and pseudo-NaNs included
  const auto notation = data[10] & 1 ? RealNotation::Number : RealNotation::Fixed;
  const int decimals = data[10] >> 1 & 0x1F;
  const int precision = 1 + data[11] % 18;
  Check(value, notation, decimals, precision);
  return 0;
}
