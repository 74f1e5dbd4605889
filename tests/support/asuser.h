// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

// While alive, this thread reaches files as another user and group, with
// that user's rights only (the kernel drops the file capabilities of a
// nonzero file-system user ID). Needs root; Active() says whether it took.
class AsUser {
 public:
  AsUser(uid_t uid, gid_t gid) : active_(::geteuid() == 0) {
    if (!active_) return;
    previousGid_ = static_cast<gid_t>(::setfsgid(gid));
    previousUid_ = static_cast<uid_t>(::setfsuid(uid));
  }
  ~AsUser() {
    if (!active_) return;
    ::setfsuid(previousUid_);
    ::setfsgid(previousGid_);
  }
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;
  bool Active() const { return active_; }

 private:
  bool active_;
  uid_t previousUid_ = 0;
  gid_t previousGid_ = 0;
};
