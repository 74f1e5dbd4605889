// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The discrete Fourier transform of a power of two times 1, 3 or 5, in
// doubles or in the 80-bit format, on roots of unity taken from the
// library's own cos and sin (not by recurrence, which would pile up
// rounding).
namespace tumblestat::fourier {

template <class Real>
struct Complex {
  Real re, im;
};

// cos and sin of 2 pi k / N for k < N / 2, kept per N once asked for;
// and the same rounded to doubles, for the transform in doubles.
struct Roots {
  std::vector<long double> cos, sin;
  std::vector<double> cosDouble, sinDouble;
};
std::shared_ptr<const Roots> RootsFor(std::size_t N);

// The least such length, with a power of two of at least 2, that is
// `count` or more: never more than a third past it.
std::size_t LengthAtLeast(std::size_t count);

// X_j = sum_m x_m exp(-2 pi i j m / N), in place; N = x.size(), such a
// length, and `roots` those of N. A power of two's odd part is transformed
// last, after the power-of-two runs (as for a power of two alone, in pairs
// of levels).
void Transform(std::vector<Complex<long double>>& x, const Roots& roots);
void Transform(std::vector<Complex<double>>& x, const Roots& roots);

}  // namespace tumblestat::fourier
