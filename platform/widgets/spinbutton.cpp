// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/widgets/spinbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tumblestat {

// Draws a two-way button and turns mouse presses into stepRequested signals of +1 or -1. A press
// records the half it hit, emits one step at once and starts the timer; each timeout goes to
// repeat(), which emits more steps. Moving the pointer off that half pauses the steps, and
// releasing the left button ends them. It refuses focus, so the owner decides where the keyboard
// goes.
SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  connect(&repeatTimer_, &QTimer::timeout, this, &SpinButton::repeat);
}

int SpinButton::halfAt(const QPointF& point) const {
  // The diagonal runs from (0, h) to (w, 0); above it is the up half.
  const qreal w = width(), h = height();
  // In a 20 by 20 button the point (5, 5) sums to 0.5 and is up; (15, 15) sums to 1.5 and is down.
  // A point exactly on the diagonal counts as down.
  return point.x() / w + point.y() / h < 1.0 ? +1 : -1;
}

void SpinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The half-pixel inset centres the one-pixel pen on pixels, so the frame stays sharp and inside
  // the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.button());

  const auto half = [&](int direction) {
    QPainterPath path;
    path.moveTo(box.bottomLeft());
    path.lineTo(direction > 0 ? box.topLeft() : box.bottomRight());
    path.lineTo(box.topRight());
    path.closeSubpath();
    return path;
  };
  if (pressedHalf_ != 0 && pointerOnPressedHalf_) painter.fillPath(half(pressedHalf_), pal.mid());

  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(pal.shadow(), 1));
  painter.drawRect(box);
  painter.drawLine(box.bottomLeft(), box.topRight());

  // Small arrows in the middle of each triangle.
  const qreal w = box.width(), a = std::max<qreal>(2.0, w * 0.17);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isEnabled() ? pal.buttonText() : pal.mid());
  const QPointF up = box.topLeft() + QPointF(w * 0.32, w * 0.32);
  const QPointF down = box.topLeft() + QPointF(w * 0.68, w * 0.68);
  painter.drawPolygon(QPolygonF{
      {up.x() - a, up.y() + a / 2}, {up.x() + a, up.y() + a / 2}, {up.x(), up.y() - a / 2}});
  painter.drawPolygon(QPolygonF{{down.x() - a, down.y() - a / 2},
                                {down.x() + a, down.y() - a / 2},
                                {down.x(), down.y() + a / 2}});
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressedHalf_ = halfAt(event->position());
  pointerOnPressedHalf_ = true;
  update();
  emit stepRequested(pressedHalf_);
  repeatTimer_.start(kFirstDelayMs);
}

void SpinButton::mouseMoveEvent(QMouseEvent* event) {
  // Zero means no half is held, as when the pointer is dragged with another button down.
  if (pressedHalf_ == 0) return;
  const bool on =
      rect().contains(event->position().toPoint()) && halfAt(event->position()) == pressedHalf_;
  // Repaints only when the pointer crosses the edge of the pressed half, not on every move.
  if (on != pointerOnPressedHalf_) {
    pointerOnPressedHalf_ = on;
    update();
  }
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  repeatTimer_.stop();
  pressedHalf_ = 0;
  update();
}

void SpinButton::repeat() {
  // Replaces the longer first delay by the shorter repeat interval; on later timeouts it sets the
  // same value again.
  repeatTimer_.setInterval(kRepeatMs);
  // The timer keeps running while the pointer is away, so steps resume when it comes back to the
  // same half.
  if (pointerOnPressedHalf_) emit stepRequested(pressedHalf_);
}

}  // namespace tumblestat
