/*
 * Keeps one copy of the default locale's separators, read on first use and handed out unchanged
 * until a refresh reads the locale again.
 */
#include "platform/localeseparators.h"

#include <QLocale>

namespace tumblestat {
namespace {

Separators& Cached() {
  static Separators separators = SystemSeparators();
  return separators;
}

}  // namespace

Separators SystemSeparators() {
  const QLocale locale;
  Separators separators;
  if (const QString decimal = locale.decimalPoint(); !decimal.isEmpty()) {
    separators.decimal = decimal.toStdString();
  }
  if (const QString group = locale.groupSeparator(); !group.isEmpty()) {
    separators.thousands = group.toStdString();
  }
  return separators;
}

const Separators& CurrentSeparators() {
  return Cached();
}

void RefreshSeparators() {
  // Assigns into the same object, so references from CurrentSeparators() stay valid and show the
  // new values.
  Cached() = SystemSeparators();
}

}  // namespace tumblestat
