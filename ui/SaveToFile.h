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
