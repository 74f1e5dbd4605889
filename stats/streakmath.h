#pragma once

#include <cstdint>
#include <span>

// Building blocks of the streak calculation, exposed for tests and benchmarks.
namespace tumblestat::streakmath {

// base^k by square-and-multiply from the lowest bit upward, every product
// rounded to long double: q^5 is 1*q, then q^2, q^4, then q*q^4.
long double PowInt(long double base, std::int32_t k);

// Narrows to double; throws FloatingPointError when a finite value overflows.
double StoreDouble(long double value);

// Nearest 64-bit integer, ties to even; throws FloatingPointError out of range.
std::int64_t RoundToInt64(double value);

// One run length's recurrence for "no losing run of L or more in j trials".
struct NoRunJob {
  std::int32_t runLength = 0;   // L, 1 <= L <= trials
  double lossProb = 0;          // q
  double winProb = 0;           // p
  double noRunAfterTrials = 0;  // result: the recurrence's value after all trials
};

// Runs every job over `trials` trials. Jobs are swept together so their
// dependency chains overlap; each result equals the one-at-a-time loop bit for bit.
void SweepNoRun(std::span<NoRunJob> jobs, std::int32_t trials);

}  // namespace tumblestat::streakmath
