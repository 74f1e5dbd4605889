// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/runs/streak.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/runs/runtail.h"
#include "stats/runs/streakmath.h"

namespace tumblestat {
namespace streakmath {

double StoreDouble(long double value) {
  const double stored = static_cast<double>(value);
  if (std::isinf(stored) && !std::isinf(value)) throw FloatingPointError("Floating point overflow");
  return stored;
}

std::int64_t RoundToInt64(double value) {
  const double rounded = std::nearbyint(value);
  // 2^63 is exact as a double; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(rounded >= -kLimit && rounded < kLimit)) {
    throw FloatingPointError("Invalid floating point operation");
  }
  return static_cast<std::int64_t>(rounded);
}

}  // namespace streakmath

namespace {

using namespace streakmath;

StreakRow MakeRow(std::int32_t runLength, std::int32_t trials, long double p, long double q,
                  const RunTail* tail) {
  StreakRow row;
  row.runLength = runLength;
  if (runLength > trials) return row;  // no run that long fits: E = 0, P = 0

  const long double qL = PowInt(q, runLength);
  row.expected = runLength == trials
                     ? StoreDouble(qL)
                     : StoreDouble(qL * (static_cast<long double>(trials - runLength) * p + 1));
  row.expectedRounded = RoundToInt64(row.expected);
  row.probability = tail->atLeast * 100;
  return row;
}

// Rows are computed a batch at a time and handed out in order as each batch
// is done, so a long range shows its first rows early.
constexpr std::int32_t kRowsPerBatch = 1024;

}  // namespace

void ComputeStreakRows(const CheckedStreakInputs& inputs,
                       const std::function<void(const StreakRow&)>& onRow) {
  const long double p = inputs.series().p();
  const long double q = inputs.series().q();
  const std::int32_t trials = inputs.series().trials();
  const std::int32_t minLength = inputs.minRunLength();
  const std::int32_t maxLength = inputs.maxRunLength();

  for (std::int32_t first = minLength; first <= maxLength; first += kRowsPerBatch) {
    const std::int32_t last = std::min(maxLength, first + kRowsPerBatch - 1);
    const std::vector<RunTail> tails =
        ComputeRunTails(p, q, trials, first, std::min(last, trials), TailNeed::AtLeast);
    for (std::int32_t L = first; L <= last; ++L) {
      const RunTail* tail = L <= trials ? &tails[static_cast<std::size_t>(L - first)] : nullptr;
      onRow(MakeRow(L, trials, p, q, tail));
    }
  }
}

}  // namespace tumblestat
