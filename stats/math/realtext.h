// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tumblestat {

enum class RealNotation { Fixed, Number };

// UTF-8 text of the user's separators; the engine itself knows no locale.
struct Separators {
  std::string decimal = ".";
  std::string thousands = ",";
};

// The one routine that turns a real into text. The magnitude is expanded to
// 18 significant digits (ties to even), then rounded half away from zero at
// the last printed decimal or at the precision's last digit, whichever comes
// first. Values whose integer part needs more digits than the precision are
// written in exponent notation ("1.5E20").
std::string FormatReal(long double value, RealNotation notation, int decimals, int precision,
                       const Separators& separators);

}  // namespace tumblestat
