// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace tumblestat {

// One setting that several fields show and edit, such as the risk per trial
// of the analysis windows: a field bound to it takes its text at once, and
// what is typed in any field reaches the others.
class SharedText : public QObject {
  Q_OBJECT

 public:
  explicit SharedText(QObject* parent = nullptr) : QObject(parent) {}
  // Binds `field`: where this setting has a text already the field takes
  // it, else the field's text becomes the setting's.
  void Bind(QLineEdit* field);
  const QString& text() const { return text_; }
  // Starts the setting from a text kept from an earlier run.
  void SetText(const QString& text);
  // Whether the setting has a text yet: a field was bound, or one was set.
  bool HasText() const { return set_; }

 private:
  void Set(const QString& text, QLineEdit* from);

  QString text_;
  bool set_ = false;
  QList<QPointer<QLineEdit>> fields_;
};

}  // namespace tumblestat
