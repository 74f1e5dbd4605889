// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/inputs/drawdowninputs.h"

#include <algorithm>
#include <string>

#include "stats/math/exactlevel.h"

namespace tumblestat {

// Turns a drawdown's raw numbers into checked ones, with payoff, risk and limit held as integers
// over a power of ten. Both `From` methods have TrialSeries check the trials first and then pass
// each decimal through CheckedDecimal, so the first failure throws and no partly checked object
// gets out. The range is tested before the decimals, so a value that breaks both rules is reported
// as out of range.
ExactDecimal CheckedDecimal(InputField field, const char* what, const GivenNumber& given,
                            InputRange range, bool open) {
  const long double value = given.value;
  // NaN fails all of these comparisons, so it counts as outside with open and closed ends alike.
  const bool inside =
      open ? value > range.low && value < range.high : value >= range.low && value <= range.high;
  if (!inside) {
    std::string message = OutsideRangeMessage(what, given, range);
    if (open) message += " (both ends excluded)";
    throw DrawdownInputError(field, message);
  }
  const exactlevel::Decimal typed = exactlevel::ShortestDecimal(value);
  if (typed.scale > InputLimits::kDrawdownDecimals) {
    throw DrawdownInputError(field, std::string(what) + " " + given.Named() + " has more than " +
                                        std::to_string(InputLimits::kDrawdownDecimals) +
                                        " decimals");
  }
  return {std::stoll(typed.digits), std::max(typed.scale, 0)};
}

long double ExactDecimal::Value() const {
  // 1.25 is held as 125 with scale 2 and comes back as 125 / 100.
  return static_cast<long double>(units) / static_cast<long double>(Denominator());
}

std::int64_t ExactDecimal::Denominator() const {
  std::int64_t result = 1;
  // 10^18 is the largest power that fits; CheckedDecimal lets through a scale of at most 6. Scale
  // 0 gives 1.
  for (int k = 0; k < scale; ++k) result *= 10;
  return result;
}

CheckedDrawdownInputs CheckedDrawdownInputs::From(const DrawdownInputs& inputs) {
  CheckedDrawdownInputs checked(TrialSeries::Checked(inputs.winPercent, inputs.trials));
  checked.payoff_ = CheckedDecimal(InputField::Payoff, "Payoff ratio", inputs.payoff,
                                   InputLimits::kPayoff, false);
  // Open ends refuse a risk of exactly 0 or 100, while the payoff above may equal either of its
  // limits.
  checked.risk_ = CheckedDecimal(InputField::Risk, "Risk per trial", inputs.riskPercent,
                                 InputLimits::kRiskPercent, true);
  checked.limit_ = CheckedDecimal(InputField::Limit, "Loss limit", inputs.limitPercent,
                                  InputLimits::kLimitPercent, true);
  checked.sizing_ = inputs.sizing;
  return checked;
}

CheckedTableInputs CheckedTableInputs::From(long double trials, const GivenNumber& riskPercent,
                                            Sizing sizing, const GivenNumber& limitPercent) {
  // Bad trials throw StreakInputError, a bad risk or limit DrawdownInputError; a handler for both
  // must catch InputError.
  CheckedTableInputs checked;
  // The trials as a series takes them; the win rate plays no part.
  checked.trials = TrialSeries::Checked(InputLimits::kWinPercent.low, trials).trials();
  checked.risk = CheckedDecimal(InputField::Risk, "Risk per trial", riskPercent,
                                InputLimits::kRiskPercent, true);
  checked.limit = CheckedDecimal(InputField::Limit, "Loss limit", limitPercent,
                                 InputLimits::kLimitPercent, true);
  checked.sizing = sizing;
  return checked;
}

}  // namespace tumblestat
