// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A challenge's chances against every sequence of a few trials, played out
// one by one in whole numbers (no lattice, no chain), and against figures
// worked out with exact rationals elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "stats/challenge/challenge.h"
#include "stats/math/cancel.h"

namespace tumblestat {
namespace {

// One outcome of a small table: a result in R as a decimal text and a
// whole weight; the chances are weight / total.
struct Weighted {
  const char* r;
  std::int64_t weight;
};

struct Case {
  const char* name;
  std::vector<Weighted> outcomes;
  const char* risk;
  const char* target;
  const char* maxLoss;
  LossRule rule;
  const char* daily;  // nullptr: none
  int perDay;
  int trials;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// A decimal text as a whole number of millionths.
std::int64_t Micro(const char* text) {
  const std::string s(text);
  const bool negative = s[0] == '-';
  const std::string digits = negative ? s.substr(1) : s;
  const std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot), fraction;
  if (dot != std::string::npos) fraction = digits.substr(dot + 1);
  fraction.resize(6, '0');
  const std::int64_t value = std::stoll(whole) * 1000000 + std::stoll(fraction);
  return negative ? -value : value;
}

struct Tally {
  // Weights of the sequences that end each way, and of those passed or
  // failed by each trial.
  std::int64_t pass = 0, failMax = 0, failDaily = 0, unfinished = 0;
  std::vector<std::int64_t> passedBy, failedBy;
  std::int64_t trialsPlayed = 0;  // weighted by the sequences
  std::int64_t total = 1;
};

// Every sequence of outcomes, played out by the rules as written: the
// balance in percent times 10^12 (a result in R times the risk), the peak
// after each trial, the day's start.
Tally Enumerate(const Case& c) {
  Tally tally;
  std::int64_t weightSum = 0;
  for (const Weighted& o : c.outcomes) weightSum += o.weight;
  for (int k = 0; k < c.trials; ++k) tally.total *= weightSum;
  tally.passedBy.assign(static_cast<std::size_t>(c.trials) + 1, 0);
  tally.failedBy.assign(static_cast<std::size_t>(c.trials) + 1, 0);
  const std::int64_t risk = Micro(c.risk);
  const std::int64_t target = Micro(c.target) * 1000000;
  const std::int64_t maxLoss = Micro(c.maxLoss) * 1000000;
  const std::int64_t daily = c.daily ? Micro(c.daily) * 1000000 : 0;
  const std::size_t n = c.outcomes.size();
  std::vector<std::size_t> pick(static_cast<std::size_t>(c.trials), 0);
  while (true) {
    std::int64_t balance = 0, peak = 0, dayStart = 0, weight = 1;
    int end = 0;  // 0 running, 1 pass, 2 max loss, 3 daily
    int at = c.trials;
    for (int k = 1; k <= c.trials; ++k) {
      const Weighted& o = c.outcomes[pick[static_cast<std::size_t>(k - 1)]];
      weight *= o.weight;
      balance += Micro(o.r) * risk;
      peak = std::max(peak, balance);
      std::int64_t floor = -maxLoss;
      if (c.rule == LossRule::Trailing) floor = peak - maxLoss;
      if (c.rule == LossRule::TrailingToStart) floor = std::min(peak - maxLoss, std::int64_t{0});
      if (balance >= target) {
        end = 1;
      } else if (balance <= floor) {
        end = 2;
      } else if (c.daily && balance <= dayStart - daily) {
        end = 3;
      }
      if (end != 0) {
        at = k;
        // The rest of the sequence does not matter: weigh it all at once.
        for (int rest = k; rest < c.trials; ++rest) weight *= weightSum;
        break;
      }
      if (c.daily && k % c.perDay == 0) dayStart = balance;
    }
    switch (end) {
      case 0:
        tally.unfinished += weight;
        break;
      case 1:
        tally.pass += weight;
        break;
      case 2:
        tally.failMax += weight;
        break;
      case 3:
        tally.failDaily += weight;
        break;
    }
    tally.trialsPlayed += weight * at;
    if (end == 1) tally.passedBy[static_cast<std::size_t>(at)] += weight;
    if (end >= 2) tally.failedBy[static_cast<std::size_t>(at)] += weight;
    // The next sequence whose first `at` picks differ: those after an
    // ended attempt were all weighed above.
    int i = at - 1;
    while (i >= 0 && pick[static_cast<std::size_t>(i)] + 1 == n) {
      pick[static_cast<std::size_t>(i)] = 0;
      --i;
    }
    if (i < 0) break;
    ++pick[static_cast<std::size_t>(i)];
    for (int j = at; j < c.trials; ++j) pick[static_cast<std::size_t>(j)] = 0;
  }
  for (int k = 1; k <= c.trials; ++k) {
    tally.passedBy[static_cast<std::size_t>(k)] += tally.passedBy[static_cast<std::size_t>(k - 1)];
    tally.failedBy[static_cast<std::size_t>(k)] += tally.failedBy[static_cast<std::size_t>(k - 1)];
  }
  return tally;
}

OutcomeTable TableOf(const std::vector<Weighted>& outcomes) {
  std::int64_t total = 0;
  for (const Weighted& o : outcomes) total += o.weight;
  std::string text;
  for (const Weighted& o : outcomes) {
    // weight / total in percent, exact with six decimals for these totals.
    const std::int64_t micro = o.weight * 100000000 / total;
    EXPECT_EQ(micro * total, o.weight * 100000000) << "a chance with more than 6 decimals";
    text += (text.empty() ? "" : ",") + std::string(o.r) + ":" + ScaledText(micro, 6);
  }
  return OutcomeTable::Parse(text);
}

ChallengeRules RulesOf(const Case& c) {
  ChallengeInputs in;
  in.trials = c.trials;
  in.riskPercent = GivenNumber(std::stold(c.risk), c.risk);
  in.targetPercent = GivenNumber(std::stold(c.target), c.target);
  in.maxLossPercent = GivenNumber(std::stold(c.maxLoss), c.maxLoss);
  in.rule = c.rule;
  if (c.daily) {
    in.dailyLossPercent = GivenNumber(std::stold(c.daily), c.daily);
    in.perDay = c.perDay;
  }
  return ChallengeRules::From(in);
}

// Twelve outcomes, nine of them gains: more moves than one group sums.
const std::vector<Weighted> kTwelveOutcomes = {{"3.5", 1},  {"3", 1},    {"2.5", 1},  {"2", 1},
                                               {"1.5", 1},  {"1", 2},    {"0.75", 1}, {"0.5", 1},
                                               {"0.25", 1}, {"-0.5", 2}, {"-1", 3},   {"-2", 1}};

class ChallengeEnumerated : public testing::TestWithParam<Case> {};

TEST_P(ChallengeEnumerated, AgreesWithEverySequencePlayedOut) {
  const Case& c = GetParam();
  const Tally tally = Enumerate(c);
  const ChallengeReport report = ComputeChallenge(TableOf(c.outcomes), RulesOf(c));
  const auto share = [&](std::int64_t weight) {
    return static_cast<long double>(weight) / static_cast<long double>(tally.total);
  };
  constexpr long double kClose = 1e-15L;
  EXPECT_NEAR(report.pass, share(tally.pass), kClose);
  EXPECT_NEAR(report.failMaxLoss, share(tally.failMax), kClose);
  EXPECT_NEAR(report.failDaily, share(tally.failDaily), kClose);
  EXPECT_NEAR(report.unfinished, share(tally.unfinished), kClose);
  EXPECT_NEAR(report.pass + report.failMaxLoss + report.failDaily + report.unfinished, 1, kClose);
  EXPECT_NEAR(report.meanTrials, share(tally.trialsPlayed), 1e-13L);
  ASSERT_EQ(report.byTrial.size(), static_cast<std::size_t>(c.trials) + 1);
  ChallengeReport::Point before{};
  for (const ChallengeReport::Point& point : report.byTrial) {
    // Chances, and never falling from one trial to the next.
    const long double failed = point.failedMaxLoss + point.failedDaily;
    EXPECT_GE(point.passed, before.passed) << point.trial;
    EXPECT_GE(failed, before.failedMaxLoss + before.failedDaily) << point.trial;
    EXPECT_LE(point.passed + failed, 1) << point.trial;
    EXPECT_GE(std::min(point.failedMaxLoss, point.failedDaily), 0) << point.trial;
    before = point;
    const auto k = static_cast<std::size_t>(point.trial);
    EXPECT_NEAR(point.passed, share(tally.passedBy[k]), kClose) << point.trial;
    EXPECT_NEAR(point.failedMaxLoss + point.failedDaily, share(tally.failedBy[k]), kClose)
        << point.trial;
  }
  if (tally.pass == 0) {
    EXPECT_FALSE(report.medianToPass);
    return;
  }
  // The median trial to pass, from the whole-number tally.
  int median = 0;
  while (2 * tally.passedBy[static_cast<std::size_t>(median)] < tally.pass) ++median;
  EXPECT_EQ(report.medianToPass, median);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChallengeEnumerated,
    testing::Values(
        // Two outcomes, limits the lattice hits exactly, each rule.
        Case{"WinLossStatic",
             {{"2", 1}, {"-1", 1}},
             "1",
             "3",
             "2",
             LossRule::Static,
             nullptr,
             0,
             12},
        Case{"WinLossTrailing",
             {{"2", 1}, {"-1", 1}},
             "1",
             "4",
             "2",
             LossRule::Trailing,
             nullptr,
             0,
             12},
        Case{"WinLossTrailingToStart",
             {{"2", 1}, {"-1", 1}},
             "1",
             "5",
             "2",
             LossRule::TrailingToStart,
             nullptr,
             0,
             12},
        // Limits between lattice points: at 3 % a step of 1 R is 3 %.
        Case{"BetweenPoints",
             {{"1", 2}, {"-1", 3}},
             "3",
             "8",
             "5",
             LossRule::Trailing,
             nullptr,
             0,
             12},
        // A daily loss with one, two and three trials a day.
        Case{"DailyEachTrial", {{"2", 1}, {"-1", 1}}, "1", "6", "4", LossRule::Static, "1", 1, 12},
        Case{"DailyTwoADay", {{"2", 1}, {"-1", 1}}, "1", "6", "4", LossRule::Trailing, "2", 2, 12},
        Case{"DailyThreeADay",
             {{"1.5", 2}, {"0.5", 1}, {"-1", 2}},
             "2",
             "7",
             "4",
             LossRule::TrailingToStart,
             "3",
             3,
             10},
        // Limits far from most states: days merged by their net moves,
        // some ended by the daily loss, beside days followed one by one.
        Case{"DailyMergedStatic",
             {{"1", 1}, {"-1", 1}},
             "1",
             "5",
             "5",
             LossRule::Static,
             "2",
             2,
             12},
        Case{"DailyMergedTrailing",
             {{"1", 1}, {"-2", 1}},
             "1",
             "10",
             "12",
             LossRule::Trailing,
             "3",
             2,
             12},
        Case{"DailyMergedTrailingToStart",
             {{"1", 2}, {"0.5", 1}, {"-2", 2}},
             "1",
             "10",
             "8",
             LossRule::TrailingToStart,
             "3",
             2,
             10},
        // Long days: followed through each day's losses, not sequence by
        // sequence.
        Case{"DailyLongDays", {{"2", 1}, {"-1", 1}}, "1", "6", "4", LossRule::Static, "2", 10, 12},
        Case{"DailyLongDaysThreeOutcomes",
             {{"1.5", 2}, {"0.5", 1}, {"-1", 2}},
             "2",
             "7",
             "4",
             LossRule::Trailing,
             "3",
             7,
             10},
        // A static floor with days too varied to follow sequence by
        // sequence: each start's day worked out once, a shorter last day,
        // and trials that break the floor and the day's loss at once.
        Case{"StaticDaysManyOutcomes", kTwelveOutcomes, "1", "6", "3", LossRule::Static, "2", 4, 5},
        Case{"StaticDaysBothLimitsAtOnce",
             {{"1", 2}, {"0.5", 1}, {"-1", 1}, {"-3", 1}},
             "1",
             "5",
             "4",
             LossRule::Static,
             "2",
             4,
             10},
        // Gains only: near the target every day ends in a pass, and a
        // balance's day has no end still running.
        Case{"StaticDaysGainsOnly",
             {{"1.25", 1}, {"0.75", 1}},
             "1.5",
             "13.5",
             "3",
             LossRule::Static,
             "2",
             3,
             10},
        // Four outcomes, a scratch among them, at a risk with decimals.
        Case{"FourOutcomes",
             {{"3", 1}, {"0", 1}, {"-0.5", 1}, {"-1", 1}},
             "1.5",
             "6",
             "3",
             LossRule::Trailing,
             "2.25",
             2,
             9},
        // Rows and new peaks summed in groups of moves, each rule.
        Case{"ManyOutcomesStatic", kTwelveOutcomes, "1", "6", "3", LossRule::Static, nullptr, 0, 5},
        Case{"ManyOutcomesTrailing", kTwelveOutcomes, "1", "6", "3", LossRule::Trailing, nullptr, 0,
             5},
        Case{"ManyOutcomesTrailingToStart", kTwelveOutcomes, "1", "6", "2",
             LossRule::TrailingToStart, nullptr, 0, 5},
        // The floor trails up to the start and stays there.
        Case{"TrailsToTheStart",
             {{"1", 3}, {"-1", 2}},
             "1",
             "9",
             "3",
             LossRule::TrailingToStart,
             nullptr,
             0,
             12},
        // Neither end is in reach within the trials.
        Case{"CannotEnd",
             {{"1", 1}, {"-1", 1}},
             "1",
             "100",
             "90",
             LossRule::Static,
             nullptr,
             0,
             10}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Worked out with exact rationals for {2 : 50, -1 : 50}, risk 1 %, fixed,
// target 10, maximum loss 5, 200 trials.
TEST(Challenge, GivesTheWorkedExamples) {
  const OutcomeTable table = OutcomeTable::Parse("2:50,-1:50");
  struct Worked {
    LossRule rule;
    bool daily;
    long double pass, failMax, failDaily;
  };
  for (const Worked& w :
       {Worked{LossRule::Static, false, 0.91040099734770L, 0.08959899733579L, 0},
        Worked{LossRule::Trailing, false, 0.72205674931768L, 0.27794325068232L, 0},
        Worked{LossRule::TrailingToStart, false, 0.78516955638086L, 0.21483044361885L, 0},
        Worked{LossRule::Trailing, true, 0.30555555555556L, 0, 0.69444444444444L}}) {
    ChallengeInputs in;
    in.trials = 200;
    in.targetPercent = 10;
    in.maxLossPercent = 5;
    in.rule = w.rule;
    if (w.daily) {
      in.dailyLossPercent = 2;
      in.perDay = 3;
    }
    const ChallengeReport report = ComputeChallenge(table, ChallengeRules::From(in));
    // The figures are given to 14 decimals.
    EXPECT_NEAR(report.pass, w.pass, 1e-14L);
    EXPECT_NEAR(report.failMaxLoss, w.failMax, 1e-14L);
    EXPECT_NEAR(report.failDaily, w.failDaily, 1e-14L);
    if (w.rule == LossRule::Static) {
      EXPECT_NEAR(report.unfinished, 5.3165e-9L, 5e-14L);
    }
  }
}

// A fair game between a floor 39 steps down and a target 40 up is
// gambler's ruin: it passes with chance 39/79 and lasts 39 x 40 trials on
// average. Some attempts run long enough (past 22,000 trials) for the chain
// to leave doubles for 80 bits on the way.
TEST(Challenge, AFairGameIsGamblersRuin) {
  ChallengeInputs in;
  in.trials = 100000;
  in.targetPercent = 40;
  in.maxLossPercent = 39;
  const ChallengeReport report =
      ComputeChallenge(OutcomeTable::Parse("1:50,-1:50"), ChallengeRules::From(in));
  EXPECT_NEAR(report.pass, 39.0L / 79, 1e-12L);
  EXPECT_NEAR(report.failMaxLoss, 40.0L / 79, 1e-12L);
  EXPECT_LT(report.unfinished, 1e-14L);
  EXPECT_NEAR(report.meanTrials, 1560, 1e-8L);
  // Still passing between trials 22,000 and 30,000: followed past the
  // doubles' budget.
  const auto at = [&](std::int32_t trial) {
    return std::find_if(report.byTrial.begin(), report.byTrial.end(),
                        [&](const ChallengeReport::Point& p) { return p.trial >= trial; })
        ->passed;
  };
  EXPECT_GT(at(30000), at(22000));
}

// The same attempt with a daily loss that never ends a day: the same
// chances, within `close`, and none failed by the daily loss.
void ExpectTheSameAsWithoutTheDailyLoss(const ChallengeReport& alone, const ChallengeReport& daily,
                                        long double close) {
  EXPECT_NEAR(alone.pass, daily.pass, close);
  EXPECT_NEAR(alone.failMaxLoss, daily.failMaxLoss, close);
  EXPECT_EQ(daily.failDaily, 0);
  EXPECT_NEAR(alone.unfinished, daily.unfinished, close);
  ASSERT_EQ(alone.byTrial.size(), daily.byTrial.size());
  for (std::size_t k = 0; k < alone.byTrial.size(); ++k) {
    EXPECT_NEAR(alone.byTrial[k].passed, daily.byTrial[k].passed, close) << k;
    EXPECT_NEAR(alone.byTrial[k].failedMaxLoss, daily.byTrial[k].failedMaxLoss, close) << k;
  }
}

// A trial of many rows and moves moves its rows on two threads. Under a
// trailing floor, a daily loss as large as the maximum loss never ends an
// attempt first (a day starts at or under the peak), so the same attempt
// followed day by day, one trial a day and state by state, must give the
// same figures.
TEST(Challenge, RowsOnTwoThreadsAgreeWithTheAttemptFollowedStateByState) {
  ChallengeInputs in;
  in.trials = 120;
  in.riskPercent = 1;  // steps of 0.25 R: 1,400 peaks by 240 depths, 12 moves
  in.targetPercent = 350;
  in.maxLossPercent = 60;
  in.rule = LossRule::Trailing;
  const OutcomeTable table =
      OutcomeTable::Parse("10:25,5:20,2:10,1:5,0.5:5,0.25:5,-0.25:5,-0.5:5,-1:5,-2:5,-5:5,-10:5");
  const ChallengeReport rows = ComputeChallenge(table, ChallengeRules::From(in));
  in.dailyLossPercent = 15;
  in.perDay = 1;
  const ChallengeReport states = ComputeChallenge(table, ChallengeRules::From(in));
  ExpectTheSameAsWithoutTheDailyLoss(rows, states, 1e-13L);
  // The attempt reaches the upper rows, and fails from some.
  EXPECT_GT(rows.pass, 0.1L);
  EXPECT_GT(rows.failMaxLoss, 1e-4L);
}

// A day of five trials of at most 1 % lost each never reaches a daily
// loss of 6 %: followed day by day from each balance, an attempt must give
// the figures of the static floor alone, followed trial by trial. The
// first runs long enough (a fair game between limits 199 steps apart) for
// its days to be worked out again in 80 bits; the second's days sum enough
// rows (moves of 100 steps and 1) to do it on two threads. Each ends with a
// shorter day.
TEST(Challenge, DaysFromEachBalanceAgreeWithTheFloorAloneWhereNoDayCanFail) {
  struct Attempt {
    const char* outcomes;
    long double target, maxLoss, trials;
    bool runsToTheEnd;
  };
  for (const Attempt& attempt : {Attempt{"1:45,0:10,-1:45", 100, 99, 99998, true},
                                 Attempt{"1:40,0.01:20,-1:40", 30, 30, 2002, false}}) {
    SCOPED_TRACE(attempt.outcomes);
    ChallengeInputs in;
    in.trials = attempt.trials;
    in.targetPercent = attempt.target;
    in.maxLossPercent = attempt.maxLoss;
    const OutcomeTable table = OutcomeTable::Parse(attempt.outcomes);
    const ChallengeReport alone = ComputeChallenge(table, ChallengeRules::From(in));
    in.dailyLossPercent = 6;
    in.perDay = 5;
    const ChallengeReport days = ComputeChallenge(table, ChallengeRules::From(in));
    ExpectTheSameAsWithoutTheDailyLoss(alone, days, 1e-11L);
    EXPECT_NEAR(alone.meanTrials, days.meanTrials, 1e-6L);
    // Still running at the end, by a share the figures can show.
    if (attempt.runsToTheEnd) {
      EXPECT_GT(alone.unfinished, 1e-6L);
    }
  }
}

// Sums of rounded terms may pass 1: a chance reads 1 exactly where nothing
// else can happen, and below 1 wherever anything else can.
TEST(Challenge, AChanceIsOneOnlyWhereNothingElseCanHappen) {
  ChallengeInputs in;
  in.trials = 28;
  in.riskPercent = 0.5L;
  in.targetPercent = 14.5L;
  in.maxLossPercent = 1.5L;
  in.rule = LossRule::Trailing;
  // Every outcome a win: the target is certain within the trials.
  const ChallengeReport certain =
      ComputeChallenge(OutcomeTable::Parse("2:40,3.75:20,1.25:40"), ChallengeRules::From(in));
  EXPECT_EQ(certain.pass, 1);
  EXPECT_EQ(certain.byTrial.back().passed, 1);
  // Every outcome a loss, one trial: neither end is in reach.
  in.trials = 1;
  in.targetPercent = 5.5L;
  in.maxLossPercent = 5.5L;
  const ChallengeReport stuck =
      ComputeChallenge(OutcomeTable::Parse("-2.75:80,-3:20"), ChallengeRules::From(in));
  EXPECT_EQ(stuck.unfinished, 1);
  // Anything can happen: every chance below 1.
  in.trials = 200;
  in.riskPercent = 1;
  in.targetPercent = 10;
  in.maxLossPercent = 5;
  const ChallengeReport open =
      ComputeChallenge(OutcomeTable::Parse("2:50,-1:50"), ChallengeRules::From(in));
  for (const long double p : {open.pass, open.failMaxLoss, open.unfinished}) EXPECT_LT(p, 1);
}

TEST(Challenge, RecordsEveryTrialToAThousandThenAtLeastFiveHundredMore) {
  const OutcomeTable table = OutcomeTable::Parse("2:50,-1:50");
  ChallengeInputs in;
  in.trials = 4321;
  in.targetPercent = 300;
  in.maxLossPercent = 90;
  const ChallengeReport report = ComputeChallenge(table, ChallengeRules::From(in));
  ASSERT_GE(report.byTrial.size(), 1001u + 500u);
  for (std::size_t k = 0; k <= 1000; ++k) EXPECT_EQ(report.byTrial[k].trial, k);
  EXPECT_EQ(report.byTrial.back().trial, 4321);
  for (std::size_t i = 1; i < report.byTrial.size(); ++i) {
    EXPECT_GT(report.byTrial[i].trial, report.byTrial[i - 1].trial);
    EXPECT_GE(report.byTrial[i].passed, report.byTrial[i - 1].passed);
  }
}

// Asked to stop, each way of following an attempt stops: day by day from
// each balance (a static floor with a daily loss), sequence by sequence,
// trial by trial with the day's loss, and by rows.
TEST(Challenge, StopsWhenAsked) {
  const OutcomeTable table = OutcomeTable::Parse("1.5:30,0.5:20,-0.5:20,-1:30");
  struct Way {
    LossRule rule;
    int perDay;  // 0: no daily loss
  };
  for (const Way way : {Way{LossRule::Static, 4}, Way{LossRule::Trailing, 2},
                        Way{LossRule::Trailing, 6}, Way{LossRule::Trailing, 0}}) {
    ChallengeInputs in;
    in.trials = 1000;
    in.rule = way.rule;
    if (way.perDay > 0) {
      in.dailyLossPercent = 3;
      in.perDay = way.perDay;
    }
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW((void)ComputeChallenge(table, ChallengeRules::From(in), stop.get_token()),
                 Cancelled)
        << way.perDay;
  }
}

TEST(Challenge, RefusesWhatItCannotCompute) {
  const OutcomeTable table = OutcomeTable::Parse("2:50,-1:50");
  ChallengeInputs in;
  in.trials = 100;
  const auto refusal = [&](const ChallengeInputs& tried) {
    try {
      (void)ComputeChallenge(table, ChallengeRules::From(tried));
    } catch (const InputError& problem) {
      return std::string(problem.what());
    }
    return std::string();
  };
  ChallengeInputs fraction = in;
  fraction.sizing = Sizing::Fraction;
  fraction.rule = LossRule::TrailingToStart;
  EXPECT_NE(refusal(fraction).find("only a static floor without a daily loss"), std::string::npos);
  ChallengeInputs half = in;
  half.dailyLossPercent = 3;
  EXPECT_NE(refusal(half).find("trials a day"), std::string::npos);
  ChallengeInputs far = in;
  far.riskPercent = 0.000001L;
  far.targetPercent = 1000;
  EXPECT_NE(refusal(far).find("too fine"), std::string::npos);
  ChallengeInputs many = in;
  many.trials = 100001;
  EXPECT_NE(refusal(many).find("100001"), std::string::npos);
  ChallengeInputs loss = in;
  loss.maxLossPercent = 100;
  EXPECT_NE(refusal(loss).find("Maximum loss"), std::string::npos);
}

}  // namespace
}  // namespace tumblestat
