// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStandardPaths>

#include <gtest/gtest.h>

// Skips the test, saying why, where a program it reads its output with is
// not installed (scripts/deps.sh installs them all for the test suite).
#define SKIP_WITHOUT_PROGRAM(program)                    \
  if (QStandardPaths::findExecutable(program).isEmpty()) \
  GTEST_SKIP() << "needs " << (program) << ", which is not installed"
