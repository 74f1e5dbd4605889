// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The no-run recurrence of many run lengths at once; see NoRunSweeper in
// streakmath.h for what makes it fast and why it stays exact.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "stats/streakmath.h"

namespace tumblestat::streakmath {
namespace {

// The longest run of steps between two looks at the lanes; also the length
// of the shared row of ones.
constexpr std::int32_t kMaxSegment = 4096;

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// `steps` steps of N jobs, entry k of each from entry k-1 and its look-back
// entry. Each lane is its own dependency chain, so the N chains overlap; N
// is a constant so the compiler unrolls the lanes and keeps the loop to a
// load, a multiply, a subtract and a store per step (about two cycles on
// the x87 unit, which the extended format needs).
template <int N>
void StepLanes(double* const* write, const double* const* read, const double* m,
               std::int32_t steps) {
  for (std::int32_t k = 0; k < steps; ++k) {
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) write[i][k] = NoRunStep(write[i][k - 1], m[i], read[i][k]);
  }
}

// The same while every lane reads 1: m * 1 is m exactly, so the step is a
// subtraction alone, with no look-back entry to load.
template <int N>
void StepLanesReadingOnes(double* const* write, const double* const*, const double* m,
                          std::int32_t steps) {
  for (std::int32_t k = 0; k < steps; ++k) {
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
      write[i][k] = static_cast<double>(static_cast<long double>(write[i][k - 1]) - m[i]);
    }
  }
}

using LaneStepper = void (*)(double* const*, const double* const*, const double*, std::int32_t);

template <std::size_t... N>
constexpr std::array<LaneStepper, sizeof...(N)> Steppers(std::index_sequence<N...>) {
  return {&StepLanes<static_cast<int>(N) + 1>...};
}

template <std::size_t... N>
constexpr std::array<LaneStepper, sizeof...(N)> SteppersReadingOnes(std::index_sequence<N...>) {
  return {&StepLanesReadingOnes<static_cast<int>(N) + 1>...};
}

}  // namespace

bool NoRunIsFinal(double t, double m, double lo, double hi) {
  if (SameBits(t, -0.0)) return false;
  return SameBits(NoRunStep(t, m, lo), t) && SameBits(NoRunStep(t, m, hi), t);
}

// A job's table is a ring: entry j sits in slot j mod R, where R is a
// multiple of L + 1 (the look-back distance) and at least kShortestRing long.
//  - A long look-back has R = L + 1: each step reads the slot it then
//    overwrites, so the job touches one stream of memory, however long.
//  - A short one has a longer ring, so that it wraps rarely, and the ring is
//    preceded by a copy of its last L + 1 slots (refreshed at every wrap):
//    the look-back entry is then always L + 1 slots behind.
// The slot before slot 0 always holds the entry before it. A job whose every
// step reads 1 keeps only that: its ring just bounds the stretch between
// two looks.
struct NoRunSweeper::Lane {
  NoRunJob* job = nullptr;  // none: the lane is free
  std::vector<double>* table = nullptr;
  double* base = nullptr;  // where the table starts in `table`
  std::size_t index = 0;   // which lane this is
  double m = 0;
  std::int64_t lookBack = 0;  // L + 1
  std::int64_t stepsLeft = 0;
  std::int64_t onesLeft = 0;  // steps that still read entries below L, all 1
  bool keepsHistory = false;  // false when every step of the job reads 1
  std::int64_t ringSize = 0;
  std::int64_t copied = 0;     // slots copied in front of the ring
  std::int64_t readShift = 0;  // where the look-back entry is, from the slot written
  std::int64_t slot = 0;       // where the next entry goes
  std::int64_t untilLook = 0;  // steps until the job is looked at again

  double* Slot(std::int64_t s) const { return base + copied + s; }
  double Last() const { return *Slot(slot - 1); }
};

namespace {

constexpr std::int64_t kShortestRing = 2048;
// From this look-back on, the ring is exactly L + 1 long.
constexpr std::int64_t kSameSlotFrom = 512;

// Jobs of at most this many steps run on their own, straight through.
constexpr std::int64_t kShortJob = 64;

// Each lane's table starts at its own place within a 4 KiB page. Lanes that
// run in step would otherwise store and load at addresses equal in their
// low 12 bits, which the processor takes for a dependency (4K aliasing) and
// which made the sweep several times slower.
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kLaneSpread = kPage / 16;

double* SpreadStart(std::vector<double>& table, std::size_t lane) {
  const auto at = reinterpret_cast<std::uintptr_t>(table.data());
  const std::uintptr_t wanted = lane * kLaneSpread % kPage;
  return table.data() + (wanted - at % kPage + kPage) % kPage / sizeof(double);
}

}  // namespace

NoRunSweeper::NoRunSweeper(std::int64_t checkInterval)
    : checkInterval_(std::max<std::int64_t>(1, checkInterval)) {}

// Sets a job going in `lane`, or finishes it at once when its first value
// is already its last. Leaves the lane free in that case.
void NoRunSweeper::Start(Lane& lane, NoRunJob& job, std::int32_t trials) {
  const std::int32_t L = job.runLength;
  const long double qL = PowInt(job.lossProb, L);
  const double first = StoreDouble(1.0L - qL);
  const double m = StoreDouble(qL * job.winProb);
  const std::int64_t steps = trials - L;
  // Entries 0..L-1 are 1 and entry L is `first`: every x lies in [first, 1].
  if (steps == 0 || NoRunIsFinal(first, m, first, 1.0)) {
    job.noRunAfterTrials = first;
    return;
  }
  // A job this short costs less on its own than the lane's bookkeeping.
  if (steps <= kShortJob) {
    if (steps <= L) {
      double t = first;
      for (std::int64_t k = 0; k < steps; ++k) t = NoRunStep(t, m, 1.0);
      job.noRunAfterTrials = t;
    } else {
      std::array<double, 2 * kShortJob + 1> table;  // L < steps, so trials <= 2 * kShortJob
      std::fill_n(table.begin(), L, 1.0);
      table[L] = first;
      for (std::int64_t j = L + 1; j <= trials; ++j) {
        table[j] = NoRunStep(table[j - 1], m, table[j - L - 1]);
      }
      job.noRunAfterTrials = table[trials];
    }
    return;
  }
  lane.job = &job;
  lane.m = m;
  lane.lookBack = std::int64_t{L} + 1;
  lane.stepsLeft = steps;
  lane.keepsHistory = steps > L;
  if (lane.keepsHistory) {
    // Entry L (first) is in slot L; the first step writes entry L + 1.
    lane.onesLeft = L;
    // A long look-back wraps rarely enough as it is. A short one gets a
    // longer ring, though no longer than the job needs, so short series
    // stay cheap to set up.
    const std::int64_t shortest =
        lane.lookBack >= kSameSlotFrom ? 0 : std::min(kShortestRing, steps + lane.lookBack);
    lane.ringSize =
        lane.lookBack * std::max<std::int64_t>(1, (shortest + lane.lookBack - 1) / lane.lookBack);
    const bool sameSlot = lane.ringSize == lane.lookBack;
    lane.copied = sameSlot ? 1 : lane.lookBack;
    lane.readShift = sameSlot ? 0 : -lane.lookBack;
    lane.slot = lane.lookBack % lane.ringSize;
    lane.untilLook = L + LookInterval(lane);
  } else {
    lane.onesLeft = steps;
    lane.ringSize = std::min(steps, checkInterval_);
    lane.copied = 1;
    lane.readShift = 0;  // unused: every step reads 1
    lane.slot = 0;
    lane.untilLook = lane.ringSize;
  }
  const auto size = static_cast<std::size_t>(lane.copied + lane.ringSize) + kPage / sizeof(double);
  if (lane.table->size() < size) lane.table->resize(size);
  lane.base = SpreadStart(*lane.table, lane.index);
  if (lane.keepsHistory) *lane.Slot(L) = first;
  if (lane.slot == 0) *lane.Slot(-1) = first;
}

// Steps between two looks at a job that keeps its history. Each look reads
// the L + 1 entries still to be read, so a long look-back is looked at
// less often.
std::int64_t NoRunSweeper::LookInterval(const Lane& lane) const {
  return std::max(checkInterval_, 8 * lane.lookBack);
}

// True when the job's value can no longer change: looked at across the
// entries it will still read, the last L + 1 (with the 1s it has yet to read).
bool NoRunSweeper::Settled(const Lane& lane) const {
  const double t = lane.Last();
  if (!lane.keepsHistory) return NoRunIsFinal(t, lane.m, 1.0, 1.0);
  double lo = lane.onesLeft > 0 ? 1.0 : t, hi = lo;
  const auto take = [&](std::int64_t from, std::int64_t to) {
    if (from >= to) return;
    const auto [a, b] = std::minmax_element(lane.Slot(from), lane.Slot(to));
    lo = std::min(lo, *a);
    hi = std::max(hi, *b);
  };
  // The entries from L on are in the ring, just before `slot`.
  const std::int64_t first = lane.slot - (lane.lookBack - lane.onesLeft);
  if (first >= 0) {
    take(first, lane.slot);
  } else {
    take(0, lane.slot);
    take(lane.ringSize + first, lane.ringSize);
  }
  return NoRunIsFinal(t, lane.m, lo, hi);
}

// Accounts for `steps` steps just run. Returns false when the job is done
// (its result stored), true when it goes on.
bool NoRunSweeper::Advance(Lane& lane, std::int64_t steps) {
  lane.slot += steps;
  lane.stepsLeft -= steps;
  lane.onesLeft = std::max<std::int64_t>(0, lane.onesLeft - steps);
  lane.untilLook -= steps;
  if (lane.stepsLeft == 0 || (lane.untilLook == 0 && Settled(lane))) {
    lane.job->noRunAfterTrials = lane.Last();
    return false;
  }
  if (lane.untilLook == 0) {
    lane.untilLook = lane.keepsHistory ? LookInterval(lane) : lane.ringSize;
  }
  if (lane.slot == lane.ringSize) {
    std::copy(lane.Slot(lane.ringSize - lane.copied), lane.Slot(lane.ringSize),
              lane.Slot(-lane.copied));
    lane.slot = 0;
  }
  return true;
}

// Steps every lane can take before something changes for one of them.
std::int64_t NoRunSweeper::StepsToNextEvent(const Lane& lane) {
  std::int64_t steps = std::min({lane.stepsLeft, lane.untilLook, lane.ringSize - lane.slot});
  if (lane.onesLeft > 0) steps = std::min(steps, lane.onesLeft);
  return steps;
}

// A run of ones whose address is half a page away from `write` in its low
// 12 bits, so that reading it never looks like reading what a lane has just
// stored.
const double* NoRunSweeper::OnesFor(const double* write) {
  static const std::vector<double> ones(kMaxSegment + kPage / sizeof(double), 1.0);
  const auto from = reinterpret_cast<std::uintptr_t>(ones.data());
  const auto wanted = (reinterpret_cast<std::uintptr_t>(write) + kPage / 2) % kPage;
  return ones.data() + (wanted - from % kPage + kPage) % kPage / sizeof(double);
}

void NoRunSweeper::RunSegment(std::span<Lane> lanes, std::int64_t steps) {
  static constexpr auto kSteppers = Steppers(std::make_index_sequence<kMaxLanes>());
  static constexpr auto kSteppersReadingOnes =
      SteppersReadingOnes(std::make_index_sequence<kMaxLanes>());
  std::array<double*, kMaxLanes> write{};
  std::array<const double*, kMaxLanes> read{};
  std::array<double, kMaxLanes> m{};
  std::size_t n = 0;
  bool allReadOnes = true;
  for (const Lane& lane : lanes) {
    if (!lane.job) continue;
    double* at = lane.Slot(lane.slot);
    write[n] = at;
    read[n] = lane.onesLeft > 0 ? OnesFor(at) : at + lane.readShift;
    m[n] = lane.m;
    allReadOnes = allReadOnes && lane.onesLeft > 0;
    ++n;
  }
  if (n == 0) return;
  const auto& steppers = allReadOnes ? kSteppersReadingOnes : kSteppers;
  steppers[n - 1](write.data(), read.data(), m.data(), static_cast<std::int32_t>(steps));
}

void NoRunSweeper::Sweep(std::span<NoRunJob> jobs, std::int32_t trials) {
  std::array<Lane, kMaxLanes> lanes{};
  for (std::size_t i = 0; i < kMaxLanes; ++i) {
    lanes[i].table = &tables_[i];
    lanes[i].index = i;
  }
  std::size_t next = 0;
  // Fills a free lane with the next job that needs one.
  const auto refill = [&](Lane& lane) {
    while (!lane.job && next < jobs.size()) Start(lane, jobs[next++], trials);
  };
  for (Lane& lane : lanes) refill(lane);

  while (true) {
    std::int64_t steps = kMaxSegment;
    bool any = false;
    for (const Lane& lane : lanes) {
      if (!lane.job) continue;
      any = true;
      steps = std::min(steps, StepsToNextEvent(lane));
    }
    if (!any) break;
    RunSegment(lanes, steps);
    for (Lane& lane : lanes) {
      if (lane.job && !Advance(lane, steps)) {
        lane.job = nullptr;
        refill(lane);
      }
    }
  }
}

void SweepNoRun(std::span<NoRunJob> jobs, std::int32_t trials) {
  NoRunSweeper().Sweep(jobs, trials);
}

}  // namespace tumblestat::streakmath
