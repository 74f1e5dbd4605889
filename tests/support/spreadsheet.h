// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

// A CSV file as LibreOffice Calc reads it (commas, a full stop as decimal
// mark), written back out cell by cell at full precision: what a
// spreadsheet user would see. Takes a few seconds.
inline std::vector<QStringList> ReadCsvWithLibreOffice(const QString& path) {
  QTemporaryDir work;
  QProcess soffice;
  soffice.start(
      "soffice",
      {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(),
       "--headless", "--infilter=CSV:44,34,76,1,,1033", "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false", "--outdir",
       work.filePath("out"), path});
  if (!soffice.waitForFinished(120000)) return {{"<soffice did not finish>"}};
  QFile out(work.filePath("out/" + QFileInfo(path).fileName()));
  if (!out.open(QIODevice::ReadOnly)) return {{"<soffice wrote nothing>"}};
  std::vector<QStringList> rows;
  for (const QString& line : QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts)) {
    rows.push_back(line.trimmed().split(','));
  }
  return rows;
}
