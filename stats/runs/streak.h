// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "stats/inputs/inputs.h"

namespace tumblestat {

struct StreakRow {
  std::int32_t runLength = 0;
  double expected = 0;               // expected number of losing runs of runLength or more
  std::int64_t expectedRounded = 0;  // nearest integer, ties to even
  long double probability = 0;       // percent chance of one or more such runs
};

// Overflow or an invalid operation in the arithmetic, with the conventional
// messages "Floating point overflow" and "Invalid floating point operation".
class FloatingPointError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Hands `onRow` one row per run length from the minimum to the maximum, in
// increasing order (none when the minimum exceeds the maximum).
void ComputeStreakRows(const CheckedStreakInputs& inputs,
                       const std::function<void(const StreakRow&)>& onRow);

}  // namespace tumblestat
