// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Minimal executables made in the test, carrying a given version block.
namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& b, std::size_t at, std::uint64_t value, int width) {
  if (b.size() < at + width) b.resize(at + width, 0);
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void Append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}

inline void Pad(Bytes& b, std::size_t alignment) {
  while (b.size() % alignment) b.push_back(0);
}

// A 64-bit little-endian ELF file whose section ".tumblestat.version" holds
// `block`; `declaredSize` may claim more than is there.
inline Bytes Elf(const Bytes& block, std::optional<std::uint64_t> declaredSize = {}) {
  Bytes b(64, 0);
  const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), b.begin());
  Put(b, 16, 1, 2);   // relocatable
  Put(b, 18, 62, 2);  // x86-64
  Put(b, 20, 1, 4);
  Put(b, 52, 64, 2);  // header size
  Put(b, 58, 64, 2);  // section header size
  Put(b, 60, 3, 2);   // sections
  Put(b, 62, 1, 2);   // the names are in section 1
  const std::size_t blockAt = b.size();
  Append(b, block);
  const std::size_t namesAt = b.size();
  const std::string names("\0.shstrtab\0.tumblestat.version\0", 31);
  b.insert(b.end(), names.begin(), names.end());
  Pad(b, 8);
  const std::size_t headers = b.size();
  Put(b, 40, headers, 8);
  b.resize(headers + 3 * 64, 0);
  Put(b, headers + 64 + 0, 1, 4);  // .shstrtab
  Put(b, headers + 64 + 4, 3, 4);
  Put(b, headers + 64 + 24, namesAt, 8);
  Put(b, headers + 64 + 32, names.size(), 8);
  Put(b, headers + 128 + 0, 11, 4);  // .tumblestat.version
  Put(b, headers + 128 + 4, 1, 4);
  Put(b, headers + 128 + 24, blockAt, 8);
  Put(b, headers + 128 + 32, declaredSize.value_or(block.size()), 8);
  return b;
}

// A PE32+ file with one .rsrc section holding RT_VERSION / 1 / 0x0C09 = block.
inline Bytes Pe(const Bytes& block) {
  constexpr std::size_t kPe = 0x40, kOpt = kPe + 24, kSectionTable = kOpt + 240, kRaw = 0x200;
  constexpr std::uint32_t kRva = 0x1000;
  Bytes b(kRaw, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put(b, 0x3C, kPe, 4);
  Put(b, kPe, 0x00004550, 4);  // "PE\0\0"
  Put(b, kPe + 4, 0x8664, 2);
  Put(b, kPe + 6, 1, 2);      // one section
  Put(b, kPe + 20, 240, 2);   // optional header size
  Put(b, kOpt, 0x20B, 2);     // PE32+
  Put(b, kOpt + 108, 16, 4);  // data directories
  Bytes rsrc(0x58, 0);
  Put(rsrc, 0x0E, 1, 2);  // root: one id entry
  Put(rsrc, 0x10, 16, 4);
  Put(rsrc, 0x14, 0x80000000u | 0x18, 4);
  Put(rsrc, 0x18 + 0x0E, 1, 2);  // type: one name
  Put(rsrc, 0x18 + 0x10, 1, 4);
  Put(rsrc, 0x18 + 0x14, 0x80000000u | 0x30, 4);
  Put(rsrc, 0x30 + 0x0E, 1, 2);  // name: one language
  Put(rsrc, 0x30 + 0x10, 0x0C09, 4);
  Put(rsrc, 0x30 + 0x14, 0x48, 4);
  Put(rsrc, 0x48, kRva + 0x58, 4);  // data entry
  Put(rsrc, 0x4C, block.size(), 4);
  Append(rsrc, block);
  Put(b, kOpt + 112 + 16, kRva, 4);  // resource directory
  Put(b, kOpt + 112 + 20, rsrc.size(), 4);
  const char name[8] = ".rsrc";
  std::copy(name, name + 8, b.begin() + kSectionTable);
  Put(b, kSectionTable + 8, rsrc.size(), 4);
  Put(b, kSectionTable + 12, kRva, 4);
  Put(b, kSectionTable + 16, rsrc.size(), 4);
  Put(b, kSectionTable + 20, kRaw, 4);
  Append(b, rsrc);
  return b;
}

inline void Write(const QString& path, const Bytes& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

}  // namespace fixtures
