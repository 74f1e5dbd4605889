// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmSaveToFile;
}

// Asks for the file the report is saved to; starts from "Results.rtf" beside
// the executable every time it is created.
class TfrmSaveToFile : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSaveToFile(QWidget* parent = nullptr);
  ~TfrmSaveToFile() override;

  QString FileName() const;

  void FormCreate();
  // Runs the open-file dialog seeded with the current name; a confirmed
  // choice (which need not exist) replaces it.
  void bbBrowseClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmSaveToFile> ui;
};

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
