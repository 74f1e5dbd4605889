// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the drawdown is slowest: times everything the drawdown report holds
// over a grid of inputs and prints how many take over 0.5 s and 2 s, and
// the twenty slowest cells. Not a benchmark of its own
// (bench/drawdown_bench.cpp holds the worst case found); a search for it.
//
//   drawdown_grid [trials] [seconds]
//
// Each cell is stopped after `seconds` (default 20) and then counts as that
// slow; the grid spans win rates, payoffs and risks from one end of their
// ranges to the other, in both sizings, at `trials` trials (default 100000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/math/cancel.h"

namespace {

using namespace tumblestat;

struct Cell {
  long double win, payoff, risk;
  Sizing sizing;
  double seconds = 0;
  bool stopped = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  const long double trials = argc > 1 ? std::strtold(argv[1], nullptr) : 100000;
  const double limit = argc > 2 ? std::atof(argv[2]) : 20;
  std::vector<Cell> cells;
  for (const long double win : {5.0L, 30.0L, 45.0L, 50.0L, 55.0L, 70.0L, 95.0L}) {
    for (const long double payoff : {0.01L, 0.2L, 1.0L, 1.5L, 5.0L, 100.0L}) {
      for (const long double risk : {0.001L, 0.1L, 1.0L, 10.0L, 50.0L, 99.99L}) {
        for (const Sizing sizing : {Sizing::Fraction, Sizing::Fixed}) {
          cells.push_back({win, payoff, risk, sizing});
        }
      }
    }
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    Cell& cell = cells[i];
    const auto inputs =
        CheckedDrawdownInputs::From({cell.win, trials, cell.payoff, cell.risk, cell.sizing, 20});
    std::stop_source stop;
    const auto start = std::chrono::steady_clock::now();
    auto work = std::async(std::launch::async, [&] {
      try {
        ComputeDrawdown(inputs, stop.get_token());
      } catch (const Cancelled&) {
        return false;
      }
      return true;
    });
    if (work.wait_for(std::chrono::duration<double>(limit)) != std::future_status::ready) {
      stop.request_stop();
    }
    cell.stopped = !work.get();
    cell.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "\r%zu of %zu", i + 1, cells.size());
  }
  std::fprintf(stderr, "\n");
  std::sort(cells.begin(), cells.end(),
            [](const Cell& a, const Cell& b) { return a.seconds > b.seconds; });
  const auto over = [&](double seconds) {
    return std::count_if(cells.begin(), cells.end(),
                         [&](const Cell& c) { return c.seconds > seconds; });
  };
  std::printf("%zu inputs at %.0Lf trials: %td over 0.5 s, %td over 2 s; the slowest:\n",
              cells.size(), trials, over(0.5), over(2));
  for (std::size_t i = 0; i < std::min<std::size_t>(20, cells.size()); ++i) {
    const Cell& c = cells[i];
    std::printf("%8.3f s%s  W %Lg  payoff %Lg  risk %Lg  %s\n", c.seconds,
                c.stopped ? " (stopped)" : "", c.win, c.payoff, c.risk,
                c.sizing == Sizing::Fixed ? "fixed" : "fraction");
  }
  return 0;
}
