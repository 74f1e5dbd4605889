// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/runs/runtail.h"

#include "stats/math/elementary.h"
#include "stats/runs/streakmath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

namespace tumblestat {
namespace runtail {
namespace {

// The unit roundoff of the 80-bit format.
constexpr long double kRoundoff = LDBL_EPSILON / 2;
// The closed form is taken when its error bound is this far inside the value.
constexpr long double kRelativeTolerance = 1e-14L;
// The closed form gives up after this many terms: by then the recurrence is cheaper.
constexpr std::int64_t kMostTerms = 400;
// `none` below this is reported as 0: far below the smallest double.
constexpr long double kVanishing = 1e-340L;
// With only `atLeast` asked for, a length stops when what it could still
// gain is below this share of it.
constexpr long double kSettled = 1e-17L;
// exp(-790) < 1e-340: a `none` that decays at least this fast is 0.
constexpr long double kVanishingExponent = 790;
// exp(-30) < 1e-13: where only `atLeast` is asked for, runs are then certain.
constexpr long double kCertainExponent = 30;
// Where wins are rare and `none` is tiny, the recurrence keeps it to about
// 1e-15 absolute only unless it runs all the way with fresh sums, for
// thousands of lengths: so a `none` whose bound is below exp(-35) < 1e-15 is
// 0, and one that the settled recurrence finds below 1e-14 is taken as it
// is (to within 1e-15 absolute).
constexpr long double kNegligibleExponent = 35;
constexpr long double kTrustedSettled = 1e-14L;
constexpr long double kAbsoluteNone = 1e-15L;
// Where wins are so rare that the recurrence's spurious root q lies above
// the true decay rate (see the header).
bool RareWins(long double p, std::int32_t L) {
  return p * (L + 1) < 1;
}

// Bounds on `none`, as exponents e with none <= exp(-e); returns the largest.
//  - No block of L trials may be all losses: none <= (1 - q^L)^floor(n / L).
//  - Every step of the recurrence takes at least m of what is left:
//    none <= (1 - m)^(n - L).
//  - With no run of L, the n - w losses of w wins fall into w + 1 stretches
//    shorter than L, so w >= k = ceil((n - L + 1) / L): none <= P(wins >= k)
//    <= exp(-(k ln(k / np) - k + np)) for k > np (Chernoff). The one that
//    counts when wins are rare.
long double DecayExponent(long double p, long double qL, std::int32_t L, std::int32_t n) {
  const auto trials = static_cast<long double>(n);
  long double exponent = std::max(qL * std::floor(trials / L), p * qL * (trials - L));
  const long double k = std::ceil((trials - L + 1) / L);
  const long double wins = trials * p;
  if (k > wins) exponent = std::max(exponent, k * elementary::Log(k / wins) - k + wins);
  return exponent;
}

// The formats the closed form is summed in. Where runs of L are common its
// terms grow far above the value before they cancel, so after the 80-bit
// format it is tried in the 113-bit one where the compiler has it: in
// software, but for a few dozen terms still cheaper than the recurrence.
template <typename Real>
struct Format;
template <>
struct Format<long double> {
  static constexpr long double kRoundoff = runtail::kRoundoff;
};
#if defined(__SIZEOF_FLOAT128__)
#define TUMBLESTAT_HAVE_QUAD 1
__extension__ typedef __float128 Quad;
template <>
struct Format<Quad> {
  static constexpr long double kRoundoff = 0x1p-113L;
};
// A multiplication in that format costs about as much as this many steps of
// the recurrence (16 ns against 2 ns here).
constexpr std::int64_t kQuadStepsPerOperation = 8;
#endif

template <typename Real>
Real Magnitude(Real x) {
  return x < 0 ? -x : x;
}

// The closed form is exact only for p + q = 1: where wins are rare, moving q
// by its last bit alone moves a small `none` by far more than 1e-14 of it,
// and the recurrence is as sensitive. So the smaller of the two is taken as
// given (it carries the relative precision of the input) and the larger as
// 1 minus it, in the wider format where there is one (exact there).
struct Consistent {
  explicit Consistent(long double p, long double q) : lossesLarger(q >= 0.5L) {
#if defined(TUMBLESTAT_HAVE_QUAD)
    const Quad given = lossesLarger ? p : q;
    pWide = lossesLarger ? given : 1 - given;
    qWide = lossesLarger ? 1 - given : given;
#endif
    const long double given80 = lossesLarger ? p : q;
    p80 = lossesLarger ? given80 : 1 - given80;
    q80 = lossesLarger ? 1 - given80 : given80;
  }
  bool lossesLarger;
  long double p80, q80;  // the larger one rounded: to within kRoundoff relative
#if defined(TUMBLESTAT_HAVE_QUAD)
  Quad pWide, qWide;
#endif
};

// q^L for one length, as each format takes it, with relative error bounds.
// Its bits depend on L alone, never on where a batch of lengths started, so
// that a length's figures are the same however the lengths are split: q^L
// is taken as PowInt at the multiple of kAnchor at or below L, then times q
// once for each length beyond it.
constexpr std::int32_t kAnchor = 64;

struct LengthPower {
  std::int32_t L = 0;
  long double qL80 = 0, qL80Error = 0;
#if defined(TUMBLESTAT_HAVE_QUAD)
  Quad qLWide = 0;
  long double qLWideError = 0;
#endif

  LengthPower(const Consistent& c, std::int32_t length) : L(length) {
    const std::int32_t anchor = L - L % kAnchor;
#if defined(TUMBLESTAT_HAVE_QUAD)
    qLWide = streakmath::PowInt<Quad>(c.qWide, anchor);
    qLWideError = static_cast<long double>(anchor) * Format<Quad>::kRoundoff;  // see PowInt
    for (std::int32_t k = anchor; k < L; ++k) {
      qLWide *= c.qWide;
      qLWideError += Format<Quad>::kRoundoff;
    }
    Narrow();
#else
    qL80 = streakmath::PowInt(c.q80, anchor);
    for (std::int32_t k = anchor; k < L; ++k) qL80 *= c.q80;
    // The products' own error, and L times that of q where it is 1 - p rounded.
    qL80Error = static_cast<long double>(L) * kRoundoff * (c.lossesLarger ? 2 : 1);
#endif
  }
  // The next length, one rounding on (or afresh from its anchor).
  void Next(const Consistent& c) {
    ++L;
    if (L % kAnchor == 0) {
      *this = LengthPower(c, L);
      return;
    }
#if defined(TUMBLESTAT_HAVE_QUAD)
    qLWide *= c.qWide;
    qLWideError += Format<Quad>::kRoundoff;
    Narrow();
#else
    qL80 *= c.q80;
    qL80Error += kRoundoff * (c.lossesLarger ? 2 : 1);
#endif
  }

 private:
#if defined(TUMBLESTAT_HAVE_QUAD)
  void Narrow() {
    qL80 = static_cast<long double>(qLWide);
    qL80Error = qLWideError + kRoundoff;
  }
#endif
};

// a (a - 1) ... (a - k + 1), three exact integer factors (each below 2^17,
// so below 2^51 together) to a rounding: at most ceil(k / 3) roundings.
// 0 when a < k.
template <typename Real>
Real Falling(std::int64_t a, std::int64_t k) {
  if (a < k) return 0;
  Real product = 1;
  for (std::int64_t i = 0; i < k; i += 3) {
    std::int64_t group = a - i;
    if (i + 1 < k) group *= a - i - 1;
    if (i + 2 < k) group *= a - i - 2;
    product *= static_cast<Real>(group);
  }
  return product;
}

// S = sum over k >= 1 of (-1)^(k+1) m^k [C(n - kL, k) - q^L C(n - (k+1)L, k)];
// then atLeast = q^L + S and none = (1 - q^L) - S. Every bracket is at
// least 0, so the sum alternates. Each binomial is m^k / k! (carried from
// term to term) times a falling product.
template <typename Real>
bool ClosedFormIn(const Consistent& c, const LengthPower& power, std::int32_t n, RunTail& out,
                  TailNeed need) {
  constexpr long double u = Format<Real>::kRoundoff;
  const std::int32_t L = power.L;
  const long double p = c.p80;
  // The pair with p + q = 1 and q^L in this format, with its error; m one
  // more rounding, and that of p where it is 1 - q.
  Real pc, qL;
  long double qLError;
  if constexpr (std::is_same_v<Real, long double>) {
    pc = c.p80;
    qL = power.qL80;
    qLError = power.qL80Error;
  } else {
#if defined(TUMBLESTAT_HAVE_QUAD)
    pc = c.pWide;
    qL = power.qLWide;
    qLError = power.qLWideError;
#endif
  }
  const Real m = pc * qL;
  const long double mError = qLError + u + (c.lossesLarger ? 0 : u);
  // The error each figure may have, given (estimates of) both.
  const auto allowed = [&](long double atLeast, long double none) {
    if (need == TailNeed::AtLeast) return kRelativeTolerance * atLeast;
    const long double relative = kRelativeTolerance * std::min(atLeast, none);
    const bool settled = RareWins(p, L) && none < kTrustedSettled;
    return settled ? std::min(kAbsoluteNone, kRelativeTolerance * atLeast) : relative;
  };
  Real sum = 0, scaled = 1;  // scaled = m^k / k!
  long double error = 0;
  const std::int64_t most = static_cast<std::int64_t>(n) / (L + 1);
  for (std::int64_t k = 1; k <= most; ++k) {
    if (k > kMostTerms) return false;
    scaled = scaled * m / static_cast<Real>(k);
    const Real whole = scaled * Falling<Real>(n - k * L, k);
    const Real shifted = qL * (scaled * Falling<Real>(n - (k + 1) * L, k));
    const Real term = whole - shifted;
    sum += (k % 2 == 1) ? term : -term;
    // Per term: 2k roundings in m^k / k!, ceil(k / 3) in the product, 3 in
    // the products with it and with q^L, 1 in the difference; k times the
    // error of m and once that of q^L. Then one in the running sum.
    const auto kk = static_cast<long double>(k);
    const auto sizes = static_cast<long double>(whole + shifted);
    error += sizes * (kk * mError + (3 * kk + 4) * u + qLError) +
             static_cast<long double>(Magnitude(sum)) * u;
    if (error > kRelativeTolerance) return false;
    // Each later term is at most `ratio` times the one before (C(a, k)
    // shrinks as a does), so once that is 1/2 or less the rest add up to
    // less than this term: stop where that is far below the value.
    const long double ratio =
        static_cast<long double>(m) * static_cast<long double>(n - k * L) / (kk + 1);
    if (ratio <= 0.5L && static_cast<long double>(whole) <=
                             1e-3L * allowed(static_cast<long double>(qL + sum),
                                             static_cast<long double>((1 - qL) - sum))) {
      error += static_cast<long double>(whole);
      break;
    }
  }
  const auto atLeast = static_cast<long double>(qL + sum);
  const auto none = std::max(static_cast<long double>((1 - qL) - sum), 0.0L);
  // Each is checked on the side where it is the smaller: the other is then
  // 1 minus it, to within a rounding. A wider format rounds each to 80 bits.
  const long double sumError =
      error + static_cast<long double>(qL + Magnitude(sum)) * (qLError + u);
  const long double narrowing = std::is_same_v<Real, long double> ? 0 : kRoundoff;
  const long double atLeastError = sumError + atLeast * narrowing;
  const long double noneError = sumError + u + none * narrowing;
  // Where wins are rare a tiny `none` may be held to 1e-15 absolute, as
  // the recurrence would (see ComputeRunTails).
  const bool settledNone = RareWins(p, L) && none < kTrustedSettled && noneError <= kAbsoluteNone;
  const bool exact =
      need == TailNeed::Both
          ? (atLeast <= 0.5L ? atLeastError <= kRelativeTolerance * atLeast
                             : noneError <= kRelativeTolerance * none ||
                                   (settledNone && atLeastError <= kRelativeTolerance * atLeast))
          : atLeastError <= kRelativeTolerance * atLeast;
  if (!exact) return false;
  out = {atLeast, none};
  return true;
}

bool ClosedForm(const Consistent& c, const LengthPower& power, std::int32_t n, RunTail& out,
                TailNeed need) {
  if (ClosedFormIn<long double>(c, power, n, out, need)) return true;
#if defined(TUMBLESTAT_HAVE_QUAD)
  // Worth it where its multiplications (about K^2 / 3 + 6 K for K terms)
  // cost less than the recurrence's n steps.
  const std::int64_t terms = n / (std::int64_t{power.L} + 1);
  if ((terms * terms / 3 + 6 * terms) * kQuadStepsPerOperation < n) {
    return ClosedFormIn<Quad>(c, power, n, out, need);
  }
#endif
  return false;
}

}  // namespace

bool ClosedFormTail(long double p, long double q, std::int32_t L, std::int32_t n, RunTail& out,
                    TailNeed need) {
  const Consistent c(p, q);
  return ClosedForm(c, LengthPower(c, L), n, out, need);
}

namespace {

// How far a length goes between looks at whether it can stop; also how
// often its window of entries is moved back to the start of its buffer.
constexpr std::int64_t kSegment = 4096;

// The root of x^L (1 - x) = m below L / (L + 1): the true rate at which
// `none` decays where the spurious root q lies above it. By bisection on
// L ln x + ln(1 - x), which rises on that interval.
long double TrueRoot(long double m, std::int32_t L) {
  const long double target = elementary::Log(m);
  long double low = 0, high = static_cast<long double>(L) / (L + 1);
  for (int i = 0; i < 100 && high - low > 4 * LDBL_EPSILON; ++i) {
    const long double x = (low + high) / 2;
    (L * elementary::Log(x) + elementary::Log1p(-x) < target ? low : high) = x;
  }
  return low;
}

// One length's recurrence. The entries live in a window of the buffers:
// the L + 1 entries still to be read and the segment being written; when
// the buffers are full the last L + 1 are moved to their start.
//
// Each entry is kept as two doubles, hi = the entry rounded and lo = the
// rest, whose sum is the 80-bit entry exactly (down to about 1e-292, where
// lo runs out of exponent; below that, to within 5e-324). Storing an 80-bit
// value takes several times longer than two doubles, and the stores were
// what bounded the loop.
struct Recurrence {
  std::int64_t L = 0;
  long double p = 0;
  long double m = 0;
  // Where the spurious root q lies above the true one, the running entry is
  // summed afresh every `resumEvery` steps from the L before it:
  // none(j) = p sum over i < L of q^i none(j - 1 - i), all terms positive
  // (the first win ends the first stretch of losses). power[i] = q^i.
  const long double* power = nullptr;
  std::int64_t resumEvery = 0;
  std::int64_t sinceResum = 0;
  long double atLeast = 0;  // so far
  long double last = 0;     // the latest entry, exactly
  double* hi = nullptr;
  double* lo = nullptr;
  std::int64_t capacity = 0;
  std::int64_t at = 0;    // where the next entry goes
  std::int64_t next = 0;  // the trial it is for

  void Put(std::int64_t i, long double value) {
    hi[i] = static_cast<double>(value);
    lo[i] = static_cast<double>(value - hi[i]);
  }
  long double Get(std::int64_t i) const { return static_cast<long double>(hi[i]) + lo[i]; }
  // Entries are non-increasing, so every entry still to be read is at most this.
  long double NextRead() const { return Get(at - L - 1); }

  void Step(std::int64_t steps) {
    double* writeHi = hi + at;
    double* writeLo = lo + at;
    const double* readHi = writeHi - L - 1;
    const double* readLo = writeLo - L - 1;
    // Locals, so that the running values stay in the x87 registers.
    long double running = last, gained = 0;
    const long double factor = m;
    for (std::int64_t k = 0; k < steps; ++k) {
      const long double step = factor * (static_cast<long double>(readHi[k]) + readLo[k]);
      running -= step;
      gained += step;
      const double rounded = static_cast<double>(running);
      writeHi[k] = rounded;
      writeLo[k] = static_cast<double>(running - rounded);
    }
    last = running;
    atLeast += gained;
    at += steps;
    next += steps;
    sinceResum += steps;
    if (power && sinceResum >= resumEvery) Resum();
    if (at == capacity) {
      std::copy(hi + at - L - 1, hi + at, hi);
      std::copy(lo + at - L - 1, lo + at, lo);
      at = L + 1;
    }
  }

  void Resum() {
    long double sum = 0;
    for (std::int64_t i = L - 1; i >= 0; --i) sum += power[i] * Get(at - 2 - i);
    last = p * sum;
    Put(at - 1, last);
    sinceResum = 0;
  }
  // Steps before the next fresh sum is due.
  std::int64_t UntilResum() const { return power ? resumEvery - sinceResum : kSegment; }
};

bool Done(const Recurrence& r, std::int32_t n, TailNeed need) {
  if (r.next > n || r.NextRead() < kVanishing) return true;
  return need == TailNeed::AtLeast &&
         r.m * static_cast<long double>(n - r.next + 1) * r.NextRead() <= kSettled * r.atLeast;
}

RunTail Recur(const Consistent& c, const LengthPower& lengthPower, std::int32_t n, TailNeed need) {
  // Kept from one length to the next: fresh buffers would be paged in anew.
  thread_local std::vector<double> hi, lo;
  thread_local std::vector<long double> power;
  const std::int32_t L = lengthPower.L;
  const long double p = c.p80, q = c.q80;
  const long double qL = lengthPower.qL80;
  Recurrence r;
  r.L = L;
  r.p = p;
  r.m = p * qL;
  // The spurious mode, once a rounding has started it, grows against the
  // true solution by q / x1 a step (x1 the true root): a fresh sum is due
  // before it can have grown tenfold.
  if (need == TailNeed::Both && RareWins(p, L)) {
    const long double growth = elementary::Log(q / TrueRoot(r.m, L));
    if (growth > 0) {
      power.resize(static_cast<std::size_t>(L));
      power[0] = 1;
      for (std::size_t i = 1; i < power.size(); ++i) power[i] = power[i - 1] * q;
      r.power = power.data();
      r.resumEvery =
          std::max<std::int64_t>(1, static_cast<std::int64_t>(elementary::Log(10) / growth));
    }
  }
  r.atLeast = qL;
  r.capacity = std::int64_t{L} + 1 + kSegment;
  if (hi.size() < static_cast<std::size_t>(r.capacity)) {
    hi.resize(static_cast<std::size_t>(r.capacity));
    lo.resize(static_cast<std::size_t>(r.capacity));
  }
  r.hi = hi.data();
  r.lo = lo.data();
  std::fill_n(r.hi, L, 1.0);
  std::fill_n(r.lo, L, 0.0);
  r.last = 1 - qL;
  r.Put(L, r.last);
  r.at = r.next = std::int64_t{L} + 1;
  while (!Done(r, n, need)) {
    r.Step(std::min({kSegment, n + 1 - r.next, r.capacity - r.at, r.UntilResum()}));
  }
  if (r.next <= n && r.NextRead() < kVanishing) return {1, 0};
  // With fresh sums the increments no longer add up to atLeast; it is then
  // above q^L >= 1/e (p (L + 1) < 1), so 1 - none keeps its precision.
  if (r.power) return {1 - r.last, r.last};
  return {r.atLeast, r.last};
}

}  // namespace

RunTail RecurrenceTail(long double p, long double q, std::int32_t L, std::int32_t n,
                       TailNeed need) {
  const Consistent c(p, q);
  return Recur(c, LengthPower(c, L), n, need);
}

}  // namespace runtail

std::vector<RunTail> ComputeRunTails(long double p, long double q, std::int32_t n,
                                     std::int32_t first, std::int32_t last, TailNeed need) {
  std::vector<RunTail> out(static_cast<std::size_t>(std::max(0, last - first + 1)));
  if (out.empty()) return out;
  if (q == 0) return out;  // no loss: no run
  if (p == 0) {            // every trial lost: the run is n long
    std::fill(out.begin(), out.end(), RunTail{1, 0});
    return out;
  }
  const runtail::Consistent pair(p, q);
  runtail::LengthPower power(pair, first);
  for (std::int32_t L = first; L <= last; ++L, power.Next(pair)) {
    RunTail& tail = out[static_cast<std::size_t>(L - first)];
    const long double decay = runtail::DecayExponent(p, power.qL80, L, n);
    // Rare wins (p (L + 1) < 1): a `none` that its bound puts below 1e-15
    // is 0, as for the report.
    const bool rareWins = runtail::RareWins(p, L);
    const long double zero = need == TailNeed::AtLeast ? runtail::kCertainExponent
                             : rareWins                ? runtail::kNegligibleExponent
                                                       : runtail::kVanishingExponent;
    if (decay >= zero) {
      tail = {1, 0};
      continue;
    }
    if (runtail::ClosedForm(pair, power, n, tail, need)) continue;
    if (need == TailNeed::Both && rareWins) {
      // The report's way first, which stops as soon as atLeast is settled
      // and leaves `none` to within 1e-15; the whole way, with fresh sums,
      // only where `none` turns out larger than it can then be trusted.
      tail = runtail::Recur(pair, power, n, TailNeed::AtLeast);
      tail.none = std::max(tail.none, 0.0L);
      if (tail.none < runtail::kTrustedSettled) continue;
    }
    tail = runtail::Recur(pair, power, n, need);
  }
  return out;
}

}  // namespace tumblestat
