// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QUrl>

#include "tests/support/qtprint.h"

// Readers that share nothing with our writer, each returning the paragraphs.

// unrtf folds runs of spaces into one; compare with Folded().
inline QStringList ReadRtfWithUnrtf(const QString& path) {
  QProcess unrtf;
  unrtf.start("unrtf", {"--html", path});
  if (!unrtf.waitForFinished(30000)) return {"<unrtf did not finish>"};
  QString html = QString::fromUtf8(unrtf.readAllStandardOutput());
  const qsizetype body = html.indexOf("<body>"), end = html.indexOf("</body>");
  if (body < 0 || end < 0) return {"<unrtf gave no body>"};
  html = html.mid(body + 6, end - body - 6).remove('\n').replace("<br>", "\n");
  html.remove(QRegularExpression("<[^>]*>"));

  // Numeric entities are UTF-16 code units, so surrogate pairs rejoin; named
  // ones are letters and signs, which Qt's HTML parser knows.
  QString text;
  static const QRegularExpression entity("&(#\\d+|[A-Za-z]+);");
  qsizetype at = 0;
  for (auto it = entity.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    text += html.mid(at, m.capturedStart() - at);
    const QString name = m.captured(1);
    if (name.startsWith('#'))
      text += QChar(static_cast<char16_t>(name.mid(1).toUInt()));
    else if (name == "nbsp")
      text += QChar(0xA0);
    else
      text += QTextDocumentFragment::fromHtml(m.captured(0)).toPlainText();
    at = m.capturedEnd();
  }
  text += html.mid(at);
  QStringList lines = text.split('\n');
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

inline QStringList Folded(QStringList lines) {
  static const QRegularExpression spaces(" {2,}");
  for (QString& line : lines) line.replace(spaces, " ");
  return lines;
}

// LibreOffice keeps every character, spaces included; it takes a few seconds.
inline QStringList ReadRtfWithLibreOffice(const QString& path) {
  QTemporaryDir work;
  QProcess soffice;
  soffice.start(
      "soffice",
      {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(),
       "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", work.path(), path});
  if (!soffice.waitForFinished(120000)) return {"<soffice did not finish>"};
  QFile out(work.filePath(QFileInfo(path).completeBaseName() + ".txt"));
  if (!out.open(QIODevice::ReadOnly)) return {"<soffice wrote nothing>"};
  QString text = QString::fromUtf8(out.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // The text export marks each space of a run as U+2006 and a space.
  text.replace(QStringLiteral("\u2006 "), QStringLiteral(" "));
  text.replace("\r\n", "\n");
  QStringList lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}
