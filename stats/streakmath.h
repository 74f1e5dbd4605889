// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Building blocks of the streak calculation, exposed for tests and benchmarks.
namespace tumblestat::streakmath {

// base^k by square-and-multiply from the lowest bit upward, every product
// rounded to long double: q^5 is 1*q, then q^2, q^4, then q*q^4.
long double PowInt(long double base, std::int32_t k);

// Narrows to double; throws FloatingPointError when a finite value overflows.
double StoreDouble(long double value);

// Nearest 64-bit integer, ties to even; throws FloatingPointError out of range.
std::int64_t RoundToInt64(double value);

// One step of the recurrence: t - m * x, formed in the extended format and
// stored as a double.
inline double NoRunStep(double t, double m, double x) {
  return static_cast<double>(static_cast<long double>(t) - static_cast<long double>(m) * x);
}

// True when no x in [lo, hi] can change t any more: the step is monotone in
// x (m >= 0), so t is final when both ends leave it as it is. A -0 is never
// final, since -0 - m * (-0) is +0.
bool NoRunIsFinal(double t, double m, double lo, double hi);

// One run length's recurrence for "no losing run of L or more in j trials":
// entry j = entry(j-1) - m * entry(j-L-1), from entries 0..L-1 = 1 and
// entry L = 1 - q^L.
struct NoRunJob {
  std::int32_t runLength = 0;   // L, 1 <= L <= trials
  double lossProb = 0;          // q, in [0, 1]
  double winProb = 0;           // p, in [0, 1]
  double noRunAfterTrials = 0;  // result: the recurrence's value after all trials
};

// Runs the recurrence of many jobs over the same number of trials. Every
// result equals the straightforward loop's (tests/support/norun_baseline.h)
// bit for bit; the speed comes from three things:
//  - Up to 16 jobs are stepped together, so their dependency chains overlap
//    (each step waits on the one before through a store and a load).
//  - A job stops as soon as its value can no longer change: when t - m * x
//    rounds back to t for the smallest and the largest value x it will still
//    read, it does so for every x in between (the step is monotone in x),
//    and the values read from then on stay in that range.
//  - While a job reads entries below L, which are all 1, it reads a shared
//    row of ones instead of a table of its own, and while every job does,
//    the step is a subtraction alone.
//  - A job's table is a ring as long as the look-back needs, so a job with
//    a long look-back reads and writes one stream of memory.
// A sweeper keeps its buffers from one call to the next.
class NoRunSweeper {
 public:
  // How often, in steps, a job looks at whether its value can still change:
  // a job runs at most this far past the point where it could have stopped.
  // (A job with a long look-back looks less often, so keeping its table
  // costs little.) Tests look far more often, to reach every stopping point.
  static constexpr std::int64_t kCheckInterval = 4096;

  explicit NoRunSweeper(std::int64_t checkInterval = kCheckInterval);
  void Sweep(std::span<NoRunJob> jobs, std::int32_t trials);

 private:
  struct Lane;
  void Start(Lane& lane, NoRunJob& job, std::int32_t trials);
  bool Settled(const Lane& lane) const;
  std::int64_t LookInterval(const Lane& lane) const;
  bool Advance(Lane& lane, std::int64_t steps);
  static std::int64_t StepsToNextEvent(const Lane& lane);
  static const double* OnesFor(const double* write);
  void RunSegment(std::span<Lane> lanes, std::int64_t steps);

  static constexpr std::size_t kMaxLanes = 16;
  std::int64_t checkInterval_;
  std::vector<double> scratch_;
  std::array<std::vector<double>, kMaxLanes> tables_;
};

// A convenience for one call.
void SweepNoRun(std::span<NoRunJob> jobs, std::int32_t trials);

}  // namespace tumblestat::streakmath
