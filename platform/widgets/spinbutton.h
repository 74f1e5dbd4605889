// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTimer>
#include <QWidget>

namespace tumblestat {

// A square button divided by its diagonal (lower left to upper right) into an
// up half above and a down half below. Held down, it repeats after 400 ms and
// then every 100 ms while the pointer stays on the half first pressed.
class SpinButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFirstDelayMs = 400;
  static constexpr int kRepeatMs = 100;

  explicit SpinButton(QWidget* parent = nullptr);
  // +1 for a point in the up half, -1 for the down half.
  int halfAt(const QPointF& point) const;

 signals:
  void stepRequested(int direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void repeat();

  QTimer repeatTimer_;
  int pressedHalf_ = 0;
  bool pointerOnPressedHalf_ = false;
};

}  // namespace tumblestat
