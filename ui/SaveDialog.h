// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

// Saving from a window, the same way everywhere: asking for the name,
// where files are proposed to go, and the box that reports a failure.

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

// Asks where to save, proposing `suggestedName` in the folder a file of this
// kind (the first type's) was last saved in, else in DefaultSaveFolder(),
// and remembers the folder chosen. A name typed without a
// suffix gets the selected type's before the dialog checks whether the file
// exists, so the name it asked about replacing is the name written; where a
// platform dialog returns a name without it all the same, the suffix is
// added here and an existing file asked about again.
SaveChoice AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                           const QList<SaveFileType>& types);

// Where files are proposed to go: beside the program where that folder may
// be written (a copy run from its own folder), else the user's documents
// folder, made if it is missing (an installed program in /usr/bin).
QString DefaultSaveFolder();
QString DefaultSaveFolderFor(const QString& programFolder);

// "Unable to save to file", the name and the problem, separated by single CRs.
QString SaveErrorText(const QString& fileName, const QString& problem);

// The same text as the box shows it: CRs as line breaks, and break
// opportunities (U+200B) inside words too long for one line.
QString SaveErrorDisplayText(const QString& text);

// The save failure's box: application title, no icon, one OK button, centred on the screen.
void ShowSaveErrorBox(const QString& fileName, const QString& problem);

// Saves `data` under `fileName` atomically; a failure is shown in the save
// failure's box. What Save to File, Export CSV and Save Chart share.
void SaveShowingFailure(const QString& fileName, const QByteArray& data);
