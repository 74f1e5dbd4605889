// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The references the streak and longest-run figures are checked against,
// sharing none of the engine's arithmetic: exact counts of every win/loss
// sequence of a fair game (in 128-bit integers), and chains over the number
// of trailing losses for any win probability.
#include <algorithm>
#include <cmath>
#include <vector>

namespace tumblestat::oracle {

__extension__ typedef unsigned __int128 Count;

// --- For the report: one run length at a time. ---

struct Exact {
  long double noRunFraction;  // sequences with no run of L losses / 2^n
  long double meanRuns;       // runs of L or more losses, averaged over all sequences
};

// Every sequence of n fair trials, counted by trailing losses: `clean` drops a
// sequence once it holds a run of L, `all` caps the count at L and tallies runs.
inline Exact CountFairSequences(int n, int L) {
  std::vector<Count> clean(L, 0), all(L + 1, 0), runs(L + 1, 0);
  clean[0] = all[0] = 1;
  for (int j = 0; j < n; ++j) {
    std::vector<Count> nextClean(L, 0), nextAll(L + 1, 0), nextRuns(L + 1, 0);
    for (int t = 0; t < L; ++t) {
      nextClean[0] += clean[t];                     // a win
      if (t + 1 < L) nextClean[t + 1] += clean[t];  // a loss that stays short of L
    }
    for (int t = 0; t <= L; ++t) {
      nextAll[0] += all[t];
      nextRuns[0] += runs[t];
      const int after = std::min(t + 1, L);
      nextAll[after] += all[t];
      nextRuns[after] += runs[t] + (t == L - 1 ? all[t] : 0);
    }
    clean.swap(nextClean);
    all.swap(nextAll);
    runs.swap(nextRuns);
  }
  Count cleanTotal = 0, totalRuns = 0;
  for (const Count c : clean) cleanTotal += c;
  for (const Count r : runs) totalRuns += r;
  const long double sequences = std::ldexp(1.0L, n);
  return {static_cast<long double>(cleanTotal) / sequences,
          static_cast<long double>(totalRuns) / sequences};
}

// Probability of one or more runs and the mean number of runs, by a chain over
// the distribution of trailing losses.
inline Exact Chain(long double winPercent, int n, int L) {
  const long double p = winPercent / 100, q = 1 - p;
  std::vector<long double> state(L + 1, 0);   // index L: a run of L has happened
  std::vector<long double> capped(L + 1, 0);  // the same, but never absorbing
  state[0] = capped[0] = 1;
  long double meanRuns = 0;
  for (int j = 0; j < n; ++j) {
    std::vector<long double> next(L + 1, 0), nextCapped(L + 1, 0);
    next[L] = state[L];
    for (int t = 0; t < L; ++t) {
      next[0] += p * state[t];
      next[t + 1] += q * state[t];
    }
    for (int t = 0; t <= L; ++t) {
      nextCapped[0] += p * capped[t];
      nextCapped[std::min(t + 1, L)] += q * capped[t];
    }
    meanRuns += q * capped[L - 1];
    state.swap(next);
    capped.swap(nextCapped);
  }
  return {1 - state[L], meanRuns};
}

// --- For the longest run: every length. ---

// D(L) for L = 0..n+1 (the last is 0), from a reference.
using AtLeastTable = std::vector<long double>;

// Every sequence of n fair trials, counted by its longest losing run: a
// table over (trailing losses, longest so far).
inline AtLeastTable FairAtLeastTable(int n) {
  std::vector<std::vector<Count>> ways(n + 1, std::vector<Count>(n + 1, 0));
  ways[0][0] = 1;
  for (int j = 0; j < n; ++j) {
    std::vector<std::vector<Count>> next(n + 1, std::vector<Count>(n + 1, 0));
    for (int r = 0; r <= j; ++r) {
      for (int longest = r; longest <= j; ++longest) {
        if (!ways[r][longest]) continue;
        next[0][longest] += ways[r][longest];                       // a win
        next[r + 1][std::max(longest, r + 1)] += ways[r][longest];  // a loss
      }
    }
    ways.swap(next);
  }
  std::vector<Count> byLongest(n + 1, 0);
  for (int r = 0; r <= n; ++r) {
    for (int longest = 0; longest <= n; ++longest) byLongest[longest] += ways[r][longest];
  }
  AtLeastTable atLeast(n + 2, 0);
  Count tail = 0;
  for (int L = n; L >= 0; --L) {
    tail += byLongest[L];
    atLeast[L] = static_cast<long double>(tail) / std::ldexp(1.0L, n);
  }
  return atLeast;
}

// P(no run of L losses in n trials) by the chain over trailing losses: the
// chance of ending on r losses is the chance that trial n - r was the last
// win, with no run so far, times q^r. Kept as a sliding sum over r < L.
inline long double NoRunByChain(long double p, int n, int L) {
  const long double q = 1 - p, qL = std::pow(q, static_cast<long double>(L));
  std::vector<long double> lastWin(n + 1);  // P(no run yet and trial i won); i = 0: the start
  lastWin[0] = 1;
  long double noRun = 1;
  for (int j = 1; j <= n; ++j) {
    lastWin[j] = p * noRun;
    noRun = lastWin[j] + q * noRun - (j >= L ? lastWin[j - L] * qL : 0);
  }
  return noRun;
}

// Every length, until D(L) is far below anything that could show.
inline AtLeastTable ByChain(long double winPercent, int n) {
  AtLeastTable atLeast(n + 2, 0);
  atLeast[0] = 1;
  for (int L = 1; L <= n && atLeast[L - 1] > 1e-40L; ++L) {
    atLeast[L] = 1 - NoRunByChain(winPercent / 100, n, L);
  }
  return atLeast;
}

}  // namespace tumblestat::oracle
