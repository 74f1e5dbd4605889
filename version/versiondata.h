// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The program's version data as declared in resources/version.txt, and its
// serialisation in the layout of a Windows version resource (VS_VERSIONINFO).
namespace tumblestat::versiondata {

struct FixedInfo {
  std::uint64_t fileVersion = 0;  // four 16-bit parts, most significant first
  std::uint64_t productVersion = 0;
  std::uint32_t fileFlagsMask = 0;
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOS = 0;
  std::uint32_t fileType = 0;
  std::uint32_t fileSubtype = 0;
};

struct StringTable {
  std::string name;                                          // e.g. "0C0904E4"
  std::vector<std::pair<std::string, std::string>> entries;  // UTF-8, in order
};

struct VersionData {
  FixedInfo fixed;
  std::vector<StringTable> tables;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;  // language, code page
};

class DeclarationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the declaration; "${Name}" is replaced from `constants`. Throws
// DeclarationError naming the line on anything it does not understand.
VersionData ParseDeclaration(const std::string& text,
                             const std::map<std::string, std::string>& constants);

// The VS_VERSIONINFO block: 32-bit aligned, UTF-16 little-endian texts.
std::vector<std::uint8_t> Serialize(const VersionData& data);

}  // namespace tumblestat::versiondata
