// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

// How far a sum of k independent draws of one value from a list strays
// from k times the mean: Chernoff's bound, P(side (S - k mu) >= t) <=
// exp(k L(lambda) - lambda t) for every lambda > 0, with L(lambda) =
// ln E exp(lambda side (X - mu)). Any lambda gives a true bound, so the
// search for the least only decides how tight: L is worked out once on a
// grid of lambda whose points are about 10 % apart, where the bound is
// flat.
namespace tumblestat {

class ChernoffBound {
 public:
  // The values and their chances (which sum to 1).
  ChernoffBound(const std::vector<long double>& values, const std::vector<long double>& chances);

  long double mean() const { return mean_; }
  // The least t on the grid with P(side (S - k mu) >= t) <= e^-tailLog for
  // a sum of `trials` draws, side -1 (below) or +1 (above), a hair wider
  // for the rounding in L; 0 where the values cannot stray that side.
  long double Reach(std::int64_t trials, int side, long double tailLog) const;

 private:
  struct Grid {
    std::vector<long double> lambda, cumulant;
  };
  static Grid GridOf(const std::vector<long double>& values,
                     const std::vector<long double>& chances, long double mean, int side);

  long double mean_ = 0;
  Grid below_, above_;
};

}  // namespace tumblestat
