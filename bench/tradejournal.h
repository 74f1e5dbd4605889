// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/inputs/outcomes.h"

namespace tumblestat::bench {

// A journal of 300 results in R, rounded to 0.01 R like a trade list, from
// a fixed sequence: 45 % winners of 0.3 R to 7 R, losers of 0.3 R to
// 1.7 R; about 210 distinct results.
inline OutcomeTable TradeJournal() {
  std::uint64_t state = 20261217;
  const auto uniform = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::vector<std::int64_t> results;
  for (int i = 0; i < 300; ++i) {
    const double u = uniform(), v = uniform();
    const double r = u < 0.45 ? 0.3 + 6.7 * v * v : -(0.3 + 1.4 * v);
    results.push_back(static_cast<std::int64_t>(std::llround(r * 100)) * 100);
  }
  return OutcomeTable::FromResults(results);
}

}  // namespace tumblestat::bench
