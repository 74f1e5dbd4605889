// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FieldRefusal.h"

#include "platform/widgets/numericedit.h"
#include "stats/inputs/inputs.h"

namespace tumblestat {

// Turns a numeric field's state into a refusal message or a red frame, leaving its value alone.
QString RefusalOf(const NumericEdit& field, const char* name) {
  if (field.inRange()) return {};
  // An unreadable text lands here too, with no value to quote against the limits.
  const auto value = field.parsedValue();
  if (!value) {
    return QStringLiteral("%1: '%2' is not a number").arg(QLatin1String(name), field.text());
  }
  return QString::fromStdString(
      OutsideRangeMessage(name, *value, {field.minValue(), field.maxValue()}));
}

void MarkRefused(NumericEdit& field, bool refused) {
  // An empty style sheet takes the frame off again.
  field.setStyleSheet(refused ? QStringLiteral("border: 2px solid #d02020;") : QString());
}

}  // namespace tumblestat
