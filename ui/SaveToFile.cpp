// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveToFile.h"

#include <QDir>
#include <QFileDialog>

#include "platform/widgets/errorbox.h"
#include "ui/SaveDialog.h"
#include "ui_SaveToFile.h"

// Lets the user type or browse for a file name and hands it back as text, writing no file itself.
// The constructor builds the widgets, connects the browse button and then has FormCreate() fill in
// a proposed path. A confirmed browse replaces that path, and the caller reads FileName() once the
// dialog has been accepted.
TfrmSaveToFile::TfrmSaveToFile(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmSaveToFile) {
  ui->setupUi(this);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  connect(ui->bbBrowse, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbBrowseClick(); }); });
  tumblestat::RunGuarded([this] { FormCreate(); });
}

TfrmSaveToFile::~TfrmSaveToFile() = default;

QString TfrmSaveToFile::FileName() const {
  return ui->eFileName->text();
}

void TfrmSaveToFile::FormCreate() {
  ui->eFileName->setText(
      QDir::toNativeSeparators(QDir(DefaultSaveFolder()).filePath(QStringLiteral("Results.rtf"))));
}

void TfrmSaveToFile::bbBrowseClick() {
  // Created for one use and released afterwards, whatever happens.
  QFileDialog OpenDialog1(this);
  OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1.setFileMode(QFileDialog::AnyFile);
  OpenDialog1.selectFile(ui->eFileName->text());
  // first() needs a non-empty list, so the emptiness test has to come before it.
  if (OpenDialog1.exec() == QDialog::Accepted && !OpenDialog1.selectedFiles().isEmpty()) {
    ui->eFileName->setText(QDir::toNativeSeparators(OpenDialog1.selectedFiles().first()));
  }
}

// Each showing selects the whole path, so typing at once replaces it.
void TfrmSaveToFile::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ui->eFileName->setFocus();
  ui->eFileName->selectAll();
}
