// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class QWidget;

// A kind of file the save dialog offers: "PNG image" and "png".
struct SaveFileType {
  QString description;
  QString suffix;
};

// What the user chose: the name to write (empty when cancelled) and the
// index of the type whose filter was selected.
struct SaveChoice {
  QString fileName;
  int type = 0;
};

// Asks where to save, starting from `suggested`. A name typed without a
// suffix gets the selected type's before the dialog checks whether the file
// exists, so the name it asked about replacing is the name written; where a
// platform dialog returns a name without it all the same, the suffix is
// added here and an existing file asked about again.
SaveChoice AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                           const QList<SaveFileType>& types);
