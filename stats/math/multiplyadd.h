// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

// into[i] += from[i] x chance for i < count, over arrays that never
// overlap: the inner loop of every chain on a lattice. Element by element,
// so its bits do not depend on the vector registers it runs in; doubles
// take the widest the machine has (no fused multiply-add, which would
// round once where the others round twice).
namespace tumblestat {

void MultiplyAdd(const double* __restrict from, double* __restrict into, std::size_t count,
                 double chance);
void MultiplyAdd(const long double* __restrict from, long double* __restrict into,
                 std::size_t count, long double chance);

}  // namespace tumblestat
