#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace tumblestat {

// The four inputs of one calculation, as reals, the way the fields deliver them.
struct StreakInputs {
  long double winPercent = 50;
  long double trials = 10000;
  long double minRunLength = 5;
  long double maxRunLength = 20;
};

struct StreakRow {
  std::int32_t runLength = 0;
  double expected = 0;               // expected number of losing runs of runLength or more
  std::int64_t expectedRounded = 0;  // nearest integer, ties to even
  long double probability = 0;       // percent chance of one or more such runs
};

inline constexpr int kMaxTrials = 100000;
inline constexpr int kMinRunLength = 1;
inline constexpr int kMaxRunLength = 100000;

// Inputs the calculation refuses to compute; the message names the value.
class StreakInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Overflow or an invalid operation in the arithmetic, with the conventional
// messages "Floating point overflow" and "Invalid floating point operation".
class FloatingPointError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws StreakInputError unless 0 <= win % <= 100.
void ValidateWinPercent(long double winPercent);

// Throws StreakInputError unless 0 <= win % <= 100, 0 <= trials <= 100000 and
// both run lengths lie in 1..100000 (counts are truncated toward zero first).
void ValidateStreakInputs(const StreakInputs& inputs);

// Trial count as the calculation uses it: truncated toward zero.
std::int32_t TruncatedTrials(const StreakInputs& inputs);

// Validates, then hands `onRow` one row per run length from the minimum to the
// maximum, in increasing order (none when the minimum exceeds the maximum).
void ComputeStreakRows(const StreakInputs& inputs,
                       const std::function<void(const StreakRow&)>& onRow);

}  // namespace tumblestat
