// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "version/VersionInfo.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include "platform/core/versionapi.h"
#include "stats/product.h"
#include "tests/support/exefixtures.h"
#include "tests/support/qtprint.h"
#include "version/versiondata.h"

namespace {

using fixtures::Bytes;
using tumblestat::versiondata::StringTable;
using tumblestat::versiondata::VersionData;

// A string_view need not end in a zero, so its length is passed along.
QString Str(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Every value, in declaration order.
QStringList Values(const TVersionInfo& v) {
  // The tests pick values by position: 0 CompanyName, 1 FileDescription, 2 FileVersion, 5
  // LegalTradeMarks, 7 ProductName. A value added here shifts those numbers and needs another
  // place in kNone and ProgramValues.
  return {v.CompanyName(),    v.FileDescription(), v.FileVersion(),      v.InternalName(),
          v.LegalCopyright(), v.LegalTradeMarks(), v.OriginalFilename(), v.ProductName(),
          v.ProductVersion(), v.Comments()};
}

// Ten null strings, one for each entry of Values. A null QString compares equal to an empty one,
// so this matches values of either kind.
const QStringList kNone(10);

// In the order of Values. The empty places are part of the expectation: the program's data gives
// no text for them.
QStringList ProgramValues() {
  return {Str(tumblestat::MakerWebAddress),
          "",
          Str(tumblestat::FileVersion),
          "",
          Str(tumblestat::CopyrightNotice),
          "",
          "",
          "Tumblestat",
          "1.0.0.0",
          ""};
}

VersionData Data(std::vector<std::pair<std::string, std::string>> entries,
                 std::string table = "0C0904E4") {
  VersionData data;
  // Four 16-bit parts from the top down: 0x0001, 0x0000, 0x0000, 0x0002, which is version 1.0.0.2.
  data.fixed.fileVersion = 0x0001000000000002;
  data.tables.push_back(StringTable{std::move(table), std::move(entries)});
  // The same pair as the default table key: 0C09 is the language and 04E4 the code page.
  data.translations.emplace_back(0x0C09, 0x04E4);
  return data;
}

// Make puts prepared bytes into a file of the test's own folder, and Read loads such a file with a
// fresh TVersionInfo. Tests about values surviving from an earlier load therefore have to keep one
// object themselves instead of calling Read.
class VersionReader : public testing::Test {
 protected:
  QString Make(const char* name, const Bytes& bytes) {
    const QString path = dir.filePath(name);
    fixtures::Write(path, bytes);
    return path;
  }
  QStringList Read(const QString& exe, const QString& lang = "0C09") {
    TVersionInfo info;
    info.setExeName(exe);
    info.setLangId(lang);
    info.LoadVersionInfo();
    return Values(info);
  }
  QTemporaryDir dir;
};

TEST_F(VersionReader, TheProgramsOwnFiles) {
  EXPECT_EQ(Read(TUMBLESTAT_EXE), ProgramValues());
  TVersionInfo self;  // this test carries the same version data
  // A new object already names the running executable and the language 0C09, yet its values stay
  // empty until LoadVersionInfo is called.
  EXPECT_EQ(self.ExeName(), QCoreApplication::applicationFilePath());
  EXPECT_EQ(self.LangId(), "0C09");
  EXPECT_EQ(Values(self), kNone);
  self.LoadVersionInfo();
  EXPECT_EQ(Values(self), ProgramValues());
}

TEST_F(VersionReader, OtherLanguagesFindNothing) {
  EXPECT_EQ(Read(TUMBLESTAT_EXE, "0409"), kNone);
}

TEST_F(VersionReader, SecondReads) {
  // One object serves all three loads, because what matters is what a later load does to the
  // values of an earlier one. Finding no version data keeps them; finding data without the
  // language clears them.
  TVersionInfo info;
  info.setExeName(TUMBLESTAT_EXE);
  info.LoadVersionInfo();
  info.setExeName(Make("plain.txt", Bytes{'h', 'i'}));  // no version data: values stay
  info.LoadVersionInfo();
  EXPECT_EQ(Values(info), ProgramValues());
  info.setExeName(TUMBLESTAT_EXE);
  info.setLangId("0409");  // a language the file lacks: values empty
  info.LoadVersionInfo();
  EXPECT_EQ(Values(info), kNone);
}

TEST_F(VersionReader, MissingKeysAreEmptyAndKeysIgnoreCase) {
  // The second key is in lower case on purpose: the reader must still find it as LegalTradeMarks.
  // The same block goes into an ELF and a PE file, so both ways of reaching it are held to the
  // same result.
  const Bytes block = Serialize(Data({{"CompanyName", "Maker"}, {"legaltrademarks", "TM"}}));
  for (const QString& exe :
       {Make("a.elf", fixtures::Elf(block)), Make("a.exe", fixtures::Pe(block))}) {
    const QStringList v = Read(exe);
    EXPECT_EQ(v[0], "Maker");
    EXPECT_EQ(v[1], "");  // no FileDescription in the table
    EXPECT_EQ(v[5], "TM");
  }
}

TEST_F(VersionReader, PeExecutablesAreReadToo) {
  std::vector<std::pair<std::string, std::string>> entries = {
      {"CompanyName", "www.tumblestat.example"},
      {"FileVersion", "2.3.4.5"},
      {"ProductName", "Tumblestat \u00a9 \U0001F600"}};
  const QString exe = Make("tumblestat.exe", fixtures::Pe(Serialize(Data(entries))));
  const QStringList v = Read(exe);
  EXPECT_EQ(v[0], "www.tumblestat.example");
  EXPECT_EQ(v[2], "2.3.4.5");
  EXPECT_EQ(v[7], "Tumblestat \u00a9 \U0001F600");
}

TEST(VersionData, SerialisedLayout) {
  const Bytes b = Serialize(Data({{"FileVersion", "2.3.4.5"}, {"Comments", ""}}));
  // Reads a 16-bit little-endian word at a byte offset. Two of them, the second shifted by 16,
  // make up a 32-bit value.
  const auto word = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
  // The root block's first word is its length in bytes, which here covers the whole serialised
  // data.
  EXPECT_EQ(word(0), static_cast<int>(b.size()));
  EXPECT_EQ(word(2), 52);  // VS_FIXEDFILEINFO
  EXPECT_EQ(b.size() % 4, 0u);
  // "VS_VERSION_INFO" is 16 UTF-16 units from offset 6, padded to 40.
  EXPECT_EQ(word(6), 'V');
  // The fixed part begins at 40 with its signature. The file version follows 8 bytes later, after
  // the signature and the structure's own version, with the high half before the low half:
  // 0x00010000 at 48, then 0x00000002 at 52.
  EXPECT_EQ(word(40) | (word(42) << 16), 0xFEEF04BD);
  EXPECT_EQ(word(48) | (word(50) << 16), 0x00010000);  // file version 1.0
  EXPECT_EQ(word(52) | (word(54) << 16), 0x00000002);  // .0.2

  // The path names nested blocks, first the string table by its key and then the entry in it.
  const auto text = tumblestat::versionapi::VerQueryValue(b, "StringFileInfo\\0C0904E4\\Comments");
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->empty());  // present, with only its terminating zero
}

TEST(VersionData, DeclarationErrorsNameTheLine) {
  using tumblestat::versiondata::DeclarationError;
  using tumblestat::versiondata::ParseDeclaration;
  // A version needs four parts, and a ${...} name must be among the values passed in, of which
  // there are none here.
  EXPECT_THROW(ParseDeclaration("[Fixed]\nFileVersion = 1.0.2\n", {}), DeclarationError);
  EXPECT_THROW(ParseDeclaration("[StringFileInfo 0C0904E4]\nX = ${Nope}\n", {}), DeclarationError);
  // EXPECT_THROW looks only at the type, so the message is checked by hand. The blank second line
  // counts, which makes the bad line number 3.
  try {
    ParseDeclaration("[Fixed]\n\nno equals sign\n", {});
    ADD_FAILURE();
  } catch (const DeclarationError& e) {
    EXPECT_STREQ(e.what(), "line 3: expected key = value");
  }
}

// Untrusted files: values unchanged without version data, empty where it
// cannot be read. (fuzz/version_*_fuzz.cpp tries far more damage than this.)
enum class Outcome { Kept, Empty, GoodBlock, FileVersionEmpty };

// One row of the table below. The maker is a plain function pointer, so a lambda used for it
// cannot capture anything; it gets the good block as its argument instead.
struct Malformed {
  const char* name;
  Bytes (*make)(const Bytes& good);
  Outcome outcome;  // Kept: no version data found; Empty: found but unreadable
};

// Takes its bytes by value, so the block shared through Good() stays whole for the other cases.
Bytes SetWord(Bytes b, std::size_t at, std::uint16_t value) {
  fixtures::Put(b, at, value, 2);
  return b;
}

// Offset of the String block whose key is `key` in a serialised table.
std::size_t BlockOf(const Bytes& b, const std::u16string& key) {
  // Blocks start on 32-bit boundaries, hence the step of 4, and a key starts after three 16-bit
  // header words, hence the 6. The bound keeps the whole key inside the data.
  for (std::size_t at = 0; at + 6 + 2 * key.size() <= b.size(); at += 4) {
    bool match = true;
    // Compares the low byte of each UTF-16 unit, which is enough for these ASCII keys.
    for (std::size_t i = 0; i < key.size() && match; ++i) match = (b[at + 6 + 2 * i] == key[i]);
    if (match) return at;
  }
  // Zero is also the root's offset, so callers must ask only for keys that the block has.
  return 0;
}

const Bytes& Good() {
  static const Bytes b = Serialize(Data({{"CompanyName", "Maker"}, {"FileVersion", "2.3.4.5"}}));
  return b;
}

class MalformedFiles : public VersionReader, public testing::WithParamInterface<Malformed> {};

TEST_P(MalformedFiles, ReadSafely) {
  const Malformed& c = GetParam();
  TVersionInfo info;
  // Loading the program's own values first is what tells the outcomes apart: Kept still shows them
  // afterwards, Empty shows none.
  info.setExeName(TUMBLESTAT_EXE);
  info.LoadVersionInfo();
  info.setExeName(Make("bad", c.make(Good())));
  info.LoadVersionInfo();
  QStringList good = kNone;
  good[0] = "Maker";
  good[2] = "2.3.4.5";
  QStringList expected = c.outcome == Outcome::Kept ? ProgramValues() : kNone;
  if (c.outcome == Outcome::GoodBlock) expected = good;
  // Only the damaged string is lost; CompanyName from the same table is still expected.
  if (c.outcome == Outcome::FileVersionEmpty) expected = good, expected[2] = "";
  EXPECT_EQ(Values(info), expected) << c.name;
}

Bytes CutElfHeader(const Bytes& g) {
  const Bytes e = fixtures::Elf(g);
  // 30 bytes are fewer than an ELF header has, be it the 32-bit one (52) or the 64-bit one (64).
  return Bytes(e.begin(), e.begin() + 30);
}

Bytes DropSectionHeaders(const Bytes& g) {
  Bytes e = fixtures::Elf(g);
  e.resize(e.size() - 100);
  return e;
}

Bytes UnterminatedFileVersion(const Bytes& g) {
  // Fill FileVersion's block from its text's zero to its end: the text then
  // has no terminator inside its own block.
  Bytes b = g;
  const std::size_t at = BlockOf(g, u"FileVersion");
  const std::size_t end = at + (b[at] | (b[at + 1] << 8));
  // 6 + 12 * 2 = 30, rounded up to 32.
  const std::size_t text = at + 32;  // 6-byte header and "FileVersion\0", 32-bit aligned
  for (std::size_t i = text + 2 * 7; i < end; ++i) b[i] = 'x';
  return fixtures::Elf(b);
}

Bytes UnterminatedKey(const Bytes& g) {
  Bytes b = g;
  const std::size_t at = BlockOf(g, u"0C0904E4");
  // The first zero unit after the block's header is the end of the key "0C0904E4", 6 + 8 * 2 = 22
  // bytes in. With that gone the key runs on into what follows and no longer names the table.
  for (std::size_t i = at + 6; i + 1 < b.size(); i += 2) {
    if (b[i] == 0 && b[i + 1] == 0) {
      b[i] = 'x';
      break;
    }
  }
  return fixtures::Elf(b);
}

Bytes CutPe(const Bytes& g) {
  Bytes p = fixtures::Pe(g);
  // Keeps only 0x20 bytes of what starts at 0x200, the place where PeDirectoryNowhere changes the
  // resource directory.
  p.resize(0x220);
  return p;
}

Bytes PeDirectoryNowhere(const Bytes& g) {
  Bytes p = fixtures::Pe(g);
  // A resource directory has a 16-byte header followed by 8-byte entries, so 0x14 is the offset
  // half of the first entry. The top bit marks a subdirectory, here 0x0FFFFFF0 bytes in and far
  // past the end of the file.
  fixtures::Put(p, 0x200 + 0x14, 0x8FFFFFF0u, 4);
  return p;
}

// The line between Kept and Empty is whether a version section was found at all: damage to the
// container before that point keeps the old values, damage inside the block clears them. A wrong
// section size alone does no harm while the block's own lengths are right.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedFiles,
    testing::Values(
        Malformed{"not ELF or PE", [](const Bytes&) { return Bytes(100, 'x'); }, Outcome::Kept},
        Malformed{"empty file", [](const Bytes&) { return Bytes{}; }, Outcome::Kept},
        Malformed{"ELF cut inside its header", CutElfHeader, Outcome::Kept},
        Malformed{"ELF without its section headers", DropSectionHeaders, Outcome::Kept},
        Malformed{"PE cut before its resources", CutPe, Outcome::Kept},
        Malformed{"PE resource directory pointing nowhere", PeDirectoryNowhere, Outcome::Kept},
        Malformed{"section claims more than the file",
                  [](const Bytes& g) { return fixtures::Elf(g, 1u << 30); }, Outcome::GoodBlock},
        Malformed{"section cut short",
                  [](const Bytes& g) {
                    // The root's length word still gives the full size, twice what is left of the
                    // block.
                    return fixtures::Elf(Bytes(g.begin(), g.begin() + g.size() / 2));
                  },
                  Outcome::Empty},
        Malformed{"root length past the end",
                  [](const Bytes& g) { return fixtures::Elf(SetWord(g, 0, 0xFFFF)); },
                  Outcome::Empty},
        Malformed{"root length zero",
                  [](const Bytes& g) { return fixtures::Elf(SetWord(g, 0, 0)); }, Outcome::Empty},
        Malformed{"child length zero",
                  [](const Bytes& g) {
                    // A walk that advanced by this length would never move on.
                    return fixtures::Elf(SetWord(g, BlockOf(g, u"StringFileInfo"), 0));
                  },
                  Outcome::Empty},
        Malformed{"child length past its parent",
                  [](const Bytes& g) {
                    // The next entry is found through this length, so FileVersion is lost along
                    // with CompanyName.
                    return fixtures::Elf(SetWord(g, BlockOf(g, u"CompanyName"), 0xFFF0));
                  },
                  Outcome::Empty},
        Malformed{"key without terminator", UnterminatedKey, Outcome::Empty},
        Malformed{"text without terminator", UnterminatedFileVersion, Outcome::FileVersionEmpty},
        Malformed{"zero-filled block",
                  [](const Bytes& g) { return fixtures::Elf(Bytes(g.size(), 0)); },
                  Outcome::Empty}));

TEST_F(VersionReader, MissingFilesAndDirectoriesKeepValues) {
  // A missing file, a folder and an empty name. Each gets a new object that first loads real
  // values, so there is something to keep.
  for (const QString& exe : {dir.filePath("does-not-exist"), dir.path(), QString()}) {
    TVersionInfo info;
    info.setExeName(TUMBLESTAT_EXE);
    info.LoadVersionInfo();
    info.setExeName(exe);
    info.LoadVersionInfo();
    EXPECT_EQ(Values(info), ProgramValues()) << exe.toStdString();
  }
}

}  // namespace
