// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tumblestat {

// What the caps on one computation's work are multiplied by. A fuzzing build
// (FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION, libFuzzer's convention) runs
// every loop a hundred times slower under its instrumentation, so there the
// caps are a thousandth: an input then takes a fraction of the fuzzer's
// timeout, and the paths where the work runs out are reached as well.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr long double kWorkScale = 1e-3L;
#else
inline constexpr long double kWorkScale = 1;
#endif

}  // namespace tumblestat
