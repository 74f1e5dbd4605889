#pragma once

#include "stats/realtext.h"

namespace tumblestat {

// The user's decimal and thousands separators from Qt's default locale (the
// system's: LC_ALL, LC_NUMERIC, LANG), falling back to "." and "," when it has none.
Separators SystemSeparators();

// The separators read at start-up, for everything that formats or parses numbers.
const Separators& CurrentSeparators();

// Reads them again; the main window calls this when the locale changes.
void RefreshSeparators();

}  // namespace tumblestat
