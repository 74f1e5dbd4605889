// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/drawdown.h"
#include "stats/inputs/numparse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stats/drawdown/maxdrawdown.h"
#include "stats/math/renewal.h"
#include "stats/text/drawdowntext.h"

namespace tumblestat {
namespace {

// One case of tests/stats/data/drawdown_reference.tsv: every sequence of at
// most 16 trials enumerated with exact rationals.
struct ReferenceCase {
  std::string sizing, win, payoff, risk, limit;
  int trials = 0;
  long double limitChance = 0, lossChance = 0;
  std::vector<long double> bounds;
  struct Value {
    std::int64_t wins, losses;
    long double percent, atLeast;
  };
  std::vector<Value> values;  // increasing

  DrawdownInputs Inputs() const {
    return {std::strtold(win.c_str(), nullptr),
            static_cast<long double>(trials),
            std::strtold(payoff.c_str(), nullptr),
            std::strtold(risk.c_str(), nullptr),
            sizing == "fixed" ? Sizing::Fixed : Sizing::Fraction,
            std::strtold(limit.c_str(), nullptr)};
  }
  // P(MDD >= percent) from the exact step function; nothing where values
  // lie too close together in percent to tell which one is meant.
  std::optional<long double> AtLeast(long double percent) const {
    const auto same = [&](const Value& v) {
      return std::abs(v.percent - percent) <= 1e-14L * percent;
    };
    if (std::count_if(values.begin(), values.end(), same) > 1) return std::nullopt;
    for (const Value& v : values) {
      if (same(v) || v.percent > percent) return v.atLeast;
    }
    return 0;
  }
};

std::ostream& operator<<(std::ostream& out, const ReferenceCase& c) {
  return out << c.sizing << " W " << c.win << " n " << c.trials << " b " << c.payoff << " r "
             << c.risk << " X " << c.limit;
}

std::vector<ReferenceCase> LoadReference() {
  std::vector<ReferenceCase> cases;
  std::ifstream in(TUMBLESTAT_TEST_DATA "/drawdown_reference.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "case") {
      cases.emplace_back();
      ReferenceCase& c = cases.back();
      fields >> c.sizing >> c.win >> c.trials >> c.payoff >> c.risk >> c.limit;
    } else if (kind == "limit") {
      fields >> cases.back().limitChance;
    } else if (kind == "loss") {
      fields >> cases.back().lossChance;
    } else if (kind == "bound") {
      std::string level;
      long double percent;
      fields >> level >> percent;
      cases.back().bounds.push_back(percent);
    } else if (kind == "mdd") {
      ReferenceCase::Value v{};
      fields >> v.wins >> v.losses >> v.percent >> v.atLeast;
      cases.back().values.push_back(v);
    }
  }
  return cases;
}

constexpr long double kProbabilityError = 1e-12L;

class DrawdownAgainstEnumeration : public testing::TestWithParam<ReferenceCase> {};

TEST_P(DrawdownAgainstEnumeration, EveryFigure) {
  const ReferenceCase& c = GetParam();
  const auto inputs = CheckedDrawdownInputs::From(c.Inputs());
  const DrawdownReport report = ComputeDrawdown(inputs);
  EXPECT_NEAR(report.drawdownReachesLimit, c.limitChance, kProbabilityError);
  EXPECT_NEAR(report.lossReachesLimit, c.lossChance, kProbabilityError);
  ASSERT_EQ(c.bounds.size(), DrawdownReport::kLevels.size());
  const double largest = std::nextafter(100.0, 0.0);
  for (std::size_t i = 0; i < c.bounds.size(); ++i) {
    EXPECT_NEAR(report.boundPercent[i], c.bounds[i], 1e-15L * (1 + c.bounds[i])) << "level " << i;
    // A bound written as the largest double below 100, as every drawdown
    // of a share of the balance deeper than about 36 in the logarithm is,
    // reads so whichever of those the search settles on.
    if (DrawdownPercentValue(c.bounds[i], inputs.sizing()) == largest) {
      EXPECT_EQ(DrawdownPercentValue(report.boundPercent[i], inputs.sizing()), largest) << i;
    }
  }
  // Reaching every value the MDD takes, at it and beyond it.
  const DrawdownScale scale = inputs.Scale();
  const MaxDrawdown engine(scale, inputs.series().p(), inputs.series().q(), c.trials);
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    const auto& v = c.values[i];
    EXPECT_NEAR(scale.Percent(v.wins, v.losses), v.percent, 1e-15L * (1 + v.percent));
    EXPECT_NEAR(engine.Reaches({false, v.wins, v.losses, false}).value, v.atLeast,
                kProbabilityError)
        << v.percent << "%";
    const long double beyond = i + 1 < c.values.size() ? c.values[i + 1].atLeast : 0;
    EXPECT_NEAR(engine.Reaches({false, v.wins, v.losses, true}).value, beyond, kProbabilityError)
        << "beyond " << v.percent << "%";
  }
  // The listed distribution: at the values it names, falling, in [0, 1].
  ASSERT_FALSE(report.distribution.empty());
  EXPECT_EQ(report.distribution.front().atLeast, 1);
  for (std::size_t i = 0; i < report.distribution.size(); ++i) {
    const DrawdownPoint& point = report.distribution[i];
    if (const auto exact = c.AtLeast(point.percent)) {
      EXPECT_NEAR(point.atLeast, *exact, kProbabilityError) << point.percent << "%";
    }
    EXPECT_GE(point.atLeast, 0);
    if (i > 0) {
      EXPECT_GT(point.percent, report.distribution[i - 1].percent);
      EXPECT_LE(point.atLeast, report.distribution[i - 1].atLeast);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, DrawdownAgainstEnumeration, testing::ValuesIn(LoadReference()));

TEST(DrawdownReference, IsThere) {
  EXPECT_GE(LoadReference().size(), 10u);
}

// Ties are exact: they are found in integers, not through logarithms.
TEST(DrawdownScale, TiesAreExact) {
  const ExactDecimal b125{125, 2}, r20{20, 0}, x36{36, 0}, b15{15, 1}, r1{1, 0}, x3{3, 0};
  const DrawdownScale share(Sizing::Fraction, b125, r20, x36);
  EXPECT_EQ(share.Sign(1, 1), 0);  // 1.25 x 0.8 = 1
  EXPECT_EQ(share.Sign(3, 3), 0);
  EXPECT_EQ(share.SignAgainstLimit(0, 2), 0);  // 0.8^2 = 0.64: 36 % down
  EXPECT_EQ(share.SignAgainstLimit(1, 3), 0);
  EXPECT_GT(share.SignAgainstLimit(0, 3), 0);
  EXPECT_LT(share.Sign(2, 1), 0);
  const DrawdownScale fixed(Sizing::Fixed, b15, r1, x3);
  EXPECT_EQ(fixed.Sign(2, 3), 0);  // 2 x 1.5 = 3
  EXPECT_EQ(fixed.SignAgainstLimit(0, 3), 0);
  EXPECT_EQ(fixed.SignAgainstLimit(2, 6), 0);
  EXPECT_LT(fixed.SignAgainstLimit(1, 4), 0);
}

// The worked example: share of the balance, W 50, b 2, r 1 %, n 100, X 10 %.
// The 17-digit values are the 113-bit reference's (the chains in the
// 113-bit format, the bounds by going through every depth the maximum
// drawdown can take), rounded: `drawdown_wide_reference worked` prints
// them again (tests/support/drawdown_wide_reference.cpp).
TEST(Drawdown, WorkedExample) {
  const auto inputs = CheckedDrawdownInputs::From({50, 100, 2, 1, Sizing::Fraction, 10});
  const DrawdownReport report = ComputeDrawdown(inputs);
  EXPECT_EQ(report.expectancyStakes, 0.5L);
  EXPECT_EQ(report.kellyPercent, 25);
  ASSERT_TRUE(report.growth);
  EXPECT_NEAR(*report.growth, 0.0048761457213391359L, 1e-19L);
  EXPECT_NEAR(report.drawdownReachesLimit, 0.070310395449246855L, kProbabilityError);
  EXPECT_NEAR(report.lossReachesLimit, 0.0051051263646976329L, kProbabilityError);
  const std::array<long double, 5> bounds = {5.9361283055869878L, 9.5887430849548134L,
                                             10.572851197741836L, 13.332311838874262L,
                                             17.481572904900150L};
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    EXPECT_NEAR(report.boundPercent[i], bounds[i], 1e-14L * bounds[i]) << i;
  }
  EXPECT_GE(report.distribution.size(), static_cast<std::size_t>(kDrawdownPoints));
  EXPECT_LT(report.distribution.back().atLeast, 1e-6L);
  EXPECT_LT(report.droppedMass, 1e-20L);
}

// One larger case against a simulation of 10^6 series in doubles: within
// five standard errors.
TEST(Drawdown, AgreesWithASimulation) {
  constexpr int kSeries = 1'000'000, kTrials = 150;
  constexpr double p = 0.45, b = 1.5, r = 0.02, limit = 0.15;
  std::mt19937_64 generator(20261216);
  std::uniform_real_distribution<double> uniform(0, 1);
  long limitHits = 0, lossHits = 0;
  for (int s = 0; s < kSeries; ++s) {
    double balance = 1, peak = 1, deepest = 0;
    bool floor = false;
    for (int k = 0; k < kTrials; ++k) {
      balance *= uniform(generator) < p ? 1 + b * r : 1 - r;
      peak = std::max(peak, balance);
      deepest = std::max(deepest, 1 - balance / peak);
      floor = floor || balance <= 1 - limit;
    }
    limitHits += deepest >= limit;
    lossHits += floor;
  }
  const auto inputs = CheckedDrawdownInputs::From({45, kTrials, 1.5, 2, Sizing::Fraction, 15});
  const DrawdownReport report = ComputeDrawdown(inputs);
  for (const auto& [simulated, exact] : {std::pair{limitHits, report.drawdownReachesLimit},
                                         std::pair{lossHits, report.lossReachesLimit}}) {
    const double share = static_cast<double>(simulated) / kSeries;
    const double error = std::sqrt(share * (1 - share) / kSeries);
    EXPECT_NEAR(share, static_cast<double>(exact), 5 * error);
  }
}

// The transform against the direct sum, on a renewal of the kind the engine
// builds: excursions that return with chance 0.999 and are lost otherwise.
// Within the error renewal.h states.
constexpr long double kTransformError = 5e-11L;
TEST(Renewal, TransformAgreesWithTheDirectSum) {
  for (const std::int64_t n : {1, 2, 7, 300, 1000, 2047, 2048, 5000}) {
    std::vector<long double> ret(static_cast<std::size_t>(n) + 1, 0), surv(ret.size(), 0);
    long double total = 0;
    for (std::size_t m = 1; m < ret.size(); ++m) {
      ret[m] =
          std::exp(-static_cast<long double>(m) / 40) * (1 + std::sin(static_cast<long double>(m)));
      total += ret[m];
    }
    long double left = 1;
    for (std::size_t m = 0; m < ret.size(); ++m) {
      ret[m] *= 0.999L / total;
      left -= ret[m];
      surv[m] = left - 0.001L * (m > 0);
    }
    const long double direct = renewal::Direct(ret, surv, n);
    EXPECT_NEAR(renewal::ByTransform(ret, surv, n), direct, kTransformError) << n;
    EXPECT_NEAR(renewal::Term(ret, surv, n, n).value, direct, kTransformError) << n;
  }
}

// Where the renewal stops early (u taken as 0 past uEnd), the transform
// covers only that stretch and the survival's last stretch: against the
// direct sum of the same cut renewal, with long excursions so that the
// transform is the way taken.
TEST(Renewal, ACutRenewalByTransformAgreesWithTheDirectSum) {
  constexpr std::int64_t kTrials = 6000;
  std::vector<long double> ret(kTrials + 1, 0), surv(ret.size(), 0);
  long double total = 0;
  for (std::size_t m = 1; m < ret.size(); ++m) {
    ret[m] = std::exp(-static_cast<long double>(m) / 3000) *
             (1 + std::sin(static_cast<long double>(m) / 7));
    total += ret[m];
  }
  long double left = 1;
  for (std::size_t m = 0; m < ret.size(); ++m) {
    ret[m] *= 0.9L / total;
    left -= ret[m];
    surv[m] = left - 0.1L * static_cast<long double>(m) / kTrials;
  }
  for (const std::int64_t uEnd : {700, 1500, 4095, 5999}) {
    const renewal::Result term = renewal::Term(ret, surv, kTrials, uEnd);
    ASSERT_EQ(term.error, renewal::kTransformError) << "the transform, not the direct sum";
    EXPECT_NEAR(term.value, renewal::Direct(ret, surv, kTrials, uEnd), kTransformError) << uEnd;
  }
}

// One row of tests/stats/data/drawdown_wide.tsv, made by the 113-bit slow
// way (tests/support/drawdown_wide_reference.cpp): the drawdown's own chain
// on the stake lattice for fixed stakes, the renewal summed term by term
// for a share of the balance.
struct WideCase {
  std::string line, payoff;
  CheckedDrawdownInputs inputs;
  std::int64_t losses = 0;
  long double expected = 0;  // P(MDD >= `losses` losses in a row)
};

std::vector<WideCase> WideCases() {
  std::ifstream file(TUMBLESTAT_TEST_DATA "/drawdown_wide.tsv");
  std::vector<WideCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string sizing, win, payoff, risk, value;
    std::int64_t trials = 0, losses = 0;
    fields >> sizing >> win >> trials >> payoff >> risk >> losses >> value;
    // The value as an 80-bit high part and its low part: "h+l" or "h-l".
    const std::size_t split = value.find_first_of("+-", value.find('e') + 2);
    const long double expected = std::strtold(value.substr(0, split).c_str(), nullptr) +
                                 std::strtold(value.substr(split).c_str(), nullptr);
    cases.push_back(
        {line, payoff,
         CheckedDrawdownInputs::From({*ParseReal(win, "."), static_cast<long double>(trials),
                                      *ParseReal(payoff, "."), *ParseReal(risk, "."),
                                      sizing == "fixed" ? Sizing::Fixed : Sizing::Fraction, 20}),
         losses, expected});
  }
  return cases;
}

MaxDrawdown::Chance WideChance(const WideCase& c, MaxDrawdown::Way way) {
  const DrawdownScale scale = c.inputs.Scale();
  const MaxDrawdown engine(scale, c.inputs.series().p(), c.inputs.series().q(),
                           c.inputs.series().trials());
  return engine.Reaches({false, 0, c.losses, false}, way);
}

// P(MDD >= a depth) at the sizes the program reaches, against the 113-bit
// slow way. Winning and losing games, 1000 to 100000 trials; each within
// the promised 5e-11.
TEST(Drawdown, WithinItsPromiseOfTheWideReference) {
  const std::vector<WideCase> cases = WideCases();
  long double worst = 0;
  for (const WideCase& c : cases) {
    const long double actual = WideChance(c, MaxDrawdown::Way::Fast).value;
    EXPECT_NEAR(actual, c.expected, 5e-11L) << c.line;
    worst = std::max(worst, std::abs(actual - c.expected));
  }
  EXPECT_GE(cases.size(), 24u);
  std::printf("largest difference from the 113-bit reference: %.3Lg\n", worst);
}

// The precise way, which decides the chances that lie next to a level,
// against the same reference where it is quick (the winning games: by the
// pole from 5000 trials on, directly below): within the error it states,
// and that error far below the fast way's.
TEST(Drawdown, PreciseWayWithinItsOwnBoundOfTheWideReference) {
  int cases = 0;
  for (const WideCase& c : WideCases()) {
    if (c.payoff != "1.5") continue;
    const MaxDrawdown::Chance chance = WideChance(c, MaxDrawdown::Way::Precise);
    EXPECT_LE(chance.value - chance.dropped - chance.error, c.expected) << c.line;
    EXPECT_GE(chance.value + chance.error, c.expected) << c.line;
    EXPECT_LT(chance.error, 1e-13L) << c.line;
    ++cases;
  }
  EXPECT_GE(cases, 16);
}

// A losing series long against its excursions: once the peak is out of
// reach, the band crosses long stretches of trials at once as a free walk
// (MaxDrawdown::FreeStretch), here from trial 914 on. Against the drawdown
// followed trial by trial as a walk over whole stakes, reflected at the
// peak and stopped at the depth (a fixed stake, payoff 1), in the 80-bit
// format: a way that shares nothing with the engine's.
TEST(Drawdown, FreeStretchesAgreeWithTheWalkFollowedTrialByTrial) {
  constexpr int kTrials = 3000;
  const auto inputs = CheckedDrawdownInputs::From({30, kTrials, 1, 1, Sizing::Fixed, 20});
  const DrawdownScale scale = inputs.Scale();
  const MaxDrawdown engine(scale, inputs.series().p(), inputs.series().q(), kTrials);
  const long double p = inputs.series().p(), q = inputs.series().q();
  for (const int depth : {1000, 1100, 1200, 1300, 1400}) {
    std::vector<long double> below(static_cast<std::size_t>(depth), 0), next(below.size());
    below[0] = 1;  // at the peak
    for (int k = 0; k < kTrials; ++k) {
      std::fill(next.begin(), next.end(), 0);
      for (int x = 0; x < depth; ++x) {
        next[static_cast<std::size_t>(std::max(x - 1, 0))] +=
            p * below[static_cast<std::size_t>(x)];
        if (x + 1 < depth)
          next[static_cast<std::size_t>(x + 1)] += q * below[static_cast<std::size_t>(x)];
      }
      below.swap(next);
    }
    long double shortOf = 0;
    for (const long double b : below) shortOf += b;
    const MaxDrawdown::Chance chance = engine.Reaches({false, 0, depth, false});
    EXPECT_NEAR(chance.value, 1 - shortOf, chance.error + chance.dropped + 1e-15L) << depth;
    // Far below the promise, small chances included.
    EXPECT_LT(std::abs(chance.value - (1 - shortOf)), 1e-12L) << depth;
  }
}

// Each bound against the plainest search: every drawdown n trials can give
// sorted by its exact depth, and a bisection for the first whose chance to
// be passed is within the level's target. Small payoffs crowd the lattice
// (a drawdown's nearest neighbour lies at other counts), which is where a
// search that steps between neighbours can skip one.
TEST(Drawdown, EachBoundIsTheFirstDrawdownWithinItsTarget) {
  struct Case {
    long double win, payoff, risk;
    Sizing sizing;
    int trials;
  };
  const Case cases[] = {
      {50, 0.2L, 0.1L, Sizing::Fixed, 300},  {45, 0.2L, 10, Sizing::Fixed, 300},
      {5, 0.2L, 10, Sizing::Fraction, 50},   {30, 0.2L, 0.1L, Sizing::Fraction, 50},
      {55, 0.25L, 1, Sizing::Fraction, 120}, {45, 1.5L, 1, Sizing::Fraction, 200},
  };
  for (const Case& c : cases) {
    const auto inputs = CheckedDrawdownInputs::From(
        {c.win, static_cast<long double>(c.trials), c.payoff, c.risk, c.sizing, 20});
    const DrawdownScale scale = inputs.Scale();
    const MaxDrawdown engine(scale, inputs.series().p(), inputs.series().q(), c.trials);
    std::vector<std::pair<std::int64_t, std::int64_t>> states;
    for (std::int64_t losses = 1; losses <= c.trials; ++losses) {
      for (std::int64_t wins = 0; wins + losses <= c.trials; ++wins) {
        if (scale.Sign(wins, losses) > 0) states.emplace_back(wins, losses);
      }
    }
    std::sort(states.begin(), states.end(), [&](const auto& x, const auto& y) {
      return scale.Sign(x.first - y.first, x.second - y.second) < 0;
    });
    const auto beyond = [&](const auto& s) {
      return engine.Reaches({false, s.first, s.second, true}).value;
    };
    const DrawdownReport report = ComputeDrawdown(inputs);
    for (std::size_t i = 0; i < DrawdownReport::kLevels.size(); ++i) {
      const long double target = 1 - DrawdownReport::kLevels[i];
      const auto first = std::partition_point(states.begin(), states.end(),
                                              [&](const auto& s) { return beyond(s) > target; });
      ASSERT_NE(first, states.end());
      const long double expected = scale.Percent(first->first, first->second);
      EXPECT_NEAR(report.boundPercent[i], expected, 1e-15L * expected)
          << c.win << " " << c.payoff << " " << c.risk << " n " << c.trials << " level " << i;
    }
  }
}

// Where the work the bounds may take runs out, each bound is the range it
// lies in. With no work left for a level's search past its first bracket
// that reads as one value, every range holds the bound found without
// limits and reads as it does; the dense share-of-balance lattices give
// real ranges, the fixed stake's coarse one stays exact.
TEST(DrawdownRanges, ASearchOutOfWorkGivesARangeThatHoldsTheBoundAndReadsAsIt) {
  constexpr DrawdownWork kUnlimited{INFINITY, INFINITY}, kNoSearch{INFINITY, 0};
  int ranges = 0;
  for (const DrawdownInputs& in : {DrawdownInputs{45, 2000, 1, 1, Sizing::Fraction, 20},
                                   DrawdownInputs{50, 3000, 1, 0.1L, Sizing::Fraction, 20},
                                   DrawdownInputs{30, 3000, 1.5L, 0.001L, Sizing::Fraction, 20},
                                   DrawdownInputs{45, 3000, 1.5L, 1, Sizing::Fixed, 20}}) {
    const auto inputs = CheckedDrawdownInputs::From(in);
    const DrawdownReport exact = ComputeDrawdown(inputs, {}, nullptr, kUnlimited);
    const DrawdownReport ranged = ComputeDrawdown(inputs, {}, nullptr, kNoSearch);
    EXPECT_FALSE(exact.BoundsAreRanges());
    for (std::size_t i = 0; i < DrawdownReport::kLevels.size(); ++i) {
      SCOPED_TRACE(testing::Message() << DrawdownInputsLine(inputs, {}) << ", level " << i);
      EXPECT_LE(ranged.boundLowPercent[i], exact.boundPercent[i]);
      EXPECT_GE(ranged.boundPercent[i], exact.boundPercent[i]);
      EXPECT_EQ(DrawdownBoundText(inputs, ranged, i, {}), DrawdownBoundText(inputs, exact, i, {}));
      ranges += ranged.boundLowPercent[i] < ranged.boundPercent[i];
    }
    if (in.sizing == Sizing::Fixed) {
      EXPECT_FALSE(ranged.BoundsAreRanges());
    }
  }
  EXPECT_GE(ranges, 10);
}

// One trial at W 50: P(MDD > 0) is the 50 % level's 0.5 exactly, a tie the
// precise way settles as reaching the level (the bound is 0). With no work
// for the precise way the tie stays undecided, and the bound is the range
// from 0 to the one drawdown a trial can give, as the text and JSON say.
TEST(DrawdownRanges, AChanceNoWayMayTellFromItsLevelGivesTheRangeItLiesIn) {
  const auto inputs = CheckedDrawdownInputs::From({50, 1, 2, 1, Sizing::Fixed, 20});
  const DrawdownReport exact = ComputeDrawdown(inputs);
  const DrawdownReport ranged = ComputeDrawdown(inputs, {}, nullptr, {0, INFINITY});
  EXPECT_EQ(exact.boundPercent[0], 0);
  EXPECT_EQ(ranged.boundLowPercent[0], 0);
  EXPECT_EQ(ranged.boundPercent[0], 1);
  EXPECT_EQ(ranged.boundStakes[0], 1);
  for (std::size_t i = 1; i < DrawdownReport::kLevels.size(); ++i) {
    EXPECT_EQ(ranged.boundLowPercent[i], exact.boundPercent[i]);
    EXPECT_EQ(ranged.boundPercent[i], exact.boundPercent[i]);
  }
  EXPECT_EQ(DrawdownBoundText(inputs, ranged, 0, {}), "0.00% to 1.00% (1.00 R) or less");
  const std::vector<std::string> summary = DrawdownSummary(inputs, ranged, {});
  EXPECT_EQ(summary.back(), DrawdownRangeNote());
  const auto json = nlohmann::json::parse(DrawdownJson(inputs, ranged));
  EXPECT_EQ(json["bounds"]["0.5"], 1.0);
  EXPECT_EQ(json["bounds_from"]["0.5"], 0.0);
  EXPECT_EQ(json["bounds_from"]["0.9"], json["bounds"]["0.9"]);
  EXPECT_FALSE(nlohmann::json::parse(DrawdownJson(inputs, exact)).contains("bounds_from"));
}

// P(MDD >= `losses` losses in a row) by going through every sequence of
// trials, in the 80-bit format: for the shortcuts that settle a chance
// without the chain (it is certain, or next to impossible, by a bound).
long double EnumeratedAtLeast(long double p, long double g, long double l, int n, int losses) {
  long double total = 0;
  for (std::uint32_t sequence = 0; sequence < (1u << n); ++sequence) {
    long double balance = 0, peak = 0, chance = 1;
    bool reached = false;
    for (int k = 0; k < n; ++k) {
      const bool win = (sequence >> k) & 1;
      balance += win ? g : -l;
      chance *= win ? p : 1 - p;
      peak = std::max(peak, balance);
      reached = reached || peak - balance >= losses * l * (1 - 1e-12L);
    }
    if (reached) total += chance;
  }
  return total;
}

struct ShortcutCase {
  long double win, payoff, risk;
  int trials, losses;
  bool certain;  // settled as certain (or as next to impossible)
};
class DrawdownShortcut : public testing::TestWithParam<ShortcutCase> {};

TEST_P(DrawdownShortcut, AgreesWithEverySequence) {
  const ShortcutCase& c = GetParam();
  const auto inputs = CheckedDrawdownInputs::From(
      {c.win, static_cast<long double>(c.trials), c.payoff, c.risk, Sizing::Fixed, 20});
  const DrawdownScale scale = inputs.Scale();
  const MaxDrawdown engine(scale, inputs.series().p(), inputs.series().q(), c.trials);
  const MaxDrawdown::Chance chance = engine.Reaches({false, 0, c.losses, false});
  const long double exact = EnumeratedAtLeast(inputs.series().p(), c.payoff, 1, c.trials, c.losses);
  // The sum over every sequence carries its own rounding, about 2^n of it.
  constexpr long double kSum = 1e-13L;
  EXPECT_LE(chance.value - chance.dropped - chance.error, exact + kSum);
  EXPECT_GE(chance.value + chance.error + kSum, exact);
  // The shortcut was taken: a bound, counted as dropped mass.
  EXPECT_GT(chance.dropped, 0);
  EXPECT_EQ(chance.value > 0.5L, c.certain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawdownShortcut,
    testing::Values(ShortcutCase{1, 1, 10, 18, 1, true},       // a loss is all but certain
                    ShortcutCase{0.01, 0.5, 10, 18, 2, true},  // two in a row too
                    ShortcutCase{99, 5, 10, 18, 12, false}));  // twelve in a row never

TEST(Drawdown, RefusesWhatItCannotCompute) {
  const DrawdownInputs good{45, 1000, 1.5, 1, Sizing::Fraction, 20};
  const std::vector<std::pair<DrawdownInputs, const char*>> bad = {
      {{45, 1000, 0.005L, 1, Sizing::Fraction, 20}, "Payoff ratio 0.005 is outside"},
      {{45, 1000, 1.5, 100, Sizing::Fixed, 20}, "Risk per trial 100 is outside"},
      {{45, 1000, 1.5, 1, Sizing::Fraction, 0}, "Loss limit 0 is outside"},
      {{45, 1000, 1.5, std::nanl(""), Sizing::Fraction, 20}, "Risk per trial"},
      {{45, 1000, 1.0000001L, 1, Sizing::Fraction, 20}, "has more than 6 decimals"},
      {{45, 100001, 1.5, 1, Sizing::Fraction, 20}, "Number of trials 100001"},
  };
  EXPECT_NO_THROW(CheckedDrawdownInputs::From(good));
  for (const auto& [inputs, message] : bad) {
    try {
      CheckedDrawdownInputs::From(inputs);
      ADD_FAILURE() << message;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

TEST(Drawdown, StopsWhenAsked) {
  std::stop_source stop;
  stop.request_stop();
  const auto inputs = CheckedDrawdownInputs::From({45, 20000, 1.5, 1, Sizing::Fraction, 20});
  EXPECT_THROW(ComputeDrawdown(inputs, stop.get_token()), DrawdownCancelled);
}

// The share done it reports is an estimate, but on work long enough for a
// window to show it, it ends well past half and never beyond the whole,
// winning or losing, either sizing.
TEST(Drawdown, ReportsHowFarItHasCome) {
  const DrawdownInputs cases[] = {{45, 2000, 1.5, 1, Sizing::Fraction, 20},
                                  {45, 2000, 1.5, 1, Sizing::Fixed, 20},
                                  {45, 1000, 1, 1, Sizing::Fixed, 20},
                                  {50, 3000, 1, {0.1L, "0.1"}, Sizing::Fraction, 30}};
  for (const DrawdownInputs& inputs : cases) {
    Progress progress;
    ComputeDrawdown(CheckedDrawdownInputs::From(inputs), {}, &progress);
    EXPECT_GT(progress.share(), 0.5) << double(inputs.trials) << " " << int(inputs.sizing);
    EXPECT_LE(progress.share(), 1);
  }
}

// At W 50 the binomial median is a tie for every odd k; ties elsewhere are
// settled in integers.
TEST(Equity, PercentilesAtExactTies) {
  const exactlevel::Decimal w50{"50", 0}, w95{"95", 0};
  for (const std::int64_t k : {1, 3, 101, 10001, 99999}) {
    EXPECT_EQ(BinomialPercentile(k, 0.5L, 0.5L, w50, 50), (k - 1) / 2) << k;
  }
  EXPECT_EQ(BinomialPercentile(2, 0.5L, 0.5L, w50, 25), 0);   // P(0 wins of 2) = 1/4
  EXPECT_EQ(BinomialPercentile(1, 0.95L, 0.05L, w95, 5), 0);  // P(0 wins of 1) = 0.05
  EXPECT_EQ(BinomialPercentile(1, 0.95L, 0.05L, w95, 25), 1);
  // Far from a tie, the rounded distribution answers.
  EXPECT_EQ(BinomialPercentile(1000, 0.45L, 0.55L, {"45", 0}, 50), 450);
}

// Every percentile of the balance's win count against exact integer sums
// (tests/support/make_binomial_reference.py): k spread over 1..100000 at
// W 50, where the median is a tie at every odd k, and other W.
TEST(Equity, PercentilesMatchExactIntegerSums) {
  std::ifstream file(TUMBLESTAT_TEST_DATA "/binomial_reference.tsv");
  ASSERT_TRUE(file) << "missing reference data";
  std::string line;
  int rows = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string win;
    std::int64_t k = 0;
    fields >> win >> k;
    const TrialSeries series = TrialSeries::Checked(*ParseReal(win, "."), 1);
    const exactlevel::Decimal typed = exactlevel::ShortestDecimal(series.winPercent());
    for (const int percentile : kEquityPercentiles) {
      std::int64_t expected = 0;
      fields >> expected;
      EXPECT_EQ(BinomialPercentile(k, series.p(), series.q(), typed, percentile), expected)
          << "W " << win << " k " << k << " percentile " << percentile;
    }
    ++rows;
  }
  EXPECT_GT(rows, 100);
}

// The balance at each percentile is the balance at that win count: the
// example where a median one win too high read 248.770 x the start.
TEST(Equity, TheLastMedianIsTheExactOne) {
  const auto inputs = CheckedDrawdownInputs::From({50, 99103, 1.5, 1, Sizing::Fixed, 20});
  const auto equity = EquityPercentiles(inputs.Scale(), 0.5L, 0.5L, {"50", 0}, 99103, 10);
  ASSERT_EQ(equity.back().trial, 99103);
  // 1 + 0.01 (1.5 w - (k - w)) at w = 49551.
  EXPECT_NEAR(equity.back().balance[2], 248.745L, 1e-12L);
}

TEST(Equity, PercentilesFollowTheBalance) {
  const auto inputs = CheckedDrawdownInputs::From({45, 1000, 1.5, 1, Sizing::Fixed, 20});
  const DrawdownReport report = ComputeDrawdown(inputs);
  ASSERT_GE(report.equity.size(), 100u);
  EXPECT_EQ(report.equity.front().trial, 0);
  EXPECT_EQ(report.equity.back().trial, 1000);
  for (const EquityPoint& point : report.equity) {
    EXPECT_EQ(point.balance.size(), kEquityPercentiles.size());
    for (std::size_t i = 1; i < point.balance.size(); ++i) {
      EXPECT_LE(point.balance[i - 1], point.balance[i]) << point.trial;
    }
  }
  EXPECT_EQ(report.equity.front().balance[0], 1);
  // Fixed stakes: 1 + r (b w - (k - w)) at the median w = 450 of 1000.
  EXPECT_NEAR(report.equity.back().balance[2], 1 + 0.01L * (1.5L * 450 - 550), 1e-15L);
}

TEST(Equity, SamplePathsRepeatForASeed) {
  const auto inputs = CheckedDrawdownInputs::From({45, 500, 1.5, 1, Sizing::Fraction, 20});
  const DrawdownScale scale = inputs.Scale();
  const auto first = SampleEquityPaths(scale, inputs.series().p(), 500, 20, 7);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first[0].size(), 501u);
  EXPECT_EQ(first[0][0], 1);
  EXPECT_EQ(first, SampleEquityPaths(scale, inputs.series().p(), 500, 20, 7));
  EXPECT_NE(first, SampleEquityPaths(scale, inputs.series().p(), 500, 20, 8));
}

}  // namespace
}  // namespace tumblestat
