// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

SaveChoice AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                           const QList<SaveFileType>& types) {
  QFileDialog dialog(parent, caption);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const SaveFileType& type : types) {
    filters << QStringLiteral("%1 (*.%2)").arg(type.description, type.suffix);
  }
  dialog.setNameFilters(filters);
  const auto typeOf = [&](const QString& filter) {
    return std::max<int>(0, static_cast<int>(filters.indexOf(filter)));
  };
  const QString suggestedSuffix = QFileInfo(suggested).suffix();
  int selected = 0;
  for (int i = 0; i < types.size(); ++i) {
    if (types[i].suffix.compare(suggestedSuffix, Qt::CaseInsensitive) == 0) selected = i;
  }
  if (!filters.isEmpty()) dialog.selectNameFilter(filters[selected]);
  if (!types.isEmpty()) dialog.setDefaultSuffix(types[selected].suffix);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    dialog.setDefaultSuffix(types.value(typeOf(filter)).suffix);
  });
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};

  SaveChoice choice{dialog.selectedFiles().first(), typeOf(dialog.selectedNameFilter())};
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
  return choice;
}
