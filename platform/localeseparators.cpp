#include "platform/localeseparators.h"

#include <QLocale>

namespace tumblestat {

Separators SystemSeparators() {
  const QLocale locale = QLocale::system();
  Separators separators;
  if (const QString decimal = locale.decimalPoint(); !decimal.isEmpty()) {
    separators.decimal = decimal.toStdString();
  }
  if (const QString group = locale.groupSeparator(); !group.isEmpty()) {
    separators.thousands = group.toStdString();
  }
  return separators;
}

}  // namespace tumblestat
