// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/multiplyadd.h"

namespace tumblestat {

// A copy for machines with 256-bit registers, chosen as the program
// starts, where the loader can choose (GCC on Linux).
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void MultiplyAdd(const double* __restrict from, double* __restrict into, std::size_t count,
                 double chance) {
  for (std::size_t i = 0; i < count; ++i) into[i] += from[i] * chance;
}

void MultiplyAdd(const long double* __restrict from, long double* __restrict into,
                 std::size_t count, long double chance) {
  for (std::size_t i = 0; i < count; ++i) into[i] += from[i] * chance;
}

}  // namespace tumblestat
