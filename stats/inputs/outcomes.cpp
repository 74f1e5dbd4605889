// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/inputs/outcomes.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

namespace tumblestat {
namespace {

// Turns typed decimals into whole numbers and builds outcome tables from them, or from a list of
// trade results. Typed text goes through ReadOrRefuse to ReadScaledDecimal, and a bad reading or a
// broken limit is thrown as an InputError. The factories end in the private constructor, which
// sorts by result, an order that IsWinLoss relies on. Weights count against total_, which is 10^8
// for a typed table and the number of trades for a trade list.
constexpr std::int64_t kChanceTotal = 100'000'000;  // 100 % in 10^-6 %

// The view returned still points into the caller's text. The casts are needed because std::isspace
// is undefined for a negative char.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

[[noreturn]] void Refuse(const std::string& message) {
  throw InputError(InputField::Outcomes, message);
}

std::int64_t ReadOrRefuse(std::string_view text, int decimals, const std::string& what) {
  const ScaledDecimal read = ReadScaledDecimal(text, decimals);
  const std::string named = "\"" + std::string(Trimmed(text)) + "\"";
  switch (read.reading) {
    case ScaledDecimal::Reading::Number:
      return read.value;
    case ScaledDecimal::Reading::TooManyDecimals:
      Refuse(what + " " + named + " has more than " + std::to_string(decimals) + " decimals");
    case ScaledDecimal::Reading::TooLarge:
    case ScaledDecimal::Reading::NotANumber:
      break;
  }
  Refuse(what + " " + named + " is not a decimal number");
}

}  // namespace

std::string ScaledText(std::int64_t value, int decimals) {
  std::string text = std::to_string(value < 0 ? -value : value);
  // Pads with zeros until one digit stands before the point: 25 with 4 decimals becomes "00025",
  // then "0.0025".
  if (static_cast<int>(text.size()) <= decimals) {
    text.insert(0, static_cast<std::size_t>(decimals) + 1 - text.size(), '0');
  }
  // The point goes in first so that the stripping of zeros stops at it: 1000000 with 4 decimals
  // goes from "100.0000" to "100." to "100".
  text.insert(text.size() - static_cast<std::size_t>(decimals), ".");
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return (value < 0 ? "-" : "") + text;
}

ScaledDecimal ReadScaledDecimal(std::string_view text, int decimals, char mark) {
  text = Trimmed(text);
  ScaledDecimal read;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  int digits = 0, after = -1;  // decimals read after the mark; -1 before it
  bool tooLarge = false;
  for (const char c : text) {
    if (c == '.' || c == mark) {
      if (after >= 0) return read;
      after = 0;
      continue;
    }
    if (c < '0' || c > '9') return read;
    ++digits;
    if (after >= 0 && ++after > decimals) {
      if (c != '0') {
        read.reading = ScaledDecimal::Reading::TooManyDecimals;
        return read;
      }
      continue;  // trailing zeros past the last decimal change nothing
    }
    // Tested before multiplying, as signed overflow is undefined; the 9 leaves room for any digit.
    // The loop goes on past the limit, so a later stray character still gives NotANumber.
    if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) tooLarge = true;
    if (!tooLarge) value = value * 10 + (c - '0');
  }
  if (digits == 0) return read;
  // Supplies the decimals not typed: "0.25" with 4 decimals arrives as 25 with `after` at 2, and
  // two rounds make it 2500. Without a mark, `after` is -1 and counts as 0.
  for (int i = std::max(after, 0); i < decimals; ++i) {
    if (value > std::numeric_limits<std::int64_t>::max() / 10) tooLarge = true;
    if (!tooLarge) value *= 10;
  }
  if (tooLarge) {
    read.reading = ScaledDecimal::Reading::TooLarge;
    return read;
  }
  read.reading = ScaledDecimal::Reading::Number;
  read.value = negative ? -value : value;
  return read;
}

OutcomeTable::OutcomeTable(std::vector<Outcome> outcomes, std::int64_t total)
    : outcomes_(std::move(outcomes)), total_(total) {
  std::sort(outcomes_.begin(), outcomes_.end(),
            [](const Outcome& a, const Outcome& b) { return a.r < b.r; });
}

OutcomeTable OutcomeTable::Parse(std::string_view text) {
  std::vector<Outcome> outcomes;
  std::int64_t sum = 0;
  std::size_t start = 0;
  // The test is <= so that empty text or a trailing comma yields a last empty entry, which is
  // refused for having no colon. When no comma is left, start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view entry = Trimmed(text.substr(start, comma - start));
    start = comma + 1;
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) {
      Refuse("Outcome \"" + std::string(entry) + "\" is not R:chance (for example 2:28)");
    }
    const std::int64_t r = ReadOrRefuse(entry.substr(0, colon), kOutcomeDecimals, "Result");
    const std::int64_t chance = ReadOrRefuse(entry.substr(colon + 1), kChanceDecimals,
                                             "Chance of " + ScaledText(r, kOutcomeDecimals));
    if (r < -OutcomeLimits::kLargestR || r > OutcomeLimits::kLargestR) {
      Refuse("Result " + ScaledText(r, kOutcomeDecimals) + " is outside -100 to 100 R");
    }
    if (chance <= 0 || chance > kChanceTotal) {
      Refuse("Chance of " + ScaledText(r, kOutcomeDecimals) +
             " R must be more than 0 and at most 100%");
    }
    for (const Outcome& seen : outcomes) {
      if (seen.r == r) Refuse("Result " + ScaledText(r, kOutcomeDecimals) + " is given twice");
    }
    outcomes.push_back({r, chance});
    sum += chance;
    // Checked inside the loop, which keeps the scan for duplicates short and the sum far from
    // overflow.
    if (static_cast<int>(outcomes.size()) > OutcomeLimits::kMost) {
      Refuse("A table holds at most " + std::to_string(OutcomeLimits::kMost) + " outcomes");
    }
  }
  if (static_cast<int>(outcomes.size()) < OutcomeLimits::kFewest) {
    Refuse("A table needs at least " + std::to_string(OutcomeLimits::kFewest) + " outcomes");
  }
  // Both sides are integers, so there is no tolerance: three chances of 33.333333 sum to 99999999
  // and are refused.
  if (sum != kChanceTotal) {
    Refuse("The chances sum to " + ScaledText(sum, kChanceDecimals) + "%, not 100%");
  }
  return {std::move(outcomes), kChanceTotal};
}

bool OutcomeTable::IsWinLoss() const {
  return outcomes_.size() == 2 && outcomes_[0].r == -kOutcomeUnit && outcomes_[1].r > 0;
}

OutcomeTable OutcomeTable::WinLoss(std::string_view winPercent, std::string_view payoff) {
  const std::int64_t win = ReadOrRefuse(winPercent, kChanceDecimals, "Win probability");
  const std::int64_t b = ReadOrRefuse(payoff, kOutcomeDecimals, "Payoff");
  // Both ends are excluded, so that win and its remainder are each a positive weight: 28.5 gives
  // 28500000 and 71500000.
  if (win <= 0 || win >= kChanceTotal) Refuse("Win probability must be between 0 and 100%");
  if (b <= 0 || b > OutcomeLimits::kLargestR) Refuse("Payoff must be more than 0 and at most 100");
  return {{{b, win}, {-kOutcomeUnit, kChanceTotal - win}}, kChanceTotal};
}

// Needs at least one result, as the number of results becomes the divisor in Chance, Expectancy
// and Text; ReadTradeList asks for kFewestTrades.
OutcomeTable OutcomeTable::FromResults(const std::vector<std::int64_t>& results) {
  std::map<std::int64_t, std::int64_t> counts;
  for (const std::int64_t r : results) ++counts[r];
  std::vector<Outcome> outcomes;
  for (const auto& [r, count] : counts) outcomes.push_back({r, count});
  return {std::move(outcomes), static_cast<std::int64_t>(results.size())};
}

long double OutcomeTable::Chance(const Outcome& outcome) const {
  return static_cast<long double>(outcome.weight) / static_cast<long double>(total_);
}

long double OutcomeTable::R(const Outcome& outcome) const {
  return static_cast<long double>(outcome.r) / kOutcomeUnit;
}

long double OutcomeTable::Expectancy() const {
  // Summed in integers, exact up to the one division: |r| <= 10^6 and the
  // weights sum to at most 10^8 (a table) or the number of trades.
  std::int64_t sum = 0;
  for (const Outcome& outcome : outcomes_) sum += outcome.r * outcome.weight;
  // For "2:28,0.2:20,-1:52" the sum is 8 * 10^10, which over 10^8 * 10^4 is 0.08 R.
  return static_cast<long double>(sum) / (static_cast<long double>(total_) * kOutcomeUnit);
}

std::int64_t OutcomeTable::LatticeStep() const {
  std::int64_t step = 0;
  // gcd(0, x) is |x|, so the first result sets the step, and a result of 0 leaves it as it is.
  // Results -10000, 2000 and 20000 give 2000, or 0.2 R.
  for (const Outcome& outcome : outcomes_) step = std::gcd(step, outcome.r);
  return step;
}

// Adding half the total before dividing rounds to the nearest millionth of a percent: 2 trades of
// 3 show as 66.666667%. The shares shown for a trade list may therefore not add up to exactly
// 100%.
std::string OutcomeTable::Text(std::string_view decimal) const {
  const auto marked = [&](std::string number) {
    const std::size_t point = number.find('.');
    if (point != std::string::npos) number.replace(point, 1, decimal);
    return number;
  };
  std::string text;
  for (const Outcome& outcome : outcomes_) {
    if (!text.empty()) text += ", ";
    // The chance as a percent of the total, to the decimals it needs.
    const std::int64_t millionths = (outcome.weight * kChanceTotal + total_ / 2) / total_;
    text += marked(ScaledText(outcome.r, kOutcomeDecimals)) + " R " +
            marked(ScaledText(millionths, kChanceDecimals)) + "%";
  }
  return text;
}

}  // namespace tumblestat
