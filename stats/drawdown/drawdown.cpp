// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/drawdown.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "stats/drawdown/maxdrawdown.h"
#include "stats/math/cancel.h"
#include "stats/math/elementary.h"
#include "stats/math/parallel.h"
#include "stats/math/realtext.h"
#include "stats/math/rounding.h"

namespace tumblestat {
namespace {

using Int = std::int64_t;

long double PowerOfTenReal(int k) {
  long double result = 1;
  while (k-- > 0) result *= 10;
  return result;
}

// A drawdown of `wins` and `losses` from a peak.
struct State {
  Int wins = 0;
  Int losses = 0;
};

// Whether P(MDD > a drawdown) exceeds a level's target, beyond doubt.
enum class Verdict { kExceeds, kWithin, kUndecided };

// Whether every drawdown from `a` to `b` reads alike in the text: as a
// percent with two decimals, and in stakes with two for fixed stakes.
bool ReadAlike(const DrawdownScale& scale, State a, State b) {
  const auto text = [](long double x) { return FormatReal(x, RealNotation::Fixed, 2, 18, {}); };
  if (text(scale.Percent(a.wins, a.losses)) != text(scale.Percent(b.wins, b.losses))) {
    return false;
  }
  return scale.sizing() == Sizing::Fraction ||
         text(scale.Stakes(a.wins, a.losses)) == text(scale.Stakes(b.wins, b.losses));
}

// Runs fn(i) for i in [0, count) on up to two threads, each taking the
// next index when it is free.
template <typename Fn>
void ForEach(std::size_t count, Fn fn) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < count;) fn(i);
  };
  if (cores < 2 || count < 2) return work();
  BothAtOnce(work, work);
}

class Solver {
 public:
  Solver(const DrawdownScale& scale, const TrialSeries& series, std::stop_token stop,
         Progress* progress, DrawdownWork work)
      : scale_(scale),
        n_(series.trials()),
        stop_(stop),
        progress_(progress),
        work_(work),
        engine_(scale, series.p(), series.q(), series.trials(), stop) {}

  long double AtLeast(State s) { return Keep(engine_.Reaches({false, s.wins, s.losses, false})); }
  long double Beyond(State s) { return Keep(engine_.Reaches({false, s.wins, s.losses, true})); }
  // Whether P(MDD > s) exceeds `target`, decided beyond doubt: where the
  // value lies within its error of the target it is computed again the
  // precise way, and one still within that way's error counts as reaching
  // the level (not exceeding it). Undecided where the precise way would
  // take more than its share of work (excursions about as long as a long
  // series, no edge): the bound is then the range such drawdowns span.
  // `value` receives the chance, and `work` what it took (as much again
  // where it was kept from before, so that a search's work is the same
  // whichever level's search made it first). Each drawdown is computed
  // once, whatever level asks.
  Verdict BeyondVerdict(State s, long double target, long double& value, long double& work) {
    const DrawdownThreshold t{false, s.wins, s.losses, true};
    Evaluated e = Lookup(s, [&] { return Evaluated{engine_.Reaches(t), false, std::nullopt}; });
    value = e.fast.value;
    work += e.fast.work;
    if (e.fast.value - e.fast.dropped - e.fast.error > target) return Verdict::kExceeds;
    if (e.fast.value + e.fast.error < target) return Verdict::kWithin;
    if (!e.preciseTried) {
      e = Lookup(
          s,
          [&] {
            return Evaluated{e.fast, true, engine_.ReachesPrecisely(t, work_.precise)};
          },
          true);
    }
    if (!e.precise) return Verdict::kUndecided;
    work += e.precise->work;
    value = e.precise->value;
    return e.precise->value - e.precise->dropped - e.precise->error > target ? Verdict::kExceeds
                                                                             : Verdict::kWithin;
  }
  long double LimitReached() { return Keep(engine_.Reaches({.isLimit = true})); }
  long double LossLimitReached() { return Keep(engine_.ReachesLossLimit()); }
  long double dropped() const { return dropped_; }
  // The most work one chance has taken so far.
  long double dearest() const {
    const std::lock_guard lock(mutex_);
    return dearest_;
  }
  void CheckStop() const { ThrowIfStopped(stop_); }
  // For the progress shown: about this many evaluations remain. An estimate,
  // made again at each stage; the share done reported never falls.
  void Expect(int remaining) {
    const std::lock_guard lock(mutex_);
    expected_ = remaining;
    doneAtPlan_ = done_;
  }

  // A drawdown the MDD can take (after at most n trials, below its peak),
  // strictly between `above` and `below` in depth, nearest `depth`; nothing
  // when there is none. Depths are rounded, so where two are about as near,
  // `prefer` picks exactly: the deeper one (`kDeeper`, for the drawdown
  // just shallower than `below`) or the shallower one (`kShallower`, for
  // the one just deeper than `above`).
  enum class Prefer { kEither, kDeeper, kShallower };
  std::optional<State> PossibleBetween(std::optional<State> above, std::optional<State> below,
                                       long double depth, Prefer prefer = Prefer::kEither) const {
    const long double l = scale_.lossStep(), g = scale_.winStep();
    // Far more than the rounding of any depth here.
    const long double margin = 1e-15L * ((l + g) * static_cast<long double>(n_) + std::abs(depth));
    // A first look in doubles, far cheaper: no win count for c losses is
    // nearer `depth` than where its depth would meet it exactly, or than
    // the ends of 0 .. n - c. Within `slack` of the best, the careful look.
    const double lossStep = static_cast<double>(l), winStep = static_cast<double>(g);
    const double perWin = 1 / winStep, target = static_cast<double>(depth);
    const double slack = static_cast<double>(
        2 * margin + 4e-15L * ((l + g) * static_cast<long double>(n_) + std::abs(depth)));
    std::optional<State> best;
    long double bestGap = 0;
    double bestGapRough = 0;
    const auto look = [&](Int c) {
      if (best) {
        const double over = static_cast<double>(c) * lossStep - target;  // at no win
        const double wins = over * perWin, most = static_cast<double>(n_ - c);
        const double nearest = wins < 0      ? -over
                               : wins > most ? over - most * winStep
                                             : std::abs(over - NearestInteger(wins) * winStep);
        if (nearest > bestGapRough + slack) return;
      }
      // The win counts on either side of `depth`, inside 0 .. n - c: the
      // two next to it, and one more each way for a depth that is itself
      // a state's (excluded when it is an end), each way once more for
      // rounding.
      const Int a0 = std::clamp<Int>(
          FloorToInt(std::clamp<long double>((static_cast<long double>(c) * l - depth) / g, -1,
                                             static_cast<long double>(n_))),
          0, n_ - c);
      for (Int a = std::max<Int>(a0 - 2, 0); a <= std::min(a0 + 2, n_ - c); ++a) {
        // The exact checks only for what would be nearer than the best, or
        // about as near.
        const long double gap = std::abs(scale_.Depth(a, c) - depth);
        const bool tie = best && std::abs(gap - bestGap) <= margin;
        if (best && !(gap < bestGap) && !(tie && prefer != Prefer::kEither)) continue;
        if (scale_.Sign(a, c) <= 0) continue;
        if (above && scale_.Sign(a - above->wins, c - above->losses) <= 0) continue;
        if (below && scale_.Sign(a - below->wins, c - below->losses) >= 0) continue;
        if (tie && prefer != Prefer::kEither) {
          const int deeper = scale_.Sign(a - best->wins, c - best->losses);
          if (deeper == 0 || (deeper > 0) != (prefer == Prefer::kDeeper)) continue;
        }
        best = State{a, c}, bestGap = gap, bestGapRough = static_cast<double>(gap);
      }
    };
    // First the losses that reach `depth` with no win: every fewer come
    // no nearer, so the look in doubles passes them by.
    const Int reach = std::clamp<Int>(
        FloorToInt(std::clamp<long double>(depth / l, 0, static_cast<long double>(n_))), 1, n_);
    for (Int c = std::max<Int>(reach - 1, 1); c <= std::min(reach + 1, n_); ++c) look(c);
    for (Int c = 1; c <= n_; ++c) {
      if ((c & 4095) == 0) CheckStop();
      look(c);
    }
    return best;
  }

  // Of the drawdowns strictly between `above` and `below` in depth, one of
  // the fewest trials: where the MDD's likelier values lie.
  std::optional<State> SimplestBetween(State above, State below) const {
    const long double l = scale_.lossStep(), g = scale_.winStep();
    const long double top = scale_.Depth(below.wins, below.losses);
    // A first look in doubles: the win counts for c losses lie past where
    // the depth meets `below`'s and short of where it meets `above`'s and
    // the peak (with `slack` wins to spare for rounding).
    const double lossStep = static_cast<double>(l), perWin = static_cast<double>(1 / g);
    const double topRough = static_cast<double>(top);
    const double bottomRough =
        static_cast<double>(std::max(0.0L, scale_.Depth(above.wins, above.losses)));
    const double slack =
        static_cast<double>(4e-15L * ((l + g) * static_cast<long double>(n_) + std::abs(top)) / g);
    std::optional<State> best;
    for (Int c = 1; c <= n_ && (!best || c < best->wins + best->losses); ++c) {
      if ((c & 4095) == 0) CheckStop();
      const double fewest =
          std::max(0.0, (static_cast<double>(c) * lossStep - topRough) * perWin - slack);
      const double most =
          std::min(static_cast<double>(n_ - c),
                   (static_cast<double>(c) * lossStep - bottomRough) * perWin + slack);
      const double mostWhole = NearestInteger(most) - (NearestInteger(most) > most);
      if (mostWhole < fewest) continue;
      if (best &&
          fewest + static_cast<double>(c) >= static_cast<double>(best->wins + best->losses)) {
        continue;
      }
      Int a = std::clamp<Int>(
          FloorToInt(std::clamp<long double>((static_cast<long double>(c) * l - top) / g, -1,
                                             static_cast<long double>(n_))),
          0, n_ - c);
      while (a > 0 && scale_.Sign(a - 1 - below.wins, c - below.losses) < 0) --a;
      while (a <= n_ - c && scale_.Sign(a - below.wins, c - below.losses) >= 0) ++a;
      if (a > n_ - c || scale_.Sign(a, c) <= 0) continue;
      if (scale_.Sign(a - above.wins, c - above.losses) <= 0) continue;
      if (!best || a + c < best->wins + best->losses) best = State{a, c};
    }
    return best;
  }

  Int trials() const { return n_; }
  const DrawdownWork& work() const { return work_; }
  // The deepest drawdown n trials can give: n losses.
  State Deepest() const { return {0, n_}; }

 private:
  struct Evaluated {
    MaxDrawdown::Chance fast;
    bool preciseTried = false;
    std::optional<MaxDrawdown::Chance> precise;
  };
  // The evaluation of P(MDD > s) kept, or `make`'s, kept for next time
  // (`again`: in place of what is kept). Made outside the lock: two levels
  // asking at once both compute it, and either's is the same.
  template <typename Make>
  Evaluated Lookup(State s, Make make, bool again = false) {
    const std::pair<Int, Int> key{s.wins, s.losses};
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = beyond_.find(key); found != beyond_.end() && !again) {
        return found->second;
      }
    }
    Evaluated made = make();
    Keep(made.precise ? *made.precise : made.fast);
    const std::lock_guard lock(mutex_);
    beyond_[key] = made;
    return made;
  }

  long double Keep(MaxDrawdown::Chance chance) {
    const std::lock_guard lock(mutex_);
    dropped_ = std::max(dropped_, chance.dropped);
    dearest_ = std::max(dearest_, chance.work);
    ++done_;
    if (progress_) {
      const int left = std::max(expected_ - (done_ - doneAtPlan_), 1);
      progress_->Report(static_cast<double>(done_) / (done_ + left));
    }
    return chance.value;
  }

  const DrawdownScale& scale_;
  Int n_;
  std::stop_token stop_;
  Progress* progress_;
  DrawdownWork work_;
  MaxDrawdown engine_;
  mutable std::mutex mutex_;
  std::map<std::pair<Int, Int>, Evaluated> beyond_;
  long double dropped_ = 0, dearest_ = 0;
  int done_ = 0, expected_ = 0, doneAtPlan_ = 0;
};

// The sign of p b - q, that is of W (b + 1) - 100, in integers from the
// decimals typed; from the rounded values where they would not fit.
int EdgeSign(const exactlevel::Decimal& win, ExactDecimal payoff) {
  __extension__ typedef __int128 Wide;
  if (win.digits.size() > 24 || win.scale > 24) {
    const long double edge =
        std::stold(win.digits) / PowerOfTenReal(win.scale) * (payoff.Value() + 1) - 100;
    return (edge > 0) - (edge < 0);
  }
  Wide w = 0, scale = 1, bScale = 1;
  for (const char c : win.digits) w = w * 10 + (c - '0');
  for (int i = 0; i < win.scale; ++i) scale *= 10;
  for (int i = 0; i < payoff.scale; ++i) bScale *= 10;
  const Wide lhs = w * (payoff.units + bScale), rhs = 100 * scale * bScale;
  return (lhs > rhs) - (lhs < rhs);
}

// About how many evaluations the bounds take, all five, and the
// distribution's tail search: for the progress shown, measured over typical
// inputs (the bounds take 20 to 200).
constexpr int kBoundsEvaluations = 100;
constexpr int kTailEvaluations = 8;

// P(MDD >= x) at a drawdown x the MDD can take.
struct Point {
  State state;
  long double atLeast = 0;
};

// The distribution at about kDrawdownPoints drawdowns the MDD can take
// (fewer where the chains of the tail's search took long), evenly spread
// in percent from 0 to where P(MDD >= x) falls below 1e-6, with points
// added where it falls fast. The first point is 0 (always reached).
std::vector<Point> DistributionPoints(Solver& solver, const DrawdownScale& scale) {
  constexpr long double kEnd = 1e-6L;
  const State deepest = solver.Deepest();
  const long double deepestDepth = scale.Depth(deepest.wins, deepest.losses);
  const auto nearest = [&](long double depth) {
    return solver.PossibleBetween(std::nullopt, std::nullopt, depth).value_or(deepest);
  };
  // Where the tail ends: from the limit, doubling, or halving where the
  // tail ends short of half the limit; then a few halvings of the bracket.
  long double high = std::min(scale.LimitDepth(), deepestDepth);
  while (high < deepestDepth && solver.AtLeast(nearest(high)) >= kEnd) {
    high = std::min(2 * high, deepestDepth);
  }
  long double low = high / 2;
  const State shallowest = nearest(0);
  for (int i = 0; i < 60 && high < deepestDepth && solver.AtLeast(nearest(low)) < kEnd; ++i) {
    const State s = nearest(low);
    if (s.wins == shallowest.wins && s.losses == shallowest.losses) break;
    high = low;
    low /= 2;
  }
  for (int i = 0; i < 3 && high < deepestDepth; ++i) {
    const long double mid = (low + high) / 2;
    (solver.AtLeast(nearest(mid)) >= kEnd ? low : high) = mid;
  }
  const State top = nearest(high);
  const long double topPercent = scale.Percent(top.wins, top.losses);
  // As many as kDistributionWork affords at what the dearest chain so far
  // took (those of the tail: the same on every machine).
  const int count = static_cast<int>(
      std::clamp<long double>(kDistributionWork / std::max<long double>(solver.dearest(), 1),
                              kLeastDrawdownPoints, kDrawdownPoints));
  std::vector<Point> points{{State{0, 0}, 1}};
  for (int i = 1; i <= count; ++i) {
    const long double percent = topPercent * i / count;
    // Past what the format holds (a share of the balance near 100 %), the top.
    const State s =
        nearest(std::min(scale.DepthOfPercent(percent), scale.Depth(top.wins, top.losses)));
    if (scale.Sign(s.wins - points.back().state.wins, s.losses - points.back().state.losses) > 0) {
      points.push_back({s, 0});
    }
  }
  solver.Expect(static_cast<int>(points.size()) + kBoundsEvaluations);
  ForEach(points.size() - 1,
          [&](std::size_t i) { points[i + 1].atLeast = solver.AtLeast(points[i + 1].state); });
  // Between neighbours that differ by more than 5 %, one more point.
  std::vector<Point> added;
  for (std::size_t i = 0;
       i + 1 < points.size() && added.size() < static_cast<std::size_t>(count / 2); ++i) {
    if (points[i].atLeast - points[i + 1].atLeast <= 0.05L) continue;
    const long double depth = (scale.Depth(points[i].state.wins, points[i].state.losses) +
                               scale.Depth(points[i + 1].state.wins, points[i + 1].state.losses)) /
                              2;
    if (const auto s = solver.PossibleBetween(points[i].state, points[i + 1].state, depth)) {
      added.push_back({*s, 0});
    }
  }
  ForEach(added.size(), [&](std::size_t i) { added[i].atLeast = solver.AtLeast(added[i].state); });
  points.insert(points.end(), added.begin(), added.end());
  std::sort(points.begin(), points.end(), [&](const Point& x, const Point& y) {
    return scale.Sign(x.state.wins - y.state.wins, x.state.losses - y.state.losses) < 0;
  });
  // Monotone by construction of the exact values; kept so through rounding.
  for (std::size_t i = 1; i < points.size(); ++i) {
    points[i].atLeast = std::min(points[i].atLeast, points[i - 1].atLeast);
  }
  // Up to the first point below the end.
  const auto end =
      std::find_if(points.begin(), points.end(), [&](const Point& x) { return x.atLeast < kEnd; });
  if (end != points.end()) points.erase(end + 1, points.end());
  return points;
}

// What a search found: the bound, or where its work ran out the range
// (from, state] it lies in; and whether it passed a drawdown it could not
// decide.
struct Found {
  State state, from;
  bool undecided = false;
};

// The smallest drawdown m the MDD can take with P(MDD > m) <= 1 - level,
// between `lo` (known short of it) and `hi` (known to reach it).
// P(MDD > m) falls by a jump at each value the MDD takes. With few trials
// the jumps that matter are at values few trials reach; with many, the
// values are dense and the chance falls smoothly between them. So a try is
// where the line through the ends' chances (their logarithms: the tail
// falls off exponentially) meets the level, with Illinois' rule (an end
// that stays twice counts half, so the bracket closes from both sides);
// every third try a drawdown of the fewest trials in the bracket, and
// every fifth the middle, which halves the bracket where neither helps.
// When a try reaches the level, the depth just below it is tried too: if
// that falls short, the try is the answer. It ends early where lo and hi
// are written alike (a share of the balance next to 100 %), or, past its
// share of work, where they read alike in the text: the bound is then the
// range from the first drawdown past lo to hi. What it cannot decide (see
// BeyondVerdict) it takes as passed or not, as `undecidedExceeds` says.
Found BoundBetween(Solver& solver, const DrawdownScale& scale, long double level, Point lo,
                   Point hi, bool undecidedExceeds) {
  const long double target = 1 - level;
  bool undecided = false;
  long double work = 0;
  const auto exceeds = [&](State s, long double& value) {
    const Verdict verdict = solver.BeyondVerdict(s, target, value, work);
    undecided = undecided || verdict == Verdict::kUndecided;
    return verdict == Verdict::kExceeds || (verdict == Verdict::kUndecided && undecidedExceeds);
  };
  const auto logOf = [](long double x) { return elementary::Log(std::max(x, 1e-300L)); };
  const auto depthOf = [&](State s) { return scale.Depth(s.wins, s.losses); };
  // Illinois: the weight on each end's chance in the interpolation.
  long double loWeight = 1, hiWeight = 1;
  int sameEnd = 0;  // > 0: lo moved last this many times; < 0: hi did
  for (int step = 1;; ++step) {
    solver.CheckStop();
    // The bound lies past lo, at hi or short of it: where the two are
    // written alike, so is the bound (a share of the balance next to 100 %).
    if (scale.WrittenAlike(lo.state.wins, lo.state.losses, hi.state.wins, hi.state.losses)) {
      return {hi.state, hi.state, undecided};
    }
    // Past its share of work, a search whose bracket reads as one value in
    // the text stops there: the bound lies past lo, at hi or short of it.
    if (work > solver.work().bound && ReadAlike(scale, lo.state, hi.state)) {
      const std::optional<State> first =
          solver.PossibleBetween(lo.state, hi.state, depthOf(lo.state), Solver::Prefer::kShallower);
      return {hi.state, first.value_or(hi.state), undecided};
    }
    std::optional<State> next;
    const long double d0 = depthOf(lo.state), d1 = depthOf(hi.state);
    if (step % 5 == 0) {
      next = solver.PossibleBetween(lo.state, hi.state, (d0 + d1) / 2);
    } else if (step % 3 == 0) {
      next = solver.SimplestBetween(lo.state, hi.state);
    } else {
      const long double f0 = loWeight * (logOf(lo.atLeast) - logOf(target));
      const long double f1 = hiWeight * (logOf(hi.atLeast) - logOf(target));
      const long double t = f0 > f1 ? f0 / (f0 - f1) : 0.5L;
      next = solver.PossibleBetween(lo.state, hi.state, d0 + std::clamp(t, 0.0L, 1.0L) * (d1 - d0));
    }
    if (!next) return {hi.state, hi.state, undecided};
    long double beyond = 0;
    if (exceeds(*next, beyond)) {
      lo = {*next, beyond};
      sameEnd = sameEnd > 0 ? sameEnd + 1 : 1;
      loWeight = 1;
      if (sameEnd >= 2) hiWeight /= 2;
      continue;
    }
    hi = {*next, beyond};
    sameEnd = sameEnd < 0 ? sameEnd - 1 : -1;
    hiWeight = 1;
    if (sameEnd <= -2) loWeight /= 2;
    const auto below =
        solver.PossibleBetween(lo.state, hi.state, depthOf(hi.state), Solver::Prefer::kDeeper);
    if (!below) return {hi.state, hi.state, undecided};
    // The depth just below is tried where the line through the bracket's
    // chances meets the level at least as deep as it: the try may be the
    // answer. Elsewhere (a long series, whose chance falls smoothly) the
    // line's next try does better.
    const long double g0 = logOf(lo.atLeast) - logOf(target);
    const long double g1 = logOf(hi.atLeast) - logOf(target);
    const long double crossing =
        g0 > g1 ? depthOf(lo.state) + g0 / (g0 - g1) * (depthOf(hi.state) - depthOf(lo.state))
                : depthOf(hi.state);
    if (crossing < depthOf(*below)) continue;
    long double belowBeyond = 0;
    if (exceeds(*below, belowBeyond)) return {hi.state, hi.state, undecided};
    hi = {*below, belowBeyond};
  }
}

void Bounds(Solver& solver, const DrawdownScale& scale, const std::vector<Point>& points,
            DrawdownReport& report) {
  solver.Expect(kBoundsEvaluations);
  ForEach(DrawdownReport::kLevels.size(), [&](std::size_t i) {
    const long double level = DrawdownReport::kLevels[i];
    const long double target = 1 - level;
    // The smallest drawdown whose chance to be passed is within the
    // target, with what could not be decided taken as passed (the top of
    // the range the bound lies in) or not (its bottom).
    const auto search = [&](bool undecidedExceeds) -> Found {
      Point zero{State{0, 0}, 0};
      long double work = 0;
      const Verdict verdict = solver.BeyondVerdict(zero.state, target, zero.atLeast, work);
      const bool undecided = verdict == Verdict::kUndecided;
      if (verdict == Verdict::kWithin || (undecided && !undecidedExceeds)) {
        return {zero.state, zero.state, undecided};
      }
      // A bracket for the search, sure however the points' values round:
      // hi the first point well below the level (or the deepest drawdown,
      // which the MDD never passes), lo the one before the last point well
      // above it (the one after lo then is, so lo is short of the level).
      constexpr long double kMargin = 1e-9L;
      std::size_t h = 1;
      while (h < points.size() && points[h].atLeast > target - kMargin) ++h;
      const Point hi = h < points.size() ? points[h] : Point{solver.Deepest(), 0};
      std::size_t l = h;
      while (l > 0 && points[l - 1].atLeast <= target + kMargin) --l;
      const Point lo = l >= 2 ? points[l - 2] : zero;
      Found found = BoundBetween(solver, scale, level, lo, hi, undecidedExceeds);
      found.undecided = found.undecided || undecided;
      return found;
    };
    const Found top = search(true);
    const State bottom = top.undecided ? search(false).from : top.from;
    report.boundPercent[i] = scale.Percent(top.state.wins, top.state.losses);
    report.boundLowPercent[i] = scale.Percent(bottom.wins, bottom.losses);
    if (scale.sizing() == Sizing::Fixed) {
      report.boundStakes[i] = scale.Stakes(top.state.wins, top.state.losses);
      report.boundLowStakes[i] = scale.Stakes(bottom.wins, bottom.losses);
    }
  });
}

}  // namespace

DrawdownReport ComputeDrawdown(const CheckedDrawdownInputs& inputs, std::stop_token stop,
                               Progress* progress, DrawdownWork work) {
  const TrialSeries& series = inputs.series();
  const DrawdownScale scale = inputs.Scale();
  const long double p = series.p(), q = series.q(), b = inputs.payoff();
  DrawdownReport report;
  report.expectancyStakes = p * b - q;
  report.kellyPercent = 100 * (p - q / b);
  // Whether there is an edge is settled as the decimals typed, so that a
  // fair game reads as one whatever the rounding of p b - q.
  switch (EdgeSign(exactlevel::ShortestDecimal(series.winPercent()), inputs.exactPayoff())) {
    case 0:
      report.expectancyStakes = report.kellyPercent = 0;
      break;
    case -1:
      report.kellyPercent = std::min(report.kellyPercent, -0.0L);
      report.expectancyStakes = std::min(report.expectancyStakes, -0.0L);
      break;
    default:
      break;
  }
  if (inputs.sizing() == Sizing::Fraction) {
    report.growth = p * scale.winStep() - q * scale.lossStep();
  }
  Solver solver(scale, series, stop, progress, work);
  solver.Expect(2 + kTailEvaluations + kDrawdownPoints + kBoundsEvaluations);
  report.drawdownReachesLimit = solver.LimitReached();
  report.lossReachesLimit = solver.LossLimitReached();
  const std::vector<Point> points = DistributionPoints(solver, scale);
  for (const Point& point : points) {
    const DrawdownPoint next{scale.Percent(point.state.wins, point.state.losses), point.atLeast};
    // Depths that read the same (a share of the balance next to 100 %) are
    // listed once, as the deeper: the end of the curve.
    if (!report.distribution.empty() && static_cast<double>(report.distribution.back().percent) ==
                                            static_cast<double>(next.percent)) {
      report.distribution.back() = next;
      continue;
    }
    report.distribution.push_back(next);
  }
  Bounds(solver, scale, points, report);
  report.droppedMass = solver.dropped();
  report.equity = GameEquity(inputs, stop);
  return report;
}

std::vector<EquityPoint> GameEquity(const CheckedDrawdownInputs& inputs, std::stop_token stop) {
  const TrialSeries& series = inputs.series();
  return EquityPercentiles(inputs.Scale(), series.p(), series.q(),
                           exactlevel::ShortestDecimal(series.winPercent()), series.trials(),
                           kEquityPoints, stop);
}

}  // namespace tumblestat
