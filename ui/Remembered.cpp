// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Remembered.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QWidget>

namespace tumblestat {
namespace {

QString Key(const QString& group, const QWidget& widget) {
  return group + QLatin1Char('/') + widget.objectName();
}

QString FolderKey(const QString& kind) {
  return QStringLiteral("Folders/") + kind;
}

}  // namespace

Remembered::Remembered()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tumblestat"),
                QStringLiteral("Tumblestat")) {}

QString RememberedFolder(const QString& kind) {
  const QString folder = Remembered().value(FolderKey(kind)).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(const QString& kind, const QString& savedFileName) {
  Remembered().setValue(FolderKey(kind), QFileInfo(savedFileName).absolutePath());
}

void RememberField(const QString& group, const QLineEdit& field) {
  Remembered().setValue(Key(group, field), field.text());
}

void RestoreField(const QString& group, QLineEdit& field) {
  const QVariant kept = Remembered().value(Key(group, field));
  if (kept.isValid()) field.setText(kept.toString());
}

void RememberChoice(const QString& group, const QComboBox& list) {
  // As text: the settings file gives every value back as text.
  Remembered().setValue(Key(group, list), list.currentData().toString());
}

void RestoreChoice(const QString& group, QComboBox& list) {
  const QVariant kept = Remembered().value(Key(group, list));
  if (!kept.isValid()) return;
  for (int i = 0; i < list.count(); ++i) {
    if (list.itemData(i).toString() == kept.toString()) list.setCurrentIndex(i);
  }
}

void RememberGeometry(const QString& group, const QWidget& window) {
  Remembered().setValue(group + QStringLiteral("/geometry"), window.saveGeometry());
}

bool RestoreGeometry(const QString& group, QWidget& window) {
  const QByteArray kept = Remembered().value(group + QStringLiteral("/geometry")).toByteArray();
  return !kept.isEmpty() && window.restoreGeometry(kept);
}

}  // namespace tumblestat
