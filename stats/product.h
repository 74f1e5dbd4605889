// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>

#include "stats/productversion.h"  // generated: FileVersion

namespace tumblestat {

inline constexpr std::string_view ProductName = "Tumblestat";
// A reserved example domain, so the link never leads to somebody else's site.
inline constexpr std::string_view MakerWebAddress = "www.tumblestat.example";
inline constexpr std::string_view CopyrightNotice =
    "Copyright \u00a9 2026 The Tumblestat developers";

}  // namespace tumblestat
