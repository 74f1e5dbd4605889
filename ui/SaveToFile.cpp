// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveToFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

#include "platform/atomicsave.h"
#include "platform/errorbox.h"
#include "ui_SaveToFile.h"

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

QString DefaultSaveFolderFor(const QString& programFolder) {
  if (tumblestat::MayCreateFilesIn(programFolder)) return programFolder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir().mkpath(documents);
  return documents;
}

QString DefaultSaveFolder() {
  return DefaultSaveFolderFor(QCoreApplication::applicationDirPath());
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
  if (OpenDialog1.exec() == QDialog::Accepted && !OpenDialog1.selectedFiles().isEmpty()) {
    ui->eFileName->setText(QDir::toNativeSeparators(OpenDialog1.selectedFiles().first()));
  }
}

void TfrmSaveToFile::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ui->eFileName->setFocus();
  ui->eFileName->selectAll();
}

QString SaveErrorText(const QString& fileName, const QString& problem) {
  return QStringLiteral("Unable to save to file\r\r\t") + fileName +
         QStringLiteral("\r\rBecause of the following problem:\r\r") + problem;
}

QString SaveErrorDisplayText(const QString& text) {
  // Each CR is a line break on screen. A message box breaks lines only
  // between words, and cuts a longer word off at its edge, so a long file
  // name gets a zero-width break opportunity every so often.
  constexpr int kLongestUnbroken = 40;
  QString shown;
  int run = 0;
  for (const QChar c : text) {
    if (c == u'\r') {
      shown += u'\n';
      run = 0;
      continue;
    }
    run = c.isSpace() ? 0 : run + 1;
    if (run > kLongestUnbroken) {
      shown += QChar(0x200B);
      run = 1;
    }
    shown += c;
  }
  return shown;
}

void SaveShowingFailure(const QString& fileName, const QByteArray& data) {
  try {
    tumblestat::SaveFileAtomically(fileName, data);
  } catch (const std::exception& failure) {
    ShowSaveErrorBox(fileName, QString::fromUtf8(failure.what()));
  }
}

void ShowSaveErrorBox(const QString& fileName, const QString& problem) {
  QMessageBox box(QMessageBox::NoIcon, tumblestat::ApplicationTitle(), QString(), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("SaveErrorBox"));
  box.setTextFormat(Qt::PlainText);
  box.setText(SaveErrorDisplayText(SaveErrorText(fileName, problem)));
  box.exec();
}
