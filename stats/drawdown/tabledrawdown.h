// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "stats/drawdown/drawdown.h"
#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"
#include "stats/inputs/tradelist.h"

// What a losing spell costs over a trader's own outcomes, with a fixed
// stake: exact on the table's lattice (outcomedrawdown.h).
namespace tumblestat {

// Where a table's outcomes come from: typed, or read from a trade list.
struct TableSource {
  OutcomeTable table;
  std::optional<TradeList> trades;  // with the file's name
  std::string fileName;
};

struct TableDrawdownReport {
  long double expectancyR = 0;
  std::optional<long double> kellyPercent;  // none where no stake is best
  long double drawdownReachesLimit = 0;     // P(MDD >= limit)
  long double lossReachesLimit = 0;         // P(balance <= start - limit)
  // The bounds at DrawdownReport::kLevels, in percent of the start and in R.
  std::array<long double, DrawdownReport::kLevels.size()> boundPercent{}, boundR{};
};

// Only a fixed stake is computed so far; a share of the balance is
// refused by the caller.
TableDrawdownReport ComputeTableDrawdown(const OutcomeTable& table,
                                         const CheckedTableInputs& inputs,
                                         std::stop_token stop = {});

}  // namespace tumblestat
