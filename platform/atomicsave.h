// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace tumblestat {

class SaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Saves `data` under `fileName` so that a failure never costs the user a file.
//  - A regular file (new or existing) is written to a short-named temporary
//    file in the same folder, flushed to disk and then renamed over the
//    target in one step. A failure leaves an existing file byte for byte and
//    no temporary file behind. The existing file's permission bits are kept;
//    a symbolic link keeps pointing at the saved file.
//  - A writable file in a folder that refuses new files is rewritten in
//    place, after the space for it has been reserved.
//  - A FIFO or device is written into directly, never replaced.
// A relative name is taken from the current directory. Throws SaveError with
// "Cannot create file <name>" when the name cannot be created or opened, and
// "Failed to Save Stream" when writing, flushing or replacing fails.
void SaveFileAtomically(const QString& fileName, const QByteArray& data);

// Whether this process may make new files in `folder`, by its effective
// rights (root included).
bool MayCreateFilesIn(const QString& folder);

}  // namespace tumblestat
