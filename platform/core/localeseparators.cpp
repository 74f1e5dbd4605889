// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/localeseparators.h"

namespace tumblestat {

// An empty separator leaves the default of `Separators` in place. The text is kept as UTF-8, so
// one separator may take several bytes: U+202F takes three.
Separators SeparatorsOf(const QLocale& locale) {
  Separators separators;
  if (const QString decimal = locale.decimalPoint(); !decimal.isEmpty()) {
    separators.decimal = decimal.toStdString();
  }
  if (const QString group = locale.groupSeparator(); !group.isEmpty()) {
    separators.thousands = group.toStdString();
  }
  return separators;
}

Separators SystemSeparators() {
  return SeparatorsOf(QLocale());
}

}  // namespace tumblestat
