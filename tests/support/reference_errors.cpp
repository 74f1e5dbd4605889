// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints the largest relative error of each figure against the 60-digit
// reference table, and where it occurs: what the accuracy tests hold to
// 1e-12, measured. Run: build/default/tests/reference_errors
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "stats/runs/longestrun.h"
#include "stats/runs/streak.h"
#include "tests/support/run_reference.h"

namespace {

using tumblestat::LongestRun;
using tumblestat::TrialSeries;

// Keeps the running maximum for one figure. Add takes exact and computed values in pairs and
// remembers the inputs behind the largest relative error, the first of them on a tie; Print writes
// the result as one line.
struct Worst {
  explicit Worst(const char* name) : what(name) {}
  const char* what;
  long double error = 0;
  std::string where;
  int count = 0;

  void Add(long double exact, long double computed, const std::string& at) {
    ++count;
    // Two values that are both practically zero agree, and dividing them would give 0/0. The pair
    // is still counted. An exact zero against a larger computed value goes on to an infinite
    // error, so it shows.
    if (std::fabs(exact) < 1e-300L && std::fabs(computed) < 1e-300L) return;
    const long double e = std::fabs(computed - exact) / std::fabs(exact);
    if (e > error) {
      error = e;
      where = at;
    }
  }
  void Print() const {
    std::printf("%-52s %8.2Lg over %4d  (%s)\n", what, error, count, where.c_str());
  }
};

}  // namespace

int main() {
  const tumblestat::reference::Table table = tumblestat::reference::Load();
  // Without this stop an unreadable table would print errors of zero, as if every figure were
  // perfect.
  if (table.tails.empty()) {
    std::fprintf(stderr, "reference_errors: cannot read the reference table\n");
    return 1;
  }
  Worst report{"report's probability"}, atLeast{"P(longest >= L)"},
      atMost{"P(longest < L), p (L + 1) >= 1"}, rare{"P(longest < L), p (L + 1) < 1, >= 1e-14"},
      mean{"mean of the longest run"}, sd{"standard deviation"};
  long double rareAbsolute = 0;
  std::string cached;
  std::optional<LongestRun> run;
  for (const tumblestat::reference::Tail& r : table.tails) {
    const long double W = tumblestat::reference::Win(r.win);
    const int n = r.trials, L = r.length;
    const std::string at = "W " + r.win + ", n " + std::to_string(n) + ", L " + std::to_string(L);
    tumblestat::ComputeStreakRows(tumblestat::CheckedStreakInputs::From(
                                      {W, static_cast<long double>(n), static_cast<long double>(L),
                                       static_cast<long double>(L)}),
                                  [&](const tumblestat::StreakRow& row) {
                                    // The row holds a percentage, the table a fraction.
                                    report.Add(r.atLeast, row.probability / 100, at);
                                  });
    // One LongestRun answers every L of the same W and n, so it is computed again only when that
    // pair changes. The key is never empty, so the first row always fills `run`.
    if (r.win + "/" + std::to_string(n) != cached) {
      run = LongestRun::Compute(TrialSeries::Checked(W, n));
      cached = r.win + "/" + std::to_string(n);
    }
    // A reference below 1e-30 counts as zero, which the computed value must then match.
    atLeast.Add(r.atLeast < 1e-30L ? 0 : r.atLeast, run->AtLeast(L), at);
    const long double computedNone = run->AtMost(L - 1);
    // W is a percentage: W 50, L 1 gives 0.5 * 2 = 1 and goes to atMost, while W 10, L 5 gives 0.6
    // and goes on to the size test.
    if (W / 100 * (L + 1) >= 1) {
      atMost.Add(r.none, computedNone, at);
    } else if (r.none >= 1.01e-14L) {
      rare.Add(r.none, computedNone, at);
    } else {
      // Here only the absolute difference is kept, with no count or place.
      rareAbsolute = std::fmax(rareAbsolute, std::fabs(r.none - computedNone));
    }
  }
  for (const tumblestat::reference::Moments& r : table.moments) {
    const LongestRun whole =
        LongestRun::Compute(TrialSeries::Checked(tumblestat::reference::Win(r.win), r.trials));
    const std::string at = "W " + r.win + ", n " + std::to_string(r.trials);
    mean.Add(r.mean, whole.mean(), at);
    sd.Add(r.sd, whole.standardDeviation(), at);
  }
  std::printf("largest relative error against the reference:\n");
  for (const Worst* w : {&report, &atLeast, &atMost, &rare, &mean, &sd}) w->Print();
  std::printf("P(longest < L), p (L + 1) < 1, below 1e-14: largest absolute error %.2Lg\n",
              rareAbsolute);
  // Large errors don't change the exit code: this measures and leaves judging to the tests.
  return 0;
}
