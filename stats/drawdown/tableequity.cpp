// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/tableequity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "stats/drawdown/drawdown.h"
#include "stats/drawdown/fractionlattice.h"
#include "stats/drawdown/latticesum.h"
#include "stats/drawdown/outcomedrawdown.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/math/chernoff.h"
#include "stats/math/elementary.h"
#include "stats/math/parallel.h"

namespace tumblestat {
namespace {

using Int = std::int64_t;

Int FloorDivide(Int a, Int b) {
  return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

// Moves rounded onto a lattice: the true move i is `step` times the
// lattice move plus `residues[i]`.
struct RoundedMoves {
  std::vector<LatticeMove> moves;
  long double step = 1;
  std::vector<long double> residues;
};

// Every move's steps divided by m, rounded down (-1) or up (+1).
RoundedMoves Coarser(const std::vector<LatticeMove>& moves, Int m, int toward) {
  RoundedMoves out;
  out.step = static_cast<long double>(m);
  for (const LatticeMove& move : moves) {
    const Int steps = toward < 0 ? FloorDivide(move.steps, m) : -FloorDivide(-move.steps, m);
    out.moves.push_back({steps, move.chance});
    out.residues.push_back(static_cast<long double>(move.steps - steps * m));
  }
  return out;
}

// A percentile of the true sum lies within [low, high].
struct Range {
  long double low = 0, high = 0;
};
using Ranges = std::array<Range, kEquityPercentiles.size()>;

// Where the true sum's percentiles lie, from the rounded sum's. Over k
// trials the residues add up to k times their mean, give or take t with
// chance at most eta on each side (Chernoff's bound), and always to
// between k times the least and the most; so the true percentile at a
// level lies between the rounded ones at the level -+ eta, shifted by the
// one or the other, whichever is tighter.
std::vector<Ranges> TrueRanges(const RoundedMoves& rounded, const std::vector<Int>& counts,
                               std::stop_token stop) {
  std::vector<long double> chances;
  long double least = 0, most = 0, largest = 0;
  for (std::size_t i = 0; i < rounded.moves.size(); ++i) {
    const long double residue = rounded.residues[i];
    least = i == 0 ? residue : std::min(least, residue);
    most = i == 0 ? residue : std::max(most, residue);
    largest = std::max(largest,
                       std::fabs(rounded.step * static_cast<long double>(rounded.moves[i].steps)));
    chances.push_back(rounded.moves[i].chance);
  }
  const ChernoffBound residues(rounded.residues, chances);
  constexpr long double kEta = 1e-12L, kLogEta = 27.631L;  // -ln kEta, rounded down
  const long double eta = most > least ? kEta : 0;
  const std::vector<SumPercentiles> sums = LatticeSumPercentiles(rounded.moves, counts, eta, stop);
  std::vector<Ranges> out(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const auto k = static_cast<long double>(counts[i]);
    const long double middle = k * residues.mean();
    // What the residues and the products round, over k trials, at most.
    const long double rounding =
        k * 8 * LDBL_EPSILON * (largest + std::fabs(most) + std::fabs(least));
    const long double down =
        std::max(k * least, middle - residues.Reach(counts[i], -1, kLogEta)) - rounding;
    const long double up =
        std::min(k * most, middle + residues.Reach(counts[i], +1, kLogEta)) + rounding;
    for (std::size_t j = 0; j < kEquityPercentiles.size(); ++j) {
      out[i][j] = {rounded.step * static_cast<long double>(sums[i][j].low) + down,
                   rounded.step * static_cast<long double>(sums[i][j].high) + up};
    }
  }
  return out;
}

// Two roundings' ranges, each true, met; as balances.
TableEquity Balances(const std::vector<Int>& counts, const std::vector<Ranges>& first,
                     const std::vector<Ranges>& second,
                     const std::function<long double(long double, int)>& balance) {
  TableEquity out;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EquityPoint low{static_cast<std::int32_t>(counts[i]), {}}, high = low;
    for (std::size_t j = 0; j < kEquityPercentiles.size(); ++j) {
      low.balance[j] = balance(std::max(first[i][j].low, second[i][j].low), -1);
      high.balance[j] = balance(std::min(first[i][j].high, second[i][j].high), +1);
    }
    out.low.push_back(low);
    out.high.push_back(high);
  }
  return out;
}

TableEquity Fixed(const OutcomeTable& table, const CheckedTableInputs& inputs,
                  const std::vector<Int>& counts, std::stop_token stop) {
  const std::vector<LatticeMove> moves = FixedStakeMoves(table);
  const Int trials = counts.back();
  // The fewest coarsenings whose spread fits.
  Int m = 1;
  while (std::max(LatticeSumCells(Coarser(moves, m, -1).moves, trials),
                  LatticeSumCells(Coarser(moves, m, +1).moves, trials)) > kMostSumCells) {
    m *= 2;
  }
  const long double stake =
      inputs.risk.Value() / 100 * static_cast<long double>(table.LatticeStep()) / kOutcomeUnit;
  // Every true sum is a whole number of steps: a range's ends round inward.
  const auto balance = [&](long double steps, int end) {
    return 1 + stake * (end < 0 ? std::ceil(steps - 1e-6L) : std::floor(steps + 1e-6L));
  };
  std::vector<Ranges> lower, upper;
  if (m == 1) {
    // One sum: its counts on two threads, the later ones (wider) fewer.
    const auto middle = counts.begin() + static_cast<std::ptrdiff_t>(counts.size() * 5 / 8);
    const std::vector<Int> early(counts.begin(), middle), late(middle, counts.end());
    std::vector<Ranges> rest;
    BothAtOnce([&] { lower = TrueRanges(Coarser(moves, 1, -1), early, stop); },
               [&] { rest = TrueRanges(Coarser(moves, 1, -1), late, stop); });
    lower.insert(lower.end(), rest.begin(), rest.end());
    upper = lower;
  } else {
    BothAtOnce([&] { lower = TrueRanges(Coarser(moves, m, -1), counts, stop); },
               [&] { upper = TrueRanges(Coarser(moves, m, +1), counts, stop); });
  }
  return Balances(counts, lower, upper, balance);
}

// Each move of a share of the balance on one of the drawdown's lattices,
// with what the lattice leaves of its log.
RoundedMoves OnLattice(const OutcomeTable& table, const CheckedTableInputs& inputs,
                       const std::vector<LatticeMove>& moves, long double step) {
  RoundedMoves out{moves, step, {}};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Outcome& outcome = table.outcomes()[i];
    const long double log = elementary::Log1p(inputs.risk.Value() / 100 * table.R(outcome));
    out.residues.push_back(log - step * static_cast<long double>(moves[i].steps));
  }
  return out;
}

TableEquity Fraction(const OutcomeTable& table, const CheckedTableInputs& inputs,
                     const std::vector<Int>& counts, std::stop_token stop) {
  const Int trials = counts.back();
  const auto cells = [&](const FractionLattice& lattice) {
    return std::max(LatticeSumCells(lattice.deeper(), trials),
                    LatticeSumCells(lattice.shallower(), trials));
  };
  // The spread is about proportional to the steps to the anchor: the
  // finest lattice that fits, scaled from a first guess.
  constexpr Int kGuess = 1024;
  const auto fitting = [&](const FractionLattice& guess) {
    const long double scale = 0.95L * static_cast<long double>(kMostSumCells) /
                              static_cast<long double>(std::max<Int>(cells(guess), 1));
    return std::max<Int>(1, static_cast<Int>(static_cast<long double>(kGuess) * scale));
  };
  Int anchor = fitting(FractionLattice(table, inputs.risk, kGuess));
  FractionLattice lattice(table, inputs.risk, anchor);
  while (cells(lattice) > kMostSumCells && anchor > 1) {
    anchor = anchor * 4 / 5;
    lattice = FractionLattice(table, inputs.risk, anchor);
  }
  std::vector<Ranges> lower, upper;
  BothAtOnce(
      [&] {
        lower = TrueRanges(OnLattice(table, inputs, lattice.deeper(), lattice.deeperStep()), counts,
                           stop);
      },
      [&] {
        upper = TrueRanges(OnLattice(table, inputs, lattice.shallower(), lattice.shallowerStep()),
                           counts, stop);
      });
  // e^x rounds within a unit or two in the last place: the ends move out
  // by a few.
  return Balances(counts, lower, upper, [](long double log, int end) {
    return elementary::Exp(log) * (1 + end * 4 * LDBL_EPSILON);
  });
}

}  // namespace

TableEquity ComputeTableEquity(const OutcomeTable& table, const CheckedTableInputs& inputs,
                               std::stop_token stop) {
  if (table.IsWinLoss()) {
    const std::vector<EquityPoint> exact = GameEquity(WinLossGame(table, inputs), stop);
    return {exact, exact};
  }
  const std::vector<Int> counts = EquityTrialCounts(inputs.trials, kEquityPoints);
  return inputs.sizing == Sizing::Fixed ? Fixed(table, inputs, counts, stop)
                                        : Fraction(table, inputs, counts, stop);
}

}  // namespace tumblestat
