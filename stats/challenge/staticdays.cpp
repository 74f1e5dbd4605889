// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/challenge/staticdays.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#include "stats/math/cancel.h"
#include "stats/math/chainloops.h"
#include "stats/math/gather.h"
#include "stats/math/parallel.h"

namespace tumblestat {
namespace {

// The days' table (a double for each balance a day can end at from each
// start), what ends on each trial of a day (three 80-bit values), and the
// balances' two rows: at most this much memory.
constexpr long double kMostBytes = 64.0L * 1024 * 1024;
// The rounding the days' table may carry while it is worked out in
// doubles (then it is worked out again in 80 bits), and in all.
constexpr long double kDoublesBudget = 2e-11L;
constexpr long double kBudget = 8e-11L;
// The cell updates of the rows worked out at once from which they are
// worked out on two threads: a few milliseconds' work.
constexpr long double kTwoThreadsWork = 4e6L;

// The table's entries a day sums from which it sums them on two threads:
// a fraction of a millisecond's work, against the tens of microseconds a
// thread takes to start.
constexpr long double kTwoThreadsEntries = 2.5e5L;
// Rows of the table summed in doubles before they go into the balances.
constexpr std::size_t kRowsAtOnce = 16;

const long double kDoubleUnit = std::numeric_limits<double>::epsilon() / 2;
const long double kWideUnit = std::numeric_limits<long double>::epsilon() / 2;

// A day's walk from one balance: its cells, in the type it is worked out
// in, and sums over them.
template <typename Cell>
struct Scratch {
  std::vector<Cell> now, next;
  std::vector<long double> upTo;
  std::vector<Tap<Cell>> taps;
};

class StaticDays {
 public:
  StaticDays(const std::vector<Move>& moves, const StaticDayLimits& limits)
      : moves_(moves), limits_(limits), ends_(limits.trials) {
    for (const Move& move : moves_) {
      lowestMove_ = std::min(lowestMove_, move.steps);
      highestMove_ = std::max(highestMove_, move.steps);
    }
  }

  // Lays out the days' table, a row for each starting balance, and says
  // whether it and what ends on each trial of a day fit in the memory
  // allowed, and the days' rounding in the promise (nothing large is held
  // yet).
  bool Plan() {
    const auto balances = static_cast<long double>(Balances());
    const long double endsBytes = balances * limits_.perDay * 3 * sizeof(long double);
    const long double rowsBytes = balances * 2 * sizeof(long double);
    if (endsBytes + rowsBytes > kMostBytes) return false;
    const auto count = static_cast<std::size_t>(Balances());
    rowFirst_.assign(count, 0);
    rowSize_.assign(count, 0);
    rowAt_.assign(count, 0);
    entries_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto [first, last] = Reach(Balance(i), limits_.perDay);
      rowFirst_[i] = first;
      rowSize_[i] = static_cast<std::size_t>(std::max<std::int64_t>(0, last - first + 1));
      rowAt_[i] = entries_;
      entries_ += rowSize_[i];
      widest_ = std::max(widest_, limits_.target - Low(Balance(i)));
    }
    if (static_cast<long double>(entries_) * sizeof(double) + endsBytes + rowsBytes > kMostBytes) {
      return false;
    }
    const long double days = static_cast<long double>(limits_.trials) / limits_.perDay + 1;
    return kDoublesBudget + days * ErrorPerDay(kWideUnit) <= kBudget;
  }

  // After Plan.
  ChallengeReport Run(std::optional<long double> fee, std::stop_token stop) {
    const auto balances = static_cast<std::size_t>(Balances());
    // Every row is written whole before it is read.
    table_ = std::make_unique_for_overwrite<double[]>(entries_);
    dayEnds_.assign(balances * static_cast<std::size_t>(limits_.perDay) * 3, 0);
    built_.assign(balances, 0);
    now_.assign(balances, 0);
    now_[Index(0)] = 1;
    const long double doublesDays = kDoublesBudget / ErrorPerDay(kDoubleUnit);
    std::int32_t done = 0;
    for (long double days = 0; done < limits_.trials && !ends_.Negligible(done); ++days) {
      ThrowIfStopped(stop);
      const std::int32_t length = std::min(limits_.perDay, limits_.trials - done);
      if (length < limits_.perDay) {
        ShortDay(done, length, stop);
      } else if (days < doublesDays) {
        Day<double>(done, stop);
      } else {
        if (!wide_) std::fill(built_.begin(), built_.end(), 0);  // worked out again in 80 bits
        wide_ = true;
        Day<long double>(done, stop);
      }
      done += length;
    }
    return ends_.Report(done, fee);
  }

 private:
  // Balances in steps from the start, between the floor and the target.
  std::int64_t Balances() const { return limits_.target + limits_.maxLoss - 1; }
  std::size_t Index(std::int64_t balance) const {
    return static_cast<std::size_t>(balance + limits_.maxLoss - 1);
  }
  std::int64_t Balance(std::size_t index) const {
    return static_cast<std::int64_t>(index) - limits_.maxLoss + 1;
  }
  // The lowest balance a day from s keeps running at.
  std::int64_t Low(std::int64_t s) const {
    return std::max(-limits_.maxLoss + 1, s - limits_.daily + 1);
  }

  // The first and last balance a day of `length` trials from s may end at
  // still running (first > last where it cannot), as its walk finds them.
  std::pair<std::int64_t, std::int64_t> Reach(std::int64_t s, std::int32_t length) const {
    const std::int64_t lo = Low(s), width = limits_.target - lo;
    std::int64_t a = s - lo, z = s - lo;
    for (std::int32_t t = 1; t <= length && a <= z; ++t) {
      a = std::max<std::int64_t>(0, a + lowestMove_);
      z = std::min(width - 1, z + highestMove_);
    }
    if (a > z) return {lo, lo - 1};  // every sequence ends within the day
    return {lo + a, lo + z};
  }

  // A day's relative rounding, its table worked out with cells of
  // `cellUnit`: a cell takes one rounding for its chance and a gather's on
  // each later trial; the table is held in doubles; in doubles, the rows
  // are summed kRowsAtOnce at a time (their product, each sum and the
  // chance's rounding to a double); what ends and each day's sums over a
  // row add at most a row's and the moves' terms in 80 bits.
  long double ErrorPerDay(long double cellUnit) const {
    const long double rowSums = cellUnit == kDoubleUnit ? (kRowsAtOnce + 1) * kDoubleUnit : 0;
    const auto terms = static_cast<long double>(widest_) + static_cast<long double>(moves_.size());
    return (1 + (limits_.perDay - 1) * GatherRoundings(moves_.size())) * cellUnit + kDoubleUnit +
           rowSums + 2 * terms * kWideUnit;
  }

  // A day of `length` trials from balance s: ends[3 (t - 1) + 0, 1, 2]
  // receive what passes, fails by the maximum loss and fails by the daily
  // loss at its trial t; atEnd(first, cells, count) the cells it ends in,
  // still running, from the balance `first`.
  template <typename Cell, typename AtEnd>
  void WalkDay(std::int64_t s, std::int32_t length, Scratch<Cell>& w, long double* ends,
               AtEnd atEnd) const {
    const std::int64_t lo = Low(s), width = limits_.target - lo;
    if (w.taps.empty()) {
      for (const Move& move : moves_)
        w.taps.push_back({move.steps, static_cast<Cell>(move.chance)});
    }
    if (w.now.size() < static_cast<std::size_t>(width)) {
      w.now.resize(static_cast<std::size_t>(width));
      w.next.resize(static_cast<std::size_t>(width));
    }
    // The first trial from one balance: each move to a cell of its own.
    std::int64_t a = std::max<std::int64_t>(0, s - lo + lowestMove_);
    std::int64_t z = std::min(width - 1, s - lo + highestMove_);
    if (a <= z) std::fill(w.now.begin() + a, w.now.begin() + z + 1, Cell{0});
    for (const Move& move : moves_) {
      const std::int64_t b = s + move.steps;
      if (b >= limits_.target) {
        ends[0] += move.chance;
      } else if (b <= -limits_.maxLoss) {  // past both limits: the maximum loss
        ends[1] += move.chance;
      } else if (b < lo) {
        ends[2] += move.chance;
      } else {
        w.now[static_cast<std::size_t>(b - lo)] = static_cast<Cell>(move.chance);
      }
    }
    for (std::int32_t t = 2; t <= length && a <= z; ++t) {
      long double* e = ends + 3 * (t - 1);
      // What a move takes past a limit is a run of cells at an end: from
      // the sums of the cells up to each one.
      w.upTo.resize(static_cast<std::size_t>(z - a + 1));
      long double sum = 0;
      for (std::int64_t j = a; j <= z; ++j) {
        sum += w.now[static_cast<std::size_t>(j)];
        w.upTo[static_cast<std::size_t>(j - a)] = sum;
      }
      const auto upTo = [&](std::int64_t j) {
        return j < a ? 0.0L : w.upTo[static_cast<std::size_t>(std::min(j, z) - a)];
      };
      for (const Move& move : moves_) {
        // Cell j lands at balance lo + j + steps.
        e[0] += move.chance * (sum - upTo(limits_.target - lo - move.steps - 1));
        const long double pastFloor = upTo(-limits_.maxLoss - lo - move.steps);
        e[1] += move.chance * pastFloor;
        e[2] += move.chance * (upTo(-move.steps - 1) - pastFloor);
      }
      const std::int64_t from = std::max<std::int64_t>(0, a + lowestMove_);
      const std::int64_t to = std::min(width - 1, z + highestMove_);
      if (from <= to) Gather(w.now.data(), a, z, w.taps, w.next.data(), from, to);
      std::swap(w.now, w.next);
      a = from;
      z = to;
    }
    if (a <= z) atEnd(lo + a, w.now.data() + a, z - a + 1);
  }

  template <typename Cell>
  void BuildRow(std::size_t i, Scratch<Cell>& w) {
    long double* ends = dayEnds_.data() + i * static_cast<std::size_t>(limits_.perDay) * 3;
    std::fill(ends, ends + 3 * limits_.perDay, 0.0L);
    double* row = table_.get() + rowAt_[i];
    WalkDay(Balance(i), limits_.perDay, w, ends,
            [&](std::int64_t first, const Cell* cells, std::int64_t count) {
              std::transform(cells, cells + count, row + (first - rowFirst_[i]),
                             [](Cell cell) { return static_cast<double>(cell); });
            });
    built_[i] = 1;
  }

  // The rows of the balances `missing`, on two threads where they are
  // much work (each row is its own).
  template <typename Cell>
  void Build(const std::vector<std::size_t>& missing, std::stop_token stop) {
    const auto rows = [&](std::size_t from, std::size_t to, Scratch<Cell>& w) {
      for (std::size_t k = from; k < to; ++k) {
        if (k % 16 == 0) ThrowIfStopped(stop);
        BuildRow(missing[k], w);
      }
    };
    long double work = 0;
    for (const std::size_t i : missing) work += static_cast<long double>(rowSize_[i]);
    work *= static_cast<long double>(limits_.perDay) * static_cast<long double>(moves_.size());
    if (work < kTwoThreadsWork || missing.size() < 2) {
      Scratch<Cell> w;
      rows(0, missing.size(), w);
      return;
    }
    Scratch<Cell> lower, upper;
    const std::size_t middle = missing.size() / 2;
    BothAtOnce([&] { rows(0, middle, lower); }, [&] { rows(middle, missing.size(), upper); });
  }

  // A whole day from trial `first`, through the table: each balance's row
  // and ends, weighed by its chance.
  template <typename Cell>
  void Day(std::int32_t first, std::stop_token stop) {
    std::vector<std::size_t> live, missing;
    for (std::size_t i = 0; i < now_.size(); ++i) {
      if (now_[i] == 0) continue;
      live.push_back(i);
      if (!built_[i]) missing.push_back(i);
    }
    Build<Cell>(missing, stop);
    const auto perDay = static_cast<std::size_t>(limits_.perDay);
    next_.assign(now_.size(), 0);
    std::vector<long double> ended(3 * perDay, 0);
    for (const std::size_t i : live) {
      const long double* ends = dayEnds_.data() + i * perDay * 3;
      for (std::size_t k = 0; k < 3 * perDay; ++k) ended[k] += now_[i] * ends[k];
    }
    // Rows are independent: where they are much work, the upper half of
    // them is summed on a second thread into balances of its own, added to
    // the lower half's after (in that order, whichever thread ends first).
    long double work = 0;
    for (const std::size_t i : live) work += static_cast<long double>(rowSize_[i]);
    if (work < kTwoThreadsEntries || live.size() < 2 * kRowsAtOnce) {
      SumRows<Cell>(live, 0, live.size(), lower_, next_);
    } else {
      const std::size_t middle = live.size() / 2 / kRowsAtOnce * kRowsAtOnce;
      upperNext_.assign(now_.size(), 0);
      BothAtOnce([&] { SumRows<Cell>(live, 0, middle, lower_, next_); },
                 [&] { SumRows<Cell>(live, middle, live.size(), upper_, upperNext_); });
      for (std::size_t b = 0; b < next_.size(); ++b) next_[b] += upperNext_[b];
    }
    Record(first, limits_.perDay, ended);
  }

  // The rows of live[begin, end), each weighed by its balance's chance,
  // added into `out`.
  template <typename Cell>
  void SumRows(const std::vector<std::size_t>& live, std::size_t begin, std::size_t end,
               std::vector<double>& block, std::vector<long double>& out) const {
    if constexpr (std::is_same_v<Cell, double>) {
      // Rows in doubles, kRowsAtOnce at a time into a sum of their own,
      // which vectorises; each sum then goes into the 80-bit balances.
      block.resize(now_.size());
      for (std::size_t k = begin; k < end; k += kRowsAtOnce) {
        const std::size_t last = std::min(end, k + kRowsAtOnce);
        std::size_t lo = now_.size(), hi = 0;
        for (std::size_t r = k; r < last; ++r) {
          const std::size_t i = live[r];
          if (rowSize_[i] == 0) continue;
          lo = std::min(lo, Index(rowFirst_[i]));
          hi = std::max(hi, Index(rowFirst_[i]) + rowSize_[i]);
        }
        if (lo >= hi) continue;
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(lo),
                  block.begin() + static_cast<std::ptrdiff_t>(hi), 0.0);
        for (std::size_t r = k; r < last; ++r) {
          const std::size_t i = live[r];
          MultiplyAdd(table_.get() + rowAt_[i], block.data() + Index(rowFirst_[i]), rowSize_[i],
                      static_cast<double>(now_[i]));
        }
        for (std::size_t b = lo; b < hi; ++b) out[b] += block[b];
      }
    } else {
      for (std::size_t r = begin; r < end; ++r) {
        const std::size_t i = live[r];
        const long double mass = now_[i];
        const double* row = table_.get() + rowAt_[i];
        long double* into = out.data() + Index(rowFirst_[i]);
        for (std::size_t j = 0; j < rowSize_[i]; ++j) into[j] += mass * row[j];
      }
    }
  }

  // The last day, shorter than the others: each balance walked in 80 bits.
  void ShortDay(std::int32_t first, std::int32_t length, std::stop_token stop) {
    const auto trials = static_cast<std::size_t>(length);
    Scratch<long double> w;
    next_.assign(now_.size(), 0);
    std::vector<long double> ends(3 * trials), ended(3 * trials, 0);
    for (std::size_t i = 0; i < now_.size(); ++i) {
      if (now_[i] == 0) continue;
      if (i % 16 == 0) ThrowIfStopped(stop);
      const long double mass = now_[i];
      std::fill(ends.begin(), ends.end(), 0.0L);
      WalkDay(Balance(i), length, w, ends.data(),
              [&](std::int64_t at, const long double* cells, std::int64_t count) {
                long double* out = next_.data() + Index(at);
                for (std::int64_t j = 0; j < count; ++j) out[j] += mass * cells[j];
              });
      for (std::size_t k = 0; k < 3 * trials; ++k) ended[k] += mass * ends[k];
    }
    Record(first, length, ended);
  }

  // What ended on each trial of the day from trial `first`, and what runs
  // on after it: the balances at its end become the next day's starts.
  void Record(std::int32_t first, std::int32_t length, const std::vector<long double>& ended) {
    const long double start = ends_.runningAfter[static_cast<std::size_t>(first)];
    long double gone = 0;
    for (std::int32_t t = 1; t <= length; ++t) {
      const auto at = static_cast<std::size_t>(first + t);
      const auto k = static_cast<std::size_t>(3 * (t - 1));
      ends_.passAt[at] += ended[k];
      ends_.failMaxAt[at] += ended[k + 1];
      ends_.failDailyAt[at] += ended[k + 2];
      gone += ended[k] + ended[k + 1] + ended[k + 2];
      ends_.runningAfter[at] = std::max(start - gone, 0.0L);
    }
    now_.swap(next_);
    long double mass = 0;
    for (const long double cell : now_) mass += cell;
    ends_.runningAfter[static_cast<std::size_t>(first + length)] = mass;
  }

  const std::vector<Move>& moves_;
  StaticDayLimits limits_;
  AttemptEnds ends_;
  std::int64_t lowestMove_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t highestMove_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t widest_ = 0;  // the most balances a day from one start keeps running at
  // By the index of a day's starting balance: where its row's first
  // balance is, how many it has, and where it lies in the table.
  std::vector<std::int64_t> rowFirst_;
  std::vector<std::size_t> rowSize_, rowAt_;
  std::size_t entries_ = 0;  // in all rows
  std::unique_ptr<double[]> table_;
  std::vector<long double> dayEnds_;     // what ends on each trial of a day, by start
  std::vector<char> built_;              // the rows worked out
  bool wide_ = false;                    // rows worked out in 80 bits
  std::vector<long double> now_, next_;  // the balances' chances at a day's start
  // A few rows' sum in doubles, for each half of the rows, and the upper
  // half's balances.
  std::vector<double> lower_, upper_;
  std::vector<long double> upperNext_;
};

}  // namespace

std::optional<ChallengeReport> FollowStaticDays(const std::vector<Move>& moves,
                                                const StaticDayLimits& limits,
                                                std::optional<long double> fee,
                                                std::stop_token stop) {
  StaticDays days(moves, limits);
  if (!days.Plan()) return std::nullopt;
  return days.Run(fee, stop);
}

}  // namespace tumblestat
