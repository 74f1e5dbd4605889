// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The RTF writer on arbitrary text, read back by a small reader of our own.
#include <cstdint>
#include <cstdlib>

#include "platform/core/rtfwriter.h"
#include "tests/support/minirtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // UTF-16 code units, so lone surrogates and every control character occur.
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(data), static_cast<qsizetype>(size / 2));
  const QStringList lines = text.split(u'\n');
  const QByteArray rtf = tumblestat::RtfDocument(lines, "MS Sans Serif", 8);

  for (const char c : rtf) {
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();  // plain 7-bit
  }
  // Every character comes back but the control characters the writer drops.
  QStringList expected;
  for (QString line : lines) {
    line.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    expected << line;
  }
  if (ReadMiniRtf(rtf) != expected) std::abort();
  return 0;
}
