// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace tumblestat {

// The four inputs of one calculation, as reals, the way the fields deliver them.
struct StreakInputs {
  long double winPercent = 50;
  long double trials = 10000;
  long double minRunLength = 5;
  long double maxRunLength = 20;
};

// Every input a calculation takes, so that a refusal says which one it is
// about and a window can mark that field, whatever the message's words.
enum class InputField {
  WinPercent,
  Trials,
  MinRunLength,
  MaxRunLength,
  Risk,
  Payoff,
  Limit,
  Outcomes,  // an outcome table or a trade list
  Target,    // a challenge's rules
  MaxLoss,
  DailyLoss,
  PerDay,
  Fee,
  Account,
  MaxChance,  // the chance a risk may leave
};

// An input a calculation refuses; the message names the value as given.
class InputError : public std::invalid_argument {
 public:
  InputError(InputField field, const std::string& message)
      : std::invalid_argument(message), field_(field) {}
  InputField field() const { return field_; }

 private:
  InputField field_;
};

// A series or run length the calculation refuses.
class StreakInputError : public InputError {
 public:
  using InputError::InputError;
};

// A number as the user gave it: its value, and the text it was typed as,
// so that a message names it as typed ("1e-400", "100,0000001") rather
// than as it reads back. Without a text, the value's plain form is used.
struct GivenNumber {
  GivenNumber(long double v = 0) : value(v) {}  // NOLINT: a plain number is given as it is
  GivenNumber(long double v, std::string typed) : value(v), text(std::move(typed)) {}
  long double value;
  std::string text;
  // The text, or the value's plain form where there is none.
  std::string Named() const;
};

struct InputRange {
  long double low;
  long double high;
};

// What the calculation accepts, stated once. The command line's help and
// refusals and the engine's checks take their limits from here; the
// window's fields keep narrower ranges of their own, inside these.
struct InputLimits {
  static constexpr InputRange kWinPercent{0, 100};
  static constexpr InputRange kTrials{0, 100000};
  static constexpr InputRange kRunLength{1, 100000};
  // Percent of the balance risked on each trial, both ends excluded.
  static constexpr InputRange kRiskPercent{0, 100};
  // What a win pays for a loss of one stake, both ends included.
  static constexpr InputRange kPayoff{0.01L, 100};
  // A loss limit in percent of the start or of a peak, both ends excluded.
  static constexpr InputRange kLimitPercent{0, 100};
  // The payoff, risk and limit of a drawdown are compared exactly, as the
  // decimals typed, with at most this many decimals.
  static constexpr int kDrawdownDecimals = 6;
  // A challenge: the profit target in percent of the start (more than 0:
  // the smallest decimal taken), the maximum and daily losses (both ends
  // excluded), the trials a day, the most trials of an attempt, and a fee
  // in money, and the account's size in money.
  static constexpr InputRange kTargetPercent{0.000001L, 1000};
  static constexpr InputRange kLossPercent{0, 100};
  static constexpr InputRange kPerDay{1, 100000};
  static constexpr InputRange kChallengeTrials{1, 100000};
  static constexpr InputRange kFee{0, 1e12L};
  static constexpr InputRange kAccount{0.01L, 1e12L};
  // The chance a risk may leave of a drawdown, in percent, both ends
  // excluded: "how much may I risk".
  static constexpr InputRange kMaxChancePercent{0, 100};
};

// Throws StreakInputError unless 0 <= win % <= 100 (NaN and infinities included).
void CheckWinPercent(long double winPercent);

// n independent trials, each won with probability p: a win percentage and
// a trial count that have passed the limits.
class TrialSeries {
 public:
  // Throws StreakInputError naming the value and its range. The count is
  // truncated toward zero first.
  static TrialSeries Checked(long double winPercent, long double trials);

  long double winPercent() const { return winPercent_; }  // as given, for headings
  std::int32_t trials() const { return trials_; }
  // W / 100 and (100 - W) / 100, each from W directly, so that q keeps its
  // relative precision when W is close to 100.
  long double p() const { return p_; }
  long double q() const { return q_; }

  friend bool operator==(const TrialSeries&, const TrialSeries&) = default;

 private:
  TrialSeries() = default;
  long double winPercent_ = 0;
  std::int32_t trials_ = 0;
  long double p_ = 0;
  long double q_ = 1;
};

// A whole calculation's inputs, once checked.
class CheckedStreakInputs {
 public:
  // Throws StreakInputError for the first input outside its limits, in the
  // order win percentage, trials, minimum and maximum run length.
  static CheckedStreakInputs From(const StreakInputs& inputs);

  const TrialSeries& series() const { return series_; }
  std::int32_t minRunLength() const { return minRunLength_; }
  std::int32_t maxRunLength() const { return maxRunLength_; }

 private:
  explicit CheckedStreakInputs(TrialSeries series) : series_(series) {}
  TrialSeries series_;
  std::int32_t minRunLength_ = 0;
  std::int32_t maxRunLength_ = 0;
};

// A number as a message names it, full stop as decimal mark: "0.01", "200000".
std::string PlainNumberText(long double value);

// "0 to 100000"
std::string RangeText(InputRange range);

// "Number of trials 200000 is outside the allowed range 0 to 100000"
std::string OutsideRangeMessage(const std::string& what, const GivenNumber& value,
                                InputRange range);

}  // namespace tumblestat
