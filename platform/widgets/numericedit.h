// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLineEdit>

#include <optional>

#include "stats/math/realtext.h"

namespace tumblestat {

class SpinButton;

// A numeric text field with one square spin button at its right end, split on
// its diagonal into an up half and a down half.
//  - Reading parses the text and never changes it; text that does not parse
//    reads as the minimum.
//  - With a range (minimum != maximum) the text is clamped, and rewritten only
//    if that changes the value, when focus moves to another control of the
//    same window (unless clampOnLeave is off).
//  - Up/Down keys, the mouse wheel and the spin button step by the increment
//    and rewrite the text.
//  - Only digits, signs and control characters may be typed; a real field
//    also takes one decimal separator and one exponent mark. Anything else beeps.
//  - Enter and Escape are left to the window (default and cancel buttons).
//  - The decimal separator is the widget's locale's, read at each use, so a
//    locale change applies at once.
class NumericEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(ValueType valueType READ valueType WRITE setValueType)
  Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
  Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
  Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(double increment READ increment WRITE setIncrement)
  Q_PROPERTY(double value READ valueAsDouble WRITE setValue)
  Q_PROPERTY(bool clampOnLeave READ clampOnLeave WRITE setClampOnLeave)

 public:
  enum ValueType { Integer, Real };
  Q_ENUM(ValueType)

  explicit NumericEdit(QWidget* parent = nullptr);

  ValueType valueType() const { return valueType_; }
  void setValueType(ValueType type) { valueType_ = type; }
  int decimals() const { return decimals_; }
  void setDecimals(int decimals) { decimals_ = decimals; }
  double minValue() const { return minValue_; }
  void setMinValue(double value) { minValue_ = value; }
  double maxValue() const { return maxValue_; }
  void setMaxValue(double value) { maxValue_ = value; }
  double increment() const { return increment_; }
  void setIncrement(double value) { increment_ = value; }
  bool hasRange() const { return minValue_ != maxValue_; }
  // Whether leaving the field clamps its text into the range (the default).
  // A window that refuses out-of-range input visibly turns it off.
  bool clampOnLeave() const { return clampOnLeave_; }
  void setClampOnLeave(bool clamp) { clampOnLeave_ = clamp; }
  // Whether the text parses to a value inside the range.
  bool inRange() const;

  // The parsed text, or nothing when it does not parse.
  std::optional<long double> parsedValue() const;
  // The parsed text, or the minimum (truncated for an integer field).
  long double value() const;
  // The value as it will read once the text is clamped into the range.
  long double clampedValue() const { return clamped(value()); }
  double valueAsDouble() const { return static_cast<double>(value()); }
  // Writes the value as text: a whole number, or fixed with `decimals` decimals.
  void setValue(long double value);
  void setValue(double value) { setValue(static_cast<long double>(value)); }

  // Clamps a parsable value into the range, rewriting the text only if it changes.
  void clampToRange();
  // One step up (+1) or down (-1) from the value read now.
  void step(int direction);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool acceptsCharacter(const QString& typed) const;
  Separators separators() const;
  long double clamped(long double value) const;

  ValueType valueType_ = Integer;
  int decimals_ = 0;
  double minValue_ = 0;
  double maxValue_ = 0;
  double increment_ = 1;
  bool clampOnLeave_ = true;
  SpinButton* spin_;
};

}  // namespace tumblestat
