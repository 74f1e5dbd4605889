// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

// The inner loops of the chains, over arrays that never overlap. Each is
// element by element (or in four running sums in a fixed order), so its
// bits do not depend on the vector registers it runs in; on doubles it
// takes the widest the machine has (no fused multiply-add, which would
// round once where the others round twice).
namespace tumblestat {

// into[i] += from[i] x chance for i < count: every chain on a lattice.
void MultiplyAdd(const double* __restrict from, double* __restrict into, std::size_t count,
                 double chance);
void MultiplyAdd(const long double* __restrict from, long double* __restrict into,
                 std::size_t count, long double chance);

// into[i] += from[k][i] x chance[k] for k = 0, 1, 2, 3 in turn, i < count:
// four MultiplyAdds in one pass over `into`, with the same bits.
void MultiplyAddFour(const double* const from[4], double* __restrict into, std::size_t count,
                     const double chance[4]);
void MultiplyAddFour(const long double* const from[4], long double* __restrict into,
                     std::size_t count, const long double chance[4]);

// The same for eight: a gather's groups of moves (gather.h; a move of
// chance 0 adds nothing, which fills a group short of four or eight).
void MultiplyAddEight(const double* const from[8], double* __restrict into, std::size_t count,
                      const double chance[8]);
void MultiplyAddEight(const long double* const from[8], long double* __restrict into,
                      std::size_t count, const long double chance[8]);

// into[i] += from[i] for i < count: a gather's sums of its groups.
void Add(const double* __restrict from, double* __restrict into, std::size_t count);
void Add(const long double* __restrict from, long double* __restrict into, std::size_t count);

// out[i] = q in[i] + p in[i - 1] for 1 <= i < count: a trial of the
// drawdown's excursion band (a loss keeps the win count, a win adds one).
void BinomialStep(const double* __restrict in, double* __restrict out, std::size_t count, double p,
                  double q);
void BinomialStep(const long double* __restrict in, long double* __restrict out, std::size_t count,
                  long double p, long double q);

// part[k] += x[16 j + k] for every whole sixteen of the count, and the
// rest into part[0]: the drawdown band's sums. Sixteen running sums keep a
// vector unit's adders busy where four wait on one another.
constexpr std::size_t kSumLanes = 16;
void SumInSixteens(const double* __restrict x, std::size_t count, double part[kSumLanes]);
void SumInSixteens(const long double* __restrict x, std::size_t count, long double part[kSumLanes]);
// BinomialStep, and SumInSixteens of `in`, in one call while the band is
// at hand: its sum as it stood before the step.
void BinomialStepSummingIn(const double* __restrict in, double* __restrict out, std::size_t count,
                           double p, double q, double part[kSumLanes]);
void BinomialStepSummingIn(const long double* __restrict in, long double* __restrict out,
                           std::size_t count, long double p, long double q,
                           long double part[kSumLanes]);
// The sixteen sums added in a fixed order, in their own format: pairs,
// then pairs of those.
long double SixteenSum(const double part[kSumLanes]);
long double SixteenSum(const long double part[kSumLanes]);

// part[k] += x[4 j + k] for every whole four of the count, and the one to
// three left over into part[0]: the sums of the drawdown's band and of the
// challenge's chain.
void SumInFours(const double* __restrict x, std::size_t count, double part[4]);
void SumInFours(const long double* __restrict x, std::size_t count, long double part[4]);

}  // namespace tumblestat
