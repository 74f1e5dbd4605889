// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/text/longesttext.h"

#include <algorithm>

#include "stats/text/textformat.h"

namespace tumblestat {
namespace {

// Words the longest-run figures as English and holds the number formatters that other text code
// calls too. NumberText is the base under PercentText, Whole and Moment, while GivenNumberText
// goes to FormatReal itself and then trims zeros. LongestRunSummary is put together from the
// separately callable heading, moments and level texts, so a window that lays these out itself
// shows the same wording. Nothing is stored; the separators travel down through every call.
constexpr int kPrecision = 18;

std::string Whole(std::int64_t value, const Separators& separators) {
  return NumberText(static_cast<long double>(value), 0, separators);
}

// Two decimals, or as many as two significant digits need below 0.1: a
// mean of 0.001 reads 0.0010, not 0.00.
std::string Moment(long double value, const Separators& separators) {
  // The fewest decimals, from two, that show two significant digits as
  // printed (0.000999...97 prints 0.0010).
  for (int decimals = 2; decimals < 20; ++decimals) {
    const std::string text = NumberText(value, decimals, separators);
    const std::size_t first =
        text.find_first_not_of("0" + separators.decimal + separators.thousands);
    // What follows the first non-zero digit is counted as characters: 0.05 prints "0.05", one
    // character from the 5, so the loop goes on to "0.050" and stops there. Zero and negative
    // values leave at two decimals, since a zero would never show a significant digit.
    if (value <= 0 || (first != std::string::npos && text.size() - first >= 2)) return text;
  }
  // Reached only by values so small that even 19 decimals show fewer than two significant digits.
  return NumberText(value, 20, separators);
}

}  // namespace

std::string NumberText(long double value, int decimals, const Separators& separators) {
  return FormatReal(value, RealNotation::Number, decimals, kPrecision, separators);
}

std::string LongestRunHeading(const LongestRun& run, const Separators& separators) {
  return LongestRunHeading(run.series(), separators);
}

std::string LongestRunHeading(const TrialSeries& s, const Separators& separators) {
  // W with the digits it was given (0.001 % is not 0.0 %).
  return "Longest losing run in " + Whole(s.trials(), separators) +
         (s.trials() == 1 ? " trial" : " trials") + " at a " +
         GivenPercentText(s.winPercent(), separators) + " win probability";
}

std::string LongestRunMoments(const LongestRun& run, const Separators& separators) {
  return "Mean " + Moment(run.mean(), separators) + ", standard deviation " +
         Moment(run.standardDeviation(), separators) + ", most likely " +
         Whole(run.mode(), separators);
}

// `level` is an index into kLevels, not a percentage, and must be below its size.
std::string LevelText(std::size_t level, const Separators& separators) {
  const long double percent = LongestRun::kLevels[level] * 100;
  // 50%, 90%, 95%, 99% and 99.9%: as many decimals as the level has.
  const int decimals = percent == static_cast<long double>(static_cast<long long>(percent)) ? 0 : 1;
  return PercentText(percent, decimals, separators);
}

std::string PercentText(long double percent, int decimals, const Separators& separators) {
  return NumberText(percent, decimals, separators) + "%";
}

std::string GivenNumberText(long double value, int leastDecimals, const Separators& separators) {
  constexpr int kMostDecimals = 6;
  // Rounds to six decimals first, so a value given with more loses the rest: 0.1234567 becomes
  // 0.123457.
  std::string text = FormatReal(value, RealNotation::Number, kMostDecimals, 15, separators);
  const std::size_t mark = text.rfind(separators.decimal);
  // Without a decimal mark nothing is trimmed; otherwise the zeros of a whole number such as 100
  // would go.
  if (mark != std::string::npos) {
    // `keep` is the length that must survive the trimming. With one decimal required, "1.250000"
    // is cut after its last non-zero digit to "1.25", but "1.000000" is held at "1.0".
    const std::size_t keep = mark + (leastDecimals > 0 ? separators.decimal.size() +
                                                             static_cast<std::size_t>(leastDecimals)
                                                       : 0);
    const std::size_t last = text.find_last_not_of('0');
    text.erase(std::max(keep, last + 1));
    // With no decimals required, "2.000000" is cut to "2." above, because the mark itself is not a
    // zero; this drops the bare mark.
    if (text.size() == mark + separators.decimal.size()) text.erase(mark);
  }
  return text;
}

std::string GivenPercentText(long double percent, const Separators& separators) {
  return GivenNumberText(percent, 1, separators) + "%";
}

std::vector<std::string> LongestRunSummary(const LongestRun& run, const Separators& separators,
                                           std::optional<long double> riskPercent) {
  const auto orLess = [&](std::size_t level) {
    return Whole(run.bound(level), separators) + " or less";
  };
  std::vector<std::string> lines = {LongestRunHeading(run, separators),
                                    LongestRunMoments(run, separators),
                                    LevelText(0, separators) + " of the time: " + orLess(0)};
  std::string others;
  for (std::size_t i = 1; i < LongestRun::kLevels.size(); ++i) {
    if (i > 1) others += "   ";
    others += LevelText(i, separators) + ": " + orLess(i);
  }
  lines.push_back(others);
  // Tests whether a risk was given, not its size, so a risk of 0 still prints the block.
  if (riskPercent) {
    lines.push_back("Drawdown at " + GivenPercentText(*riskPercent, separators) +
                    " risk per trial:");
    for (std::size_t i = 0; i < LongestRun::kLevels.size(); ++i) {
      const std::int32_t L = run.bound(i);
      lines.push_back(
          "  " + LevelText(i, separators) + ": " + Whole(L, separators) +
          (L == 1 ? " loss" : " losses") + " in a row cost " +
          PercentText(DrawdownPercent(L, *riskPercent), 2, separators) + " of the balance, " +
          PercentText(FixedStakeLoss(L, *riskPercent), 2, separators) + " at a fixed stake");
    }
  }
  return lines;
}

}  // namespace tumblestat
