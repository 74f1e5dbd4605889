// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tumblestat {

// An optionally signed decimal number using `decimalSeparator`, with an
// optional exponent ("E" or "e"), blanks allowed before and after, and no
// thousands separators. Empty when the text is not such a number. A number
// beyond the extended range reads as infinity (too large) or zero (too small).
std::optional<long double> ParseReal(std::string_view text, std::string_view decimalSeparator);

// How a number typed in the user's locale reads.
struct TypedNumber {
  enum class Reading { Number, NotANumber, Ambiguous };
  Reading reading = Reading::NotANumber;
  long double value = 0;
};

// A number as typed on a command line in the locale of `decimal` and
// `thousands`: the locale's decimal mark, or a full stop where that cannot
// be misread; digits grouped with the thousands mark when the number also
// has the decimal mark, so that it reads one way only ("1.000,5" in German,
// "1,000.5" in English). A full stop that could group thousands where the
// locale groups with it ("1.000" in German) is Ambiguous.
TypedNumber ReadTypedNumber(std::string_view text, std::string_view decimal,
                            std::string_view thousands);

// An optionally signed whole number in the 32-bit range, blanks allowed
// before it and nothing after it.
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace tumblestat
