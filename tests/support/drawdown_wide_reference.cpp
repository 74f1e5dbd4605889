// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// P(maximum drawdown >= a depth) at the sizes the program reaches, in the
// 113-bit format and by the slow way, for tests/stats/data/drawdown_wide.tsv:
// the drawdown's own chain over the depth below the peak where its steps
// share a lattice (fixed stakes), and otherwise the excursions below a peak
// summed into the renewal directly, term by term, with no transform. It
// shares no code with the program: its own logarithm, its own chain, its own
// sums. It takes minutes at 100000 trials.
//
//   drawdown_wide_reference < cases > tests/stats/data/drawdown_wide.tsv
//   drawdown_wide_reference worked   (the drawdown test's worked example)
//
// Each case line: sizing win trials payoff risk losses. The depth is that of
// `losses` losses in a row from a peak, which the maximum drawdown can take.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

__extension__ typedef __float128 Wide;

Wide FromDecimal(const std::string& text) {
  Wide value = 0, scale = 1;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      point = true;
      continue;
    }
    value = value * 10 + (c - '0');
    if (point) scale *= 10;
  }
  return value / scale;
}

// ln x for x > 0, as 2 atanh((m - 1) / (m + 1)) with x = 2^k m.
Wide Log(Wide x) {
  int k = 0;
  while (x > Wide(1.5L)) {
    x /= 2;
    ++k;
  }
  while (x < Wide(0.75L)) {
    x *= 2;
    --k;
  }
  const Wide t = (x - 1) / (x + 1);
  Wide sum = 0, power = t;
  for (int i = 1; i < 400; i += 2, power *= t * t) sum += power / i;
  static const Wide ln2 = [] {
    const Wide s = Wide(1) / 3;
    Wide total = 0, p = s;
    for (int i = 1; i < 400; i += 2, p *= s * s) total += p / i;
    return 2 * total;
  }();
  return k * ln2 + 2 * sum;
}

// e^x, by its series after halving x until it is small.
Wide Exp(Wide x) {
  int halvings = 0;
  while (x > Wide(0.01L) || x < -Wide(0.01L)) {
    x /= 2;
    ++halvings;
  }
  Wide sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= x / k;
    sum += term;
  }
  while (halvings-- > 0) sum *= sum;
  return sum;
}

std::string Text(Wide x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.25Le", static_cast<long double>(x));
  // The 80-bit value holds 19 digits; the low part adds the rest.
  const long double high = static_cast<long double>(x);
  const long double low = static_cast<long double>(x - high);
  char both[128];
  std::snprintf(both, sizeof both, "%.21Le%+.6Le", high, low);
  return both;
}

// Fixed stakes: the depth below the peak in units of 1 / scale stakes, a
// loss `scale` units and a win `winUnits`, reflected at the peak; the
// chance that it stays below `depth` units for n trials.
Wide FixedShortOf(Wide p, long long n, long long scale, long long winUnits, long long depth) {
  std::vector<Wide> now(static_cast<std::size_t>(depth), 0), next(now.size(), 0);
  now[0] = 1;
  const Wide q = 1 - p;
  for (long long k = 0; k < n; ++k) {
    std::fill(next.begin(), next.end(), Wide(0));
    for (long long d = 0; d < depth; ++d) {
      const Wide mass = now[static_cast<std::size_t>(d)];
      if (mass == 0) continue;
      next[static_cast<std::size_t>(d > winUnits ? d - winUnits : 0)] += p * mass;
      if (d + scale < depth) next[static_cast<std::size_t>(d + scale)] += q * mass;
    }
    now.swap(next);
  }
  Wide total = 0;
  for (const Wide m : now) total += m;
  return total;
}

// A share of the balance: excursions below a peak, followed in their counts
// of wins since the peak; then the renewal summed directly.
Wide ShareShortOf(Wide p, long long n, Wide g, Wide l, Wide depth) {
  const Wide q = 1 - p;
  const auto deep = [&](long long a, long long m) { return (m - a) * l - a * g; };
  std::vector<Wide> ret(static_cast<std::size_t>(n) + 1, 0), surv(ret.size(), 0);
  surv[0] = 1;
  std::vector<Wide> cell{1}, next;
  long long lo = 0;  // cell[i] is win count lo + i
  long long end = n;
  for (long long m = 1; m <= n; ++m) {
    next.assign(cell.size() + 1, 0);
    for (std::size_t i = 0; i < cell.size(); ++i) {
      next[i] += q * cell[i];
      next[i + 1] += p * cell[i];
    }
    Wide back = 0, alive = 0;
    std::vector<Wide> kept;
    long long keptLo = -1;
    for (std::size_t i = 0; i < next.size(); ++i) {
      const long long a = lo + static_cast<long long>(i);
      const Wide v = deep(a, m);
      if (v <= 0) {
        back += next[i];
      } else if (v < depth) {
        if (keptLo < 0) keptLo = a;
        kept.push_back(next[i]);
        alive += next[i];
      }
    }
    ret[static_cast<std::size_t>(m)] = back;
    surv[static_cast<std::size_t>(m)] = alive;
    if (kept.empty() || alive < Wide(1e-45L)) {
      end = m;
      break;
    }
    cell.swap(kept);
    lo = keptLo;
  }
  std::vector<Wide> u(static_cast<std::size_t>(n) + 1, 0);
  u[0] = 1;
  for (long long k = 1; k <= n; ++k) {
    Wide sum = 0;
    for (long long m = 1; m <= std::min(k, end); ++m) {
      sum += ret[static_cast<std::size_t>(m)] * u[static_cast<std::size_t>(k - m)];
    }
    u[static_cast<std::size_t>(k)] = sum;
  }
  Wide total = 0;
  for (long long m = 0; m <= std::min(n, end); ++m) {
    total += u[static_cast<std::size_t>(n - m)] * surv[static_cast<std::size_t>(m)];
  }
  return total;
}

// The balance's chance of falling to 1 - x of the start at some trial: the
// chain over the win count, killed at the limit.
Wide LossShortOf(Wide p, long long n, Wide g, Wide l, Wide x) {
  const Wide q = 1 - p, limit = -Log(1 - x);
  std::vector<Wide> cell{1};
  for (long long k = 1; k <= n; ++k) {
    std::vector<Wide> next(cell.size() + 1, 0);
    for (std::size_t a = 0; a < cell.size(); ++a) {
      next[a] += q * cell[a];
      next[a + 1] += p * cell[a];
    }
    for (std::size_t a = 0; a < next.size(); ++a) {
      if ((k - static_cast<long long>(a)) * l - static_cast<long long>(a) * g >= limit) next[a] = 0;
    }
    cell.swap(next);
  }
  Wide total = 0;
  for (const Wide c : cell) total += c;
  return total;
}

// The worked example of the drawdown test: a share of the balance, W 50,
// b 2, r 1 %, 100 trials, limit 10 %. The chance of each limit, and the
// bounds at 50, 90, 95, 99 and 99.9 %: the smallest depth m the maximum
// drawdown can take with P(MDD > m) <= 1 - level, found by going through
// every depth it can take, shallowest first.
void WorkedExample() {
  const long long n = 100;
  const Wide p = Wide(1) / 2, r = Wide(1) / 100, b = 2;
  const Wide g = Log(1 + b * r), l = -Log(1 - r), limit = -Log(Wide(9) / 10);
  std::printf("P(MDD >= 10%%)   %s\n",
              Text(1 - ShareShortOf(p, n, g, l, limit * (1 - Wide(1e-28L)))).c_str());
  std::printf("P(loss >= 10%%)  %s\n", Text(1 - LossShortOf(p, n, g, l, Wide(1) / 10)).c_str());
  // Depths (wins a, losses c) from a peak: c l - a g > 0, a + c <= n.
  std::vector<Wide> depths;
  for (long long c = 1; c <= n; ++c) {
    for (long long a = 0; a + c <= n; ++a) {
      const Wide v = c * l - a * g;
      if (v > 0) depths.push_back(v);
    }
  }
  std::sort(depths.begin(), depths.end());
  const double levels[] = {0.5, 0.9, 0.95, 0.99, 0.999};
  std::size_t next = 0;
  for (const double level : levels) {
    // P(MDD > m): short of the next depth up is short of or at m.
    for (; next < depths.size(); ++next) {
      const Wide beyond = next + 1 < depths.size()
                              ? 1 - ShareShortOf(p, n, g, l, depths[next + 1] * (1 - Wide(1e-28L)))
                              : 0;
      if (beyond <= 1 - Wide(level)) break;
    }
    const Wide percent = 100 * (1 - Exp(-depths[next]));
    std::printf("bound %g%%  %s\n", 100 * level, Text(percent).c_str());
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && std::string(argv[1]) == "worked") {
    WorkedExample();
    return 0;
  }
  std::printf("# sizing\twin\ttrials\tpayoff\trisk\tlosses\tP(MDD >= losses in a row), 113-bit\n");
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string sizing, win, payoff, risk;
    long long n = 0, losses = 0;
    fields >> sizing >> win >> n >> payoff >> risk >> losses;
    const Wide p = FromDecimal(win) / 100;
    Wide shortOf = 0;
    if (sizing == "fixed") {
      // Payoff b = units / scale: depths in 1 / scale stakes.
      long long scale = 1;
      const std::size_t point = payoff.find('.');
      if (point != std::string::npos) {
        for (std::size_t i = point + 1; i < payoff.size(); ++i) scale *= 10;
      }
      std::string digits = payoff;
      if (point != std::string::npos) digits.erase(point, 1);
      const long long units = std::atoll(digits.c_str());
      shortOf = FixedShortOf(p, n, scale, units, losses * scale);
    } else {
      const Wide r = FromDecimal(risk) / 100, b = FromDecimal(payoff);
      const Wide g = Log(1 + b * r), l = -Log(1 - r);
      // Just below the depth of `losses` losses: reaching it exactly counts.
      shortOf = ShareShortOf(p, n, g, l, losses * l * (1 - Wide(1e-28L)));
    }
    std::printf("%s\t%s\t%lld\t%s\t%s\t%lld\t%s\n", sizing.c_str(), win.c_str(), n, payoff.c_str(),
                risk.c_str(), losses, Text(1 - shortOf).c_str());
    std::fflush(stdout);
  }
  return 0;
}
