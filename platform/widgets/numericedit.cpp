// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/widgets/numericedit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/core/localeseparators.h"
#include "platform/widgets/spinbutton.h"
#include "stats/inputs/numparse.h"

namespace tumblestat {
namespace {

// Numeric fields write reals with 15 significant digits.
constexpr int kFieldPrecision = 15;

// Keys such as Backspace arrive as control characters (U+0008). An empty string passes too, since
// all_of holds over nothing.
bool IsControl(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.category() == QChar::Other_Control; });
}

}  // namespace

// The spin button is a child of the field, so Qt deletes it along with the field.
NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent), spin_(new SpinButton(this)) {
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(spin_, &SpinButton::stepRequested, this, [this](int direction) {
    // The button never takes focus itself, so the field takes it here. Otherwise stepped text
    // would sit in a field without focus, and moving on to another control would bring no
    // focusOutEvent to clamp it.
    setFocus(Qt::MouseFocusReason);
    step(direction);
  });
}

std::optional<long double> NumericEdit::parsedValue() const {
  const std::string text = this->text().toStdString();
  if (valueType_ == Integer) {
    const auto whole = ParseInteger(text);
    if (!whole) return std::nullopt;
    return static_cast<long double>(*whole);
  }
  return ParseReal(text, separators().decimal);
}

long double NumericEdit::value() const {
  if (const auto parsed = parsedValue()) return *parsed;
  // An integer field cuts the fraction off its minimum, so with a minimum of 1.5 unreadable text
  // reads as 1.
  return valueType_ == Integer ? std::trunc(static_cast<long double>(minValue_)) : minValue_;
}

void NumericEdit::setValue(long double value) {
  if (valueType_ == Integer) {
    // Truncation goes toward zero: 2.9 is written as 2 and -2.9 as -2. The value must fit a qint64
    // for the cast to be defined.
    setText(QString::number(static_cast<qint64>(std::trunc(value))));
  } else {
    setText(QString::fromStdString(
        FormatReal(value, RealNotation::Fixed, decimals_, kFieldPrecision, separators())));
  }
}

Separators NumericEdit::separators() const {
  return SeparatorsOf(locale());
}

// The range's ends are doubles, so a value is compared as a double: 0.1 typed
// is inside a range from 0.1, though the 80-bit 0.1 lies below the double's.
long double NumericEdit::clamped(long double value) const {
  // Equal ends mean no range, which is also the state of a new field, where both are 0.
  if (!hasRange()) return value;
  const auto asDouble = static_cast<double>(value);
  if (asDouble < minValue_) return minValue_;
  if (asDouble > maxValue_) return maxValue_;
  return value;
}

void NumericEdit::clampToRange() {
  const auto parsed = parsedValue();
  if (!parsed) return;
  if (const long double inRange = clamped(*parsed); inRange != *parsed) setValue(inRange);
}

bool NumericEdit::inRange() const {
  const auto parsed = parsedValue();
  // clamped() hands back the very value it was given when it fits, so exact equality is a sound
  // test here and in clampToRange().
  return parsed && clamped(*parsed) == *parsed;
}

void NumericEdit::step(int direction) {
  // Text that does not parse counts as the minimum, so with minimum 1, maximum 9 and increment 1,
  // a step up from an empty field writes 2. At 9 a further step up stays at 9.
  setValue(clamped(value() + direction * static_cast<long double>(increment_)));
}

bool NumericEdit::acceptsCharacter(const QString& typed) const {
  if (typed.isEmpty() || IsControl(typed)) return true;
  if (typed.size() == 1 && (typed[0].isDigit() || typed[0] == u'+' || typed[0] == u'-')) {
    // isDigit() also accepts the decimal digits of other scripts; the limit of 128 keeps those out
    // and leaves 0 to 9 and the signs.
    return typed[0].unicode() < 128;
  }
  if (valueType_ != Real) return false;
  const QString separator = QString::fromStdString(separators().decimal);
  // One separator per text: with "1.5" in the field and a full stop as separator, a second full
  // stop is refused.
  if (typed == separator) return !text().contains(separator);
  if (typed == u"e" || typed == u"E") return !text().contains(u'e', Qt::CaseInsensitive);
  return false;
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      step(event->key() == Qt::Key_Up ? +1 : -1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->ignore();  // a dialog key: the window presses its default or cancel button
      return;
    default:
      break;
  }
  // Shortcuts such as copy and paste go to the line edit unfiltered, so the text can hold more
  // than typing allows, and readers must allow for parsedValue() being empty.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (!acceptsCharacter(event->text())) {
    QApplication::beep();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void NumericEdit::wheelEvent(QWheelEvent* event) {
  // As over any spin box: each notch of the wheel one step.
  const int notches = event->angleDelta().y() / 120;
  // One notch is 120 units and the division drops the rest: -240 gives two steps down, while 90
  // gives none and goes to the base class.
  if (notches == 0 || isReadOnly()) {
    QLineEdit::wheelEvent(event);
    return;
  }
  for (int i = 0; i < std::abs(notches); ++i) step(notches > 0 ? +1 : -1);
  event->accept();
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
  // Only a move to another control of this window clamps: not another
  // window, and not a menu, taking the focus.
  const QWidget* next = QApplication::focusWidget();
  // The focus widget is null when no widget of the program has focus, and then nothing is clamped.
  const bool sameWindow = next && next != this && next->window() == window();
  const bool menu =
      event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason;
  if (clampOnLeave_ && sameWindow && !menu && event->reason() != Qt::ActiveWindowFocusReason) {
    clampToRange();
  }
  QLineEdit::focusOutEvent(event);
}

void NumericEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  // For a field 24 high the side is 20: the button starts 22 from the right edge, and a text
  // margin of 21 keeps the text from running under it.
  const int side = height() - 4;
  spin_->setGeometry(width() - side - 2, 2, side, side);
  setTextMargins(0, 0, side + 1, 0);
}

}  // namespace tumblestat
