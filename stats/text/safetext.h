// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/drawdown/saferisk.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/math/realtext.h"

// How much may I risk, as people and scripts read it.
namespace tumblestat {

// What was asked: the largest risk (for the game or a table), or the
// smallest win rate at a risk (the game only).
struct SafeQuestion {
  std::optional<TableSource> table;       // a trader's own outcomes
  std::optional<long double> winPercent;  // the game's, unless it is the answer
  std::optional<long double> payoff;
  std::int32_t trials = 0;
  Sizing sizing = Sizing::Fixed;
  SafetyGoal goal;
  std::optional<ExactDecimal> risk;  // given where the win rate is the answer
  bool SolvesForWin() const { return risk.has_value(); }
};

// The answer as people read it:
//   Drawdown over 500 trials at a 55.0% win probability, payoff 2 : 1, a fixed stake
//   The largest risk with at most 5.0% chance of a drawdown of 20.0% or more
//   from a peak: 1.822917% of the starting balance (to 0.000001%)
//   The chance at 1.822917%: 4.9616%; at 1.822918%: 5.9305%
std::vector<std::string> SafeSummary(const SafeQuestion& question, const SafeAnswer& answer,
                                     const Separators& separators);
// The inputs and "solve": { "risk" (or "win"), "chance_at_answer",
// "chance_above", "resolution" }, null where there is none.
std::string SafeJson(const SafeQuestion& question, const SafeAnswer& answer);
// The same as one row, the inputs leading.
std::string SafeCsv(const SafeQuestion& question, const SafeAnswer& answer);

}  // namespace tumblestat
