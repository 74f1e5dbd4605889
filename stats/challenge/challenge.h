// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "stats/inputs/drawdowninputs.h"
#include "stats/inputs/outcomes.h"

// An evaluation challenge: trials over a table's outcomes until the balance
// reaches a profit target (a pass) or a loss limit (a fail), or the trials
// run out. Every amount is in percent of the starting balance.
namespace tumblestat {

// Where the maximum loss's floor stands: fixed at the start less the loss;
// that less than the highest balance so far (the start included); or
// trailing so but never above the start.
enum class LossRule { Static, Trailing, TrailingToStart };

struct ChallengeInputs {
  long double trials = 0;  // the most trials of an attempt
  GivenNumber riskPercent = 1;
  Sizing sizing = Sizing::Fixed;
  GivenNumber targetPercent = 10;
  GivenNumber maxLossPercent = 10;
  LossRule rule = LossRule::Static;
  std::optional<GivenNumber> dailyLossPercent;
  std::optional<long double> perDay;   // trials a day, with the daily loss
  std::optional<GivenNumber> fee;      // in money, per attempt
  std::optional<GivenNumber> account;  // the starting balance, in money
};

// Limits so many steps of the outcomes' lattice from the start that the
// computation would not fit in memory: a larger risk per trial makes the
// lattice coarser (in percent of the start).
class TooFineError : public InputError {
 public:
  using InputError::InputError;
};

struct ChallengeRules {
  std::int32_t trials = 0;
  ExactDecimal risk, target, maxLoss;
  Sizing sizing = Sizing::Fixed;
  LossRule rule = LossRule::Static;
  std::optional<ExactDecimal> dailyLoss;
  std::int32_t perDay = 0;
  std::optional<long double> fee;
  // The starting balance in money, where given: every percentage of it is
  // then an amount too.
  std::optional<long double> account;
  // Throws InputError naming the first value outside its limits, in the
  // order trials, risk, target, maximum loss, daily loss, trials a day, fee,
  // account; then a share of the balance with rules it cannot bracket
  // (ComputeChallenge), naming the daily loss or else the maximum loss.
  static ChallengeRules From(const ChallengeInputs& inputs);
};

struct ChallengeReport {
  // The four ends of an attempt; they sum to 1.
  long double pass = 0, failMaxLoss = 0, failDaily = 0, unfinished = 0;
  // The trials an attempt lasts, on average (an unfinished one all of them).
  long double meanTrials = 0;
  // Among the attempts that pass, the smallest k by which half of them (9
  // in 10) have passed; none where no attempt passes.
  std::optional<std::int32_t> medianToPass, p90ToPass;
  // After trial k: the chance of having passed, of having failed by the
  // maximum loss and by the daily loss. At every trial up to 1,000, then at
  // least 500 more, always the last.
  struct Point {
    std::int32_t trial = 0;
    long double passed = 0, failedMaxLoss = 0, failedDaily = 0;
  };
  std::vector<Point> byTrial;
  // 1 / P(pass) and fee / P(pass); none where no attempt passes.
  std::optional<long double> attemptsPerPass, feesPerPass;

  // A share of the balance is bracketed (fractionlattice.h): each chance
  // above, and in byTrial, is its bracket's middle, the true one within
  // the half-gap of it (one in the two half-gap lists for each point of
  // byTrial, for the passed and the failed). The trials to pass, the mean
  // length and the attempts and fees per pass lie between the figure
  // `...From` and the one above. For a fixed stake the gaps are 0 and the
  // lists empty.
  bool bracketed = false;
  long double passHalfGap = 0, failHalfGap = 0, unfinishedHalfGap = 0;
  std::vector<long double> passedHalfGaps, failedHalfGaps;
  std::optional<std::int32_t> medianToPassFrom, p90ToPassFrom;
  long double meanTrialsFrom = 0;
  std::optional<long double> attemptsPerPassFrom, feesPerPassFrom;
  // The largest half-gap of any chance given.
  long double ErrorBound() const;
  // The significant digits of the mean length and the attempts and fees
  // per pass that are right: 10 where the chances are within 2e-11 of
  // themselves, fewer where they are within an amount (the renewal over
  // the peaks), which a small chance or a short mean length makes large.
  // And for a fixed stake too, the trials to pass lie between the figure
  // `...From` and the other where the chances leave them in doubt.
  int derivedDigits = 10;
};

// Trials of byTrial: every one up to this, then evenly spaced, at least
// kChallengeLaterPoints of them.
constexpr std::int32_t kChallengeEveryTrialUpTo = 1000;
constexpr std::int32_t kChallengeLaterPoints = 500;

// Exact for a fixed stake: every balance lies on the lattice of the
// outcomes' common step, and every limit is compared there in integers.
// A floor trailing the peak without a daily loss may be followed peak by
// peak instead (peakrenewal.h), each chance then within 5e-11 of the
// exact one (an amount, where the chains' are shares of each chance).
// A share of the balance under a static floor without a daily loss is
// bracketed by two chains on a lattice of the log of the balance, one
// rounding every move down and one up: the first never passes sooner nor
// fails later than the attempt, the second never the other way. A floor
// that trails the peak, or a day's limit, is an amount of money below a
// balance that a share of the balance scales, which neither rounding
// keeps on its side: those are refused (InputError, as
// ChallengeRules::From), and so are limits too fine for the lattice
// (TooFineError). With a stop token,
// throws Cancelled soon after a stop is requested.
ChallengeReport ComputeChallenge(const OutcomeTable& table, const ChallengeRules& rules,
                                 std::stop_token stop = {});

}  // namespace tumblestat
