// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/sharesaferisk.h"

#include <algorithm>
#include <map>
#include <optional>

#include "stats/drawdown/fractionlattice.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/math/elementary.h"
#include "stats/math/lastkept.h"
#include "stats/math/worklimits.h"

namespace tumblestat {
namespace {

// A risk's lattices, ever finer by this factor.
constexpr std::int64_t kFirstAnchorSteps = 8;
constexpr std::int64_t kFinerBy = 4;

// The work one chain may take, in cell updates, and the cells it may
// hold: a few tenths of a second at most.
constexpr long double kMostChainWork = 3e8L * kWorkScale;
constexpr std::int64_t kMostCells = 1 << 19;

enum class Verdict { Keeps, Fails, Undecided };

// The true chance lies within [low, high]: every lattice's bracket holds
// it, and so does their overlap.
struct Decided {
  Verdict verdict = Verdict::Undecided;
  long double low = 0, high = 1;
  long double Middle() const { return low + (high - low) / 2; }
  long double HalfGap() const { return (high - low) / 2; }
};

class ShareChances {
 public:
  ShareChances(const OutcomeTable& table, std::int32_t trials, const SafetyGoal& goal,
               std::stop_token stop)
      : table_(table),
        trials_(trials),
        goal_(goal),
        most_(goal.maxChance.Value() / 100),
        stop_(std::move(stop)) {}

  // A risk, on ever finer lattices until it is told from the goal and its
  // half-gap is at most `halfGap`, or the work allows no finer lattice.
  Decided Decide(ExactDecimal risk, long double halfGap) const {
    if (Unreachable(risk)) return {Verdict::Keeps, 0, 0};
    Decided decided;
    const auto affordable = [&](std::int64_t anchor) {
      return Affordable(FractionLattice(table_, risk, anchor));
    };
    // The first lattice as fine as the work allows, up to kFirstAnchorSteps;
    // none where even the coarsest is beyond it (left undecided).
    std::int64_t first = kFirstAnchorSteps;
    while (first > 1 && !affordable(first)) first /= 2;
    if (!affordable(first)) return decided;
    for (std::int64_t asked = first, done = 0; asked > done; done = asked, asked *= kFinerBy) {
      // Past the work allowed, the finest lattice between.
      while (asked > first && !affordable(asked)) {
        asked = std::max(done, asked / 2);
        if (asked == done) return decided;
      }
      const FractionLattice lattice(table_, risk, asked);
      decided.high = std::min(decided.high, High(lattice));
      // The lower end only where it may decide, or narrow, the answer.
      if (decided.high > most_ || halfGap < 1) decided.low = std::max(decided.low, Low(lattice));
      if (decided.high <= most_) {
        decided.verdict = Verdict::Keeps;
      } else if (decided.low > most_) {
        decided.verdict = Verdict::Fails;
      }
      if (decided.verdict != Verdict::Undecided && decided.HalfGap() <= halfGap) break;
    }
    return decided;
  }

  // Whether a chance of 0 is certain: n trials of the deepest loss fall
  // short of the depth. Such a risk needs no chain, and would need the
  // largest.
  bool Unreachable(ExactDecimal risk) const {
    const long double worst = std::min(0.0L, table_.R(table_.outcomes().front()));
    const long double fall =
        -static_cast<long double>(trials_) * elementary::Log1p(risk.Value() / 100 * worst);
    return fall < -elementary::Log1p(-goal_.limit.Value() / 100) * (1 - 1e-12L);
  }

 private:
  bool Affordable(const FractionLattice& lattice) const {
    const long double limit = goal_.limit.Value();
    const std::int64_t cells =
        goal_.of == ChanceOf::Drawdown
            ? lattice.DeeperSteps(limit)
            : std::max(lattice.LossCells(trials_), lattice.LossSpan(trials_, limit) / 16);
    const long double work = static_cast<long double>(trials_) *
                             static_cast<long double>(table_.outcomes().size()) *
                             static_cast<long double>(cells);
    return cells <= kMostCells && work <= kMostChainWork;
  }

  // The chance's upper end from the deeper chain, its lower end from the
  // shallower one, each widened by its own rounding.
  long double High(const FractionLattice& lattice) const {
    if (lattice.deeper().empty()) return 0;  // nothing moves
    const long double limit = goal_.limit.Value();
    long double dropped = 0;
    const long double high =
        goal_.of == ChanceOf::Drawdown
            ? LatticeDrawdownReaches(lattice.deeper(), trials_, lattice.DeeperSteps(limit), stop_)
            : LatticeLossReaches(lattice.deeper(), trials_, lattice.DeeperSteps(limit), stop_,
                                 &dropped);
    return std::clamp(high * (1 + Error(lattice)) + dropped, 0.0L, 1.0L);
  }
  long double Low(const FractionLattice& lattice) const {
    if (lattice.deeper().empty()) return 0;
    const long double limit = goal_.limit.Value();
    const long double low = goal_.of == ChanceOf::Drawdown
                                ? LatticeDrawdownReaches(lattice.shallower(), trials_,
                                                         lattice.ShallowerSteps(limit), stop_)
                                : LatticeLossReaches(lattice.shallower(), trials_,
                                                     lattice.ShallowerSteps(limit), stop_);
    return std::clamp(low * (1 - Error(lattice)), 0.0L, 1.0L);
  }
  long double Error(const FractionLattice& lattice) const {
    return LatticeChainError(lattice.deeper(), trials_);
  }

  const OutcomeTable& table_;
  std::int32_t trials_;
  SafetyGoal goal_;
  long double most_;
  std::stop_token stop_;
};

// The last risk on the grid below 100 % at which no outcome takes the whole
// balance.
std::int64_t LastStake(const OutcomeTable& table) {
  const std::int64_t whole = 100 * ExactDecimal{0, kFractionRiskDecimals}.Denominator();
  const std::int64_t worst = -table.outcomes().front().r;  // the deepest loss, in 1e-4 R
  if (worst <= 0) return whole - 1;
  // 1 + r x > 0 for r = u / whole and x = -worst / 10^4: u worst < whole 10^4.
  __extension__ using Wide = __int128;
  const Wide bound = (Wide{whole} * kOutcomeUnit + worst - 1) / worst - 1;
  return std::min<std::int64_t>(whole - 1, static_cast<std::int64_t>(bound));
}

}  // namespace

SafeAnswer LargestSafeShare(const OutcomeTable& table, std::int32_t trials, const SafetyGoal& goal,
                            std::stop_token stop) {
  const ShareChances chances(table, trials, goal, stop);
  const auto at = [](std::int64_t units) { return ExactDecimal{units, kFractionRiskDecimals}; };
  // Each risk's verdict, once.
  std::map<std::int64_t, Decided> seen;
  const auto keeps = [&](std::int64_t u) {
    auto known = seen.find(u);
    if (known == seen.end()) known = seen.emplace(u, chances.Decide(at(u), 1)).first;
    return known->second.verdict == Verdict::Keeps;
  };
  const std::int64_t end = LastStake(table);
  const std::optional<std::int64_t> last = LastKept(1, end, keeps);
  // The next risk up, where there is one.
  const std::optional<std::int64_t> beyond =
      !last ? std::optional<std::int64_t>(1)
            : (*last < end ? std::optional<std::int64_t>(*last + 1) : std::nullopt);

  SafeAnswer answer;
  answer.resolution = at(1);
  // Each chance narrowed as far as the work allows; the verdicts stand.
  if (last) {
    const Decided close = chances.Decide(at(*last), kFractionHalfGap);
    answer.answer = at(*last);
    answer.chanceAt = close.Middle();
    answer.halfGapAt = close.HalfGap();
  }
  if (beyond) {
    const Decided close = chances.Decide(at(*beyond), kFractionHalfGap);
    answer.beyond = at(*beyond);
    answer.chanceBeyond = close.Middle();
    answer.halfGapBeyond = close.HalfGap();
    answer.beyondUndecided = close.verdict == Verdict::Undecided;
  }
  return answer;
}

}  // namespace tumblestat
