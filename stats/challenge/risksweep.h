// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "stats/challenge/challenge.h"

// The chance of passing a challenge against the risk per trial: every risk
// of a grid, each exact as ComputeChallenge is, and the best one refined
// on a finer grid around the best of the sweep.
namespace tumblestat {

// The sweep's risks, in percent: low, low + step, ..., high.
struct RiskSweep {
  ExactDecimal low, high, step;
  // Throws InputError (Risk) unless 0 < low <= high < 100, each with at most
  // 6 decimals, the step more than 0 divides high - low, and the sweep has
  // at most kMostSweepRisks risks.
  static RiskSweep From(const GivenNumber& low, const GivenNumber& high, const GivenNumber& step);
  std::vector<ExactDecimal> Risks() const;
};

constexpr std::int64_t kMostSweepRisks = 2000;
// As the command line takes it without a value: 0.05 % to 5 % by 0.05 %.
constexpr const char* kDefaultRiskSweep = "0.05:5:0.05";
// The best risk is refined to this many decimals of a percent (0.01 %).
constexpr int kRefinedRiskDecimals = 2;

struct SweepPoint {
  ExactDecimal risk;
  long double pass = 0, fail = 0;
};

struct SweepReport {
  std::vector<SweepPoint> points;  // the sweep's risks worked out, in order
  // The risks of the sweep left out as too fine to compute (the lowest:
  // the lattice grows as the risk falls), however many.
  std::int64_t tooFine = 0;
  // The largest P(pass) of the sweep and of the risks on the finer grid
  // strictly between the best sweep risk's neighbours, within the sweep's
  // range; the smallest risk among equals.
  SweepPoint best;
};

// `rules` with each risk of the sweep in turn (its own risk is not used);
// a risk too fine to compute is left out, and counted, unless every risk
// is (then its TooFineError). Throws Cancelled soon after a stop is
// requested.
SweepReport SweepChallengeRisk(const OutcomeTable& table, ChallengeRules rules,
                               const RiskSweep& sweep, std::stop_token stop = {});

}  // namespace tumblestat
