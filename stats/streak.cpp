/*
 * Computes, for each losing-run length in a range, the expected number of runs at least that long
 * and the percent chance of seeing one. ComputeStreakRows cuts the range into batches and builds a
 * job for each length that fits in the trials. SweepNoRun then fills in each job's chance of no
 * such run by a recurrence, and MakeRow turns that into a row. Rows reach the callback in
 * increasing length, after their batch's sweep has finished.
 */
#include "stats/streak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "stats/streakmath.h"

namespace tumblestat {
namespace streakmath {

// Squares x once per bit of k and multiplies in the powers whose bit is set: for k = 6, x becomes
// q^2, result q^2, x q^4, result q^6. A negative k would never shift down to zero, so k must be 0
// or more.
long double PowInt(long double base, std::int32_t k) {
  if (k == 0) return 1;
  if (base == 0) return 0;
  long double result = 1;
  long double x = base;
  while (k != 0) {
    const bool bit = (k & 1) != 0;
    k >>= 1;
    if (bit) result *= x;
    if (!bit || k != 0) x *= x;
  }
  return result;
}

double StoreDouble(long double value) {
  const double stored = static_cast<double>(value);
  if (std::isinf(stored) && !std::isinf(value)) throw FloatingPointError("Floating point overflow");
  return stored;
}

std::int64_t RoundToInt64(double value) {
  const double rounded = std::nearbyint(value);
  // 2^63 is exact as a double; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  // Written as a negated range test so that NaN, which fails both comparisons, throws too.
  if (!(rounded >= -kLimit && rounded < kLimit)) {
    throw FloatingPointError("Invalid floating point operation");
  }
  return static_cast<std::int64_t>(rounded);
}

namespace {

// Entry j = entry(j-1) - m * entry(j-L-1). The ring holds L+1 entries, so the
// slot about to be overwritten is exactly the one L+1 places back.
struct Lane {
  std::int32_t runLength;
  double m;
  double last;
  // Not owned: points at this lane's runLength + 1 entries inside the vector in SweepNoRun, which
  // must not be resized while lanes are in use.
  double* ring;
  std::int32_t slot;
};

// Seeds entries 0 to L-1 with 1, since fewer than L trials cannot hold a run of L, and entry L
// with 1 - q^L. With q = 0.5 and L = 2 the ring starts as 1, 1, 0.75 and m is 0.125.
Lane StartLane(const NoRunJob& job, double* ring) {
  const long double qL = PowInt(job.lossProb, job.runLength);
  std::fill(ring, ring + job.runLength, 1.0);
  const double first = StoreDouble(1.0L - qL);
  ring[job.runLength] = first;
  return Lane{job.runLength, StoreDouble(qL * job.winProb), first, ring, 0};
}

inline void Step(Lane& lane) {
  double& oldest = lane.ring[lane.slot];
  const long double next =
      static_cast<long double>(lane.last) - static_cast<long double>(lane.m) * oldest;
  // The old entry has already been used in next, so its slot can now take the new one.
  lane.last = oldest = static_cast<double>(next);
  if (++lane.slot > lane.runLength) lane.slot = 0;
}

constexpr std::size_t kLanes = 8;

}  // namespace

// Every job needs runLength <= trials: a negative step count would make shared negative, and the
// catch-up loop would then run the other lanes too far.
void SweepNoRun(std::span<NoRunJob> jobs, std::int32_t trials) {
  std::vector<double> rings;
  for (std::size_t first = 0; first < jobs.size(); first += kLanes) {
    const std::size_t count = std::min(kLanes, jobs.size() - first);
    std::size_t ringSize = 0;
    for (std::size_t k = 0; k < count; ++k) ringSize += jobs[first + k].runLength + 1;
    rings.assign(ringSize, 0.0);

    std::array<Lane, kLanes> lanes{};
    std::array<std::int32_t, kLanes> steps{};
    double* ring = rings.data();
    for (std::size_t k = 0; k < count; ++k) {
      lanes[k] = StartLane(jobs[first + k], ring);
      ring += jobs[first + k].runLength + 1;
      // The lane already stands at entry L, so trials - L steps bring it to entry trials.
      steps[k] = trials - jobs[first + k].runLength;
    }
    const std::int32_t shared = *std::min_element(steps.begin(), steps.begin() + count);
    if (count == kLanes) {
      for (std::int32_t j = 0; j < shared; ++j) {
        for (std::size_t k = 0; k < kLanes; ++k) Step(lanes[k]);
      }
    } else {
      for (std::int32_t j = 0; j < shared; ++j) {
        for (std::size_t k = 0; k < count; ++k) Step(lanes[k]);
      }
    }
    // Shorter runs need more steps, so each lane finishes its remainder alone.
    for (std::size_t k = 0; k < count; ++k) {
      for (std::int32_t j = shared; j < steps[k]; ++j) Step(lanes[k]);
      jobs[first + k].noRunAfterTrials = lanes[k].last;
    }
  }
}

}  // namespace streakmath

namespace {

using namespace streakmath;

StreakRow MakeRow(std::int32_t runLength, std::int32_t trials, double p, double q,
                  const NoRunJob* job) {
  StreakRow row;
  row.runLength = runLength;
  if (runLength > trials) return row;  // no run that long fits: E = 0, P = 0

  const long double qL = PowInt(q, runLength);
  // For 3 trials, L = 2 and p = q = 0.5 this gives 0.25 * (1 * 0.5 + 1) = 0.375.
  row.expected = runLength == trials
                     ? StoreDouble(qL)
                     : StoreDouble(qL * (static_cast<long double>(trials - runLength) * p + 1));
  row.expectedRounded = RoundToInt64(row.expected);
  row.probability = (1.0L - job->noRunAfterTrials) * 100;
  return row;
}

// Rows are computed a handful at a time so the sweep can overlap their work.
constexpr std::int32_t kRowsPerBatch = 32;

}  // namespace

void ComputeStreakRows(const CheckedStreakInputs& inputs,
                       const std::function<void(const StreakRow&)>& onRow) {
  const double p = inputs.series().p();
  const double q = inputs.series().q();
  const std::int32_t trials = inputs.series().trials();
  const std::int32_t minLength = inputs.minRunLength();
  const std::int32_t maxLength = inputs.maxRunLength();

  std::vector<NoRunJob> jobs;
  for (std::int32_t first = minLength; first <= maxLength; first += kRowsPerBatch) {
    const std::int32_t last = std::min(maxLength, first + kRowsPerBatch - 1);
    jobs.clear();
    for (std::int32_t L = first; L <= std::min(last, trials); ++L) jobs.push_back({L, q, p, 0});
    SweepNoRun(jobs, trials);
    for (std::int32_t L = first; L <= last; ++L) {
      // Jobs start at first and stop at trials, so L - first finds the matching one; longer
      // lengths get null, which MakeRow returns before reading.
      const NoRunJob* job = L <= trials ? &jobs[L - first] : nullptr;
      onRow(MakeRow(L, trials, p, q, job));
    }
  }
}

}  // namespace tumblestat
