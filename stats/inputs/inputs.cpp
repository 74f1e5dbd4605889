// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/inputs/inputs.h"

#include <cmath>

#include "stats/math/realtext.h"

namespace tumblestat {
namespace {}  // namespace

// Checks the win percentage, trial count and run lengths against their limits, and words the
// refusals. The `From` and `Checked` factories test one value after another and throw at the first
// that fails, so an object they return has passed every test. Messages name a value by its typed
// text where there is one, and otherwise by the plain form made here, which also writes the
// limits.
std::string PlainNumberText(long double value) {
  // Up to 12 decimals, without trailing zeros: "0.01", "100000", "1.1234567".
  std::string text = FormatReal(value, RealNotation::Fixed, 12, 15, Separators{});
  // Zeros are cut only after a decimal point, or "100" would become "1"; with an exponent,
  // "1.5e+10" would lose the zero of its 10.
  if (text.find('.') != std::string::npos && text.find_first_of("eE") == std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

namespace {

std::string PlainText(long double value) {
  return PlainNumberText(value);
}

// A count, truncated toward zero, inside its range.
std::int32_t CheckedCount(InputField field, const char* what, long double value, InputRange range) {
  // Truncating before the test lets 100000.9 pass as 100000 and -0.5 as 0 where the range starts
  // at 0, but turns a run length of 0.9 into 0, which is refused.
  const long double whole = std::trunc(value);
  // Written as a negated "inside" so that NaN is refused too. The cast below relies on this test:
  // converting a value that does not fit the integer type is undefined.
  if (!(whole >= range.low && whole <= range.high)) {
    // The message gets `value`, not `whole`, so the user sees the number before truncation.
    throw StreakInputError(field, OutsideRangeMessage(what, value, range));
  }
  return static_cast<std::int32_t>(whole);
}

}  // namespace

std::string GivenNumber::Named() const {
  return text.empty() ? PlainText(value) : text;
}

std::string RangeText(InputRange range) {
  return PlainText(range.low) + " to " + PlainText(range.high);
}

std::string OutsideRangeMessage(const std::string& what, const GivenNumber& value,
                                InputRange range) {
  return what + " " + value.Named() + " is outside the allowed range " + RangeText(range);
}

void CheckWinPercent(long double winPercent) {
  // Negated for NaN, as in CheckedCount.
  if (!(winPercent >= InputLimits::kWinPercent.low &&
        winPercent <= InputLimits::kWinPercent.high)) {
    throw StreakInputError(InputField::WinPercent, "Win probability must be between " +
                                                       PlainText(InputLimits::kWinPercent.low) +
                                                       " and " +
                                                       PlainText(InputLimits::kWinPercent.high));
  }
}

TrialSeries TrialSeries::Checked(long double winPercent, long double trials) {
  CheckWinPercent(winPercent);
  // A typed "-0" is 0: a negative zero would make p = -0, whose logarithm
  // is no number, where every calculation takes p = 0 to mean no wins.
  if (winPercent == 0) winPercent = 0;
  TrialSeries series;
  series.winPercent_ = winPercent;
  series.trials_ =
      CheckedCount(InputField::Trials, "Number of trials", trials, InputLimits::kTrials);
  series.p_ = winPercent / 100;
  series.q_ = (100 - winPercent) / 100;  // 100 - W is exact for W in [50, 100]
  return series;
}

CheckedStreakInputs CheckedStreakInputs::From(const StreakInputs& inputs) {
  // The series comes first because the constructor needs one. Each run length is then held to 1 to
  // 100000 on its own, without comparing the two.
  CheckedStreakInputs checked(TrialSeries::Checked(inputs.winPercent, inputs.trials));
  checked.minRunLength_ = CheckedCount(InputField::MinRunLength, "Minimum run length",
                                       inputs.minRunLength, InputLimits::kRunLength);
  checked.maxRunLength_ = CheckedCount(InputField::MaxRunLength, "Maximum run length",
                                       inputs.maxRunLength, InputLimits::kRunLength);
  return checked;
}

}  // namespace tumblestat
