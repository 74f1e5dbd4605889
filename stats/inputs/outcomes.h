// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/inputs/inputs.h"

// A trader's own outcomes: what one trial may return, in R (stakes), and
// how often. Kept exactly: results in ten-thousandths of an R and chances
// as whole weights over a whole total, so that a table's chances sum to
// 100 % as decimals and a trade list's are exact fractions of its count.
namespace tumblestat {

// Results in R are kept to this many decimals, chances in percent to this many.
constexpr int kOutcomeDecimals = 4;
constexpr int kChanceDecimals = 6;
constexpr std::int64_t kOutcomeUnit = 10000;  // 10^kOutcomeDecimals

// One outcome: a result of `r` / kOutcomeUnit R, drawn with chance
// `weight` / the table's total weight.
struct Outcome {
  std::int64_t r;
  std::int64_t weight;
  bool operator==(const Outcome&) const = default;
};

// Limits of a typed table, stated once.
struct OutcomeLimits {
  static constexpr int kFewest = 2;
  static constexpr int kMost = 64;
  static constexpr std::int64_t kLargestR = 100 * kOutcomeUnit;  // |x| <= 100 R
};

class OutcomeTable {
 public:
  // A table typed as "x:chance,x:chance,..." (R multiple, chance in
  // percent), e.g. "2:28,0.2:20,-1:52". Throws InputError (field Outcomes)
  // naming the first entry that is not a decimal within its limits, a
  // result given twice, or a sum of chances other than exactly 100.
  static OutcomeTable Parse(std::string_view text);
  // The table of the two-outcome game: a win of `payoff` R with chance
  // `winPercent`, a loss of 1 R otherwise. Both exact decimals within the
  // table's limits.
  static OutcomeTable WinLoss(std::string_view winPercent, std::string_view payoff);
  // Equal results merged, weights as counts; for a trade list.
  static OutcomeTable FromResults(const std::vector<std::int64_t>& results);

  // Whether this is the two-outcome game's table: a loss of 1 R and a win.
  bool IsWinLoss() const;

  // Increasing in r; each weight positive.
  const std::vector<Outcome>& outcomes() const { return outcomes_; }
  std::int64_t totalWeight() const { return total_; }
  long double Chance(const Outcome& outcome) const;
  long double R(const Outcome& outcome) const;
  // The mean result in R.
  long double Expectancy() const;
  // The largest step that every result is a whole multiple of, in
  // 1 / kOutcomeUnit R: the lattice every fixed-stake balance lies on.
  std::int64_t LatticeStep() const;
  // "2 R 28%, 0.2 R 20%, -1 R 52%": for headings and inputs lines, with
  // `decimal` as the decimal mark.
  std::string Text(std::string_view decimal = ".") const;

 private:
  OutcomeTable(std::vector<Outcome> outcomes, std::int64_t total);
  std::vector<Outcome> outcomes_;
  std::int64_t total_ = 0;
};

// A decimal read exactly as a whole number of 10^-decimals: "0.25" with 4
// decimals is 2500. Sign, digits and one decimal mark (a full stop, or
// `mark` too); no exponent, no grouping.
struct ScaledDecimal {
  enum class Reading { Number, NotANumber, TooManyDecimals, TooLarge };
  Reading reading = Reading::NotANumber;
  std::int64_t value = 0;
};
ScaledDecimal ReadScaledDecimal(std::string_view text, int decimals, char mark = '.');
// The other way: 2500 with 4 decimals is "0.25", with the decimals it needs.
std::string ScaledText(std::int64_t value, int decimals);

}  // namespace tumblestat
