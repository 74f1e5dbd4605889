// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <stop_token>

namespace tumblestat {

// Thrown from a computation whose stop was requested: every calculation
// that can be stopped ends this way, soon after the request.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("the calculation was cancelled") {}
};

inline void ThrowIfStopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw Cancelled();
}

}  // namespace tumblestat
