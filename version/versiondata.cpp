// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "version/versiondata.h"

#include <charconv>
#include <sstream>

namespace tumblestat::versiondata {
namespace {

// Turns a text declaration of version data into the binary version block of a Windows executable.
// ParseDeclaration() reads the text line by line, puts constants into the values, converts numbers
// and collects the result in a VersionData; what it refuses is thrown as a DeclarationError naming
// the line. Serialize() then walks that data through Writer, whose nested blocks get their lengths
// filled in once their contents are written.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Reads decimal, or hexadecimal after 0x: "0x3F" gives 63. The whole text must be used up, so
// "12a" is refused, as are an empty text and a value over 32 bits.
std::uint32_t Number(const std::string& text, int line) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char* begin = text.data() + (hex ? 2 : 0);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value, hex ? 16 : 10);
  if (error != std::errc{} || end != text.data() + text.size() || begin == end) {
    throw DeclarationError("line " + std::to_string(line) + ": '" + text + "' is not a number");
  }
  return value;
}

std::uint64_t Version(const std::string& text, int line) {
  std::uint64_t packed = 0;
  std::istringstream parts(text);
  std::string part;
  int count = 0;
  while (std::getline(parts, part, '.')) {
    const std::uint32_t n = Number(part, line);
    // A larger part would spill into the bits of the part before it.
    if (n > 0xFFFF)
      throw DeclarationError("line " + std::to_string(line) + ": version part too large");
    packed = (packed << 16) | n;
    ++count;
  }
  if (count != 4)
    throw DeclarationError("line " + std::to_string(line) + ": a version has four parts");
  return packed;
}

// Replaces each ${name} by its constant. With A = "12", "${A}.0" becomes "12.0".
std::string Substitute(std::string value, const std::map<std::string, std::string>& constants,
                       int line) {
  for (std::size_t at = value.find("${"); at != std::string::npos; at = value.find("${", at)) {
    const std::size_t end = value.find('}', at);
    // Without a closing brace this looks up the rest of the value; the test of `end` below throws
    // whatever it finds.
    const auto it = constants.find(value.substr(at + 2, end - at - 2));
    if (end == std::string::npos || it == constants.end()) {
      throw DeclarationError("line " + std::to_string(line) + ": unknown constant in '" + value +
                             "'");
    }
    value.replace(at, end - at + 1, it->second);
    // The search goes on behind the inserted text, so a constant that itself contains "${" is not
    // expanded again and cannot cause an endless loop.
    at += it->second.size();
  }
  return value;
}

std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. E2 82 AC has
    // two more bytes and gives 0x20AC.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += extra + 1;
    if (cp >= 0x10000) {
      // Above 0xFFFF a character takes a surrogate pair: 0x1F600 leaves 0xF600, which gives D83D
      // and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// Writes one block: wLength, wValueLength, wType, the key, then the value and
// the children, each starting on a 32-bit boundary.
class Writer {
 public:
  std::vector<std::uint8_t> bytes;

  // Alignment is counted from the start of `bytes`, so the outermost block has to begin at offset
  // 0.
  void Pad() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  // Low byte first, whatever the byte order of the machine.
  void Word(std::uint16_t w) {
    bytes.push_back(w & 0xFF);
    bytes.push_back(w >> 8);
  }
  void Dword(std::uint32_t d) {
    Word(d & 0xFFFF);
    Word(d >> 16);
  }
  // Writes the closing null too, which the value lengths of strings must count.
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }

  // The length is known only after `body` has written the value and any nested blocks, so a zero
  // holds its place and is overwritten at the end. For the key "Translation", 6 header bytes and
  // 24 key bytes make 30, padded to 32 before the value.
  template <typename Body>
  void Block(const std::string& key, std::uint16_t valueLength, std::uint16_t type, Body body) {
    // Padding before `start` is taken, so the gap after a sibling counts in the parent's length
    // but not in this block's.
    Pad();
    // An index, not a pointer, because `bytes` may reallocate while the body grows it.
    const std::size_t start = bytes.size();
    Word(0);
    Word(valueLength);
    Word(type);
    Text(Utf16(key));
    Pad();
    body();
    const std::size_t length = bytes.size() - start;
    bytes[start] = length & 0xFF;
    bytes[start + 1] = (length >> 8) & 0xFF;
  }
};

}  // namespace

VersionData ParseDeclaration(const std::string& text,
                             const std::map<std::string, std::string>& constants) {
  VersionData data;
  std::istringstream lines(text);
  std::string raw, section;
  int number = 0;
  while (std::getline(lines, raw)) {
    // Counted before blank lines and # comments are skipped, so error messages give the line's
    // place in the text.
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      // Each such header starts a new table, named by what follows the 15 characters of the
      // prefix.
      if (section.starts_with("StringFileInfo "))
        data.tables.push_back({Trim(section.substr(15)), {}});
      continue;
    }
    // Split at the first '=', so a value may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
      throw DeclarationError("line " + std::to_string(number) + ": expected key = value");
    const std::string key = Trim(line.substr(0, eq));
    // Trimmed before the constants go in, so spaces at the ends of a constant are kept.
    const std::string value = Substitute(Trim(line.substr(eq + 1)), constants, number);
    FixedInfo& f = data.fixed;
    if (section == "Fixed") {
      if (key == "FileVersion")
        f.fileVersion = Version(value, number);
      else if (key == "ProductVersion")
        f.productVersion = Version(value, number);
      else if (key == "FileFlagsMask")
        f.fileFlagsMask = Number(value, number);
      else if (key == "FileFlags")
        f.fileFlags = Number(value, number);
      else if (key == "FileOS")
        f.fileOS = Number(value, number);
      else if (key == "FileType")
        f.fileType = Number(value, number);
      else if (key == "FileSubtype")
        f.fileSubtype = Number(value, number);
      else
        throw DeclarationError("line " + std::to_string(number) + ": unknown key " + key);
    } else if (section.starts_with("StringFileInfo ")) {
      // back() has a table here: the header that set this section also added one.
      data.tables.back().entries.emplace_back(key, value);
    } else if (section == "VarFileInfo" && key == "Translation") {
      const std::size_t space = value.find(' ');
      data.translations.emplace_back(Number(value.substr(0, space), number),
                                     Number(Trim(value.substr(space + 1)), number));
    } else {
      throw DeclarationError("line " + std::to_string(number) + ": unexpected " + key);
    }
  }
  return data;
}

std::vector<std::uint8_t> Serialize(const VersionData& data) {
  // 52 bytes are the 13 Dwords written below; adding or dropping one means changing this size.
  constexpr std::uint16_t kBinary = 0, kText = 1, kFixedSize = 52;
  Writer w;
  w.Block("VS_VERSION_INFO", kFixedSize, kBinary, [&] {
    const FixedInfo& f = data.fixed;
    w.Dword(0xFEEF04BD);  // signature
    w.Dword(0x00010000);  // structure version
    w.Dword(static_cast<std::uint32_t>(f.fileVersion >> 32));
    w.Dword(static_cast<std::uint32_t>(f.fileVersion));
    w.Dword(static_cast<std::uint32_t>(f.productVersion >> 32));
    w.Dword(static_cast<std::uint32_t>(f.productVersion));
    for (std::uint32_t d : {f.fileFlagsMask, f.fileFlags, f.fileOS, f.fileType, f.fileSubtype})
      w.Dword(d);
    w.Dword(0);  // no file date
    w.Dword(0);
    w.Block("StringFileInfo", 0, kText, [&] {
      for (const StringTable& table : data.tables) {
        w.Block(table.name, 0, kText, [&] {
          for (const auto& [key, value] : table.entries) {
            // Converted ahead of the block because the header needs the length before the body
            // runs.
            const std::u16string text = Utf16(value);
            // Text lengths count 16-bit units with the closing null, so "1.0" has length 4.
            w.Block(key, static_cast<std::uint16_t>(text.size() + 1), kText, [&] { w.Text(text); });
          }
        });
      }
    });
    w.Block("VarFileInfo", 0, kText, [&] {
      // A binary value's length is in bytes: two Words, so 4, for each pair.
      w.Block("Translation", static_cast<std::uint16_t>(4 * data.translations.size()), kBinary,
              [&] {
                for (const auto& [language, codePage] : data.translations) {
                  w.Word(language);
                  w.Word(codePage);
                }
              });
    });
  });
  return w.bytes;
}

}  // namespace tumblestat::versiondata
