// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

// The n-th term of a renewal: with u(0) = 1 and u(k) = sum_{m >= 1} ret(m)
// u(k - m), the sum over j of u(j) surv(n - j); that is, the coefficient of
// z^n in S(z) / (1 - R(z)) for the generating functions of surv and ret.
// Both sequences are probabilities with sum of ret at most 1 and surv at
// most 1 term by term; entries past the vectors' ends are 0.
namespace tumblestat::renewal {

// The term, and a bound on its error (see each way below).
struct Result {
  long double value = 0;
  long double error = 0;
  // About how many multiplications it took: for budgets of work, the same
  // on every machine.
  long double work = 0;
};

// Directly, in about n * size(ret) multiplications. Each u(k) is a sum of
// non-negative products: within (size(ret) + 1) k 2^-64 relative.
long double Direct(const std::vector<long double>& ret, const std::vector<long double>& surv,
                   std::int64_t n, std::int64_t uEnd = -1);

// From the generating function on a circle of radius rho < 1 (Abate and
// Whitt's inversion of generating functions): the coefficient is
// rho^-n (1/N) sum_j F(rho w^j) w^-jn over the N-th roots of unity w, with
// F = S / (1 - R) evaluated by one fast Fourier transform of ret and surv,
// scaled by rho^m, in N log N operations (N >= 2 (n + 1), a power of two
// times 1, 3 or 5, so n / N <= 1/2), with rho^N = 10^-A and
// A = 17 / (1 + n / N) >= 11.3.
// Its error has two parts:
//  - Aliasing, proven: the sum also holds the coefficients n + kN, k >= 1,
//    times rho^kN. Where they are probabilities of staying short of a
//    depth, they are at most the n-th and at most 1, so together at most
//    rho^N / (1 - rho^N) = 10^-A / (1 - 10^-A) <= 5.1e-12.
//  - Rounding, argued and measured, not proven: the transform's outputs
//    carry errors of about log2(N) 2^-64 times the sum of its inputs
//    (1 + the sum of surv), magnified by rho^-n = 10^(A n / N) <= 10^(A/2)
//    and, where 1 - R is small (near j = 0), by 1 / |1 - R|; A balances the
//    magnified rounding, about 1e-17 10^(A n / N), against the aliasing.
//    A bound that can be proven by the usual norm-wise analysis of the
//    transform is far above any use (1e-3 and more), so this part is held
//    to measurement: against a 113-bit direct computation at 1,000, 5,000,
//    10,000, 12,000, 95,000 and 100,000 trials
//    (tests/stats/data/drawdown_wide.tsv) the whole drawdown is within
//    6.4e-12, and against the direct sum here within
//    8e-12 (n 32000, where N is closest to 2n). The transform is held to
//    kTransformError, four times that, and a value that lies within it of
//    a level that decides a figure is computed again by PreciseTerm, whose
//    error is proven.
long double ByTransform(const std::vector<long double>& ret, const std::vector<long double>& surv,
                        std::int64_t n);
// The error the transform is held to (see above).
constexpr long double kTransformError = 2.5e-11L;

// From the pole of S / (1 - R) nearest the origin, where the series is
// long enough past the excursions' length that it decides the term: with
// z1 > 0 the zero of 1 - R(z) nearest 0 (R has non-negative
// coefficients, so no other lies as near),
//   term = S(z1) / (R'(z1) z1^(n+1)) + (1 / 2 pi i) (integral over |z| = r
//          of S(z) z^(-n-1) / (1 - R(z)) dz)
// for any r past z1 with no other zero of 1 - R within it, and the
// integral is at most r^-n S(r) / min |1 - R| on that circle (Cauchy).
// Every part of that is proven, the transform's rounding taken at two
// hundred times its usual bound (Higham's, for a radix-2 transform):
//  - z1 is bracketed beyond doubt: 1 - R(1) is summed to far below one
//    rounding (a two-part sum), R(z) - R(1) as a sum of terms of one sign
//    with its error bound, and each factor of the residue rises with z, so
//    the residue lies between its values at the bracket's ends;
//  - that z1 is the only zero within |z| = r is the winding number of
//    1 - R about 0 on the circle, from samples of R (one transform in
//    doubles): each sample stays further from 0 than R can move between two
//    samples (|R'| <= R'(r)) plus a generous bound on its rounding, so the
//    polygon of samples winds as the circle's image does, and that margin
//    bounds min |1 - R| from below.
// Nothing is given where the bound on the integral is not below
// `tolerance`: short series, excursions about as long as the series (no
// edge), or a circle that would reach the truncated R's own zeros. The
// error given is the bracket's half-width (some 10^-17 relative), that
// bound and the last rounding. It costs a few sums over ret, most of them
// in doubles, and a transform in doubles of the length the sampling needs
// (a small share of n), in place of one of twice the trials in 80 bits.
std::optional<Result> ByPole(const std::vector<long double>& ret,
                             const std::vector<long double>& surv, std::int64_t n,
                             long double tolerance);

// By the pole where that decides it, else directly where that takes less
// work than the transform (DirectWork: the fewer peaks late, the less), by
// transform otherwise. With `uEnd`, u(k) is taken as 0 for k > uEnd (the
// caller bounds what that leaves out); the transform then covers only the
// uEnd + 1 terms that remain, with surv's last uEnd + 1.
Result Term(const std::vector<long double>& ret, const std::vector<long double>& surv,
            std::int64_t n, std::int64_t uEnd);
// Directly, with compensated sums: within 4 (n + 1) roundings of the
// 80-bit format, relative, proven; about DirectWork multiplications, slow
// where excursions are long. Throws Cancelled soon after `stop` is asked.
Result DirectTerm(const std::vector<long double>& ret, const std::vector<long double>& surv,
                  std::int64_t n, std::int64_t uEnd, const std::stop_token& stop = {});
long double DirectWork(std::size_t retSize, std::int64_t n, std::int64_t uEnd);

// For deciding a value the others leave too close to a level: by the pole
// where that decides it (its error far below the direct sum's), else
// directly where that takes at most `budget` multiplications; nothing
// where neither can.
std::optional<Result> PreciseTerm(const std::vector<long double>& ret,
                                  const std::vector<long double>& surv, std::int64_t n,
                                  std::int64_t uEnd, long double budget,
                                  const std::stop_token& stop = {});

}  // namespace tumblestat::renewal
