// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Outcome tables as typed and trade lists as files: either a clear refusal
// or a table that keeps its promises (sorted distinct results within their
// limits, weights summing to the total), whose drawdown is a probability.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "stats/drawdown/outcomedrawdown.h"
#include "stats/inputs/outcomes.h"
#include "stats/inputs/tradelist.h"

namespace {

void CheckTable(const tumblestat::OutcomeTable& table, std::uint8_t shape) {
  std::int64_t sum = 0, last = INT64_MIN;
  for (const tumblestat::Outcome& outcome : table.outcomes()) {
    if (outcome.weight <= 0 || outcome.r <= last) std::abort();
    if (outcome.r < -tumblestat::OutcomeLimits::kLargestR ||
        outcome.r > tumblestat::OutcomeLimits::kLargestR) {
      std::abort();
    }
    last = outcome.r;
    sum += outcome.weight;
  }
  if (sum != table.totalWeight()) std::abort();
  const long double p = tumblestat::FixedStakeDrawdownReaches(table, shape % 16, shape / 16 + 1);
  if (!(p >= 0 && p <= 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  try {
    if (data[0] % 2 == 0) {
      const tumblestat::OutcomeTable table = tumblestat::OutcomeTable::Parse(text);
      const auto count = static_cast<int>(table.outcomes().size());
      if (count < tumblestat::OutcomeLimits::kFewest || count > tumblestat::OutcomeLimits::kMost ||
          table.totalWeight() != 100'000'000) {
        std::abort();
      }
      CheckTable(table, data[1]);
    } else {
      std::istringstream in(text);
      const tumblestat::TradeList list = tumblestat::ReadTradeList(in);
      if (list.trades < tumblestat::kFewestTrades || list.outcomes.totalWeight() != list.trades ||
          list.outcomes.outcomes().front().r >= 0 || !(list.winShare >= 0 && list.winShare < 1)) {
        std::abort();
      }
      CheckTable(list.outcomes, data[1]);
    }
  } catch (const tumblestat::InputError&) {
  }
  return 0;
}
