#include "ui/SaveToFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/errorbox.h"
#include "ui/uiresources.h"
#include "ui_SaveToFile.h"

TfrmSaveToFile::TfrmSaveToFile(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmSaveToFile) {
  EnsureUiResources();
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
  ui->eFileName->setText(QDir::toNativeSeparators(
      QDir(QCoreApplication::applicationDirPath()).filePath("Results.rtf")));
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

void ShowSaveErrorBox(const QString& fileName, const QString& problem) {
  QMessageBox box(QMessageBox::NoIcon, tumblestat::ApplicationTitle(), QString(), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("SaveErrorBox"));
  box.setTextFormat(Qt::PlainText);
  // The text keeps its CRs; on screen each one is a line break.
  const QString text = SaveErrorText(fileName, problem);
  box.setProperty("messageText", text);
  box.setText(QString(text).replace(u'\r', u'\n'));
  box.exec();
}
