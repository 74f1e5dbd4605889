// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace tumblestat {

class NumericEdit;

// Fields that refuse out-of-range input where it shows, never clamping it:
// why `field`, called `name` in messages, is refused ("Risk per trial 80 is
// outside the allowed range 0.1 to 50", "Risk per trial: 'x' is not a
// number"); empty when it reads a value inside its range.
QString RefusalOf(const NumericEdit& field, const char* name);

// A red frame on a refused field, none on an accepted one.
void MarkRefused(NumericEdit& field, bool refused);

}  // namespace tumblestat
