// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/math/realtext.h"

namespace tumblestat {

// Probabilities of the drawdown are printed to this many decimals: their
// error is below 5e-11 (maxdrawdown.h, renewal.h), so every digit shown is
// right.
constexpr int kDrawdownProbabilityDecimals = 10;

// The summary as people read it, in the given separators:
//   Drawdown over 1,000 trials at a 45.0% win probability
//   Payoff 1.5 : 1, risking 1.0% of the balance on each trial
//   Expectancy 0.125 R (0.13% of the balance) per trial; Kelly fraction ...
//   A drawdown of 20.0% or more from a peak: 41.26%
//   The balance at or below 80.0% of the start: 2.91%
//   The deepest drawdown from a peak, 50% of the time: 18.85% or less
//   90%: 27.07% or less   95%: 30.10% or less   99%: 36.57% or less   99.9%: 44.71% or less
std::vector<std::string> DrawdownSummary(const CheckedDrawdownInputs& inputs,
                                         const DrawdownReport& report,
                                         const Separators& separators);

// Pieces of it, for a window that lays them out itself.
std::string DrawdownHeading(const CheckedDrawdownInputs& inputs, const Separators& separators);
std::string DrawdownSizingLine(const CheckedDrawdownInputs& inputs, const Separators& separators);
// "Expectancy 0.125 R (0.13% of the balance) per trial; Kelly fraction 8.33%;
// growth 0.117% per trial" (growth for a share of the balance only).
std::string DrawdownEdgeText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                             const Separators& separators);
// "A drawdown of 20.0% or more from a peak: 41.26%" and "The balance at or
// below 80.0% of the start: 2.91%".
std::string DrawdownLimitText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                              const Separators& separators);
std::string LossLimitText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                          const Separators& separators);
// Everything the inputs are, on one line, for a chart's title or a copy:
// the heading, then "payoff 1.5 : 1, risking 1.0% of the balance on each
// trial, loss limit 20.0%".
std::string DrawdownInputsLine(const CheckedDrawdownInputs& inputs, const Separators& separators);
// A drawdown with two decimals: "18.85%", or "over 99.99%" for one that
// would round to 100.00% without being all of it. A share of the balance
// never loses all of it, however close its 80-bit value comes to 100.
std::string DrawdownPercentText(long double percent, const Separators& separators,
                                Sizing sizing = Sizing::Fixed);
// The bound at `level` as the end of a sentence "90%: ...": "18.85% or
// less", "less than 100%" for a share of the balance that would read
// 100.00%, and for fixed stakes "18.85% (18.85 R) or less", with ", a loss
// of more than the starting balance" past 100 %.
std::string DrawdownBoundText(const CheckedDrawdownInputs& inputs, const DrawdownReport& report,
                              std::size_t level, const Separators& separators);
// The bound's depth alone, "18.85%", or the range it lies in where that
// reads as two values ("18.84% to 18.85%").
std::string DrawdownBoundDepthText(const CheckedDrawdownInputs& inputs,
                                   const DrawdownReport& report, std::size_t level,
                                   const Separators& separators);
// Said under the bounds where one of them is a range.
std::string DrawdownRangeNote();
// A probability as a percentage with two decimals: "0%" only for an exact
// 0, "less than 0.01%" for any other that would read 0.00%; "100.00%" only
// for an exact 1 (the calculation gives 1 only when it is certain), "more
// than 99.99%" for any other that would read so.
std::string ChanceText(long double probability, const Separators& separators);

// win,trials,payoff,risk,sizing,limit,drawdown_percent,p_at_least: the
// distribution, each row with the inputs, full stop as decimal mark.
std::string DrawdownCsv(const CheckedDrawdownInputs& inputs, const DrawdownReport& report);
// Everything, as one JSON object (see the command line's help).
std::string DrawdownJson(const CheckedDrawdownInputs& inputs, const DrawdownReport& report);

// What a table's outcomes are, on one line: "-1 R 52%, 0.2 R 20%, 2 R 28%",
// or a trade list's file and count, "trades.csv (300 trades)".
std::string TableOutcomesText(const TableSource& source, std::string_view decimal = ".");
// Pieces of the summary below, for a window that lays them out itself:
// "Drawdown over 1,000 trials of -1 R 52%, ..." (or "... drawn from 300
// trades"); what a trade list held, "42.0% won, mean win 1.80 R, ...";
// "Risking a fixed 1.0% of the starting balance on each trial"; the edge,
// limit and loss lines; a bound's depth ("23.23%", or "23.23% to 23.59%"
// where a bracket's ends read differently); and the note that a share of
// the balance is bracketed.
std::string TableDrawdownHeading(const TableSource& source, const CheckedTableInputs& inputs,
                                 const Separators& separators);
std::string TradeListText(const TradeList& read, const Separators& separators);
std::string TableSizingLine(const CheckedTableInputs& inputs, const Separators& separators);
std::vector<std::string> TableDrawdownFigureLines(const CheckedTableInputs& inputs,
                                                  const TableDrawdownReport& report,
                                                  const Separators& separators);
std::string TableBoundDepthText(const CheckedTableInputs& inputs, const TableDrawdownReport& report,
                                std::size_t level, const Separators& separators);
std::string TableBracketNote();
// Everything the inputs are, on one line, for a chart's title or a copy:
// the heading (with the trade list's file), then "risking ..., loss limit
// 20.0%".
std::string TableDrawdownInputsLine(const TableSource& source, const CheckedTableInputs& inputs,
                                    const Separators& separators);

// outcomes,trials,risk,sizing,limit,drawdown_percent,drawdown_r,p_at_least,half_gap:
// a table's distribution, each row with the inputs; the outcomes as the
// table reads ("-1 R 52%, 0.2 R 20%, 2 R 28%", quoted) or the trade
// list's file and count; drawdown_r for a fixed stake only, half_gap 0
// for an exact chance.
std::string TableDrawdownCsv(const TableSource& source, const CheckedTableInputs& inputs,
                             const TableDrawdownReport& report);

// The summary over a trader's own outcomes with a fixed stake:
//   Drawdown over 1,000 trials of -1 R 52%, 0.2 R 20%, 2 R 28%
//   (or "... of 300 trades" and a line of what was read)
//   Risking a fixed 1.0% of the starting balance on each trial
//   Expectancy 0.080 R (0.08% of the starting balance) per trial; Kelly ...
//   the limit, the loss and the bound lines as above.
std::vector<std::string> TableDrawdownSummary(const TableSource& source,
                                              const CheckedTableInputs& inputs,
                                              const TableDrawdownReport& report,
                                              const Separators& separators);
// Everything, as one JSON object: the game's keys (win and payoff null),
// with the outcomes and, for a trade list, what was read.
std::string TableDrawdownJson(const TableSource& source, const CheckedTableInputs& inputs,
                              const TableDrawdownReport& report);

// A bracketed chance's half-gap, " ± 0.002 percentage points" (rounded up,
// never narrower than the true one); nothing for an exact chance.
std::string HalfGapText(long double halfGap, const Separators& separators);

// "fixed" or "fraction", as the command line takes them.
std::string SizingName(Sizing sizing);

}  // namespace tumblestat
