// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/widgets/errorbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace tumblestat {

QString TitleFromFileName(const QString& fileName) {
  // Cuts at the first dot, not the last: "/opt/myTool.1.bin" gives "Mytool".
  const QString name = QFileInfo(fileName).fileName().section(QLatin1Char('.'), 0, 0);
  return name.left(1).toUpper() + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return TitleFromFileName(QCoreApplication::applicationFilePath());
}

QString ErrorBoxText(const QString& message) {
  // Compares character codes: letters and digits sort after '.', so "Disk full" gains a full stop,
  // while a message ending in '.', '!' or ')' stays as it is.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowDefaultErrorBox(const QString& message, QWidget* parent) {
  // With no active window either, the box has no parent.
  if (!parent) parent = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message), QMessageBox::Ok,
                  parent);
  box.setObjectName(QStringLiteral("DefaultErrorBox"));
  // Blocks until the user closes the box.
  box.exec();
}

}  // namespace tumblestat
