// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>

#include "stats/math/realtext.h"

namespace tumblestat {

// A locale's decimal and thousands separators, falling back to "." and ","
// where it has none.
Separators SeparatorsOf(const QLocale& locale);

// The user's: Qt's default locale, which is the system's (LC_ALL, LC_NUMERIC, LANG).
Separators SystemSeparators();

}  // namespace tumblestat
