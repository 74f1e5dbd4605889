// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "platform/core/atomicsave.h"
#include "platform/widgets/errorbox.h"
#include "ui/Remembered.h"

// Asks where to save a file, writes it, and shows what went wrong if that fails. Asking and
// writing are separate steps: AskSaveFileName returns a name and the index of its type, or an
// empty choice when the user backs out, and SaveShowingFailure takes the name with the bytes. The
// dialog opens in the folder last used for that kind of file, or else in the default one.
SaveChoice AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                           const QList<SaveFileType>& types) {
  // The first type's suffix stands for the whole list, so the folder is kept under it even when
  // the user picks another type.
  const QString kind = types.isEmpty() ? QString() : types.first().suffix;
  QString folder = tumblestat::RememberedFolder(kind);
  if (folder.isEmpty()) folder = DefaultSaveFolder();
  const QString suggested = QDir(folder).filePath(suggestedName);
  QFileDialog dialog(parent, caption);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const SaveFileType& type : types) {
    filters << QStringLiteral("%1 (*.%2)").arg(type.description, type.suffix);
  }
  dialog.setNameFilters(filters);
  const auto typeOf = [&](const QString& filter) {
    // A filter that is not in the list gives -1, which becomes the first type.
    return std::max<int>(0, static_cast<int>(filters.indexOf(filter)));
  };
  const QString suggestedSuffix = QFileInfo(suggested).suffix();
  int selected = 0;
  for (int i = 0; i < types.size(); ++i) {
    // A suggested name ending in .PDF selects the pdf type too; with no match the first type stays
    // selected.
    if (types[i].suffix.compare(suggestedSuffix, Qt::CaseInsensitive) == 0) selected = i;
  }
  if (!filters.isEmpty()) dialog.selectNameFilter(filters[selected]);
  if (!types.isEmpty()) dialog.setDefaultSuffix(types[selected].suffix);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    // Follows the chosen filter, so a name typed without a suffix gets that of the type now shown.
    dialog.setDefaultSuffix(types.value(typeOf(filter)).suffix);
  });
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};

  SaveChoice choice{dialog.selectedFiles().first(), typeOf(dialog.selectedNameFilter())};
  // The dialog can still return a bare name. If "notes" becomes "notes.csv" here, the dialog has
  // only checked "notes", so replacing an existing file has to be asked about again.
  if (QFileInfo(choice.fileName).suffix().isEmpty() && !types.isEmpty()) {
    choice.fileName += QLatin1Char('.') + types[choice.type].suffix;
    if (QFileInfo::exists(choice.fileName) &&
        QMessageBox::question(parent, caption,
                              QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(choice.fileName).fileName())) !=
            QMessageBox::Yes) {
      return {};
    }
  }
  // Reached only when the user has settled on a name, but before anything is written, so the
  // folder is kept even if the save then fails.
  tumblestat::RememberFolder(kind, choice.fileName);
  return choice;
}

QString DefaultSaveFolderFor(const QString& programFolder) {
  // The program's own folder comes first; where files may not be created in it, the user's
  // documents folder is used, and made if it is missing.
  if (tumblestat::MayCreateFilesIn(programFolder)) return programFolder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir().mkpath(documents);
  return documents;
}

QString DefaultSaveFolder() {
  return DefaultSaveFolderFor(QCoreApplication::applicationDirPath());
}

// Lines are separated by CR alone, which SaveErrorDisplayText turns into line breaks for the
// screen.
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
    // In an unbroken name of 85 characters, the 41st and the 81st each get a break opportunity
    // before them. The run restarts at 1 because the current character already belongs to the new
    // piece.
    if (run > kLongestUnbroken) {
      shown += QChar(0x200B);
      run = 1;
    }
    shown += c;
  }
  return shown;
}

// A failure ends in the error box and is not reported to the caller.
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
  // Otherwise Qt might take a file name containing something like <b> for rich text and not show
  // it as it is.
  box.setTextFormat(Qt::PlainText);
  box.setText(SaveErrorDisplayText(SaveErrorText(fileName, problem)));
  box.exec();
}
