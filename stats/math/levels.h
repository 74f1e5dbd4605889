// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace tumblestat {

// The confidence levels every analysis gives its bounds at, increasing;
// the first is the median.
inline constexpr std::array<long double, 5> kConfidenceLevels = {0.5L, 0.9L, 0.95L, 0.99L, 0.999L};

// Where `level` stands in kConfidenceLevels: bounds are looked up by the
// level they are for, not by a position written out.
constexpr std::size_t LevelIndex(long double level) {
  for (std::size_t i = 0; i < kConfidenceLevels.size(); ++i) {
    if (kConfidenceLevels[i] == level) return i;
  }
  throw std::invalid_argument("not one of the confidence levels");
}

}  // namespace tumblestat
