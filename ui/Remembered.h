// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSettings>
#include <QString>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace tumblestat {

// What the program keeps between runs: the folder each kind of file was
// last saved in, each analysis window's own inputs and place on the screen,
// and the shared risk per trial. It lives in the user's settings file,
// $XDG_CONFIG_HOME/Tumblestat/Tumblestat.conf (~/.config when unset). The
// main window's own fields are not remembered: they start as they always do.
class Remembered : public QSettings {
 public:
  Remembered();
};

// The folder a file of this kind (its suffix: "csv", "pdf", "png") was last
// saved in, where it still exists; empty otherwise.
QString RememberedFolder(const QString& kind);
void RememberFolder(const QString& kind, const QString& savedFileName);

// A field's text, or a list's choice by its item data, kept under
// `group`/the widget's name. Restoring keeps the field as it is where
// nothing, or nothing the list offers, was kept.
void RememberField(const QString& group, const QLineEdit& field);
void RestoreField(const QString& group, QLineEdit& field);
void RememberCheck(const QString& group, const QAbstractButton& box);
void RestoreCheck(const QString& group, QAbstractButton& box);
void RememberChoice(const QString& group, const QComboBox& list);
void RestoreChoice(const QString& group, QComboBox& list);
// A table's cells as typed, row by row.
void RememberTable(const QString& group, const QTableWidget& table);
void RestoreTable(const QString& group, QTableWidget& table);

// A window's place and size, under `group`/geometry; false where none was
// kept. Qt moves a kept place that no screen shows any more back onto one.
void RememberGeometry(const QString& group, const QWidget& window);
bool RestoreGeometry(const QString& group, QWidget& window);

}  // namespace tumblestat
