// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/versionapi.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "platform/core/versionsection.h"

namespace tumblestat::versionapi {
namespace {

// A version resource's lengths are 16-bit, so it never exceeds this.
constexpr std::uint64_t kMaxBlock = 0xFFFF;

// Bounds-checked random access to a file.
class FileBytes {
 public:
  // A file that cannot be opened, or whose end cannot be told, gets size 0, so Read() refuses
  // every request for a byte or more.
  explicit FileBytes(const std::string& name) : in_(name, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      const auto end = in_.tellg();
      size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
  }
  std::uint64_t size() const { return size_; }

  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) {
    // Subtracting instead of adding offset and length keeps a huge offset taken from the file from
    // wrapping round and passing the check.
    if (offset > size_ || out.size() > size_ - offset) return false;
    // An earlier short read leaves the stream's fail bit set, which would make the next seek fail.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<std::size_t>(in_.gcount()) == out.size();
  }
  // Little- or big-endian unsigned integer of `width` bytes; nothing if out of range.
  std::optional<std::uint64_t> Uint(std::uint64_t offset, int width, bool bigEndian = false) {
    // `width` must not exceed 8, the size of this array.
    std::uint8_t b[8] = {};
    if (!Read(offset, std::span(b, width))) return std::nullopt;
    std::uint64_t v = 0;
    // The least significant byte is taken first. Bytes 12 34 (hex) with width 2 give 0x1234 as
    // big-endian and 0x3412 as little-endian.
    for (int i = 0; i < width; ++i) v |= std::uint64_t{b[bigEndian ? width - 1 - i : i]} << (8 * i);
    return v;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

struct Location {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Walks the section headers until one carries the wanted name. Any header that cannot be read ends
// the search with nothing.
std::optional<Location> FindInElf(FileBytes& f) {
  std::uint8_t ident[6] = {};
  if (!f.Read(0, ident) || ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' ||
      ident[3] != 'F') {
    return std::nullopt;
  }
  // Byte 4 gives the class (1 is 32-bit, 2 is 64-bit) and byte 5 the byte order (1 is little, 2 is
  // big). Both decide how every later field is found and read.
  const bool is64 = ident[4] == 2, big = ident[5] == 2;
  if ((ident[4] != 1 && !is64) || (ident[5] != 1 && !big)) return std::nullopt;
  const int addr = is64 ? 8 : 4;
  const auto u = [&](std::uint64_t at, int width) { return f.Uint(at, width, big); };

  const auto shoff = u(is64 ? 0x28 : 0x20, addr);
  const auto shentsize = u(is64 ? 0x3A : 0x2E, 2);
  const auto shnum = u(is64 ? 0x3C : 0x30, 2);
  const auto shstrndx = u(is64 ? 0x3E : 0x32, 2);
  if (!shoff || !shentsize || !shnum || !shstrndx || *shstrndx >= *shnum) return std::nullopt;
  // Entries may be larger than the standard header, since the walk steps by the file's own entry
  // size, but smaller ones would make fields overlap the next entry.
  if (*shentsize < (is64 ? 0x40u : 0x28u)) return std::nullopt;

  struct Section {
    std::uint64_t name, type, offset, size;
  };
  const auto section = [&](std::uint64_t i) -> std::optional<Section> {
    const std::uint64_t at = *shoff + i * *shentsize;
    const auto name = u(at, 4), type = u(at + 4, 4);
    const auto offset = u(at + (is64 ? 0x18 : 0x10), addr),
               size = u(at + (is64 ? 0x20 : 0x14), addr);
    if (!name || !type || !offset || !size) return std::nullopt;
    return Section{*name, *type, *offset, *size};
  };
  // Section names are offsets into this string table, so it has to be located before any name can
  // be compared.
  const auto names = section(*shstrndx);
  if (!names) return std::nullopt;

  constexpr std::string_view wanted = TUMBLESTAT_VERSION_SECTION;
  constexpr std::uint64_t kNoBits = 8;
  for (std::uint64_t i = 0; i < *shnum; ++i) {
    const auto s = section(i);
    if (!s) return std::nullopt;
    // A NOBITS section has no bytes in the file. The name must also fit in the string table with
    // its terminating zero: 19 characters need 20 bytes.
    if (s->type == kNoBits || s->name >= names->size || names->size - s->name < wanted.size() + 1)
      continue;
    std::vector<std::uint8_t> name(wanted.size() + 1);
    if (!f.Read(names->offset + s->name, name)) continue;
    // Checking the zero as well keeps a longer name that merely starts with the wanted one from
    // matching.
    if (std::equal(wanted.begin(), wanted.end(), name.begin()) && name.back() == 0) {
      return Location{s->offset, s->size};
    }
  }
  return std::nullopt;
}

std::optional<Location> FindInPe(FileBytes& f) {
  const auto mz = f.Uint(0, 2);
  const auto peAt = f.Uint(0x3C, 4);
  // These are "MZ" and "PE\0\0" read as little-endian numbers. An unreadable signature is an empty
  // optional, which compares unequal and is refused too.
  if (!mz || *mz != 0x5A4D || !peAt || f.Uint(*peAt, 4) != 0x00004550) return std::nullopt;
  const std::uint64_t coff = *peAt + 4;
  const auto sections = f.Uint(coff + 2, 2), optionalSize = f.Uint(coff + 16, 2);
  const std::uint64_t opt = coff + 20;
  const auto magic = f.Uint(opt, 2);
  if (!sections || !optionalSize || !magic || (*magic != 0x10B && *magic != 0x20B))
    return std::nullopt;
  // The data directories follow the fixed fields, whose length depends on PE32+ (112) or PE32
  // (96). The four bytes before them hold their count; resources are entry 2, hence at least
  // three.
  const std::uint64_t dirs = opt + (*magic == 0x20B ? 112 : 96);
  const auto dirCount = f.Uint(dirs - 4, 4);
  const auto resourceRva = f.Uint(dirs + 2 * 8, 4);
  if (!dirCount || *dirCount < 3 || !resourceRva || *resourceRva == 0) return std::nullopt;

  const std::uint64_t table = opt + *optionalSize;
  // Turns an address in the loaded image into a file offset through the section holding it. With
  // va 0x3000 and ptr 0x1200, rva 0x3010 becomes 0x1210.
  const auto toOffset = [&](std::uint64_t rva) -> std::optional<std::uint64_t> {
    for (std::uint64_t i = 0; i < *sections; ++i) {
      const std::uint64_t s = table + i * 40;
      const auto vsize = f.Uint(s + 8, 4), va = f.Uint(s + 12, 4), raw = f.Uint(s + 16, 4),
                 ptr = f.Uint(s + 20, 4);
      if (!vsize || !va || !raw || !ptr) return std::nullopt;
      if (rva >= *va && rva - *va < std::max(*vsize, *raw)) return *ptr + (rva - *va);
    }
    return std::nullopt;
  };
  const auto root = toOffset(*resourceRva);
  if (!root) return std::nullopt;

  // Type RT_VERSION (16), then the first name and the first language.
  const auto entry = [&](std::uint64_t dir,
                         std::optional<std::uint32_t> id) -> std::optional<std::uint64_t> {
    // A directory lists its named entries first and then those with numeric ids, 8 bytes each
    // after a 16-byte header. An id is therefore looked for only from index `*named` on; without
    // an id the first entry wins.
    const auto named = f.Uint(dir + 12, 2), ids = f.Uint(dir + 14, 2);
    if (!named || !ids) return std::nullopt;
    for (std::uint64_t i = 0; i < *named + *ids; ++i) {
      const auto name = f.Uint(dir + 16 + i * 8, 4), target = f.Uint(dir + 16 + i * 8 + 4, 4);
      if (!name || !target) return std::nullopt;
      if (!id || (i >= *named && *name == *id)) return *target;
    }
    return std::nullopt;
  };
  // The top bit of a target says that it leads to another directory. The other bits are an offset
  // from the resource root, not from the current directory.
  constexpr std::uint64_t kSubdirectory = 0x80000000;
  std::uint64_t dir = *root;
  for (const std::optional<std::uint32_t> id :
       {std::optional<std::uint32_t>(16), std::optional<std::uint32_t>{}}) {
    const auto next = entry(dir, id);
    if (!next || !(*next & kSubdirectory)) return std::nullopt;
    dir = *root + (*next & ~kSubdirectory);
  }
  const auto language = entry(dir, std::nullopt);
  // The third level must lead to a data entry, not to a further directory.
  if (!language || (*language & kSubdirectory)) return std::nullopt;
  const auto dataRva = f.Uint(*root + *language, 4), size = f.Uint(*root + *language + 4, 4);
  if (!dataRva || !size) return std::nullopt;
  // Unlike the offsets within the tree, the data entry holds an image address, so it needs
  // translating again.
  const auto offset = toOffset(*dataRva);
  if (!offset) return std::nullopt;
  return Location{*offset, *size};
}

// Tries ELF first, then PE, and clips the size to what the file holds and to kMaxBlock. An empty
// result counts as not found, so callers always get at least one byte.
std::optional<Location> Find(FileBytes& f) {
  auto where = FindInElf(f);
  if (!where) where = FindInPe(f);
  if (!where || where->offset > f.size()) return std::nullopt;
  where->size = std::min({where->size, f.size() - where->offset, kMaxBlock});
  if (where->size == 0) return std::nullopt;
  return where;
}

// One block of the tree: wLength, wValueLength, wType, a zero-terminated key,
// then (32-bit aligned) the value and the children.
struct Block {
  std::span<const std::uint8_t> bytes;  // clipped to wLength
  std::u16string key;
  // Both offsets count from the start of `bytes` and may lie beyond its end, so they must be
  // checked before use.
  std::size_t valueAt = 0;
  std::size_t childrenAt = 0;
};

// Little-endian; the caller makes sure that `at + 1` is inside `b`.
std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Rounds up to a multiple of four: 30 becomes 32, and 32 stays.
std::size_t Align4(std::size_t n) {
  return (n + 3) & ~std::size_t{3};
}

// Reads UTF-16 up to its terminating zero; nothing if there is none in range.
std::optional<std::u16string> Text(std::span<const std::uint8_t> b, std::size_t at) {
  std::u16string text;
  for (; at + 1 < b.size(); at += 2) {
    const char16_t c = Word(b, at);
    if (c == 0) return text;
    text += c;
  }
  return std::nullopt;
}

// The key "FileVersion" has 11 characters, so with its zero it ends at 6 + 2 * 12 = 30 and the
// value starts at 32.
std::optional<Block> ParseBlock(std::span<const std::uint8_t> data) {
  if (data.size() < 6) return std::nullopt;
  const std::size_t length = Word(data, 0);
  if (length < 6 || length > data.size()) return std::nullopt;
  Block block{data.first(length), {}, 0, 0};
  const auto key = Text(block.bytes, 6);
  if (!key) return std::nullopt;
  block.key = *key;
  block.valueAt = Align4(6 + 2 * (key->size() + 1));
  // For text (wType 1) the value length counts 16-bit units, otherwise bytes. Four units from
  // offset 32 put the children at 40.
  const std::size_t valueBytes = Word(data, 2) * (Word(data, 4) == 1 ? 2u : 1u);
  block.childrenAt = Align4(block.valueAt + valueBytes);
  return block;
}

bool SameKey(const std::u16string& key, std::string_view wanted) {
  const auto lower = [](char32_t c) {
    // Only ASCII letters are folded, so the result for other characters does not depend on the C
    // locale.
    return c < 128 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c;
  };
  return key.size() == wanted.size() &&
         std::equal(key.begin(), key.end(), wanted.begin(), [&](char16_t a, char b) {
           return lower(a) == lower(static_cast<unsigned char>(b));
         });
}

// Returns the first child whose key matches. A malformed child ends the search, because its length
// is needed to find the next one. The result still points into the parent's buffer, which must
// outlive it.
std::optional<Block> FindChild(const Block& parent, std::string_view key) {
  for (std::size_t at = parent.childrenAt; at < parent.bytes.size();) {
    const auto child = ParseBlock(parent.bytes.subspan(at));
    if (!child) return std::nullopt;
    if (SameKey(child->key, key)) return child;
    at = Align4(at + child->bytes.size());  // a block is at least 6 bytes, so this moves on
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t GetFileVersionInfoSize(const std::string& fileName) {
  FileBytes file(fileName);
  const auto where = Find(file);
  // Find() caps the size at 0xFFFF, so the cast loses nothing.
  return where ? static_cast<std::uint32_t>(where->size) : 0;
}

bool GetFileVersionInfo(const std::string& fileName, std::span<std::uint8_t> buffer) {
  FileBytes file(fileName);
  const auto where = Find(file);
  if (!where) return false;
  // A smaller buffer gets the beginning of the data; in a larger one the rest is left untouched.
  return file.Read(where->offset, buffer.first(std::min<std::size_t>(buffer.size(), where->size)));
}

std::optional<std::u16string> VerQueryValue(std::span<const std::uint8_t> block,
                                            std::string_view subBlock) {
  auto current = ParseBlock(block);
  std::size_t at = 0;
  // Each pass goes down one level. Empty parts are skipped, so a leading or doubled backslash
  // changes nothing and an empty path stays at the root. A missing key empties `current` and ends
  // the loop.
  while (current && at <= subBlock.size()) {
    const std::size_t end = std::min(subBlock.find('\\', at), subBlock.size());
    if (end > at) current = FindChild(*current, subBlock.substr(at, end - at));
    // After the last part `end` equals the path's size, so `at` passes it and the loop stops.
    at = end + 1;
  }
  if (!current || current->valueAt >= current->bytes.size()) return std::nullopt;
  return Text(current->bytes, current->valueAt);
}

}  // namespace tumblestat::versionapi
