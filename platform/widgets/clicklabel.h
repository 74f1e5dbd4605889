// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace tumblestat {

// A label that reports clicks: a single click gives clicked(); a double click
// gives clicked() for its first click and then doubleClicked().
class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QLabel::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool wasPressed = pressed_ && event->button() == Qt::LeftButton;
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (wasPressed && rect().contains(event->position().toPoint())) emit clicked();
  }
  // Not passed on: QWidget's default treats a double click as a second press,
  // and the release after it would then count as one more click.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    pressed_ = false;
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    event->accept();
  }

 private:
  bool pressed_ = false;
};

}  // namespace tumblestat
