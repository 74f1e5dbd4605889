// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/rtfwriter.h"

namespace tumblestat {
namespace {

void AppendEscaped(QByteArray& out, const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == u'\t') {
      out += "\\tab ";
    } else if (u >= 0x20 && u < 0x80) {
      out += static_cast<char>(u);
    } else if (u >= 0x80) {
      // \uN takes a signed 16-bit number, followed by what readers without
      // Unicode show: "?", hex-escaped as Word writes it. Characters outside
      // the BMP arrive here as their two surrogates.
      out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + "\\'3f";
    }
  }
}

}  // namespace

QByteArray RtfDocument(const QStringList& lines, const QString& fontFamily, int pointSize) {
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
  out += "{\\fonttbl{\\f0\\fswiss ";
  AppendEscaped(out, fontFamily);
  out += ";}}\n\\pard\\plain\\f0\\fs" + QByteArray::number(pointSize * 2) + "\n";
  for (const QString& line : lines) {
    AppendEscaped(out, line);
    out += "\\par\n";
  }
  out += "}\n";
  return out;
}

}  // namespace tumblestat
