// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cctype>

// A small reader for the Rich Text Format our writer produces: groups,
// escaped symbols, \par, \tab, \uN with its one-character fallback and
// \'hh. Destination groups ({\fonttbl ...}) are skipped. It shares no code
// with the writer, so a round trip through both checks the writer.
inline QStringList ReadMiniRtf(const QByteArray& rtf) {
  QStringList paragraphs;
  QString current;
  int depth = 0, skipDepth = -1, skipFallback = 0;
  const auto take = [&](QChar c) {
    if (skipDepth >= 0) return;
    if (skipFallback > 0) {
      --skipFallback;
      return;
    }
    current += c;
  };
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == skipDepth) skipDepth = -1;
      --depth;
    } else if (c == '\r' || c == '\n') {
      continue;
    } else if (c != '\\') {
      take(QChar(static_cast<uchar>(c)));
    } else if (i + 1 < rtf.size() &&
               (rtf[i + 1] == '\\' || rtf[i + 1] == '{' || rtf[i + 1] == '}')) {
      take(QChar(rtf[++i]));
    } else if (i + 1 < rtf.size() && rtf[i + 1] == '\'') {
      take(QChar(static_cast<char16_t>(rtf.mid(i + 2, 2).toUInt(nullptr, 16))));
      i += 3;
    } else {
      qsizetype j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
      const QByteArray word = rtf.mid(i + 1, j - i - 1);
      qsizetype k = j;
      if (k < rtf.size() && rtf[k] == '-') ++k;
      while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
      const QByteArray number = rtf.mid(j, k - j);
      if (k < rtf.size() && rtf[k] == ' ') ++k;  // a control word's delimiting space
      i = k - 1;
      if (word == "fonttbl" && skipDepth < 0) {
        skipDepth = depth;
      } else if (word == "par" && skipDepth < 0) {
        paragraphs << current;
        current.clear();
      } else if (word == "tab") {
        take(u'\t');
      } else if (word == "u") {
        take(QChar(static_cast<char16_t>(static_cast<qint16>(number.toInt()))));
        skipFallback = 1;
      }
    }
  }
  return paragraphs;
}
