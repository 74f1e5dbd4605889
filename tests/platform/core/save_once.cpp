// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves argv[2] under the name argv[1], as a window's save would: for tests
// that stop a save part way from outside the process.
#include <cstdio>

#include "platform/core/atomicsave.h"

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  try {
    tumblestat::SaveFileAtomically(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
