// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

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
  // The bounds at DrawdownReport::kLevels, in percent of the start and in R
  // (of the peak, and no R, for a share of the balance).
  std::array<long double, DrawdownReport::kLevels.size()> boundPercent{}, boundR{};
  // A share of the balance is bracketed (fractionlattice.h): each chance
  // above is its bracket's middle, the true one within the half-gap of it,
  // and each bound lies between boundLowPercent and boundPercent. For a
  // fixed stake the gaps are 0 and the low bounds the bounds.
  bool bracketed = false;
  long double drawdownHalfGap = 0, lossHalfGap = 0;
  std::array<long double, DrawdownReport::kLevels.size()> boundLowPercent{};
  // E ln(1 + r x / 100) per trial, for a share of the balance.
  std::optional<long double> growth;
  // P(MDD >= x) from 0 to where it falls below 1e-6, at lattice depths:
  // every one, or at least kDrawdownPoints evenly spaced (half as many for
  // a share of the balance, each a bracket's two chains). `halfGap` as
  // above (0 for a fixed stake); `r` the depth in R for a fixed stake.
  struct Point {
    long double percent = 0, r = 0, atLeast = 0, halfGap = 0;
  };
  std::vector<Point> distribution;
  // The balance's percentiles (tableequity.h): `equity` each one's balance
  // or the top of its bracket, `equityLow` the bottom.
  std::vector<EquityPoint> equity, equityLow;
  // The largest half-gap of any chance given, the distribution's included.
  long double ErrorBound() const {
    long double most = std::max(drawdownHalfGap, lossHalfGap);
    for (const Point& point : distribution) most = std::max(most, point.halfGap);
    return most;
  }
};

// Fixed stakes exactly, a share of the balance bracketed with a half-gap
// of at most 1e-4 where the work allows (tabledrawdown.cpp).
constexpr long double kFractionHalfGap = 1e-4L;
// A table of a win of b R and a loss of 1 R (OutcomeTable::IsWinLoss) as
// the two-outcome game's inputs.
CheckedDrawdownInputs WinLossGame(const OutcomeTable& table, const CheckedTableInputs& inputs);

// The balance's percentiles (`equity`) only where they are asked for:
// they may take as long as the rest.
enum class BalancePercentiles { Computed, Skipped };
TableDrawdownReport ComputeTableDrawdown(
    const OutcomeTable& table, const CheckedTableInputs& inputs, std::stop_token stop = {},
    BalancePercentiles percentiles = BalancePercentiles::Computed);

}  // namespace tumblestat
