// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The 60-digit reference table (tests/stats/data/run_reference.tsv, made by
// tests/support/make_reference.py), read once. The including target defines
// TUMBLESTAT_TEST_DATA as the folder that holds it.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tumblestat::reference {

struct Tail {
  std::string win;  // as written, so that messages show the decimal
  int trials = 0;
  int length = 0;
  long double atLeast = 0;
  long double none = 0;
};

struct Moments {
  std::string win;
  int trials = 0;
  long double mean = 0;
  long double sd = 0;
};

struct Table {
  std::vector<Tail> tails;
  std::vector<Moments> moments;
};

inline long double Win(const std::string& text) {
  return std::strtold(text.c_str(), nullptr);
}

// Empty when the file cannot be read.
inline Table Load() {
  Table table;
  std::ifstream in(TUMBLESTAT_TEST_DATA "/run_reference.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, a, b;
    fields >> kind;
    if (kind == "tail") {
      Tail r;
      fields >> r.win >> r.trials >> r.length >> a >> b;
      r.atLeast = std::strtold(a.c_str(), nullptr);
      r.none = std::strtold(b.c_str(), nullptr);
      table.tails.push_back(r);
    } else if (kind == "moments") {
      Moments r;
      fields >> r.win >> r.trials >> a >> b;
      r.mean = std::strtold(a.c_str(), nullptr);
      r.sd = std::strtold(b.c_str(), nullptr);
      table.moments.push_back(r);
    }
  }
  return table;
}

}  // namespace tumblestat::reference
