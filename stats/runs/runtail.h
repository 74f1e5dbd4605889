// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

// P(a losing run of L or more in n trials) to full relative precision however
// small it is, and its complement as closely as the Accuracy paragraph says.
//
// Accuracy
//   What: for n trials each lost with probability q = 1 - p and a run length
//   L, atLeast = P(one or more losing runs of L or more) and none = 1 - atLeast.
//   Inputs: both methods are exact only for p + q = 1, and where wins are
//   rare a small `none` moves by far more than 1e-14 of itself when q moves
//   by its last bit. So the smaller of p and q is taken as given and the
//   larger as 1 minus it, in the 113-bit format where the compiler has it
//   (exact there), and q^L is formed in it from the power at the nearest
//   multiple of 64 below L, so that its bits depend on L alone.
//   Method: for each L, the first that applies of
//    0. 1 and 0, where a bound puts none below 1e-340 (1e-13 for the report;
//       1e-15 where wins are rare, p (L + 1) < 1, see Error):
//       none <= exp(-max(q^L floor(n / L), p q^L (n - L))), and no more than
//       the Chernoff bound on the wins needed to break every run of L;
//    1. a closed form, the alternating sum over the number of runs that fit
//       (generating function (1 - q^L z^L) / (1 - z + p q^L z^(L+1))), taken
//       only when its rounding error, bounded term by term including the
//       error of p q^L itself, is below 1e-14 of atLeast and of none. That
//       holds where runs of L are rare (few terms, small ones) or where at
//       most a few runs fit in n trials. Where it fails in the 80-bit format
//       it is summed again in the 113-bit one (where the compiler has it),
//       if its K^2 / 3 + 6 K multiplications for K terms cost less than the
//       recurrence: the terms may then cancel down to 1e-16 of the value, so
//       rare wins with runs thousands of trials long need a few dozen terms,
//       not n recurrence steps;
//    2. the recurrence none(j) = none(j-1) - m none(j-L-1), m = p q^L, run in
//       the 80-bit format, with atLeast accumulated from its increments
//       m none(j-L-1), all positive, so neither loses relative precision to
//       a subtraction from 1. A length stops early once none has fallen
//       below 1e-340 (it is then reported as 0) or, when only atLeast is
//       asked for, once what is left to add is below 1e-17 of it.
//       The recurrence has a spurious root q besides the true decay rate x1
//       (it cancels in the generating function). Where p (L + 1) < 1, q is
//       the larger, and a rounding error grows against the true solution
//       by q / x1 a step; there the running entry is summed afresh, before
//       that can reach tenfold, from the L entries before it:
//       none(j) = p sum over i < L of q^i none(j-1-i), all terms positive.
//   Error: for p and q as given (80-bit values of the decimal input),
//   atLeast within 1e-14 relative (closed form: by its bound; recurrence:
//   about 5e-20 relative a step, all additions of positive terms); `none`
//   too (measured within 3e-15 of the reference). One exception, for
//   speed: where wins are rare (p (L + 1) < 1) a `none` below 1e-14 is
//   taken from the report's way (the recurrence stopped once atLeast is
//   settled, or the closed form held to that), which keeps it to 1e-15
//   absolute: the whole way, for each of thousands of lengths, takes
//   seconds. atLeast is then above 1/e and keeps its precision.
//   Against the decimal input, rounding W to 80 bits adds up to about 3e-14
//   more in the deep lower tail (q^L for W near 100: up to 3e-13). The
//   tests hold every figure to 1e-12 of a 60-digit reference
//   (tests/support/make_reference.py, tests/stats/accuracy_test.cpp).
namespace tumblestat {

struct RunTail {
  long double atLeast = 0;
  long double none = 1;
};

enum class TailNeed {
  AtLeast,  // `none` only to within 1e-13 absolute: the report
  Both,     // `none` as the Accuracy paragraph says: the distribution
};

// One tail per length first..last (1 <= first <= last <= trials), in order.
std::vector<RunTail> ComputeRunTails(long double p, long double q, std::int32_t trials,
                                     std::int32_t first, std::int32_t last, TailNeed need);

namespace runtail {

// The closed form alone, for tests: false where its bound is not met for
// what `need` asks (`none` relatively only where the recurrence could too).
bool ClosedFormTail(long double p, long double q, std::int32_t L, std::int32_t trials, RunTail& out,
                    TailNeed need = TailNeed::Both);

// The recurrence alone, for tests.
RunTail RecurrenceTail(long double p, long double q, std::int32_t L, std::int32_t trials,
                       TailNeed need);

}  // namespace runtail
}  // namespace tumblestat
