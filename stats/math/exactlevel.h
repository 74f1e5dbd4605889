// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Exact answers for the rare inputs where rounded arithmetic cannot decide:
// whether P(longest losing run <= L) reaches a confidence level when the two
// agree to the last digits the 80-bit format holds (W 99 and one trial:
// P(longest <= 0) is exactly 0.99). The inputs are taken as the decimals the
// user typed and the probability is formed in integers.
namespace tumblestat::exactlevel {

// A decimal a / 10^scale.
struct Decimal {
  std::string digits;  // a, without sign or leading zeros ("0" for zero)
  int scale = 0;
};

// The shortest decimal that reads back as `value` (non-negative, finite).
Decimal ShortestDecimal(long double value);

// The largest trial count the exact check takes on; beyond it the numbers
// grow past what is cheap, and the rounded answer stands.
constexpr std::int32_t kMostTrials = 400;

// Whether P(no losing run of `runLength` or more in `trials` trials) >= level,
// with W in percent; nothing when `trials` exceeds kMostTrials.
std::optional<bool> NoRunReaches(const Decimal& winPercent, std::int32_t trials,
                                 std::int32_t runLength, const Decimal& level);

// Whether P(Binomial(k, W / 100) <= w) >= percent / 100, in integers of
// about k log2(10^(digits + 2)) bits: O(w) big-integer steps, each linear
// in that size, so seconds at k = 100000. For the rare near-ties that the
// rounded distribution cannot settle. Nothing where W / 100 has more than
// 19 digits.
std::optional<bool> BinomialCdfReaches(const Decimal& winPercent, std::int64_t k, std::int64_t w,
                                       int percent);

}  // namespace tumblestat::exactlevel
