// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

#include "stats/inputs/inputs.h"

namespace tumblestat {

class DrawdownScale;

// How each stake is sized: a fixed share of the starting balance, or a
// share of the balance at the time.
enum class Sizing { Fixed, Fraction };

// A decimal units / 10^scale, as the user typed it.
struct ExactDecimal {
  std::int64_t units = 0;
  int scale = 0;
  long double Value() const;
  // 10^scale, for comparisons in integers.
  std::int64_t Denominator() const;
};

// A drawdown input out of its limits, naming the value as it was given.
class DrawdownInputError : public InputError {
 public:
  using InputError::InputError;
};

// A value inside `range`, ends excluded where `open`, kept as the decimal
// typed (at most InputLimits::kDrawdownDecimals decimals); throws
// DrawdownInputError naming `what` and the value otherwise.
ExactDecimal CheckedDecimal(InputField field, const char* what, const GivenNumber& given,
                            InputRange range, bool open);

struct DrawdownInputs {
  long double winPercent = 45;
  long double trials = 1000;
  GivenNumber payoff = 1.5L;
  GivenNumber riskPercent = 1;
  Sizing sizing = Sizing::Fraction;
  GivenNumber limitPercent = 20;
};

// The inputs of a drawdown over a trader's own outcomes (outcomes.h) but
// the outcomes: checked as CheckedDrawdownInputs checks the game's.
struct CheckedTableInputs {
  std::int32_t trials = 0;
  ExactDecimal risk, limit;
  Sizing sizing = Sizing::Fixed;
  static CheckedTableInputs From(long double trials, const GivenNumber& riskPercent, Sizing sizing,
                                 const GivenNumber& limitPercent);
};

class CheckedDrawdownInputs {
 public:
  // Throws StreakInputError for the series and DrawdownInputError for the
  // rest, naming the first value outside its limits, in the order win
  // percentage, trials, payoff, risk and limit.
  static CheckedDrawdownInputs From(const DrawdownInputs& inputs);

  const TrialSeries& series() const { return series_; }
  long double payoff() const { return payoff_.Value(); }
  long double riskPercent() const { return risk_.Value(); }
  long double limitPercent() const { return limit_.Value(); }
  ExactDecimal exactPayoff() const { return payoff_; }
  ExactDecimal exactRiskPercent() const { return risk_; }
  ExactDecimal exactLimitPercent() const { return limit_; }
  Sizing sizing() const { return sizing_; }
  // The calculation's exact comparisons for these inputs (drawdownscale.h).
  DrawdownScale Scale() const;

 private:
  explicit CheckedDrawdownInputs(TrialSeries series) : series_(series) {}
  TrialSeries series_;
  ExactDecimal payoff_, risk_, limit_;
  Sizing sizing_ = Sizing::Fraction;
};

}  // namespace tumblestat
