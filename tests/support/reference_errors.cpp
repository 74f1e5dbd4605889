// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints the largest relative error of each figure against the 60-digit
// reference table, and where it occurs: what the accuracy tests hold to
// 1e-12, measured. Run: build/default/tests/reference_errors
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "stats/longestrun.h"
#include "stats/streak.h"

namespace {

using tumblestat::LongestRun;
using tumblestat::TrialSeries;

struct Worst {
  explicit Worst(const char* name) : what(name) {}
  const char* what;
  long double error = 0;
  std::string where;
  int count = 0;

  void Add(long double exact, long double computed, const std::string& at) {
    ++count;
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
  std::ifstream in(TUMBLESTAT_TEST_DATA "/run_reference.tsv");
  if (!in) {
    std::fprintf(stderr, "reference_errors: cannot read the reference table\n");
    return 1;
  }
  Worst report{"report's probability"}, atLeast{"P(longest >= L)"},
      atMost{"P(longest < L), p (L + 1) >= 1"}, rare{"P(longest < L), p (L + 1) < 1, >= 1e-14"},
      mean{"mean of the longest run"}, sd{"standard deviation"};
  long double rareAbsolute = 0;
  std::string line, cached;
  std::optional<LongestRun> run;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, win, a, b;
    fields >> kind;
    if (kind == "tail") {
      int n = 0, L = 0;
      fields >> win >> n >> L >> a >> b;
      const long double W = std::strtold(win.c_str(), nullptr);
      const long double exactAtLeast = std::strtold(a.c_str(), nullptr);
      const long double exactNone = std::strtold(b.c_str(), nullptr);
      const std::string at = "W " + win + ", n " + std::to_string(n) + ", L " + std::to_string(L);
      tumblestat::ComputeStreakRows(tumblestat::CheckedStreakInputs::From(
                                        {W, static_cast<long double>(n),
                                         static_cast<long double>(L), static_cast<long double>(L)}),
                                    [&](const tumblestat::StreakRow& row) {
                                      report.Add(exactAtLeast, row.probability / 100, at);
                                    });
      if (win + "/" + std::to_string(n) != cached) {
        run = LongestRun::Compute(TrialSeries::Checked(W, n));
        cached = win + "/" + std::to_string(n);
      }
      atLeast.Add(exactAtLeast < 1e-30L ? 0 : exactAtLeast, run->AtLeast(L), at);
      const long double computedNone = run->AtMost(L - 1);
      if (W / 100 * (L + 1) >= 1) {
        atMost.Add(exactNone, computedNone, at);
      } else if (exactNone >= 1.01e-14L) {
        rare.Add(exactNone, computedNone, at);
      } else {
        rareAbsolute = std::fmax(rareAbsolute, std::fabs(exactNone - computedNone));
      }
    } else if (kind == "moments") {
      int n = 0;
      fields >> win >> n >> a >> b;
      const LongestRun whole =
          LongestRun::Compute(TrialSeries::Checked(std::strtold(win.c_str(), nullptr), n));
      const std::string at = "W " + win + ", n " + std::to_string(n);
      mean.Add(std::strtold(a.c_str(), nullptr), whole.mean(), at);
      sd.Add(std::strtold(b.c_str(), nullptr), whole.standardDeviation(), at);
    }
  }
  std::printf("largest relative error against the reference:\n");
  for (const Worst* w : {&report, &atLeast, &atMost, &rare, &mean, &sd}) w->Print();
  std::printf("P(longest < L), p (L + 1) < 1, below 1e-14: largest absolute error %.2Lg\n",
              rareAbsolute);
  return 0;
}
