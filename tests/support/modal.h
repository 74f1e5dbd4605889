// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// What a message box showed before the test answered it.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
};

// Runs `action` and answers the first modal message box it opens with its
// default button, returning what the box showed (nothing if none opened).
inline std::optional<SeenBox> AnswerMessageBox(const std::function<void()>& action) {
  std::optional<SeenBox> seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen) return;
    seen = SeenBox{box->windowTitle(), box->text(), box->icon(),
                   static_cast<int>(box->buttons().size())};
    box->done(QMessageBox::Ok);
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

// Runs `action`; each modal window that comes up meanwhile is handed to the
// next step. Steps must not block: press buttons with Later().
inline void WithModalSteps(const std::function<void()>& action,
                           std::vector<std::function<void(QWidget*)>> steps) {
  std::size_t next = 0;
  QWidget* last = nullptr;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last || next >= steps.size() || !modal->isVisible()) return;
    last = modal;
    steps[next++](modal);
  });
  poll.start();
  action();
  poll.stop();
  EXPECT_EQ(next, steps.size()) << "fewer modal windows came up than expected";
}

// Clicks a button once the current step has returned.
inline void Later(QAbstractButton* button) {
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// Types `name` into the save dialog's name field and presses Enter, as a
// user would; queued, so that a box the dialog opens does not block the step.
inline void TypeIntoSaveDialog(QWidget* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(edit);
  QMetaObject::invokeMethod(
      edit,
      [edit, name] {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
      },
      Qt::QueuedConnection);
}
