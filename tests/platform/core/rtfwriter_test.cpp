// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/rtfwriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/minirtf.h"
#include "tests/support/rtfreader.h"
#include "tests/support/tools.h"

namespace {

using Reader = QStringList (*)(const QString&);

// The file is closed before the reader opens it, so no bytes are still waiting in QFile's buffer.
// The folder is deleted on return, so the reader must have finished with the path by then.
QStringList RoundTrip(const QStringList& lines, Reader read) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.rtf");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(tumblestat::RtfDocument(lines, "MS Sans Serif", 8));
  file.close();
  return read(path);
}

// An empty line, narrow no-break spaces, RTF's own special characters, a character that takes two
// UTF-16 units, and runs of spaces.
const QStringList kAwkwardLines = {
    "Tumblestat",
    "",
    "For a Win % of 50,0% over 1\u202f234\u202f567 trials, the expected LLS are ...",
    "Backslash \\ and {braces} stay",
    "www.tumblestat.example      Copyright \u00a9 2026",
    "Beyond the BMP: \U0001F600 and accents: \u00e9\u00e8",
    "Exp # of LS of length   5 is 156  Prob of one or more LS is  100.00%",
};

TEST(RtfWriter, LibreOfficeReadsEveryCharacterBack) {
  SKIP_WITHOUT_PROGRAM("soffice");
  EXPECT_EQ(RoundTrip(kAwkwardLines, ReadRtfWithLibreOffice), kAwkwardLines);
  // Joined first, so no lines and one blank line both count as empty.
  EXPECT_TRUE(RoundTrip({}, ReadRtfWithLibreOffice).join("").isEmpty());
}

TEST(RtfWriter, UnrtfReadsTheSameText) {
  SKIP_WITHOUT_PROGRAM("unrtf");
  EXPECT_EQ(RoundTrip(kAwkwardLines, ReadRtfWithUnrtf), Folded(kAwkwardLines));
}

TEST(RtfWriter, DocumentShape) {
  const QByteArray rtf = tumblestat::RtfDocument({"a\tb", "\u00a9"}, "MS Sans Serif", 8);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}"));
  EXPECT_TRUE(rtf.contains("\\fs16"));  // 8 points in half-points
  EXPECT_TRUE(rtf.contains("a\\tab b\\par"));
  EXPECT_TRUE(rtf.contains("\\u169\\'3f\\par"));
  // Where char is signed, a byte of 128 or more would be negative and pass without the cast.
  for (const char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 128);  // 7-bit clean

  const QByteArray empty = tumblestat::RtfDocument({}, "MS Sans Serif", 8);
  // The newline keeps longer control words such as \pard from matching.
  EXPECT_FALSE(empty.contains("\\par\n"));
  EXPECT_EQ(empty.count('{'), empty.count('}'));
}

// The fuzz target's reader, on the same lines, so a change to either shows here first.
TEST(RtfWriter, TheSmallReaderReadsEveryCharacterBack) {
  EXPECT_EQ(ReadMiniRtf(tumblestat::RtfDocument(kAwkwardLines, "MS Sans Serif", 8)), kAwkwardLines);
  // The literal is split because b is a hex digit and would join the \x01 escape. The control
  // character is dropped, the tab kept.
  EXPECT_EQ(ReadMiniRtf(tumblestat::RtfDocument({"a\x01"
                                                 "b\tc"},
                                                "F", 8)),
            QStringList{"ab\tc"});
}

}  // namespace
