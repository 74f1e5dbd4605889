// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints the calculation's figures for a fixed table of inputs, texts and
// raw bits alike, so that two builds (Linux and Windows, say) can be
// compared byte for byte. Inputs go through the number parser, as typed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "stats/drawdown/drawdown.h"
#include "stats/inputs/numparse.h"
#include "stats/runs/longestrun.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/report.h"
#include "stats/text/tables.h"

namespace {

using namespace tumblestat;

std::string out;

void Line(const std::string& text) {
  out += text;
  out += '\n';
}

// The value's bits, most significant byte first: the 80-bit format's ten.
std::string Bits(long double value) {
  unsigned char bytes[sizeof value] = {};
  std::memcpy(bytes, &value, sizeof value);
  std::string hex;
  char digits[3];
  for (int i = 9; i >= 0; --i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    hex += digits;
  }
  return hex;
}

long double Typed(const char* text) {
  return *ParseReal(text, ".");
}

void Report(const char* win, const char* trials, const char* min, const char* max) {
  Line(std::string("== report W ") + win + " n " + trials + " L " + min + ".." + max);
  const auto inputs =
      CheckedStreakInputs::From({Typed(win), Typed(trials), Typed(min), Typed(max)});
  std::vector<StreakRow> rows;
  BuildStreakReport(inputs, Separators{}, Line, [&](const StreakRow& row) {
    rows.push_back(row);
    Line(std::to_string(row.runLength) + ' ' + Bits(row.expected) + ' ' + Bits(row.probability));
  });
  out += StreakRowsCsv(inputs.series(), rows);
}

void Longest(const char* win, const char* trials, const char* risk) {
  Line(std::string("== longest W ") + win + " n " + trials + " risk " + risk);
  const LongestRun run = LongestRun::Compute(TrialSeries::Checked(Typed(win), Typed(trials)));
  for (const std::string& line : LongestRunSummary(run, Separators{}, Typed(risk))) Line(line);
  for (std::int64_t L = 0; L < run.ListedEnd(); ++L) {
    Line(std::to_string(L) + ' ' + Bits(run.Exactly(L)) + ' ' + Bits(run.AtLeast(L)) + ' ' +
         Bits(run.AtMost(L)));
  }
  out += LongestRunCsv(run, Typed(risk));
}

void Drawdown(const char* win, const char* trials, const char* payoff, const char* risk,
              Sizing sizing, const char* limit) {
  Line(std::string("== drawdown W ") + win + " n " + trials + " b " + payoff + " r " + risk +
       " X " + limit + (sizing == Sizing::Fixed ? " fixed" : " share"));
  const auto inputs = CheckedDrawdownInputs::From(
      {Typed(win), Typed(trials), Typed(payoff), Typed(risk), sizing, Typed(limit)});
  const DrawdownReport report = ComputeDrawdown(inputs);
  for (const std::string& line : DrawdownSummary(inputs, report, Separators{})) Line(line);
  Line(DrawdownJson(inputs, report));
}

// Inputs drawn from a fixed seed (SplitMix64: the same on every platform),
// typed as decimals with a few digits, as a user would give them.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  std::int64_t Whole(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // A decimal in [low, high] with up to `decimals` decimals, as text.
  std::string Decimal(std::int64_t low, std::int64_t high, int decimals) {
    const int places = static_cast<int>(Whole(0, decimals));
    std::int64_t scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    const std::int64_t units = Whole(low * scale, high * scale);
    std::string text = std::to_string(units / scale);
    if (places > 0) {
      std::string fraction = std::to_string(units % scale);
      text += "." + std::string(static_cast<std::size_t>(places) - fraction.size(), '0') + fraction;
    }
    return text;
  }
  // A win percentage: often ordinary, sometimes rare wins or rare losses.
  std::string Win() {
    switch (Whole(0, 5)) {
      case 0:
        return "0.0" + std::to_string(Whole(1, 999));  // 0.001 to 0.0999
      case 1:
        return "99." + std::to_string(Whole(100, 999));
      default:
        return Decimal(1, 99, 3);
    }
  }

 private:
  std::uint64_t state_;
};

void RandomInputs() {
  Draw draw(20261217);
  for (int i = 0; i < 200; ++i) {
    const std::string win = draw.Win(), trials = std::to_string(draw.Whole(50, 100000));
    const std::int64_t min = draw.Whole(1, 60);
    Report(win.c_str(), trials.c_str(), std::to_string(min).c_str(),
           std::to_string(min + draw.Whole(0, 12)).c_str());
  }
  for (int i = 0; i < 150; ++i) {
    const std::string win = draw.Win(), trials = std::to_string(draw.Whole(1, 5000));
    Longest(win.c_str(), trials.c_str(), draw.Decimal(0, 49, 3).insert(0, "0").c_str());
  }
  for (int i = 0; i < 120; ++i) {
    const std::string win = draw.Decimal(5, 95, 2), trials = std::to_string(draw.Whole(1, 1500));
    const std::string payoff = draw.Decimal(0, 4, 2).insert(0, "0"),
                      risk = draw.Decimal(0, 25, 2).insert(0, "0"), limit = draw.Decimal(1, 90, 1);
    const Sizing sizing = draw.Whole(0, 2) == 0 ? Sizing::Fixed : Sizing::Fraction;
    // Zero is not a payoff or a risk: such a draw is the smallest step.
    const auto positive = [](const std::string& text) {
      return *ParseReal(text, ".") > 0 ? text : std::string("0.01");
    };
    Drawdown(win.c_str(), trials.c_str(), positive(payoff).c_str(), positive(risk).c_str(), sizing,
             limit.c_str());
  }
}

}  // namespace

int main() {
#ifdef _WIN32
  // LF line endings, as on Linux: standard output in binary mode.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Inputs on a decimal tie, where a double read widened would round the
  // other way: W 9.95 heads "10.0%", 74.85 "74.9%", 15 x 6.949 is 104.24%.
  for (const char* text : {"0.1", "9.95", "74.85", "6.949", "1e4932", "1e-4940"}) {
    Line(std::string("parse ") + text + ' ' + Bits(Typed(text)));
  }
  Line("fixed 15 x 6.949 " + PercentText(FixedStakeLoss(15, Typed("6.949")), 2, Separators{}));
  Line("compound 25 x 1.1 " + Bits(DrawdownPercent(25, Typed("1.1"))));

  Report("50", "10000", "1", "40");
  Report("9.95", "1000", "1", "10");
  Report("74.85", "100000", "1", "12");
  Report("45", "100000", "1", "300");
  Report("0.08", "100000", "1", "20");
  Report("99.9", "100000", "1", "5");
  Report("0", "1000", "1", "5");
  Report("100", "1000", "1", "5");
  Longest("50", "10000", "1");
  Longest("9.95", "1000", "6.949");
  Longest("1", "100000", "0.5");
  Longest("99.9", "100000", "2");
  Longest("0", "10", "50");
  Longest("100", "10", "50");
  Drawdown("45", "200", "1.5", "1", Sizing::Fraction, "20");
  Drawdown("50", "150", "1.25", "20", Sizing::Fraction, "36");
  Drawdown("45", "300", "1.5", "6.949", Sizing::Fixed, "15");
  RandomInputs();

  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
