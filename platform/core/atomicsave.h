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
//  - A regular file (new or existing) is written to a new file in the same
//    folder, flushed to disk and then renamed over the target in one step.
//    On Linux that file has no name until it is complete (O_TMPFILE, named
//    through /proc just before the rename), so a crash or a kill leaves
//    nothing behind but in the moment between naming and renaming;
//    elsewhere, or where the file system cannot, it is a short-named hidden
//    file, removed on every failure the program sees. A save holds a lock
//    on that file until the rename, and the next save in the folder removes
//    such a file that nobody holds and that is a minute old.
//    A failure leaves an existing file byte for byte.
//  - An existing file keeps its owner, group and permission bits. A file
//    that nobody may write is refused, for root too.
//  - A symbolic link keeps pointing at the saved file; a link whose target
//    does not exist yet gets it made, as cp does.
//  - Where a new file would change what others see of the old one, it is
//    rewritten in place instead: a file with other hard links, a file
//    whose owner or group this process cannot give to a new file (another
//    user's file it may write, in a shared or sticky folder), and a
//    writable file in a folder that refuses new files. That cannot be
//    atomic: the space is reserved first, so a full disk changes nothing,
//    but a crash while writing leaves the new content's beginning followed
//    by the old content (see RewriteInPlace).
//  - A FIFO or device is written into directly, never replaced.
// A relative name is taken from the current directory. Throws SaveError with
// "Cannot create file <name>" when the name cannot be created or opened, and
// "Failed to Save Stream" when writing, flushing or replacing fails, followed
// by a CR and the system's reason ("Failed to Save Stream\rNo space left on
// device").
void SaveFileAtomically(const QString& fileName, const QByteArray& data);

// Whether this process may make new files in `folder`, by its effective
// rights (root included).
bool MayCreateFilesIn(const QString& folder);

}  // namespace tumblestat
