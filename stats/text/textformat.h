// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "stats/math/realtext.h"

namespace tumblestat {

using FormatArg = std::variant<std::int64_t, long double>;

// Applies a format such as "%3.1f%%": "%%", and "%[width][.precision]" with
// the types d (integer), f (fixed) and n (number with thousands separators).
// Reals go through FormatReal with 18 significant digits; a text shorter than
// the width is padded with spaces on the left, a longer one is never cut.
// Throws std::invalid_argument when the format and arguments do not match.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       const Separators& separators);

}  // namespace tumblestat
