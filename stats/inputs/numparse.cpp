// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/inputs/numparse.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

#if defined(__GLIBC__)
#include <locale.h>
#endif

namespace tumblestat {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

bool TakeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

std::size_t TakeDigits(std::string_view& text, std::string& out) {
  std::size_t n = 0;
  while (!text.empty() && IsDigit(text.front())) {
    out += text.front();
    text.remove_prefix(1);
    ++n;
  }
  return n;
}

// Roughly where the leading digit of "digits[.digits][e[-]digits]" stands,
// as a power of ten; only its sign matters, far from the range's limits.
long long DecimalExponent(const std::string& plain) {
  const std::size_t mark = plain.find_first_of(".e");
  const std::size_t wholeDigits = mark == std::string::npos ? plain.size() : mark;
  const std::size_t firstNonZero = plain.find_first_of("123456789");
  if (firstNonZero == std::string::npos) return 0;
  long long position = static_cast<long long>(wholeDigits) - static_cast<long long>(firstNonZero);
  if (firstNonZero > wholeDigits) ++position;  // skip the decimal point
  long long exponent = 0;
  if (const std::size_t e = plain.find('e'); e != std::string::npos) {
    const bool down = plain[e + 1] == '-';
    for (std::size_t i = e + (down ? 2 : 1); i < plain.size(); ++i) {
      exponent = std::min<long long>(exponent * 10 + (plain[i] - '0'), 1'000'000'000);
    }
    if (down) exponent = -exponent;
  }
  return position - 1 + exponent;
}

// The C form "123.45e-6" to the nearest 80-bit value. std::from_chars is
// not used: some runtimes (MinGW's libstdc++ 12) read a double there and
// widen it, so 0.1 would lose its last 11 bits. strtold rounds correctly on
// glibc and MinGW alike; it reads the C locale's decimal point whatever
// locale the program runs in. Sets `consumed` to the characters read and
// `outOfRange` where the value overflows or falls below the normal range.
long double ReadCForm(const std::string& plain, std::size_t& consumed, bool& outOfRange) {
  char* end = nullptr;
  errno = 0;
#if defined(__GLIBC__)
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  const long double value = strtold_l(plain.c_str(), &end, c);
#else
  // Elsewhere strtold follows the current locale's decimal point.
  std::string local = plain;
  const char point = *std::localeconv()->decimal_point;
  std::replace(local.begin(), local.end(), '.', point);
  const long double value = std::strtold(local.c_str(), &end);
  end = const_cast<char*>(plain.c_str()) + (end - local.c_str());
#endif
  outOfRange = errno == ERANGE;
  consumed = static_cast<std::size_t>(end - plain.c_str());
  return value;
}

}  // namespace

std::optional<long double> ParseReal(std::string_view text, std::string_view decimalSeparator) {
  text = TrimLeft(text);
  const bool negative = TakeSign(text);
  // Rebuilt in the C form so the conversion does not depend on any locale.
  std::string plain;
  std::size_t digits = TakeDigits(text, plain);
  if (!decimalSeparator.empty() && text.starts_with(decimalSeparator)) {
    text.remove_prefix(decimalSeparator.size());
    plain += '.';
    digits += TakeDigits(text, plain);
  }
  if (digits == 0) return std::nullopt;
  if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
    text.remove_prefix(1);
    plain += 'e';
    if (TakeSign(text)) plain += '-';
    if (TakeDigits(text, plain) == 0) return std::nullopt;
  }
  if (!TrimLeft(text).empty()) return std::nullopt;

  std::size_t consumed = 0;
  bool outOfRange = false;
  long double value = ReadCForm(plain, consumed, outOfRange);
  if (consumed != plain.size()) return std::nullopt;
  if (outOfRange) {
    // Still a number, only beyond the extended range: too large is infinite
    // (and so outside every allowed range), too small (subnormal too) is zero.
    value = DecimalExponent(plain) > 0 ? std::numeric_limits<long double>::infinity() : 0;
  }
  return negative ? -value : value;
}

namespace {

// `text` as [sign] d{1,3} (mark ddd)+ [rest], with the grouping marks
// removed; nothing where it is not grouped that way.
std::optional<std::string> Ungrouped(std::string_view text, std::string_view mark) {
  std::string out;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    out += text.front();
    text.remove_prefix(1);
  }
  std::size_t lead = 0;
  while (lead < text.size() && IsDigit(text[lead])) ++lead;
  if (lead == 0 || lead > 3 || mark.empty()) return std::nullopt;
  out += text.substr(0, lead);
  text.remove_prefix(lead);
  int groups = 0;
  while (text.starts_with(mark) && text.size() >= mark.size() + 3 && IsDigit(text[mark.size()]) &&
         IsDigit(text[mark.size() + 1]) && IsDigit(text[mark.size() + 2]) &&
         (text.size() == mark.size() + 3 || !IsDigit(text[mark.size() + 3]))) {
    out += text.substr(mark.size(), 3);
    text.remove_prefix(mark.size() + 3);
    ++groups;
  }
  if (groups == 0) return std::nullopt;
  out += text;
  return out;
}

}  // namespace

TypedNumber ReadTypedNumber(std::string_view text, std::string_view decimal,
                            std::string_view thousands) {
  using Reading = TypedNumber::Reading;
  std::string_view trimmed = TrimLeft(text);
  while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
  if (const auto value = ParseReal(trimmed, decimal)) return {Reading::Number, *value};
  // Grouped and with the decimal mark: one reading only.
  if (const auto plain = Ungrouped(trimmed, thousands);
      plain && plain->find(decimal) != std::string::npos) {
    if (const auto value = ParseReal(*plain, decimal)) return {Reading::Number, *value};
  }
  if (decimal != ".") {
    const auto grouped = Ungrouped(trimmed, ".");
    const bool onlyGroups =
        grouped && grouped->find_first_not_of("+-0123456789") == std::string::npos;
    if (thousands == "." && onlyGroups) return {Reading::Ambiguous, 0};
    if (const auto value = ParseReal(trimmed, ".")) return {Reading::Number, *value};
  }
  return {Reading::NotANumber, 0};
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  text = TrimLeft(text);
  std::string plain;
  if (TakeSign(text)) plain += '-';
  if (TakeDigits(text, plain) == 0 || !text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc{} || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

}  // namespace tumblestat
