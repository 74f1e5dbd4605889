// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ParseReal and ParseInteger against a second parse that shares none of their
// code: a regular expression for the grammar and the C library for the value.
#include <locale.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "stats/inputs/numparse.h"

namespace {

// The decimal separators the program meets: ASCII marks and a two-byte one.
constexpr const char* kSeparators[] = {".", ",", "\xd9\xab"};

std::string RegexQuoted(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '.')
      out += "\\.";
    else
      out += c;
  }
  return out;
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

std::string WithoutBlanks(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
  return text;
}

std::regex RealGrammar(const std::string& separator) {
  const std::string mark = RegexQuoted(separator);
  return std::regex("^[ \\t]*[+-]?([0-9]+(" + mark + "[0-9]*)?|" + mark +
                    "[0-9]+)([eE][+-]?[0-9]+)?[ \\t]*$");
}

void CheckReal(const std::string& text, int which) {
  static const std::regex grammars[] = {RealGrammar(kSeparators[0]), RealGrammar(kSeparators[1]),
                                        RealGrammar(kSeparators[2])};
  const std::string separator = kSeparators[which];
  const std::regex& grammar = grammars[which];
  const bool accepted = std::regex_match(text, grammar);
  const auto parsed = tumblestat::ParseReal(text, separator);
  if (accepted != parsed.has_value()) std::abort();
  if (!parsed) return;

  std::string plain = WithoutBlanks(text);
  if (const auto at = plain.find(separator); at != std::string::npos) {
    plain.replace(at, separator.size(), ".");
  }
  errno = 0;
  const long double expected = strtold_l(plain.c_str(), nullptr, CLocale());
  if (errno == ERANGE && std::fabs(expected) < LDBL_MIN) {
    // Below the normal range: zero, or the same tiny value, will do.
    if (*parsed != 0 && *parsed != expected) std::abort();
    return;
  }
  if (*parsed != expected || std::signbit(*parsed) != std::signbit(expected)) std::abort();
}

void CheckInteger(const std::string& text) {
  static const std::regex grammar("^[ \\t]*[+-]?[0-9]+$");
  errno = 0;
  const long long wide = std::strtoll(text.c_str(), nullptr, 10);
  const bool accepted = std::regex_match(text, grammar) && errno != ERANGE && wide >= INT32_MIN &&
                        wide <= INT32_MAX && text.find('\0') == std::string::npos;
  const auto parsed = tumblestat::ParseInteger(text);
  if (accepted != parsed.has_value()) std::abort();
  if (parsed && *parsed != wide) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 200) return 0;  // std::regex recurses per character
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckReal(text, data[0] % 3);
  CheckInteger(text);
  return 0;
}
