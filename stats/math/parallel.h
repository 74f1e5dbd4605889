// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <exception>
#include <thread>

namespace tumblestat {

// Runs `second` on a thread of its own while `first` runs on this one, and
// returns once both have ended, rethrowing a failure of either (the first's
// where both fail). The thread is joined, never waited for through a
// future: freeing a future's shared state just after get() raced with the
// worker's last unlock in MinGW's threads under wine, and crashed.
template <typename First, typename Second>
void BothAtOnce(First&& first, Second&& second) {
  std::exception_ptr failed;
  std::thread other([&] {
    try {
      second();
    } catch (...) {
      failed = std::current_exception();
    }
  });
  try {
    first();
  } catch (...) {
    other.join();
    throw;
  }
  other.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace tumblestat
