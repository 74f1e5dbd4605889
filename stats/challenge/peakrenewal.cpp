// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/challenge/peakrenewal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "stats/math/cancel.h"
#include "stats/math/fourier.h"
#include "stats/math/parallel.h"

namespace tumblestat {
namespace {

constexpr long double kUnit = std::numeric_limits<long double>::epsilon() / 2;

// A cell at either end of the depth's band below this is let go (the
// walk ends once all are): the renewal counts what it lets go in its
// error.
constexpr long double kCellLetGo = 1e-30L;

// The derived figures' 10 significant digits are right within this of
// themselves (challengetext.cpp).
constexpr long double kRightRelative = 2e-11L;

// An excursion below a peak, from depth 0 after the trial that set it.
struct Excursion {
  // gain[j - 1][t]: the first new peak is set at trial t, j steps up.
  std::vector<std::vector<long double>> gain;
  std::vector<long double> fail;  // the floor is reached at trial t
  // Every term is a sum of positive products within this of itself,
  // relatively; and at most `letGo` of the mass was followed no further.
  long double relativeError = 0, letGo = 0;
};

// The walk of the depth d below the peak: a move of m steps takes it to
// d - m, a new peak where that is below 0, the floor where it is maxLoss
// or more. Only the band of cells with mass is moved.
Excursion Excursions(const std::vector<Move>& moves, const PeakLimits& limits,
                     const std::stop_token& stop) {
  const auto terms = static_cast<std::size_t>(limits.trials) + 1;
  const std::int64_t floor = limits.maxLoss, mostUp = moves.back().steps;
  Excursion walk;
  walk.gain.assign(static_cast<std::size_t>(mostUp), std::vector<long double>(terms, 0));
  walk.fail.assign(terms, 0);
  std::vector<long double> now(static_cast<std::size_t>(floor), 0), next(now.size(), 0);
  now[0] = 1;
  std::int64_t lo = 0, hi = 0;
  std::size_t t = 1;
  for (; t < terms && lo <= hi; ++t) {
    if (t % 1024 == 0) ThrowIfStopped(stop);
    for (const Move& move : moves) {
      const std::int64_t m = move.steps;
      const long double p = move.chance;
      for (std::int64_t d = lo; d <= std::min(hi, m - 1); ++d) {
        walk.gain[static_cast<std::size_t>(m - d - 1)][t] += p * now[static_cast<std::size_t>(d)];
      }
      for (std::int64_t d = std::max(lo, floor + m); d <= hi; ++d) {
        walk.fail[t] += p * now[static_cast<std::size_t>(d)];
      }
    }
    // Each cell of the next band gathers what comes to it, in the moves'
    // order: written once, where adding each move's share would read and
    // write it once a move.
    const std::int64_t nextLo = std::max<std::int64_t>(0, lo - mostUp);
    const std::int64_t nextHi = std::min(floor - 1, hi - moves.front().steps);
    const auto gather = [&](std::int64_t to, bool edge) {
      long double sum = 0;
      for (const Move& move : moves) {
        const std::int64_t from = to + move.steps;
        if (!edge || (from >= lo && from <= hi)) {
          sum += move.chance * now[static_cast<std::size_t>(from)];
        }
      }
      next[static_cast<std::size_t>(to)] = sum;
    };
    // Inside, every move comes from the band: no test for its ends.
    const std::int64_t insideLo = std::max(nextLo, lo - moves.front().steps);
    const std::int64_t insideHi = std::min(nextHi, hi - mostUp);
    for (std::int64_t to = nextLo; to <= nextHi; ++to) {
      if (to == insideLo && insideLo <= insideHi) {
        for (; to <= insideHi; ++to) gather(to, false);
        if (to > nextHi) break;
      }
      gather(to, true);
    }
    std::fill(now.begin() + lo, now.begin() + hi + 1, 0.0L);
    lo = nextLo;
    hi = nextHi;
    now.swap(next);
    while (lo <= hi && now[static_cast<std::size_t>(lo)] < kCellLetGo) {
      walk.letGo += now[static_cast<std::size_t>(lo)];
      now[static_cast<std::size_t>(lo++)] = 0;
    }
    while (hi >= lo && now[static_cast<std::size_t>(hi)] < kCellLetGo) {
      walk.letGo += now[static_cast<std::size_t>(hi)];
      now[static_cast<std::size_t>(hi--)] = 0;
    }
  }
  // Each cell takes one rounding per move a trial (a product and its
  // sum); a gain or a fall sums at most the floor's cells.
  const auto moveCount = static_cast<long double>(moves.size());
  walk.relativeError =
      1.01L * kUnit *
      (static_cast<long double>(t) * moveCount + static_cast<long double>(floor) + moveCount + 2);
  return walk;
}

using Spectrum = std::vector<fourier::Complex<long double>>;

// The transforms' length for sequences of `terms` terms: a power of two at
// least twice that, so that no product of two wraps around.
std::size_t TransformLength(std::size_t terms) {
  return std::bit_ceil(2 * terms);
}

// A sequence in time, terms 0 to the trials, all non-negative, and a
// bound on the 2-norm of its distance from the exact sequence.
struct Term {
  std::vector<long double> values;
  long double error = 0;
  long double Norm2() const {
    long double sum = 0;
    for (const long double v : values) sum += v * v;
    return std::sqrt(sum) * (1 + 1e-15L);
  }
  long double Sum() const {
    long double sum = 0;
    for (const long double v : values) sum += v;
    return sum * (1 + 1e-15L);
  }
};

// A term's transform (bins 0 to L / 2: the rest are their conjugates),
// the largest of its bins, and a bound on the 2-norm of its rounding over
// all L bins, divided by sqrt(L).
struct Transformed {
  Spectrum bins;
  long double most = 0, error = 0, norm2 = 0, sum = 0, termError = 0;
};

// Convolutions of sequences of `terms` terms, cut to as many, by
// transforms of a power of two at least twice that long (so that nothing
// wraps around), two real sequences in one complex transform.
class Convolutions {
 public:
  explicit Convolutions(std::size_t terms)
      : terms_(terms),
        length_(TransformLength(terms)),
        roots_(fourier::RootsFor(length_)),
        work_{std::vector<fourier::Complex<long double>>(length_),
              std::vector<fourier::Complex<long double>>(length_)} {
    // Higham (Accuracy and Stability of Numerical Algorithms, 24.2): a
    // radix-2 transform is within log2(L) eta / (1 - log2(L) eta) of the
    // exact one in the 2-norm, relatively, with eta = mu + gamma_4
    // (sqrt(2) + mu) for roots within mu. The transform's passes two levels
    // at a time do the same operations (the quarter turn is exact); the
    // roots are our own cos and sin, each within 4 units in the last place
    // (elementary_test), so within 6 units as a complex number; one more
    // level for packing two sequences into one.
    const long double mu = 6 * kUnit, gamma4 = 4 * kUnit / (1 - 4 * kUnit);
    const long double eta = mu + gamma4 * (std::sqrt(2.0L) + mu);
    const long double levels = static_cast<long double>(std::bit_width(length_) - 1) + 1;
    relative_ = levels * eta / (1 - levels * eta);
  }

  std::size_t Terms() const { return terms_; }
  long double Length() const { return static_cast<long double>(length_); }

  // The transforms of x and y (none: nothing) at once, in the work space
  // of `lane` (0 or 1: one for each of two threads).
  void Forward(const Term& x, const Term* y, Transformed& X, Transformed* Y, int lane) {
    auto& work = work_[lane];
    for (std::size_t t = 0; t < length_; ++t) {
      const bool in = t < terms_;
      work[t] = {in ? x.values[t] : 0, in && y ? y->values[t] : 0};
    }
    fourier::Transform(work, *roots_);
    const std::size_t half = length_ / 2;
    X.bins.resize(half + 1);
    if (Y) Y->bins.resize(half + 1);
    for (std::size_t k = 0; k <= half; ++k) {
      const auto& z = work[k];
      const auto& r = work[(length_ - k) % length_];
      X.bins[k] = {(z.re + r.re) / 2, (z.im - r.im) / 2};
      if (Y) Y->bins[k] = {(z.im + r.im) / 2, -(z.re - r.re) / 2};
    }
    const long double norms = x.Norm2() + (y ? y->Norm2() : 0);
    Describe(x, X, norms);
    if (Y) Describe(*y, *Y, norms);
  }

  // Sum over k of x_k * y_k, from the transforms: the bins' products.
  Spectrum Product(const std::vector<const Transformed*>& x,
                   const std::vector<const Transformed*>& y, long double& error) const {
    Spectrum out(length_ / 2 + 1, {0, 0});
    error = 0;
    long double products = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
      const Transformed& a = *x[k];
      const Transformed& b = *y[k];
      for (std::size_t j = 0; j < out.size(); ++j) {
        const auto& u = a.bins[j];
        const auto& v = b.bins[j];
        out[j].re += u.re * v.re - u.im * v.im;
        out[j].im += u.re * v.im + u.im * v.re;
      }
      // The exact transforms' product against the computed ones': each
      // bin's error times the other's largest bin, in the 2-norm over
      // sqrt(L); then the products' own rounding, and the distance of the
      // exact inputs from the computed ones (Young: ||e * y||_2 <=
      // ||e||_2 ||y||_1).
      const long double spread = std::sqrt(Length());
      error += a.error * (b.most + spread * b.error) + b.error * (a.most + spread * a.error);
      products += a.most * (b.norm2 + b.error);
      error += a.termError * b.sum + (a.sum + std::sqrt(Terms()) * a.termError) * b.termError;
    }
    const long double gamma = static_cast<long double>(2 * x.size() + 4) * kUnit;
    error += std::sqrt(2.0L) * gamma * products;
    return out;
  }

  // The sequences of x and y (none: nothing) from their bins, cut to the
  // terms; each gets the error of its product plus the transform's own
  // rounding. Below zero is no chance: such terms are 0, nearer the exact.
  void Inverse(const Spectrum& X, long double errorX, const Spectrum* Y, long double errorY,
               Term& x, Term* y, int lane) {
    auto& work = work_[lane];
    const std::size_t half = length_ / 2;
    for (std::size_t k = 0; k < length_; ++k) {
      if (k <= half) {
        const auto a = X[k];
        const auto b = Y ? (*Y)[k] : fourier::Complex<long double>{0, 0};
        work[k] = {a.re - b.im, -(a.im + b.re)};
      } else {
        const auto a = X[length_ - k];
        const auto b = Y ? (*Y)[length_ - k] : fourier::Complex<long double>{0, 0};
        work[k] = {a.re + b.im, a.im - b.re};
      }
    }
    const long double norms = BinsNorm(X) + (Y ? BinsNorm(*Y) : 0);
    fourier::Transform(work, *roots_);
    const long double scale = 1 / Length();
    x.values.assign(terms_, 0);
    if (y) y->values.assign(terms_, 0);
    for (std::size_t t = 0; t < terms_; ++t) {
      x.values[t] = std::max(0.0L, work[t].re * scale);
      if (y) y->values[t] = std::max(0.0L, -work[t].im * scale);
    }
    const long double own = relative_ * norms;
    x.error = errorX + own;
    if (y) y->error = errorY + own;
  }

 private:
  void Describe(const Term& term, Transformed& out, long double pairNorms) const {
    long double most = 0;
    for (const auto& bin : out.bins) most = std::max(most, bin.re * bin.re + bin.im * bin.im);
    out.most = std::sqrt(most) * (1 + 1e-15L);
    out.error = relative_ * pairNorms;
    out.norm2 = term.Norm2();
    out.sum = term.Sum();
    out.termError = term.error;
  }

  // The 2-norm of a spectrum over all L bins, divided by sqrt(L).
  long double BinsNorm(const Spectrum& bins) const {
    long double sum = 0;
    for (std::size_t k = 0; k < bins.size(); ++k) {
      const long double m = bins[k].re * bins[k].re + bins[k].im * bins[k].im;
      sum += (k == 0 || k == length_ / 2) ? m : 2 * m;
    }
    return std::sqrt(sum / Length()) * (1 + 1e-15L);
  }

  std::size_t terms_, length_;
  std::shared_ptr<const fourier::Roots> roots_;
  std::vector<fourier::Complex<long double>> work_[2];
  long double relative_ = 0;
};

// A matrix of terms, row by row.
using Matrix = std::vector<std::vector<Term>>;

// Runs job(i, lane) for i < jobs, half of them on a second thread (lane
// 1) where there are two or more.
template <typename Job>
void OnTwoLanes(std::size_t jobs, Job job) {
  const std::size_t half = (jobs + 1) / 2;
  if (jobs < 2) {
    for (std::size_t i = 0; i < jobs; ++i) job(i, 0);
    return;
  }
  BothAtOnce(
      [&] {
        for (std::size_t i = 0; i < half; ++i) job(i, 0);
      },
      [&] {
        for (std::size_t i = half; i < jobs; ++i) job(i, 1);
      });
}

// The transforms of many terms, two in each.
std::vector<Transformed> TransformAll(Convolutions& conv, const std::vector<const Term*>& terms) {
  std::vector<Transformed> out(terms.size());
  OnTwoLanes((terms.size() + 1) / 2, [&](std::size_t i, int lane) {
    const std::size_t k = 2 * i;
    const bool pair = k + 1 < terms.size();
    conv.Forward(*terms[k], pair ? terms[k + 1] : nullptr, out[k], pair ? &out[k + 1] : nullptr,
                 lane);
  });
  return out;
}

// Products given as lists of factor pairs, back in time, two in each
// transform.
struct Wanted {
  std::vector<const Transformed*> x, y;
  Term* into;
};
void InverseAll(Convolutions& conv, std::vector<Wanted>& wanted) {
  OnTwoLanes((wanted.size() + 1) / 2, [&](std::size_t i, int lane) {
    const std::size_t k = 2 * i;
    long double errorX = 0, errorY = 0;
    const Spectrum X = conv.Product(wanted[k].x, wanted[k].y, errorX);
    if (k + 1 < wanted.size()) {
      const Spectrum Y = conv.Product(wanted[k + 1].x, wanted[k + 1].y, errorY);
      conv.Inverse(X, errorX, &Y, errorY, *wanted[k].into, wanted[k + 1].into, lane);
    } else {
      conv.Inverse(X, errorX, nullptr, 0, *wanted[k].into, nullptr, lane);
    }
  });
}

// a += b, term by term; the sum's rounding is within a unit of each term.
void Add(Term& a, const Term& b) {
  for (std::size_t t = 0; t < a.values.size(); ++t) a.values[t] += b.values[t];
  a.error += b.error + kUnit * a.Norm2();
}

long double Work(std::int64_t mostUp, std::int64_t target, std::size_t terms) {
  const auto g = static_cast<long double>(mostUp);
  const auto length = static_cast<long double>(TransformLength(terms));
  const auto levels = static_cast<long double>(std::bit_width(static_cast<std::uint64_t>(target)));
  // Transforms (two sequences each): per doubling g^2 + g forward and
  // back; per level added g / 2 forward and g^2 / 2 back; three at the end.
  const long double transforms = levels * 1.5L * (g * g + g) + 3;
  // An 80-bit transform costs about nine chain updates per bin and level;
  // the products of a doubling, g^3 + g^2 for each of half the bins, four
  // each.
  return transforms * 9 * length * std::log2(length) + levels * (g * g * g + g * g) * 2 * length;
}

// What the chances' bound, an amount rather than a share of each, allows
// the figures derived from them: the trials to pass where it leaves no
// doubt, else from the first that may reach the share to the first that
// surely does (none where no trial surely does); and the digits of the
// mean length and of the attempts and fees per pass that are right.
void WithinBound(const AttemptEnds& ends, long double bound, ChallengeReport& report) {
  std::vector<long double> passed(ends.passAt.size(), 0);
  for (std::size_t k = 1; k < passed.size(); ++k) passed[k] = passed[k - 1] + ends.passAt[k];
  const long double total = passed.back();
  const auto first = [&](long double share, bool surely) -> std::optional<std::int32_t> {
    for (std::size_t k = 1; k < passed.size(); ++k) {
      if (surely ? passed[k] - bound >= share * (total + bound)
                 : passed[k] + bound >= share * (total - bound)) {
        return static_cast<std::int32_t>(k);
      }
    }
    return std::nullopt;
  };
  const auto within = [&](long double share, std::optional<std::int32_t>& at,
                          std::optional<std::int32_t>& from) {
    at = first(share, true);
    const std::optional<std::int32_t> may = first(share, false);
    from.reset();
    if (at && may && *may < *at) from = may;
  };
  within(0.5L, report.medianToPass, report.medianToPassFrom);
  within(0.9L, report.p90ToPass, report.p90ToPassFrom);
  if (!report.medianToPass || !report.p90ToPass) {
    report.medianToPass = report.p90ToPass = report.medianToPassFrom = report.p90ToPassFrom =
        std::nullopt;
  }
  // The mean length sums what runs after each trial, each within the
  // bound; a pass's cost is its inverse.
  const auto trials = static_cast<long double>(passed.size() - 1);
  long double relative = report.meanTrials > 0 ? trials * bound / report.meanTrials : 0;
  if (report.pass > 10 * bound) {
    relative = std::max(relative, bound / report.pass);
  } else {
    report.attemptsPerPass = report.feesPerPass = std::nullopt;
  }
  if (relative > kRightRelative) {
    report.derivedDigits =
        std::clamp(static_cast<int>(std::floor(-std::log10(relative))) - 1, 1, 10);
  }
}

}  // namespace

bool PeakRenewalTakes(std::int64_t mostUp, std::int32_t trials) {
  if (mostUp < 1 || mostUp > 64) return false;
  const auto terms = static_cast<long double>(trials) + 1;
  const auto length =
      static_cast<long double>(TransformLength(static_cast<std::size_t>(trials) + 1));
  // Each of the g^2 + g sequences: its transform's half (80-bit complex
  // bins) and three copies in time (the old, the new, a product's); then
  // the walk, the transforms' work and their roots.
  const auto g = static_cast<long double>(mostUp);
  const long double each = 16 * length + 3 * 16 * terms;
  return (g * g + g) * each + 4 * 32 * length <= kMostPeakBytes;
}

long double PeakRenewalWork(const std::vector<Move>& moves, const PeakLimits& limits) {
  const auto terms = static_cast<std::size_t>(limits.trials) + 1;
  // The depth's chain in 80 bits, some six doubles' updates each.
  const long double walk = 6 * static_cast<long double>(limits.maxLoss) *
                           static_cast<long double>(moves.size()) *
                           static_cast<long double>(limits.trials);
  return walk + Work(moves.back().steps, limits.target, terms);
}

std::optional<ChallengeReport> FollowPeakByPeak(const std::vector<Move>& moves,
                                                const PeakLimits& limits,
                                                std::optional<long double> fee,
                                                std::stop_token stop, const Locked& locked) {
  const std::int64_t mostUp = moves.back().steps;
  if (!PeakRenewalTakes(mostUp, limits.trials) || limits.target < 1 || limits.maxLoss < 1 ||
      (limits.lock > 0 && (limits.lock >= limits.target || !locked))) {
    return std::nullopt;
  }
  Excursion walk = Excursions(moves, limits, stop);
  const auto terms = static_cast<std::size_t>(limits.trials) + 1;
  const auto g = static_cast<std::size_t>(mostUp);
  Convolutions conv(terms);

  // Passing the levels one by one: from a peak exactly at a level (state
  // 0), the next is passed when the excursion sets a new peak, j steps up
  // (state j - 1: so far over it); from state s > 0 at once, to state
  // s - 1. K[r][c] is the passage from state r to c; Q = K^m the passage
  // over m levels; sigma[c] = sum over h < m of row 0 of K^h, so that
  // sigma[0] is the chance of a peak exactly at a level below m, at each
  // trial, from which an excursion starts.
  const auto impulse = [&] {
    Term one;
    one.values.assign(terms, 0);
    one.values[0] = 1;
    return one;
  };
  const auto zero = [&] {
    Term none;
    none.values.assign(terms, 0);
    return none;
  };
  Matrix K(g, std::vector<Term>(g));
  for (std::size_t r = 0; r < g; ++r) {
    for (std::size_t c = 0; c < g; ++c) {
      if (r == 0) {
        K[r][c].values = std::move(walk.gain[c]);
      } else {
        K[r][c] = (c + 1 == r) ? impulse() : zero();
      }
    }
  }
  std::vector<const Term*> gains;
  for (std::size_t c = 0; c < g; ++c) gains.push_back(&K[0][c]);
  const std::vector<Transformed> gainBins = TransformAll(conv, gains);
  // K is Q_1; from here on only its gains' transforms are needed.

  Matrix Q = std::move(K);
  std::vector<Term> sigma(g);
  sigma[0] = impulse();
  for (std::size_t c = 1; c < g; ++c) sigma[c] = zero();

  // The levels the floor trails through: to the target, or to the lock.
  const std::int64_t trailed = limits.lock > 0 ? limits.lock : limits.target;
  const auto target = static_cast<std::uint64_t>(trailed);
  for (int bit = static_cast<int>(std::bit_width(target)) - 2; bit >= 0; --bit) {
    ThrowIfStopped(stop);
    // Doubling: sigma_2m = sigma_m + sigma_m Q_m, Q_2m = Q_m Q_m.
    std::vector<const Term*> all;
    for (const Term& s : sigma) all.push_back(&s);
    for (const auto& row : Q) {
      for (const Term& q : row) all.push_back(&q);
    }
    const std::vector<Transformed> bins = TransformAll(conv, all);
    for (auto& row : Q) {
      for (Term& q : row) std::vector<long double>().swap(q.values);  // only its bins now
    }
    const auto sigmaBins = [&](std::size_t k) { return &bins[k]; };
    const auto qBins = [&](std::size_t r, std::size_t c) { return &bins[g + r * g + c]; };
    std::vector<Term> sigmaQ(g);
    Matrix squared(g, std::vector<Term>(g));
    std::vector<Wanted> wanted;
    for (std::size_t c = 0; c < g; ++c) {
      Wanted w{{}, {}, &sigmaQ[c]};
      for (std::size_t k = 0; k < g; ++k) {
        w.x.push_back(sigmaBins(k));
        w.y.push_back(qBins(k, c));
      }
      wanted.push_back(std::move(w));
    }
    for (std::size_t r = 0; r < g; ++r) {
      for (std::size_t c = 0; c < g; ++c) {
        Wanted w{{}, {}, &squared[r][c]};
        for (std::size_t k = 0; k < g; ++k) {
          w.x.push_back(qBins(r, k));
          w.y.push_back(qBins(k, c));
        }
        wanted.push_back(std::move(w));
      }
    }
    InverseAll(conv, wanted);
    for (std::size_t c = 0; c < g; ++c) Add(sigma[c], sigmaQ[c]);
    Q = std::move(squared);
    if ((target >> bit) & 1) {
      // One level more: sigma_m+1 = sigma_m + row 0 of Q_m, Q_m+1 = Q_m K.
      for (std::size_t c = 0; c < g; ++c) Add(sigma[c], Q[0][c]);
      std::vector<const Term*> firstColumn;
      for (std::size_t r = 0; r < g; ++r) firstColumn.push_back(&Q[r][0]);
      const std::vector<Transformed> columnBins = TransformAll(conv, firstColumn);
      Matrix next(g, std::vector<Term>(g));
      std::vector<Wanted> more;
      for (std::size_t r = 0; r < g; ++r) {
        for (std::size_t c = 0; c < g; ++c) {
          more.push_back({{&columnBins[r]}, {&gainBins[c]}, &next[r][c]});
        }
      }
      InverseAll(conv, more);
      for (std::size_t r = 0; r < g; ++r) {
        for (std::size_t c = 0; c + 1 < g; ++c) Add(next[r][c], Q[r][c + 1]);
      }
      Q = std::move(next);
    }
  }
  ThrowIfStopped(stop);

  // What ends at each trial: the passes are Q's row 0; the falls are the
  // excursions' from each level's peak. What runs is what has not ended (a
  // convolution of the excursions' survival would carry the rounding of
  // their long tails).
  Term fail;
  {
    Term fall;
    fall.values = walk.fail;
    std::vector<Transformed> bins = TransformAll(conv, {&sigma[0], &fall});
    std::vector<Wanted> falls{{{&bins[0]}, {&bins[1]}, &fail}};
    InverseAll(conv, falls);
  }
  long double passError = 0, lockedError = 0;
  std::vector<long double> passes(terms, 0);
  const auto addPasses = [&](const Term& term) {
    for (std::size_t t = 0; t < terms; ++t) passes[t] += term.values[t];
    passError += term.error;
  };
  for (std::size_t c = 0; c < g; ++c) {
    if (limits.lock == 0 || limits.lock + static_cast<std::int64_t>(c) >= limits.target) {
      addPasses(Q[0][c]);  // the level passed is the target's
      continue;
    }
    // Passing the lock c steps over: from there on a static floor at the
    // start, followed by the caller; its ends at each trial since.
    ThrowIfStopped(stop);
    const AttemptEnds after = locked(static_cast<std::int64_t>(c));
    lockedError = kLockedError;
    Term lockedPass, lockedFail, passed, failed;
    lockedPass.values = after.passAt;
    lockedFail.values = after.failMaxAt;
    std::vector<Transformed> bins = TransformAll(conv, {&Q[0][c], &lockedPass, &lockedFail});
    std::vector<Wanted> ends{{{&bins[0]}, {&bins[1]}, &passed}, {{&bins[0]}, {&bins[2]}, &failed}};
    InverseAll(conv, ends);
    addPasses(passed);
    Add(fail, failed);
  }
  // A chance by trial k sums k terms: within sqrt(k) times the 2-norm of
  // their error (Cauchy-Schwarz), and what runs within both; the walk's
  // rounding and what it let go count once for each level at most.
  // The static floor's chains are within kLockedError of their chances.
  const long double levels = static_cast<long double>(trailed) + 1;
  const long double bound = std::sqrt(static_cast<long double>(terms)) * (passError + fail.error) +
                            levels * (walk.relativeError + walk.letGo) +
                            kUnit * static_cast<long double>(terms) + lockedError;
  if (!(bound <= kPeakRenewalError)) return std::nullopt;

  // Before the fewest trials that can climb to the target or fall to the
  // floor nothing passes or fails: there the transforms' rounding is left
  // out, so that an attempt that cannot pass reads no pass at all.
  const std::int64_t fall = -moves.front().steps;
  const std::int64_t firstPass = (limits.target + mostUp - 1) / mostUp;
  const std::int64_t firstFail =
      fall > 0 ? (limits.maxLoss + fall - 1) / fall : std::int64_t{limits.trials} + 1;
  AttemptEnds ends(limits.trials);
  long double ended = 0;
  for (std::size_t t = 1; t < terms; ++t) {
    const auto at = static_cast<std::int64_t>(t);
    ends.passAt[t] = at < firstPass ? 0 : passes[t];
    ends.failMaxAt[t] = at < firstFail ? 0 : fail.values[t];
    ended += ends.passAt[t] + ends.failMaxAt[t];
    ends.runningAfter[t] = std::clamp(1 - ended, 0.0L, 1.0L);
  }
  ChallengeReport report = ends.Report(limits.trials, fee);
  WithinBound(ends, bound, report);
  return report;
}

}  // namespace tumblestat
