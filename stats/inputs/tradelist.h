// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "stats/inputs/inputs.h"
#include "stats/inputs/outcomes.h"

// A journal of closed trades, read as the outcomes of one trial: each
// trade a result of chance 1 / (number of trades), equal results merged.
// The resampling model of trade-list simulators, to be computed exactly.
namespace tumblestat {

// Results are rounded to this many R (in 1 / kOutcomeUnit R).
constexpr std::int64_t kTradeRounding = kOutcomeUnit / 100;  // 0.01 R
constexpr int kFewestTrades = 10;
// A file larger than this is refused unread: a million trades take a few MB.
constexpr std::size_t kMostTradeListBytes = std::size_t{64} << 20;

struct TradeList {
  OutcomeTable outcomes;
  int trades = 0;
  long double winShare = 0;     // trades above 0 R, as a fraction
  long double meanWin = 0;      // in R, over the winning trades
  long double meanLoss = 0;     // in R, positive, over the losing trades
  long double largestLoss = 0;  // in R, positive
  // With a `pnl` column, one R in money: the mean size of the losing trades.
  std::optional<long double> oneR;
};

// Reads a CSV or plain text file of trades: a header line naming a column
// `r` (results in R) or `pnl` (results in money), or, without a header,
// the first column of numbers. Fields are separated by commas, tabs or
// blanks, or by semicolons, when a decimal comma may be used too. Throws
// InputError (field Outcomes) with the line number and the reason.
TradeList ReadTradeList(std::istream& in);
// The same from a file; a file that cannot be read is refused with the
// system's reason.
TradeList ReadTradeListFile(const std::string& path);

}  // namespace tumblestat
