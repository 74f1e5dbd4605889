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

// An optionally signed whole number in the 32-bit range, blanks allowed
// before it and nothing after it.
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace tumblestat
