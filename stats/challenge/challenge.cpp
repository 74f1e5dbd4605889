// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/challenge/challenge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "stats/challenge/attempt.h"
#include "stats/challenge/peakrenewal.h"
#include "stats/challenge/staticdays.h"
#include "stats/drawdown/fractionlattice.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/math/cancel.h"
#include "stats/math/chainloops.h"
#include "stats/math/gather.h"
#include "stats/math/parallel.h"
#include "stats/math/worklimits.h"

namespace tumblestat {
namespace {

__extension__ using Wide = __int128;

// The lattice grows with the limits over the step: past this many cells
// (two arrays of 80-bit values, 64 MB, once the doubles' arrays are let go)
// the rules are refused as too fine.
constexpr std::int64_t kMostCells = std::int64_t{1} << 21;

// A cell of a static floor's band below this is let go: over 100,000
// trials of a few such cells each, less than 1e-20 in all.
constexpr double kBandNegligible = 1e-30;

// Where an attempt stands between trials: the peak p and the drawdown
// below it d, in lattice steps above the start (for the static rule p
// stays 0 and d is minus the balance), and with a daily loss, e, what this
// day has lost so far. A row holds every e of one (p, d).
struct Lattice {
  std::int64_t target = 0;   // the balance passes at this many steps up
  std::int64_t maxLoss = 0;  // the floor is this many steps below its mark
  std::int64_t daily = 0;    // a day fails at this many steps down (0: none)
  std::int64_t peaks = 1, depths = 0, depthOffset = 0;
  std::int64_t dayLosses = 1, dayOffset = 0;

  std::int64_t Row(std::int64_t p, std::int64_t d) const {
    return (p * depths + d + depthOffset) * dayLosses;
  }
};

// The cells for limits `target`, `maxLoss` and `daily` steps from the
// start (daily 0: none), over moves that gain at most `mostUp`.
Lattice Shaped(const ChallengeRules& rules, std::int64_t target, std::int64_t maxLoss,
               std::int64_t daily, std::int64_t mostUp) {
  Lattice lattice;
  lattice.target = target;
  lattice.maxLoss = maxLoss;
  switch (rules.rule) {
    case LossRule::Static:
      lattice.depths = lattice.target + lattice.maxLoss - 1;
      lattice.depthOffset = lattice.target - 1;
      break;
    case LossRule::Trailing:
      lattice.peaks = lattice.target;
      lattice.depths = lattice.maxLoss;
      break;
    case LossRule::TrailingToStart:
      lattice.peaks = lattice.target;
      lattice.depths = std::max(lattice.target - 1, lattice.maxLoss);
      break;
  }
  if (daily > 0) {
    lattice.daily = daily;
    // A day gains at most its trials' largest win each, and never the
    // whole way from the floor to the target.
    const auto gain = static_cast<std::int64_t>(std::max(
        Wide{0}, std::min(Wide{rules.perDay} * mostUp, Wide{lattice.target + lattice.depths})));
    lattice.dayOffset = gain;
    lattice.dayLosses = gain + lattice.daily;
  }
  return lattice;
}

Lattice LatticeFor(const ChallengeRules& rules, std::int64_t step, std::int64_t mostUp) {
  return Shaped(rules, StepsFor(rules.target, step, rules.risk),
                StepsFor(rules.maxLoss, step, rules.risk),
                rules.dailyLoss ? StepsFor(*rules.dailyLoss, step, rules.risk) : 0, mostUp);
}

// The largest gain, in steps (0 where there is none).
std::int64_t MostUp(const std::vector<Move>& moves) {
  std::int64_t most = 0;
  for (const Move& move : moves) most = std::max(most, move.steps);
  return most;
}

// Whether a day's every sequence of trials is followed from each state at
// its start: where there are fewer of them than the chain's steps through
// the day's losses would take.
bool DaysBySequence(std::size_t moves, std::int32_t perDay, std::int64_t dayLosses) {
  const long double sequences =
      std::pow(static_cast<long double>(moves), static_cast<long double>(perDay));
  return sequences <= static_cast<long double>(perDay) * static_cast<long double>(moves) *
                          static_cast<long double>(dayLosses);
}

// Throws InputError naming `what` and `value` unless it lies in `range`
// (ends included), and where `whole`, is a whole number.
void RequireInside(InputField field, const char* what, const GivenNumber& value, InputRange range,
                   bool whole = false) {
  const bool inside = value.value >= range.low && value.value <= range.high &&
                      (!whole || value.value == std::trunc(value.value));
  if (!inside) {
    throw InputError(field,
                     OutsideRangeMessage(what, value, range) + (whole ? " (a whole number)" : ""));
  }
}

// A share of the balance is bracketed under a static floor without a
// daily loss only (challenge.h): the others are refused, naming the field.
void RequireShareRules(const ChallengeRules& rules) {
  if (rules.sizing != Sizing::Fraction || (rules.rule == LossRule::Static && !rules.dailyLoss)) {
    return;
  }
  throw InputError(rules.dailyLoss ? InputField::DailyLoss : InputField::MaxLoss,
                   "With a share of the balance only a static floor without a daily loss is "
                   "worked out: choose a fixed stake for a trailing floor or a daily loss");
}

}  // namespace

ChallengeRules ChallengeRules::From(const ChallengeInputs& inputs) {
  ChallengeRules rules;
  RequireInside(InputField::Trials, "Most trials", inputs.trials, InputLimits::kChallengeTrials);
  rules.trials = static_cast<std::int32_t>(inputs.trials);
  rules.risk = CheckedDecimal(InputField::Risk, "Risk per trial", inputs.riskPercent,
                              InputLimits::kRiskPercent, true);
  rules.target = CheckedDecimal(InputField::Target, "Profit target", inputs.targetPercent,
                                InputLimits::kTargetPercent, false);
  rules.maxLoss = CheckedDecimal(InputField::MaxLoss, "Maximum loss", inputs.maxLossPercent,
                                 InputLimits::kLossPercent, true);
  rules.sizing = inputs.sizing;
  rules.rule = inputs.rule;
  if (inputs.dailyLossPercent.has_value() != inputs.perDay.has_value()) {
    throw InputError(InputField::DailyLoss,
                     "A daily loss needs the trials a day, and the trials a day a daily loss");
  }
  if (inputs.dailyLossPercent) {
    rules.dailyLoss = CheckedDecimal(InputField::DailyLoss, "Daily loss", *inputs.dailyLossPercent,
                                     InputLimits::kLossPercent, true);
    RequireInside(InputField::PerDay, "Trials a day", *inputs.perDay, InputLimits::kPerDay, true);
    rules.perDay = static_cast<std::int32_t>(*inputs.perDay);
  }
  if (inputs.fee) {
    RequireInside(InputField::Fee, "Fee", *inputs.fee, InputLimits::kFee);
    rules.fee = inputs.fee->value;
  }
  if (inputs.account) {
    RequireInside(InputField::Account, "Account size", *inputs.account, InputLimits::kAccount);
    rules.account = inputs.account->value;
  }
  RequireShareRules(rules);
  return rules;
}

namespace {

// The cell updates of a trial (rows x cells x moves) from which Shift
// moves its rows on two threads: a millisecond's work or so, against the
// tens of microseconds a thread takes to start.
constexpr long double kTwoThreadsWork = 4e6L;

// Where one trial takes an attempt at (p, d): past the target, to the
// maximum loss's floor, or on to (peak, depth).
struct Landing {
  enum Kind { Stays, Passes, FailsMaxLoss } kind = Stays;
  std::int64_t peak = 0, depth = 0;
};

// The chain's cells are doubles while their rounding stays within the
// budget below, 80-bit after; everything summed over them is 80-bit.
template <typename Cell>
class Chain {
 public:
  Chain(const OutcomeTable& table, const ChallengeRules& rules)
      : Chain(MovesOf(table), rules,
              [&](std::int64_t mostUp) { return LatticeFor(rules, table.LatticeStep(), mostUp); }) {
  }

  // Over `moves` (in increasing steps), with the cells `limits` gives for
  // their largest gain.
  template <typename Limits>
  Chain(std::vector<Move> moves, const ChallengeRules& rules, Limits limits)
      : rules_(rules), ends_(rules.trials) {
    moves_ = std::move(moves);
    mostUp_ = MostUp(moves_);
    while (firstGain_ < moves_.size() && moves_[firstGain_].steps <= 0) ++firstGain_;
    lattice_ = limits(mostUp_);
    MakeTaps();
    if (rules.dailyLoss) {
      byDays_ = DaysBySequence(moves_.size(), rules.perDay, lattice_.dayLosses);
      if (byDays_) {
        lattice_.dayLosses = 1;
        lattice_.dayOffset = 0;
      }
    }
    const Wide cellCount = Wide{lattice_.peaks} * lattice_.depths * lattice_.dayLosses;
    if (cellCount > kMostCells) RefuseTooFine(lattice_.target, lattice_.maxLoss);
    const auto cells = static_cast<std::size_t>(cellCount);
    now_.assign(cells, 0);
    next_.assign(cells, 0);
    atPeak_.assign(static_cast<std::size_t>(lattice_.peaks * lattice_.dayLosses), 0);
    now_[static_cast<std::size_t>(lattice_.Row(0, 0) + lattice_.dayOffset)] = 1;
    banded_ = rules.rule == LossRule::Static && !rules.dailyLoss;
    bandLo_ = bandHi_ = lattice_.Row(0, 0);
  }

  // The same attempt, its cells converted; `from`'s cells are let go on
  // the way, so that the two chains' arrays are never all held at once.
  template <typename Other>
  explicit Chain(Chain<Other>&& from)
      : rules_(from.rules_),
        lattice_(from.lattice_),
        moves_(std::move(from.moves_)),
        mostUp_(from.mostUp_),
        firstGain_(from.firstGain_),
        byDays_(from.byDays_),
        done_(from.done_),
        ends_(std::move(from.ends_)) {
    banded_ = from.banded_;
    bandLo_ = from.bandLo_;
    bandHi_ = from.bandHi_;
    letGo_ = from.letGo_;
    const std::size_t cells = from.now_.size();
    std::vector<Other>().swap(from.next_);
    now_.assign(from.now_.begin(), from.now_.end());
    std::vector<Other>().swap(from.now_);
    next_.assign(cells, 0);
    atPeak_.assign(static_cast<std::size_t>(lattice_.peaks * lattice_.dayLosses), 0);
    MakeTaps();
  }

  // Follows the attempt up to trial `until` (a day's end where days are
  // followed whole), or until it has ended.
  void Run(std::int32_t until, std::stop_token stop) {
    std::int32_t& done = done_;
    while (done < std::min(until, rules_.trials) && !ends_.Negligible(done)) {
      ThrowIfStopped(stop);
      if (byDays_) {
        const std::int32_t length = std::min(rules_.perDay, rules_.trials - done);
        if (done + length > until) break;  // a whole day, or none
        Day(done, length);
        done += length;
      } else if (!rules_.dailyLoss) {
        Shift(done + 1);
        ++done;
      } else {
        Trial(done + 1);
        ++done;
        if (rules_.dailyLoss && done % rules_.perDay == 0) StartDay();
      }
    }
  }

  bool Ended() const { return done_ >= rules_.trials || ends_.Negligible(done_); }

  // The trials a chain of doubles may run with its rounding within
  // kDoublesBudget. Every cell is a sum of positive products, relative
  // error only: a trial rounds a cell once for each move's product and sum
  // (GatherRoundings, where rows move whole), once for its chance in
  // doubles, and once for what it takes from a peak's 80-bit sum; that sum
  // holds a term for each cell a move can bring to the peak (for each gain
  // m, the m + 1 deepest within reach), each a rise's gather. A day
  // followed sequence by sequence is summed in 80 bits, each cell from at
  // most (sequences) x (depths + 1) terms, each a product of a day's
  // chances or a plan's weight (a sum of at most `sequences` of them) times
  // the cell, and rounds each cell once a day.
  std::int32_t DoublesTrials() const {
    constexpr long double kDoublesBudget = 2e-11L;
    const long double unit = std::numeric_limits<double>::epsilon() / 2;
    const long double wide = std::numeric_limits<long double>::epsilon() / 2;
    const auto moves = static_cast<long double>(moves_.size());
    const auto depths = static_cast<long double>(lattice_.depths);
    long double perTrial = 0;
    if (byDays_) {
      const long double sequences = std::pow(moves, static_cast<long double>(rules_.perDay));
      perTrial = (unit + (sequences * (depths + 2) + rules_.perDay + 1) * wide) /
                 static_cast<long double>(rules_.perDay);
    } else {
      long double atPeak = 0;
      for (const Move& move : moves_) {
        if (move.steps >= 0 && rules_.rule != LossRule::Static) {
          atPeak += std::min(static_cast<long double>(move.steps), depths) + 1;
        }
      }
      const long double roundings = rules_.dailyLoss ? 2 * moves : GatherRoundings(moves_.size());
      perTrial = (roundings + 4) * unit + 2 * atPeak * wide;
    }
    return static_cast<std::int32_t>(
        std::min(static_cast<long double>(rules_.trials), kDoublesBudget / perTrial));
  }

  ChallengeReport Report() { return ends_.Report(done_, rules_.fee); }
  // What ends at each trial, what still runs after each being held from
  // the last trial followed on (AttemptEnds::Report).
  const AttemptEnds& Ends() {
    ends_.HoldAfter(done_);
    return ends_;
  }

 private:
  Landing Land(std::int64_t p, std::int64_t d, std::int64_t steps) const {
    const std::int64_t balance = p - d + steps;
    if (balance >= lattice_.target) return {Landing::Passes};
    Landing landing{Landing::Stays, 0, -balance};
    bool failed = false;
    switch (rules_.rule) {
      case LossRule::Static:
        failed = landing.depth >= lattice_.maxLoss;
        break;
      case LossRule::Trailing:
        landing.peak = std::max(p, balance);
        landing.depth = landing.peak - balance;
        failed = landing.depth >= lattice_.maxLoss;
        break;
      case LossRule::TrailingToStart:
        // The floor trails the peak until it reaches the start, and stays
        // there: below the start once the peak is maxLoss up.
        landing.peak = std::max(p, balance);
        landing.depth = landing.peak - balance;
        failed = landing.depth >= std::max(landing.peak, lattice_.maxLoss);
        break;
    }
    if (failed) landing.kind = Landing::FailsMaxLoss;
    return landing;
  }

  // The cells the band reaches in one trial: a move of m takes cell j to
  // j - m (the moves in increasing steps), so as far as the largest gain
  // below and the largest loss above.
  std::pair<std::int64_t, std::int64_t> BandReached() const {
    return {std::max<std::int64_t>(0, bandLo_ - moves_.back().steps),
            std::min(lattice_.depths - 1, bandHi_ - moves_.front().steps)};
  }

  template <typename Visit>
  void EachRow(Visit visit) const {
    for (std::int64_t p = 0; p < lattice_.peaks; ++p) {
      for (std::int64_t d = -lattice_.depthOffset; d < lattice_.depths - lattice_.depthOffset;
           ++d) {
        visit(p, d, now_.data() + lattice_.Row(p, d));
      }
    }
  }

  // Trial k, one step of the chain over (p, d, today's loss).
  void Trial(std::int32_t k) {
    const auto at = static_cast<std::size_t>(k);
    const std::int64_t E = lattice_.dayLosses;
    std::fill(next_.begin(), next_.end(), Cell{0});
    EachRow([&](std::int64_t p, std::int64_t d, const Cell* row) {
      long double rowMass = 0;
      for (std::int64_t e = 0; e < E; ++e) rowMass += row[e];
      if (rowMass == 0) return;
      for (const Move& move : moves_) {
        const Landing landing = Land(p, d, move.steps);
        // A trial that breaks both limits counts as the maximum loss.
        if (landing.kind == Landing::Passes) {
          ends_.passAt[at] += move.chance * rowMass;
          continue;
        }
        if (landing.kind == Landing::FailsMaxLoss) {
          ends_.failMaxAt[at] += move.chance * rowMass;
          continue;
        }
        Cell* into = next_.data() + lattice_.Row(landing.peak, landing.depth);
        const auto c = static_cast<Cell>(move.chance);
        // At a peak, mass comes from many cells: gathered in 80 bits.
        long double* peak = landing.depth == 0 && rules_.rule != LossRule::Static
                                ? atPeak_.data() + landing.peak * E
                                : nullptr;
        if (!rules_.dailyLoss) {
          if (peak) {
            peak[0] += move.chance * row[0];
          } else {
            into[0] += c * row[0];
          }
          continue;
        }
        // Today's loss grows by what the move loses: where it reaches the
        // daily limit, the attempt fails.
        for (std::int64_t e = 0; e < E; ++e) {
          if (row[e] == 0) continue;
          const std::int64_t lost = e - lattice_.dayOffset - move.steps;
          if (lost >= lattice_.daily) {
            ends_.failDailyAt[at] += move.chance * row[e];
          } else if (peak) {
            peak[lost + lattice_.dayOffset] += move.chance * row[e];
          } else {
            into[lost + lattice_.dayOffset] += c * row[e];
          }
        }
      }
    });
    TakeAtPeak();
    now_.swap(next_);
    ends_.runningAfter[at] = Mass();
  }

  // Trial k without a daily loss: each row of one peak moves as a whole,
  // down or up by a move's steps, its ends passing, failing or setting a
  // new peak. The same chances as Trial, in runs over contiguous cells.
  // Rows move independently: where a trial is much work, the upper half of
  // the rows moves on a second thread, with sums of its own that are added
  // to the first half's after (in that order, so the figures do not depend
  // on which thread ends first).
  void Shift(std::int32_t k) {
    const auto at = static_cast<std::size_t>(k);
    const long double work = static_cast<long double>(lattice_.peaks) *
                             static_cast<long double>(lattice_.depths) *
                             static_cast<long double>(moves_.size());
    if (work < kTwoThreadsWork) {
      ShiftRows(0, lattice_.peaks, lower_, atPeak_.data());
    } else {
      const std::int64_t middle = lattice_.peaks / 2;
      upper_.atPeak.assign(atPeak_.size(), 0);
      BothAtOnce([&] { ShiftRows(0, middle, lower_, atPeak_.data()); },
                 [&] { ShiftRows(middle, lattice_.peaks, upper_, upper_.atPeak.data()); });
      lower_.pass += upper_.pass;
      lower_.failMax += upper_.failMax;
      for (std::size_t p = 0; p < atPeak_.size(); ++p) atPeak_[p] += upper_.atPeak[p];
    }
    ends_.passAt[at] += lower_.pass;
    ends_.failMaxAt[at] += lower_.failMax;
    TakeAtPeak();
    now_.swap(next_);
    if (banded_) {
      staleLo_ = bandLo_;
      staleHi_ = bandHi_;
      std::tie(bandLo_, bandHi_) = BandReached();
      // What is let go runs on, as what is followed no further does.
      while (bandLo_ <= bandHi_ && now_[static_cast<std::size_t>(bandLo_)] < kBandNegligible) {
        letGo_ += now_[static_cast<std::size_t>(bandLo_)];
        now_[static_cast<std::size_t>(bandLo_++)] = 0;
      }
      while (bandHi_ >= bandLo_ && now_[static_cast<std::size_t>(bandHi_)] < kBandNegligible) {
        letGo_ += now_[static_cast<std::size_t>(bandHi_)];
        now_[static_cast<std::size_t>(bandHi_--)] = 0;
      }
    }
    ends_.runningAfter[at] = Mass();
  }

  // A trial's rows [first, last) in Shift: what passes and fails into
  // `sums`, what comes to each peak into `atPeak`.
  struct RowSums {
    long double pass = 0, failMax = 0;
    std::vector<long double> tails, heads, atPeak;
    std::vector<Cell> reversed, rises;
  };
  void ShiftRows(std::int64_t first, std::int64_t last, RowSums& sums, long double* atPeak) {
    const std::int64_t D = lattice_.depths, off = lattice_.depthOffset;
    sums.pass = sums.failMax = 0;
    std::vector<long double>& tails = sums.tails;
    std::vector<long double>& heads = sums.heads;
    tails.resize(static_cast<std::size_t>(D) + 1);
    heads.resize(static_cast<std::size_t>(D) + 1);
    sums.reversed.resize(static_cast<std::size_t>(D));
    sums.rises.resize(static_cast<std::size_t>(mostUp_) + 1);
    for (std::int64_t p = first; p < last; ++p) {
      const Cell* row = now_.data() + lattice_.Row(p, -off);
      Cell* same = next_.data() + lattice_.Row(p, -off);
      // A drop of `limit` or more below the peak fails (j = d + off).
      const std::int64_t limit = rules_.rule == LossRule::TrailingToStart
                                     ? std::max(p, lattice_.maxLoss)
                                     : lattice_.maxLoss;
      // A move of m takes the cells [begin, failBegin) on, fails those from
      // failBegin and passes those below begin (for the static rule; under
      // a trailing floor those set a new peak). Both grow with m.
      struct Range {
        std::int64_t begin, failBegin;
      };
      const auto range = [&](std::int64_t m) {
        if (rules_.rule == LossRule::Static) {
          // Passes at d <= m - target, fails at d >= limit + m.
          const std::int64_t passEnd =
              std::clamp(m - lattice_.target + off + 1, std::int64_t{0}, D);
          return Range{passEnd, std::clamp(limit + m + off, passEnd, D)};
        }
        // d >= m stays under the peak: fails at d - m >= limit.
        const std::int64_t stayBegin = std::clamp(m, std::int64_t{0}, D);
        return Range{stayBegin, std::clamp(limit + m, stayBegin, D)};
      };
      // The row's sums from each cell a move fails from to its end, in 80
      // bits from the end down, and (for the static rule) from its start to
      // each cell a move passes below, from the start up: sums of positive
      // terms, within as many roundings as they have terms.
      const std::int64_t failFrom = range(moves_.front().steps).failBegin;
      tails[static_cast<std::size_t>(D)] = 0;
      for (std::int64_t j = D - 1; j >= failFrom; --j) {
        tails[static_cast<std::size_t>(j)] = row[j] + tails[static_cast<std::size_t>(j + 1)];
      }
      if (rules_.rule == LossRule::Static) {
        const std::int64_t passTo = range(moves_.back().steps).begin;
        heads[0] = 0;
        for (std::int64_t j = 0; j < passTo; ++j) {
          heads[static_cast<std::size_t>(j + 1)] = heads[static_cast<std::size_t>(j)] + row[j];
        }
      }
      for (const Move& move : moves_) {
        const Range r = range(move.steps);
        if (rules_.rule == LossRule::Static) {
          sums.pass += move.chance * heads[static_cast<std::size_t>(r.begin)];
        }
        sums.failMax += move.chance * tails[static_cast<std::size_t>(r.failBegin)];
      }
      // What neither passes, fails nor sets a new peak stays in the row,
      // a move of m taking the cell j to j - m: the gather sets the cells
      // short of the limit (the row's end for the static rule), and the
      // rest are empty.
      if (banded_) {
        // Cell j takes row[j + m] for each move m: the band's reach.
        if (staleLo_ <= staleHi_) std::fill(same + staleLo_, same + staleHi_ + 1, Cell{0});
        const auto [lo, hi] = BandReached();
        if (bandLo_ <= bandHi_ && lo <= hi) Gather(row, bandLo_, bandHi_, stayTaps_, same, lo, hi);
        continue;
      }
      const std::int64_t end = rules_.rule == LossRule::Static ? D : limit;
      Gather(row, 0, D - 1, stayTaps_, same, 0, end - 1);
      std::fill(same + end, same + D, Cell{0});
      if (rules_.rule == LossRule::Static) continue;
      // d < m sets a new peak i = m - d above this one, or passes: rise i
      // takes chance x row[m - i] from every gain of m in [i, i + D). Read
      // from the row's head (the cells a gain can lift) reversed, each gain
      // is one tap of a gather.
      const std::int64_t head = std::min(D, mostUp_);
      std::reverse_copy(row, row + head, sums.reversed.begin());
      Gather(sums.reversed.data(), 0, head - 1, riseTaps_, sums.rises.data(), 1, mostUp_);
      for (std::int64_t i = 1; i <= mostUp_; ++i) {
        const long double rise = sums.rises[static_cast<std::size_t>(i)];
        if (rise == 0) continue;
        if (p + i >= lattice_.target) {
          sums.pass += rise;
        } else {
          atPeak[p + i] += rise;
        }
      }
    }
  }

  // The taps of Shift's gathers: every move within a row, and every gain
  // to the rises, from the row's head reversed (rise i reads row[m - i]).
  void MakeTaps() {
    const std::int64_t head = std::min(lattice_.depths, mostUp_);
    stayTaps_.clear();
    riseTaps_.clear();
    for (const Move& move : moves_) {
      const auto chance = static_cast<Cell>(move.chance);
      stayTaps_.push_back({-move.steps, chance});
      if (move.steps > 0) riseTaps_.push_back({move.steps - (head - 1), chance});
    }
  }

  // What the trial brought to the peaks, into their cells.
  void TakeAtPeak() {
    const auto E = static_cast<std::size_t>(lattice_.dayLosses);
    for (std::size_t p = 0; p < static_cast<std::size_t>(lattice_.peaks); ++p) {
      Cell* cell = next_.data() + lattice_.Row(static_cast<std::int64_t>(p), 0);
      for (std::size_t e = 0; e < E; ++e) {
        long double& mass = atPeak_[p * E + e];
        if (mass != 0) cell[e] += static_cast<Cell>(mass), mass = 0;
      }
    }
  }

  // A new day starts with nothing lost.
  void StartDay() {
    const auto E = static_cast<std::size_t>(lattice_.dayLosses);
    for (std::size_t row = 0; row < now_.size(); row += E) {
      long double mass = 0;
      for (std::size_t e = 0; e < E; ++e) {
        mass += now_[row + e];
        now_[row + e] = 0;
      }
      now_[row + static_cast<std::size_t>(lattice_.dayOffset)] = static_cast<Cell>(mass);
    }
  }

  // A day of `length` trials seen from where it starts: every sequence of
  // moves, each followed until the daily loss ends it, merged by the cell
  // it ends in. Summed in 80 bits; each weight is the sum of its
  // sequences' products of chances.
  struct DayMoves {
    std::vector<std::int64_t> offsets;  // from the start's cell to the end's
    std::vector<long double> weights;   // and the chance of each
    std::int64_t deeper = 0;            // the most any trial lies deeper than the start
    bool known = false;                 // worked out (see PlanFor)
  };
  struct DayPlan {
    std::int32_t length = -1;
    std::vector<long double> failAt;  // the chance the daily loss ends the day at trial t
    std::int64_t mostGain = 0;        // the highest any sequence rises above the start
    // By the start's depth below its peak, up to mostGain (a day from
    // deeper sets no new peak and moves as from there); only the last for
    // the static rule, whose peak never moves.
    std::vector<DayMoves> fromDepth;
  };

  // The days from each depth are worked out where that is at most this
  // many sequences' trials in all; the rest are followed one by one.
  static constexpr long double kMostPlanWork = 4e6L;

  const DayPlan& PlanFor(std::int32_t length) {
    if (plan_.length == length) return plan_;
    DayPlan plan;
    plan.length = length;
    plan.failAt.assign(static_cast<std::size_t>(length) + 1, 0);
    const std::int64_t rowLength = lattice_.depths;
    // Every sequence from depth d: the running sum of its moves and the
    // highest it has been (the peak, with the start d below it).
    long double nodes = 0;
    const auto follow = [&](std::int64_t d, bool counting, DayMoves* into) {
      std::map<std::int64_t, long double> byEnd;
      const auto step = [&](const auto& self, std::int32_t t, std::int64_t sum, std::int64_t top,
                            long double weight) -> void {
        for (const Move& move : moves_) {
          const long double w = t == 0 ? move.chance : weight * move.chance;
          const std::int64_t after = sum + move.steps;
          const std::int64_t peak = std::max(top, after);
          ++nodes;
          if (into) into->deeper = std::max(into->deeper, peak - after - d);
          plan.mostGain = std::max(plan.mostGain, after);
          if (-after >= lattice_.daily) {
            if (counting) plan.failAt[static_cast<std::size_t>(t + 1)] += w;
          } else if (t + 1 == length) {
            // The peak rises by peak - d rows; the end lies peak - after below it.
            byEnd[(peak - d) * rowLength + (peak - after) - d] += w;
          } else {
            self(self, t + 1, after, peak, w);
          }
        }
      };
      step(step, 0, 0, d, 1);
      if (!into) return;
      into->known = true;
      for (const auto& [offset, weight] : byEnd) {
        into->offsets.push_back(offset);
        into->weights.push_back(weight);
      }
    };
    follow(0, true, nullptr);  // the daily losses' chances, the highest gain and the work
    const bool peaks = rules_.rule != LossRule::Static;
    const std::int64_t first =
        peaks && nodes * static_cast<long double>(plan.mostGain + 1) <= kMostPlanWork
            ? 0
            : plan.mostGain;
    plan.fromDepth.resize(static_cast<std::size_t>(plan.mostGain + 1));
    for (std::int64_t d = first; d <= plan.mostGain; ++d) {
      follow(d, false, &plan.fromDepth[static_cast<std::size_t>(d)]);
    }
    plan_ = std::move(plan);
    return plan_;
  }

  // What a day from (p, d) does, where it can neither pass nor fail by the
  // maximum loss whatever its sequence: it only moves the cell, or ends by
  // the daily loss. Nothing where it may meet a limit, or was not worked
  // out for its depth.
  const DayMoves* Inside(const DayPlan& plan, std::int64_t p, std::int64_t d) const {
    if (rules_.rule == LossRule::Static) {  // the balance is -d
      const DayMoves& moves = plan.fromDepth.back();
      const bool inside =
          -d + plan.mostGain < lattice_.target && d + moves.deeper < lattice_.maxLoss;
      return inside ? &moves : nullptr;
    }
    const DayMoves& moves = plan.fromDepth[static_cast<std::size_t>(std::min(d, plan.mostGain))];
    if (!moves.known) return nullptr;
    // The balance rises at most to p - d + mostGain; a trailing floor to
    // the start only rises with the peak.
    const std::int64_t floor =
        rules_.rule == LossRule::TrailingToStart ? std::max(p, lattice_.maxLoss) : lattice_.maxLoss;
    const bool inside = p - d + plan.mostGain < lattice_.target && d + moves.deeper < floor;
    return inside ? &moves : nullptr;
  }

  // `length` trials from trial `first` + 1, a day: from each state at its
  // start, every sequence of moves, each followed until it ends; merged by
  // the plan where the day cannot meet a limit, one by one where it can.
  // Only the cells with mass are visited, in order: the lattice is mostly
  // empty where the moves' steps share no small divisor.
  void Day(std::int32_t first, std::int32_t length) {
    dayEnd_.resize(now_.size());                  // all 0 between days
    dayReached_.resize((now_.size() + 63) / 64);  // likewise
    if (!liveKnown_) {
      live_.clear();
      for (std::size_t i = 0; i < now_.size(); ++i) {
        if (now_[i] != 0) live_.push_back(i);
      }
      liveKnown_ = true;
    }
    const DayPlan& plan = PlanFor(length);
    std::vector<long double> ended(static_cast<std::size_t>(length) + 1, 0);
    long double inside = 0;  // the mass of the cells the plan took
    const auto depths = static_cast<std::size_t>(lattice_.depths);  // one cell a row
    constexpr std::size_t kAhead = 8;
    // The cells a day takes a state to lie scattered over a large array:
    // asked for ahead (where the day sets no new peak), their fetches overlap.
    const std::vector<std::int64_t>& offsets = plan.fromDepth.back().offsets;
    const std::size_t fetched = std::min<std::size_t>(offsets.size(), 16);
    for (std::size_t k = 0; k < live_.size(); ++k) {
      if (k + kAhead < live_.size()) {
        const std::size_t ahead = live_[k + kAhead];
        __builtin_prefetch(&now_[ahead]);
        for (std::size_t j = 0; j < fetched; ++j) {
          const std::int64_t to = static_cast<std::int64_t>(ahead) + offsets[j];
          if (to >= 0 && to < static_cast<std::int64_t>(dayEnd_.size())) {
            __builtin_prefetch(&dayEnd_[static_cast<std::size_t>(to)], 1);
          }
        }
      }
      const std::size_t i = live_[k];
      const auto p = static_cast<std::int64_t>(i / depths);
      const auto d = static_cast<std::int64_t>(i % depths) - lattice_.depthOffset;
      const long double mass = now_[i];
      now_[i] = 0;
      const DayMoves* moves = Inside(plan, p, d);
      if (!moves) {
        Walk(first, length, 0, p, d, 0, mass, ended);
        continue;
      }
      inside += mass;
      for (std::size_t j = 0; j < moves->offsets.size(); ++j) {
        AddAtDayEnd(static_cast<std::size_t>(static_cast<std::int64_t>(i) + moves->offsets[j]),
                    moves->weights[j] * mass);
      }
    }
    for (std::int32_t t = 1; t <= length; ++t) {
      const long double failed = plan.failAt[static_cast<std::size_t>(t)] * inside;
      ends_.failDailyAt[static_cast<std::size_t>(first + t)] += failed;
      ended[static_cast<std::size_t>(t)] += failed;
    }
    // The cells reached, in order, from their marks.
    live_.clear();
    for (std::size_t word = 0; word < dayReached_.size(); ++word) {
      for (std::uint64_t bits = dayReached_[word]; bits != 0; bits &= bits - 1) {
        const std::size_t i = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        now_[i] = static_cast<Cell>(dayEnd_[i]);
        dayEnd_[i] = 0;
        if (now_[i] != 0) live_.push_back(i);
      }
      dayReached_[word] = 0;
    }
    const long double start = ends_.runningAfter[static_cast<std::size_t>(first)];
    long double gone = 0;
    for (std::int32_t i = 1; i < length; ++i) {
      gone += ended[static_cast<std::size_t>(i)];
      ends_.runningAfter[static_cast<std::size_t>(first + i)] = std::max(start - gone, 0.0L);
    }
    ends_.runningAfter[static_cast<std::size_t>(first + length)] = Mass();
  }

  // Adds to a cell of the day's end, marking it reached.
  void AddAtDayEnd(std::size_t cell, long double mass) {
    dayEnd_[cell] += mass;
    dayReached_[cell / 64] |= std::uint64_t{1} << (cell % 64);
  }

  void Walk(std::int32_t first, std::int32_t length, std::int32_t i, std::int64_t p, std::int64_t d,
            std::int64_t lost, long double mass, std::vector<long double>& ended) {
    if (i == length) {
      AddAtDayEnd(static_cast<std::size_t>(lattice_.Row(p, d)), mass);
      return;
    }
    const auto at = static_cast<std::size_t>(first + i + 1);
    for (const Move& move : moves_) {
      const long double w = mass * move.chance;
      const Landing landing = Land(p, d, move.steps);
      if (landing.kind == Landing::Passes) {
        ends_.passAt[at] += w;
      } else if (landing.kind == Landing::FailsMaxLoss) {
        ends_.failMaxAt[at] += w;
      } else if (lost - move.steps >= lattice_.daily) {
        ends_.failDailyAt[at] += w;
      } else {
        Walk(first, length, i + 1, landing.peak, landing.depth, lost - move.steps, w, ended);
        continue;
      }
      ended[static_cast<std::size_t>(i + 1)] += w;
    }
  }

  // Summed in blocks in the cells' own type, which vectorises, each block
  // then added in 80 bits: a block of kBlock positive terms is within
  // kBlock units in the last place of itself.
  long double Mass() const {
    constexpr std::size_t kBlock = 256;
    long double mass = 0;
    // Outside the band every cell is empty.
    const std::size_t first =
        banded_ ? static_cast<std::size_t>(std::max<std::int64_t>(0, bandLo_)) : 0;
    const std::size_t last =
        banded_ ? static_cast<std::size_t>(std::max<std::int64_t>(bandLo_, bandHi_ + 1))
                : now_.size();
    for (std::size_t begin = first; begin < last; begin += kBlock) {
      const std::size_t end = std::min(last, begin + kBlock);
      // Four sums side by side, for the processor's pipelines.
      Cell block[4] = {0, 0, 0, 0};
      SumInFours(now_.data() + begin, end - begin, block);
      mass += (block[0] + block[1]) + (block[2] + block[3]);
    }
    return mass + letGo_;
  }

  template <typename>
  friend class Chain;

  const ChallengeRules& rules_;
  Lattice lattice_;
  std::vector<Move> moves_;
  std::int64_t mostUp_ = 0;    // the largest gain, in steps
  std::size_t firstGain_ = 0;  // the first move that gains (they are in increasing steps)
  bool byDays_ = false;
  std::vector<Cell> now_, next_;
  // What a trial brings to each peak (depth 0), by today's loss, and what
  // a day brings to each cell: sums of many terms, kept in 80 bits until
  // each goes into its cell once.
  std::vector<long double> atPeak_, dayEnd_;
  std::vector<Tap<Cell>> stayTaps_, riseTaps_;  // see MakeTaps
  RowSums lower_, upper_;  // Shift's sums and scratch, for each half of the rows
  // Days followed whole: the cells with mass at a day's start, in order
  // (known once worked out), and a mark for each cell the day has reached.
  std::vector<std::size_t> live_;
  std::vector<std::uint64_t> dayReached_;
  bool liveKnown_ = false;
  DayPlan plan_;           // for the days of plan_.length trials
  std::int32_t done_ = 0;  // trials followed
  // A static floor without a daily loss is one row whose mass spreads a
  // few cells a trial: only the band [bandLo_, bandHi_] of it is moved,
  // cells below kBandNegligible at its ends let go (what they hold would
  // change no chance by 1e-20 over any number of trials); next_ holds
  // the band [staleLo_, staleHi_] of two trials before, cleared in turn.
  bool banded_ = false;
  std::int64_t bandLo_ = 0, bandHi_ = -1, staleLo_ = 0, staleHi_ = -1;
  long double letGo_ = 0;  // the mass let go, given as running to the end
  AttemptEnds ends_;
};

}  // namespace

namespace {

// One chain followed to the end, in doubles while their rounding allows,
// then in 80 bits.
template <typename Take>
auto Followed(Chain<double> fast, std::int32_t trials, std::stop_token stop, Take take) {
  fast.Run(fast.DoublesTrials(), stop);
  if (fast.Ended()) return take(fast);
  Chain<long double> exact(std::move(fast));
  exact.Run(trials, stop);
  return take(exact);
}

// A static floor `down` steps below the start and a target `up` steps
// above it, over `moves`: what ends at each trial.
AttemptEnds StaticFloorEnds(std::vector<Move> moves, ChallengeRules rules, std::int64_t up,
                            std::int64_t down, std::stop_token stop) {
  rules.rule = LossRule::Static;
  rules.dailyLoss.reset();
  Chain<double> chain(std::move(moves), rules,
                      [&](std::int64_t mostUp) { return Shaped(rules, up, down, 0, mostUp); });
  return Followed(std::move(chain), rules.trials, stop,
                  [](auto& followed) { return followed.Ends(); });
}

// The work two chains of a share of the balance may take, each on a
// thread of its own (cells x moves x trials followed, about half a
// second), and the error each chain's chances are within, relatively
// (DoublesTrials keeps it within 2e-11).
constexpr long double kMostShareWork = 4e9L * kWorkScale;
constexpr long double kMostFirstShareWork = 2e10L * kWorkScale;
constexpr long double kShareChainError = 1e-10L;

// A share of the balance under a static floor: the log of the balance
// moves by ln(1 + r x) for each outcome, and two chains on a lattice of it
// (FractionLattice) bracket the attempt. The one rounding every move down
// passes no sooner and fails no later than the attempt, the target and
// the floor taken at the lattice's steps on the attempt's side of them;
// the one rounding up the other way. The lattice is refined until every
// half-gap is at most kFractionHalfGap or the work allows no finer one.
ChallengeReport ShareOfTheBalance(const OutcomeTable& table, const ChallengeRules& rules,
                                  std::stop_token stop) {
  RequireShareRules(rules);
  const long double target = rules.target.Value(), floor = rules.maxLoss.Value();
  std::int32_t followed = rules.trials;  // the trials the last bracket's chains followed
  const auto bracket = [&](std::int64_t anchorSteps) {
    const FractionLattice lattice(table, rules.risk, anchorSteps);
    const auto follow = [&](const std::vector<LatticeMove>& moves, std::int64_t up,
                            std::int64_t down) {
      std::vector<Move> steps;
      for (const LatticeMove& move : moves) steps.push_back({move.steps, move.chance});
      return StaticFloorEnds(std::move(steps), rules, std::max<std::int64_t>(1, up),
                             std::max<std::int64_t>(1, down), stop);
    };
    AttemptEnds slower(0), faster(0);
    const auto lastFollowed = [](const AttemptEnds& ends) {
      const auto running = std::find_if(ends.runningAfter.begin(), ends.runningAfter.end(),
                                        [](long double p) { return p < kNegligible; });
      return static_cast<std::int32_t>(
          std::min(running - ends.runningAfter.begin(),
                   static_cast<std::ptrdiff_t>(ends.runningAfter.size()) - 1));
    };
    BothAtOnce(
        [&] {
          slower =
              follow(lattice.deeper(), lattice.DeeperRiseSteps(target), lattice.DeeperSteps(floor));
        },
        [&] {
          faster = follow(lattice.shallower(), lattice.ShallowerRiseSteps(target),
                          lattice.ShallowerSteps(floor));
        });
    followed = std::max(lastFollowed(slower), lastFollowed(faster));
    return BracketedReport(slower, faster, kShareChainError, rules.fee);
  };
  // Each chain's cells: the steps between its floor and its target. A
  // finer lattice's attempts last about as many trials as the last one's
  // did before what still ran was negligible.
  const auto cells = [&](const FractionLattice& lattice) {
    return std::max(lattice.DeeperRiseSteps(target) + lattice.DeeperSteps(floor),
                    lattice.ShallowerRiseSteps(target) + lattice.ShallowerSteps(floor));
  };
  const auto affordable = [&](std::int64_t anchorSteps) {
    const auto held =
        static_cast<long double>(cells(FractionLattice(table, rules.risk, anchorSteps)));
    return held <= static_cast<long double>(kMostCells) &&
           2 * held * static_cast<long double>(table.outcomes().size()) *
                   static_cast<long double>(followed) <=
               kMostShareWork;
  };
  // The first lattice is chosen before any attempt has shown how long it
  // lasts: as if every attempt ran all the trials, within as much work as
  // a fixed stake's dearest rules take, as coarse as a step to the anchor's
  // move if need be.
  const auto worstWork = [&](const FractionLattice& lattice) {
    return 2 * static_cast<long double>(cells(lattice)) *
           static_cast<long double>(table.outcomes().size()) *
           static_cast<long double>(rules.trials);
  };
  std::int64_t anchorSteps = 16;
  while (anchorSteps > 1 &&
         worstWork(FractionLattice(table, rules.risk, anchorSteps)) > kMostFirstShareWork) {
    anchorSteps /= 2;
  }
  if (const FractionLattice coarse(table, rules.risk, anchorSteps);
      cells(coarse) > kMostCells || worstWork(coarse) > kMostFirstShareWork) {
    RefuseTooFine(coarse.DeeperRiseSteps(target), coarse.DeeperSteps(floor));
  }
  ChallengeReport report = bracket(anchorSteps);
  while (report.ErrorBound() > kFractionHalfGap) {
    // The gap shrinks about in proportion to the step, but for a chance
    // the lattice cannot narrow: a balance exactly at the target or the
    // floor, which only one chain counts. A finer lattice that gained
    // little ends the search.
    const long double asked = report.ErrorBound() / kFractionHalfGap * 1.2L;
    std::int64_t finer = static_cast<std::int64_t>(static_cast<long double>(anchorSteps) *
                                                   std::clamp(asked, 2.0L, 64.0L));
    while (finer > anchorSteps && !affordable(finer)) {
      finer = anchorSteps + (finer - anchorSteps) / 2;
    }
    if (finer <= anchorSteps) break;
    anchorSteps = finer;
    ChallengeReport refined = bracket(anchorSteps);
    const bool little = refined.ErrorBound() > 0.7L * report.ErrorBound();
    if (refined.ErrorBound() < report.ErrorBound()) report = std::move(refined);
    if (little) break;
  }
  return report;
}

// The most work (PeakRenewalWork) the renewal over the peaks may take
// where the chain could not hold the limits at all: about 5 s.
constexpr long double kMostRenewalWork = 1.6e10L * kWorkScale;

// A floor trailing the peak, or trailing to the start, without a daily
// loss: where the chain over every (peak, depth) would take much more work
// than the renewal over the peaks (peakrenewal.h), or more cells than it
// may hold, the chain runs first for a sixteenth of the renewal's work (an
// attempt that soon ends ends there, and one that does not costs at most
// a sixteenth more), then the renewal from the start; where the
// renewal's bound on its rounding does not hold, the chain goes on.
// Nothing where the chain is the way.
std::optional<ChallengeReport> PeakByPeak(const OutcomeTable& table, const ChallengeRules& rules,
                                          const std::stop_token& stop) {
  if (rules.dailyLoss || rules.rule == LossRule::Static) return std::nullopt;
  const std::vector<Move> moves = MovesOf(table);
  const std::int64_t mostUp = MostUp(moves);
  const Lattice lattice = LatticeFor(rules, table.LatticeStep(), mostUp);
  if (!PeakRenewalTakes(mostUp, rules.trials)) return std::nullopt;
  PeakLimits limits{lattice.target, lattice.maxLoss, rules.trials};
  // Trailing to the start, the floor stops at the start once the peak is
  // the loss up: from there a static floor, followed by its chain.
  if (rules.rule == LossRule::TrailingToStart && lattice.target > lattice.maxLoss) {
    limits.lock = lattice.maxLoss;
  }
  const auto locked = [&](std::int64_t over) {
    return StaticFloorEnds(moves, rules, lattice.target - lattice.maxLoss - over,
                           lattice.maxLoss + over, stop);
  };
  const long double renewal = PeakRenewalWork(moves, limits) +
                              (limits.lock > 0 ? static_cast<long double>(mostUp * lattice.target) *
                                                     static_cast<long double>(moves.size()) *
                                                     static_cast<long double>(rules.trials)
                                               : 0);
  const long double cells =
      static_cast<long double>(lattice.peaks) * static_cast<long double>(lattice.depths);
  const long double perTrial = cells * static_cast<long double>(moves.size());
  if (cells > static_cast<long double>(kMostCells)) {
    // Only where the renewal is about as quick as the dearest chains: its
    // bound may not hold for many levels and large gains, and a refusal
    // should not take long.
    if (renewal <= kMostRenewalWork) {
      if (auto report = FollowPeakByPeak(moves, limits, rules.fee, stop, locked)) return report;
    }
    RefuseTooFine(lattice.target, lattice.maxLoss);
  }
  if (perTrial * static_cast<long double>(rules.trials) <= 2 * renewal) return std::nullopt;
  Chain<double> fast(table, rules);
  const auto first = static_cast<std::int32_t>(
      std::min(static_cast<long double>(fast.DoublesTrials()), renewal / 16 / perTrial));
  fast.Run(first, stop);
  if (fast.Ended()) return fast.Report();
  if (auto report = FollowPeakByPeak(moves, limits, rules.fee, stop, locked)) return report;
  return Followed(std::move(fast), rules.trials, stop,
                  [](auto& followed) { return followed.Report(); });
}

}  // namespace

ChallengeReport ComputeChallenge(const OutcomeTable& table, const ChallengeRules& rules,
                                 std::stop_token stop) {
  if (rules.sizing == Sizing::Fraction) return ShareOfTheBalance(table, rules, stop);
  // A static floor with a daily loss: day by day from each balance, where
  // its table fits (even where a day has few sequences, following them one
  // by one near the limits costs more).
  if (rules.rule == LossRule::Static && rules.dailyLoss) {
    const std::vector<Move> moves = MovesOf(table);
    const Lattice lattice = LatticeFor(rules, table.LatticeStep(), MostUp(moves));
    const StaticDayLimits limits{lattice.target, lattice.maxLoss, lattice.daily, rules.perDay,
                                 rules.trials};
    if (auto report = FollowStaticDays(moves, limits, rules.fee, stop)) return *report;
  }
  if (auto report = PeakByPeak(table, rules, stop)) return *report;
  return FollowEveryState(table, rules, stop);
}

ChallengeReport FollowEveryState(const OutcomeTable& table, const ChallengeRules& rules,
                                 std::stop_token stop) {
  // In doubles while their rounding allows, then in 80 bits.
  return Followed(Chain<double>(table, rules), rules.trials, stop,
                  [](auto& followed) { return followed.Report(); });
}

}  // namespace tumblestat
