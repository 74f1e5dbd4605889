// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/textformat.h"

#include <algorithm>
#include <stdexcept>

namespace tumblestat {
namespace {

// Builds text from a printf-like format and typed arguments, with the decimal and thousands marks
// supplied by the caller. FormatText copies plain characters and hands each directive to
// ReadDirective, then Convert renders the next argument and the result is padded. The readers
// share one position by reference and leave it just after what they consumed. A mismatch between
// directive and argument throws.
constexpr int kReportPrecision = 18;
// Far beyond any format the program uses, and far below where an int overflows.
constexpr int kLargestWidth = 1000;

struct Directive {
  int width = 0;
  // -1 means that no precision was written, which Convert turns into 2 decimals; "%.0f" gives a
  // real 0.
  int precision = -1;
  char type = 0;
};

// With no digit at `pos` the result is 0 and `pos` stays put, which is how a missing width is
// read.
int ReadNumber(std::string_view format, std::size_t& pos) {
  int n = 0;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    n = n * 10 + (format[pos++] - '0');
    // Checked after each digit, so n never passes 10009 and cannot overflow however long the
    // digits run.
    if (n > kLargestWidth) throw std::invalid_argument("format width or precision too large");
  }
  return n;
}

Directive ReadDirective(std::string_view format, std::size_t& pos) {
  Directive d;
  d.width = ReadNumber(format, pos);
  if (pos < format.size() && format[pos] == '.') {
    ++pos;
    d.precision = ReadNumber(format, pos);
  }
  if (pos >= format.size()) throw std::invalid_argument("format ends inside a directive");
  d.type = format[pos++];
  return d;
}

std::size_t Utf8Length(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte no-break
    // space used as a thousands mark counts as one character in the padding.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Convert(const Directive& d, const FormatArg& arg, const Separators& separators) {
  if (d.type == 'd') {
    if (!std::holds_alternative<std::int64_t>(arg))
      throw std::invalid_argument("%d needs an integer");
    // Width is applied by the caller; a precision on %d has no effect.
    return std::to_string(std::get<std::int64_t>(arg));
  }
  if (d.type != 'f' && d.type != 'n') throw std::invalid_argument("unknown format directive");
  if (!std::holds_alternative<long double>(arg))
    throw std::invalid_argument("%f and %n need a real");
  const auto notation = d.type == 'f' ? RealNotation::Fixed : RealNotation::Number;
  const int decimals = d.precision < 0 ? 2 : d.precision;
  return FormatReal(std::get<long double>(arg), notation, decimals, kReportPrecision, separators);
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       const Separators& separators) {
  std::string out;
  auto next = args.begin();
  std::size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (pos < format.size() && format[pos] == '%') {
      out += '%';
      ++pos;
      continue;
    }
    const Directive d = ReadDirective(format, pos);
    if (next == args.end()) throw std::invalid_argument("too few format arguments");
    const std::string text = Convert(d, *next++, separators);
    const std::size_t length = Utf8Length(text);
    const auto width = static_cast<std::size_t>(d.width);
    // Tested before subtracting, because the lengths are unsigned and would wrap around.
    if (length < width) out.append(width - length, ' ');
    out += text;
  }
  if (next != args.end()) throw std::invalid_argument("too many format arguments");
  return out;
}

}  // namespace tumblestat
