// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tumblestat {

// A Rich Text Format document with one paragraph per line, all in one font.
// Backslashes and braces are escaped, tabs become \tab, and every character
// beyond ASCII is written as a Unicode escape, so the file is plain 7-bit.
QByteArray RtfDocument(const QStringList& lines, const QString& fontFamily, int pointSize);

}  // namespace tumblestat
