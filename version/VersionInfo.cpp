// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "version/VersionInfo.h"

#include <QCoreApplication>
#include <QFile>

#include <vector>

#include "platform/core/versionapi.h"

namespace {

// Code page 1252 is part of every key, whatever the language.
constexpr const char* kKeys[10] = {
    "04E4\\CompanyName",    "04E4\\FileDescription", "04E4\\FileVersion",      "04E4\\InternalName",
    "04E4\\LegalCopyright", "04E4\\LegalTradeMarks", "04E4\\OriginalFilename", "04E4\\ProductName",
    "04E4\\ProductVersion", "04E4\\Comments",
};

}  // namespace

// Only the starting state is set here and no file is read, so the language and the file can still
// be changed before LoadVersionInfo().
TVersionInfo::TVersionInfo(QObject* owner)
    : QObject(owner),
      langId_(QStringLiteral("0C09")),
      exeName_(QCoreApplication::applicationFilePath()) {}

void TVersionInfo::LoadVersionInfo() {
  namespace api = tumblestat::versionapi;
  const std::string file = QFile::encodeName(exeName_).toStdString();
  const auto size = static_cast<std::int32_t>(api::GetFileVersionInfoSize(file));
  // Leaving before the loop is what keeps the earlier values when there is no version data.
  if (size <= 0) return;

  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size), 0);
  api::GetFileVersionInfo(file, buffer);  // a failed copy leaves zeros, which find nothing

  // No backslash at the end: the language and the code page form one table name. With "0C09" the
  // first key becomes StringFileInfo\0C0904E4\CompanyName.
  const std::string prefix = "StringFileInfo\\" + langId_.toStdString();
  for (int i = 0; i < 10; ++i) {
    const auto text = api::VerQueryValue(buffer, prefix + kKeys[i]);
    // The getters read values_ by fixed index, so the order of kKeys must match theirs.
    values_[i] = text ? QString::fromStdU16String(*text) : QString();
  }
}
