// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The version reader on whole files: ELF, PE or anything else.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/versionapi.h"

namespace api = tumblestat::versionapi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An in-memory file, so the fuzzer never touches the disk.
  static const int fd = memfd_create("version-fuzz", 0);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);

  const std::uint32_t found = api::GetFileVersionInfoSize(path);
  if (found > 0xFFFF || found > size) std::abort();  // never more than the format or the file holds
  if (found == 0) return 0;
  std::vector<std::uint8_t> buffer(found, 0);
  api::GetFileVersionInfo(path, buffer);
  for (const char* key : {"CompanyName", "FileVersion", "LegalTradeMarks", "Comments"}) {
    const auto text = api::VerQueryValue(buffer, std::string("StringFileInfo\\0C0904E4\\") + key);
    if (text && text->size() * 2 >= buffer.size()) std::abort();
  }
  return 0;
}
