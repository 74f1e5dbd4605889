/*
 * Turns typed text into a number, or nothing if any part of it does not fit. Small helpers each
 * eat a prefix of the view, and the digits they take are copied into a plain string that
 * std::from_chars converts, so they must run in the order the parts appear.
 */
#include "stats/numparse.h"

#include <charconv>
#include <string>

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

// False means either a plus or no sign at all; a sign found is consumed.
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

}  // namespace

std::optional<long double> ParseReal(std::string_view text, std::string_view decimalSeparator) {
  text = TrimLeft(text);
  const bool negative = TakeSign(text);
  // Rebuilt in the C form so the conversion does not depend on any locale.
  std::string plain;
  std::size_t digits = TakeDigits(text, plain);
  // An empty separator would match everywhere, hence the first test.
  if (!decimalSeparator.empty() && text.starts_with(decimalSeparator)) {
    text.remove_prefix(decimalSeparator.size());
    plain += '.';
    digits += TakeDigits(text, plain);
  }
  // Counts both sides of the separator: with a comma, ",5" becomes ".5" and passes, a lone ","
  // fails.
  if (digits == 0) return std::nullopt;
  if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
    text.remove_prefix(1);
    plain += 'e';
    // A plus is dropped, as from_chars rejects one: "2e+3" is rebuilt as "2e3".
    if (TakeSign(text)) plain += '-';
    if (TakeDigits(text, plain) == 0) return std::nullopt;
  }
  if (!TrimLeft(text).empty()) return std::nullopt;

  long double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc{} || end != plain.data() + plain.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  text = TrimLeft(text);
  std::string plain;
  // The minus goes in before converting, so -2147483648 fits though its magnitude would not.
  if (TakeSign(text)) plain += '-';
  if (TakeDigits(text, plain) == 0 || !text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc{} || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

}  // namespace tumblestat
