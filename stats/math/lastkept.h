// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>

namespace tumblestat {

// The largest u in [lo, hi] with keeps(u), where keeps holds up to some u
// and fails beyond it; none where it fails at lo. A bisection: each u is
// asked at most once, and where the answer is below hi, its next value
// up has been asked too.
template <typename Keeps>
std::optional<std::int64_t> LastKept(std::int64_t lo, std::int64_t hi, Keeps&& keeps) {
  if (!keeps(lo)) return std::nullopt;
  if (keeps(hi)) return hi;
  while (hi - lo > 1) {  // keeps(lo), not keeps(hi)
    const std::int64_t mid = lo + (hi - lo) / 2;
    (keeps(mid) ? lo : hi) = mid;
  }
  return lo;
}

// The same answer in fewer asks where the chance behind keeps is smooth:
// every other ask is `guess(lo, hi)` where that lies strictly between
// them (an interpolation of what was found at the two), the rest halve, so
// the bracket still at least halves every two asks.
template <typename Keeps, typename Guess>
std::optional<std::int64_t> LastKeptGuided(std::int64_t lo, std::int64_t hi, Keeps&& keeps,
                                           Guess&& guess) {
  if (!keeps(lo)) return std::nullopt;
  if (keeps(hi)) return hi;
  for (int ask = 0; hi - lo > 1; ++ask) {
    std::int64_t next = lo + (hi - lo) / 2;
    if (ask % 2 == 0) {
      const std::int64_t guessed = guess(lo, hi);
      if (guessed > lo && guessed < hi) next = guessed;
    }
    (keeps(next) ? lo : hi) = next;
  }
  return lo;
}

}  // namespace tumblestat
