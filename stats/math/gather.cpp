// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/gather.h"

#include <algorithm>
#include <bit>

#include "stats/math/chainloops.h"

namespace tumblestat {
namespace {

// The cells go by tiles so that the groups' partial sums stay in the
// first-level cache.
constexpr std::size_t kGroupMoves = 8;
constexpr std::size_t kTile = 256;

std::size_t Groups(std::size_t moves) {
  return (moves + kGroupMoves - 1) / kGroupMoves;
}

// to[j - base] += chance x in[j - offset] for j in [lo, hi] whose source
// lies in [inLo, inHi]: the chains' inner loop.
template <typename Cell>
void AddTap(const Cell* in, std::int64_t inLo, std::int64_t inHi, Tap<Cell> tap, Cell* to,
            std::int64_t base, std::int64_t lo, std::int64_t hi) {
  const std::int64_t a = std::max(lo, inLo + tap.offset);
  const std::int64_t b = std::min(hi, inHi + tap.offset);
  if (a > b) return;
  MultiplyAdd(in + (a - tap.offset), to + (a - base), static_cast<std::size_t>(b - a + 1),
              tap.chance);
}

// The taps [first, last) of one group added to to[j - base] for j in
// [lo, hi], each in its turn: where every tap's source lies in [inLo,
// inHi], all in one pass over the cells (the chances short of four or
// eight padded with 0, which adds nothing); at the edges tap by tap. A
// cell sees the same products summed in the same order either way.
template <typename Cell>
void AddGroup(const Cell* in, std::int64_t inLo, std::int64_t inHi, const Tap<Cell>* first,
              const Tap<Cell>* last, Cell* to, std::int64_t base, std::int64_t lo,
              std::int64_t hi) {
  const auto count = static_cast<std::size_t>(last - first);
  std::int64_t a = lo, b = hi;  // where every tap's source is in use
  for (const Tap<Cell>* tap = first; tap != last; ++tap) {
    a = std::max(a, inLo + tap->offset);
    b = std::min(b, inHi + tap->offset);
  }
  if (count < 2 || a > b) {
    for (const Tap<Cell>* tap = first; tap != last; ++tap) {
      AddTap(in, inLo, inHi, *tap, to, base, lo, hi);
    }
    return;
  }
  for (const Tap<Cell>* tap = first; tap != last; ++tap) {
    AddTap(in, inLo, inHi, *tap, to, base, lo, a - 1);
    AddTap(in, inLo, inHi, *tap, to, base, b + 1, hi);
  }
  const Cell* from[kGroupMoves];
  Cell chance[kGroupMoves];
  for (std::size_t k = 0; k < kGroupMoves; ++k) {
    const Tap<Cell>& tap = k < count ? first[k] : first[0];
    from[k] = in + (a - tap.offset);
    chance[k] = k < count ? tap.chance : Cell{0};
  }
  const auto width = static_cast<std::size_t>(b - a + 1);
  if (count <= 4) {
    MultiplyAddFour(from, to + (a - base), width, chance);
  } else {
    MultiplyAddEight(from, to + (a - base), width, chance);
  }
}

}  // namespace

template <typename Cell>
void Gather(const Cell* in, std::int64_t inLo, std::int64_t inHi,
            const std::vector<Tap<Cell>>& taps, Cell* out, std::int64_t outLo, std::int64_t outHi) {
  const std::size_t groups = Groups(taps.size());
  const Tap<Cell>* const tap = taps.data();
  if (groups <= 1) {  // a few moves: straight into the cells
    std::fill(out + outLo, out + outHi + 1, Cell{0});
    AddGroup(in, inLo, inHi, tap, tap + taps.size(), out, 0, outLo, outHi);
    return;
  }
  thread_local std::vector<Cell> scratch;
  scratch.resize(groups * static_cast<std::size_t>(kTile));
  const auto partial = [&](std::size_t g) { return scratch.data() + g * kTile; };
  for (std::int64_t j0 = outLo; j0 <= outHi; j0 += static_cast<std::int64_t>(kTile)) {
    const std::int64_t j1 = std::min(outHi + 1, j0 + static_cast<std::int64_t>(kTile));
    const auto width = static_cast<std::size_t>(j1 - j0);
    for (std::size_t g = 0; g < groups; ++g) {
      std::fill(partial(g), partial(g) + width, Cell{0});
      const std::size_t last = std::min(taps.size(), (g + 1) * kGroupMoves);
      AddGroup(in, inLo, inHi, tap + g * kGroupMoves, tap + last, partial(g), j0, j0, j1 - 1);
    }
    for (std::size_t stride = 1; stride < groups; stride *= 2) {
      for (std::size_t g = 0; g + stride < groups; g += 2 * stride) {
        Add(partial(g + stride), partial(g), width);
      }
    }
    std::copy(partial(0), partial(0) + width, out + j0);
  }
}

long double GatherRoundings(std::size_t taps) {
  const std::size_t groups = Groups(taps);
  return static_cast<long double>(std::min(taps, kGroupMoves) +
                                  static_cast<std::size_t>(std::bit_width(groups - 1)) + 1);
}

template void Gather(const double*, std::int64_t, std::int64_t, const std::vector<Tap<double>>&,
                     double*, std::int64_t, std::int64_t);
template void Gather(const long double*, std::int64_t, std::int64_t,
                     const std::vector<Tap<long double>>&, long double*, std::int64_t,
                     std::int64_t);

}  // namespace tumblestat
