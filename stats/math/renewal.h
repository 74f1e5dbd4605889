// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

// The n-th term of a renewal: with u(0) = 1 and u(k) = sum_{m >= 1} ret(m)
// u(k - m), the sum over j of u(j) surv(n - j); that is, the coefficient of
// z^n in S(z) / (1 - R(z)) for the generating functions of surv and ret.
// Both sequences are probabilities with sum of ret at most 1 and surv at
// most 1 term by term; entries past the vectors' ends are 0.
namespace tumblestat::renewal {

// Directly, in about n * size(ret) multiplications. Each u(k) is a sum of
// non-negative products: within k 2^-63 relative.
long double Direct(const std::vector<long double>& ret, const std::vector<long double>& surv,
                   std::int64_t n);

// From the generating function on a circle of radius rho < 1 (Abate and
// Whitt's inversion of generating functions): the coefficient is
// rho^-n (1/N) sum_j F(rho w^j) w^-jn over the N-th roots of unity w, with
// F = S / (1 - R) evaluated by one fast Fourier transform of ret and surv,
// scaled by rho^m, in N log N operations (N >= 2 (n + 1), a power of two).
// Two errors, balanced by the choice of rho (renewal.cpp): the sum also
// holds the coefficients n + N, n + 2N, ... times rho^N, rho^2N, ..., and
// the transform's rounding is magnified by rho^-n. Where the coefficients
// are probabilities of staying short of a depth (non-increasing), both stay
// below about 1e-11; against the direct sum the largest difference found
// was 8e-12 (n 32000, where N is closest to 2n).
long double ByTransform(const std::vector<long double>& ret, const std::vector<long double>& surv,
                        std::int64_t n);

// Direct where it is cheaper, by transform otherwise.
long double Term(const std::vector<long double>& ret, const std::vector<long double>& surv,
                 std::int64_t n);

}  // namespace tumblestat::renewal
