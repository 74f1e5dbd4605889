#pragma once

#include "stats/realtext.h"

namespace tumblestat {

// The user's decimal and thousands separators from Qt's system locale
// (LC_ALL, LC_NUMERIC, LANG), falling back to "." and "," when it has none.
Separators SystemSeparators();

}  // namespace tumblestat
