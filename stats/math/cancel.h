// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <atomic>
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

// How far a long computation has come: the share of its work done, in
// [0, 1], raised by the worker now and then and read by whoever shows it.
// It never falls. Zero means nothing is known yet.
class Progress {
 public:
  void Report(double share) {
    share = std::clamp(share, 0.0, 1.0);
    double now = share_.load(std::memory_order_relaxed);
    while (now < share && !share_.compare_exchange_weak(now, share, std::memory_order_relaxed)) {
    }
  }
  double share() const { return share_.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> share_{0};
};

}  // namespace tumblestat
