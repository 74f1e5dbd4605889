// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The version-block query on raw blocks, at even and odd addresses alike.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/versionapi.h"

namespace api = tumblestat::versionapi;

namespace {

constexpr const char* kPaths[] = {"StringFileInfo\\0C0904E4\\CompanyName",
                                  "StringFileInfo\\0C0904E4\\FileVersion",
                                  "VarFileInfo\\Translation",
                                  "StringFileInfo",
                                  "",
                                  "\\\\",
                                  "StringFileInfo\\\\0C0904E4\\\\\\FileVersion\\"};

void Query(std::span<const std::uint8_t> block) {
  for (const char* path : kPaths) {
    const auto text = api::VerQueryValue(block, path);
    // A value lies inside the block, terminator included.
    if (text && (text->size() + 1) * 2 > block.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Query(std::span(data, size));
  std::vector<std::uint8_t> shifted(size + 1);  // one byte off a 32-bit boundary
  std::copy(data, data + size, shifted.begin() + 1);
  Query(std::span(shifted).subspan(1));
  return 0;
}
