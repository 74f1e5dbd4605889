// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Our stand-in for the Windows version API. The version resource is found in
// the section ".tumblestat.version" of an ELF file, or in the resources of a
// PE (Windows) executable. Every length in the file is checked: nothing here
// reads outside the file or the buffer, whatever the file holds.
namespace tumblestat::versionapi {

// Size in bytes of the file's version data; 0 when it has none or cannot be read.
std::uint32_t GetFileVersionInfoSize(const std::string& fileName);

// Copies up to buffer.size() bytes of the version data; false if it could not.
bool GetFileVersionInfo(const std::string& fileName, std::span<std::uint8_t> buffer);

// The zero-terminated text stored under a sub-block path such as
// "StringFileInfo\0C0904E4\FileVersion" (keys match without regard to case);
// nothing when the path is not there or the block is malformed.
std::optional<std::u16string> VerQueryValue(std::span<const std::uint8_t> block,
                                            std::string_view subBlock);

}  // namespace tumblestat::versionapi
