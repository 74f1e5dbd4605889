// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Skips the test, saying why, where a program it reads its output with is
// not installed (scripts/deps.sh installs them all for the test suite).
#define SKIP_WITHOUT_PROGRAM(program)                    \
  if (QStandardPaths::findExecutable(program).isEmpty()) \
  GTEST_SKIP() << "needs " << (program) << ", which is not installed"

// What a tool prints on standard output, waiting up to 30 s for it.
inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}
