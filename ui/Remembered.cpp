// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Remembered.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

namespace tumblestat {
namespace {

// Keeps widget contents, folders and window geometry in the user's settings, one key for each. The
// functions come in pairs that build the same key, mostly the group and the widget's object name,
// so a widget needs its name before either is called, and two widgets of one name in a group would
// share a value. Each call makes a short-lived Remembered, so no settings object is held between
// calls. Restoring leaves the widget alone where no value was kept.
QString Key(const QString& group, const QWidget& widget) {
  return group + QLatin1Char('/') + widget.objectName();
}

QString FolderKey(const QString& kind) {
  return QStringLiteral("Folders/") + kind;
}

}  // namespace

// Naming the organization and application here makes the location independent of what
// QCoreApplication has been told.
Remembered::Remembered()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tumblestat"),
                QStringLiteral("Tumblestat")) {}

QString RememberedFolder(const QString& kind) {
  const QString folder = Remembered().value(FolderKey(kind)).toString();
  // The folder may have been deleted or unmounted since, so it is checked on every call.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(const QString& kind, const QString& savedFileName) {
  // Takes the file's name, not its folder: /data/out/a.csv keeps /data/out. A relative name is
  // resolved against the current directory.
  Remembered().setValue(FolderKey(kind), QFileInfo(savedFileName).absolutePath());
}

void RememberField(const QString& group, const QLineEdit& field) {
  Remembered().setValue(Key(group, field), field.text());
}

void RestoreField(const QString& group, QLineEdit& field) {
  const QVariant kept = Remembered().value(Key(group, field));
  // Tests for a kept value, not for text, so a field that was left empty is restored as empty. The
  // field's change signals are sent as usual.
  if (kept.isValid()) field.setText(kept.toString());
}

void RememberCheck(const QString& group, const QAbstractButton& box) {
  Remembered().setValue(Key(group, box), box.isChecked());
}

void RestoreCheck(const QString& group, QAbstractButton& box) {
  const QVariant kept = Remembered().value(Key(group, box));
  if (kept.isValid()) box.setChecked(kept.toBool());
}

void RememberChoice(const QString& group, const QComboBox& list) {
  // As text: the settings file gives every value back as text.
  Remembered().setValue(Key(group, list), list.currentData().toString());
}

void RestoreChoice(const QString& group, QComboBox& list) {
  const QVariant kept = Remembered().value(Key(group, list));
  if (!kept.isValid()) return;
  for (int i = 0; i < list.count(); ++i) {
    // Compared as text, to match how the choice was kept. Where several items have the same data,
    // the last one is chosen.
    if (list.itemData(i).toString() == kept.toString()) list.setCurrentIndex(i);
  }
}

void RememberTable(const QString& group, const QTableWidget& table) {
  QStringList rows;
  for (int row = 0; row < table.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column) {
      const QTableWidgetItem* item = table.item(row, column);
      // A cell that was never filled has no item and is kept as empty text, so the later cells
      // stay in their columns.
      cells << (item ? item->text() : QString());
    }
    rows << cells.join(u'\t');
  }
  // Kept as one text: an empty list would read back as no value at all.
  Remembered().setValue(Key(group, table), rows.join(u'\n'));
}

void RestoreTable(const QString& group, QTableWidget& table) {
  const QVariant kept = Remembered().value(Key(group, table));
  if (!kept.isValid()) return;
  const QString text = kept.toString();
  // Splitting an empty text gives one empty string, which would bring a table without rows back
  // with a blank one.
  const QStringList rows = text.isEmpty() ? QStringList() : text.split(u'\n');
  // Keeps handlers from seeing a half-filled table. The earlier state is put back at the end, so a
  // caller that had blocked the signals itself still has them blocked.
  const bool blocked = table.blockSignals(true);
  table.setRowCount(0);
  for (const QString& row : rows) {
    const QStringList cells = row.split(u'\t');
    const int at = table.rowCount();
    table.insertRow(at);
    for (int column = 0; column < table.columnCount(); ++column) {
      // The table's own column count rules: a missing cell comes back empty and a surplus one is
      // dropped. The table takes ownership of the item.
      table.setItem(at, column, new QTableWidgetItem(cells.value(column)));
    }
  }
  table.blockSignals(blocked);
}

void RememberGeometry(const QString& group, const QWidget& window) {
  Remembered().setValue(group + QStringLiteral("/geometry"), window.saveGeometry());
}

bool RestoreGeometry(const QString& group, QWidget& window) {
  const QByteArray kept = Remembered().value(group + QStringLiteral("/geometry")).toByteArray();
  // Also false when Qt rejects the kept bytes, so the caller can place the window itself in either
  // case.
  return !kept.isEmpty() && window.restoreGeometry(kept);
}

}  // namespace tumblestat
