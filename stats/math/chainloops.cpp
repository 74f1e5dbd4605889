// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/chainloops.h"

namespace tumblestat {

// Copies for machines with 512-bit and 256-bit registers, chosen as the
// program starts, where the loader can choose (GCC on Linux). Products and
// sums are never fused (CMakeLists.txt), so every copy gives the same bits.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define TUMBLESTAT_WIDEST __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TUMBLESTAT_WIDEST
#endif

// The shared loops below are taken into each copy, so that they too run in
// the copy's registers.
#if defined(__GNUC__)
#define TUMBLESTAT_INTO_EACH_COPY __attribute__((always_inline)) inline
#else
#define TUMBLESTAT_INTO_EACH_COPY inline
#endif

// Adds onto what `into` already holds, so the caller must set it first. The arrays must not
// overlap: `__restrict` promises this to the compiler, which may then handle many cells at once.
TUMBLESTAT_WIDEST void MultiplyAdd(const double* __restrict from, double* __restrict into,
                                   std::size_t count, double chance) {
  for (std::size_t i = 0; i < count; ++i) into[i] += from[i] * chance;
}

// No copies are made for the extended format: on x86-64 Linux it is computed in the x87 registers,
// so wider vector registers would gain nothing.
void MultiplyAdd(const long double* __restrict from, long double* __restrict into,
                 std::size_t count, long double chance) {
  for (std::size_t i = 0; i < count; ++i) into[i] += from[i] * chance;
}

// MultiplyAdd with a chance of 1, without the product; `into` is likewise added to, not
// overwritten.
TUMBLESTAT_WIDEST void Add(const double* __restrict from, double* __restrict into,
                           std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) into[i] += from[i];
}

void Add(const long double* __restrict from, long double* __restrict into, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) into[i] += from[i];
}

namespace {

// FourOf and EightOf name each source as a pointer of its own: written as
// a loop over the sources, GCC vectorises that inner loop instead of the
// cells.
template <typename Real>
TUMBLESTAT_INTO_EACH_COPY void FourOf(const Real* const from[4], Real* __restrict into,
                                      std::size_t count, const Real chance[4]) {
  const Real* __restrict a = from[0];
  const Real* __restrict b = from[1];
  const Real* __restrict c = from[2];
  const Real* __restrict d = from[3];
  // Held in locals, the chances need not be read again after each write to `into`.
  const Real ca = chance[0], cb = chance[1], cc = chance[2], cd = chance[3];
  for (std::size_t i = 0; i < count; ++i) {
    // The brackets fix the order of the additions: the old cell first, then the sources from 0 to
    // 3, as four MultiplyAdd calls in a row would do it, but with one load and one store of the
    // cell. Another grouping could round differently.
    into[i] = (((into[i] + a[i] * ca) + b[i] * cb) + c[i] * cc) + d[i] * cd;
  }
}

// FourOf with twice the sources, adding in the same order, from source 0 to source 7, as two
// FourOf calls would.
template <typename Real>
TUMBLESTAT_INTO_EACH_COPY void EightOf(const Real* const from[8], Real* __restrict into,
                                       std::size_t count, const Real chance[8]) {
  const Real* __restrict a = from[0];
  const Real* __restrict b = from[1];
  const Real* __restrict c = from[2];
  const Real* __restrict d = from[3];
  const Real* __restrict e = from[4];
  const Real* __restrict f = from[5];
  const Real* __restrict g = from[6];
  const Real* __restrict h = from[7];
  const Real ca = chance[0], cb = chance[1], cc = chance[2], cd = chance[3];
  const Real ce = chance[4], cf = chance[5], cg = chance[6], ch = chance[7];
  for (std::size_t i = 0; i < count; ++i) {
    into[i] = (((((((into[i] + a[i] * ca) + b[i] * cb) + c[i] * cc) + d[i] * cd) + e[i] * ce) +
                f[i] * cf) +
               g[i] * cg) +
              h[i] * ch;
  }
}

// Each cell keeps q of its own share and takes p of the one below it. With p = 0.25, q = 0.75 and
// in = {1, 0}, out[1] is 0.25. Cell 0 has none below it, so out[0] is left for the caller to set.
// `in` and `out` must be separate arrays: done in place, in[i - 1] would already hold its new
// value.
template <typename Real>
TUMBLESTAT_INTO_EACH_COPY void StepOf(const Real* __restrict in, Real* __restrict out,
                                      std::size_t count, Real p, Real q) {
  for (std::size_t i = 1; i < count; ++i) out[i] = q * in[i] + p * in[i - 1];
}

// Adds onto the four sums in `part`, so they must be set before the first call and can be carried
// from one call to the next. With a count of 6, part[0] gains x[0], x[4] and x[5], and the others
// gain one cell each.
template <typename Real>
TUMBLESTAT_INTO_EACH_COPY void FoursOf(const Real* __restrict x, std::size_t count, Real part[4]) {
  Real a = part[0], b = part[1], c = part[2], d = part[3];
  // Written as i + 4 <= count because count - 4 would wrap round for an unsigned count below 4.
  for (std::size_t i = 0; i + 4 <= count; i += 4) {
    a += x[i];
    b += x[i + 1];
    c += x[i + 2];
    d += x[i + 3];
  }
  for (std::size_t i = count / 4 * 4; i < count; ++i) a += x[i];  // what is left, in the first
  part[0] = a, part[1] = b, part[2] = c, part[3] = d;
}

// FoursOf with kSumLanes sums. The number of lanes is fixed, whatever the register width, so every
// copy adds the same cells in the same order and gets the same bits.
template <typename Real>
TUMBLESTAT_INTO_EACH_COPY void SixteensOf(const Real* __restrict x, std::size_t count,
                                          Real part[kSumLanes]) {
  Real lane[kSumLanes];
  // Working on a local array lets the lanes stay in registers through the loop; `part` is written
  // back once at the end.
  for (std::size_t k = 0; k < kSumLanes; ++k) lane[k] = part[k];
  // The cells that fill whole rounds of lanes: with 16 lanes, a count of 35 gives 32, and the last
  // 3 cells go to lane 0.
  const std::size_t whole = count / kSumLanes * kSumLanes;
  for (std::size_t i = 0; i < whole; i += kSumLanes) {
    for (std::size_t k = 0; k < kSumLanes; ++k) lane[k] += x[i + k];
  }
  for (std::size_t i = whole; i < count; ++i) lane[0] += x[i];  // what is left, in the first
  for (std::size_t k = 0; k < kSumLanes; ++k) part[k] = lane[k];
}

// The sums are of `in`, the state before the step, and take in cell 0, which the step reads but
// does not write in `out`. Like SixteensOf, it adds onto `part`.
template <typename Real>
TUMBLESTAT_INTO_EACH_COPY void StepSummingInOf(const Real* __restrict in, Real* __restrict out,
                                               std::size_t count, Real p, Real q,
                                               Real part[kSumLanes]) {
  SixteensOf(in, count, part);
  StepOf(in, out, count, p, q);
}

// `p` holds the lanes here, not a chance. The sum is widened to long double after the last
// addition, so for double lanes it carries double rounding.
template <typename Real>
long double SixteenSumOf(const Real p[kSumLanes]) {
  // In the lanes' own format: pairs, then pairs of those, written out so
  // that the additions of a level go side by side.
  static_assert(kSumLanes == 16);
  // Sixteen lanes become eight sums, then four, two and one. The order is part of the result:
  // adding the lanes one after another could give other last bits.
  const Real a0 = p[0] + p[1], a1 = p[2] + p[3], a2 = p[4] + p[5], a3 = p[6] + p[7];
  const Real a4 = p[8] + p[9], a5 = p[10] + p[11], a6 = p[12] + p[13], a7 = p[14] + p[15];
  const Real b0 = a0 + a1, b1 = a2 + a3, b2 = a4 + a5, b3 = a6 + a7;
  return (b0 + b1) + (b2 + b3);
}

}  // namespace

// The copies are made of this outer function; the templates it calls are inlined into each one.
// `in`, `out` and `part` must not overlap, and out[0] is not written.
TUMBLESTAT_WIDEST void BinomialStepSummingIn(const double* __restrict in, double* __restrict out,
                                             std::size_t count, double p, double q,
                                             double part[kSumLanes]) {
  StepSummingInOf(in, out, count, p, q, part);
}

void BinomialStepSummingIn(const long double* __restrict in, long double* __restrict out,
                           std::size_t count, long double p, long double q,
                           long double part[kSumLanes]) {
  StepSummingInOf(in, out, count, p, q, part);
}

// `part` is added to, not cleared: zero it before the first stretch of cells, and join the lanes
// with SixteenSum after the last.
TUMBLESTAT_WIDEST void SumInSixteens(const double* __restrict x, std::size_t count,
                                     double part[kSumLanes]) {
  SixteensOf(x, count, part);
}

void SumInSixteens(const long double* __restrict x, std::size_t count,
                   long double part[kSumLanes]) {
  SixteensOf(x, count, part);
}

long double SixteenSum(const double part[kSumLanes]) {
  return SixteenSumOf(part);
}

long double SixteenSum(const long double part[kSumLanes]) {
  return SixteenSumOf(part);
}

// All four sources must have at least `count` cells, and none may overlap `into`.
TUMBLESTAT_WIDEST void MultiplyAddFour(const double* const from[4], double* __restrict into,
                                       std::size_t count, const double chance[4]) {
  FourOf(from, into, count, chance);
}

void MultiplyAddFour(const long double* const from[4], long double* __restrict into,
                     std::size_t count, const long double chance[4]) {
  FourOf(from, into, count, chance);
}

TUMBLESTAT_WIDEST void MultiplyAddEight(const double* const from[8], double* __restrict into,
                                        std::size_t count, const double chance[8]) {
  EightOf(from, into, count, chance);
}

void MultiplyAddEight(const long double* const from[8], long double* __restrict into,
                      std::size_t count, const long double chance[8]) {
  EightOf(from, into, count, chance);
}

// `count` includes cell 0, so out[1] to out[count - 1] are written, and a count of 0 or 1 writes
// nothing.
TUMBLESTAT_WIDEST void BinomialStep(const double* __restrict in, double* __restrict out,
                                    std::size_t count, double p, double q) {
  StepOf(in, out, count, p, q);
}

void BinomialStep(const long double* __restrict in, long double* __restrict out, std::size_t count,
                  long double p, long double q) {
  StepOf(in, out, count, p, q);
}

// The four sums are left apart for the caller to add up, and go on from the values `part` came
// with.
TUMBLESTAT_WIDEST void SumInFours(const double* __restrict x, std::size_t count, double part[4]) {
  FoursOf(x, count, part);
}

void SumInFours(const long double* __restrict x, std::size_t count, long double part[4]) {
  FoursOf(x, count, part);
}

}  // namespace tumblestat
