// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the real tumblestat-report executable.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "stats/product.h"
#include "stats/text/report.h"
#include "tests/support/spreadsheet.h"
#include "tests/support/tools.h"

namespace {

// Starts the command-line program as a child process with chosen arguments and a chosen locale,
// and collects its exit status, standard output and standard error in one value for the tests to
// compare. Report runs the built executable through RunProgram, which also takes a hook that can
// redirect or limit the child before it starts. Some expectations are whole texts, while others
// parse the JSON or split the CSV, then check figures against each other, against a second run or
// against worked values. Good input is expected to end with status 0; refused input and lost
// output end with status 2 and a message on standard error. Four tables of cases drive
// parameterized tests, and the cases that need LibreOffice or a full disk skip themselves where
// those are absent.
struct CliResult {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs a program to its end and returns what it left behind. The child inherits the test's
// environment with LC_ALL replaced, and since LC_ALL outranks LANG and the other LC_ variables,
// the caller's own locale settings cannot change the numbers printed. A locale such as de_DE.UTF-8
// has to be installed on the machine for the German expectations to hold.
CliResult RunProgram(const QString& program, const QStringList& args,
                     const QString& locale = "C.UTF-8",
                     const std::function<void(QProcess&)>& prepare = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", locale);
  process.setProcessEnvironment(env);
  // The hook has to run before start: a redirected standard output or a child process modifier
  // takes effect at the next start and does nothing for a process already running.
  if (prepare) prepare(process);
  process.start(program, args);
  // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used in a
  // function that returns one. A program that fails to start or runs past 30 seconds is recorded
  // as a failure here, and the caller still gets a result to look at.
  EXPECT_TRUE(process.waitForFinished(30000));
  // Where the hook sent standard output to a file or closed it, `out` is empty, so such callers
  // can judge by the status and by standard error alone.
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

// The default locale, C.UTF-8, gives a full stop as decimal mark, a comma between thousands and
// the system's error texts in English. Tests that expect such text depend on it, so a different
// default here would change what many of them see.
CliResult Report(const QStringList& args, const QString& locale = "C.UTF-8",
                 const std::function<void(QProcess&)>& prepare = {}) {
  return RunProgram(REPORT_CLI, args, locale, prepare);
}

// Ties the program's defaults to the library: the same report is built in-process from a 50% win
// probability, 10,000 trials and run lengths 5 to 20, and must match byte for byte. The sink
// receives lines without their ends, so each gets its newline here, as on standard output.
TEST(ReportCli, DefaultsPrintTheWindowsInitialReport) {
  std::string expected;
  tumblestat::BuildStreakReport(tumblestat::CheckedStreakInputs::From({50, 10000, 5, 20}),
                                {".", ","},
                                [&](const std::string& line) { expected += line + "\n"; });
  const CliResult run = Report({});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
}

// In German the full stop groups thousands, so "1.000" could mean one thousand or one with three
// decimals. The program must refuse it with status 2 and print no report, rather than pick a
// reading.
TEST(ReportCli, AFullStopThatCouldGroupThousandsIsRefused) {
  const CliResult run = Report({"--win", "1.000"}, "de_DE.UTF-8");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tumblestat-report: --win: '1.000' is ambiguous here: write the decimal mark as ','\n");
  EXPECT_EQ(Report({"--win", "1.000"}).exitCode, 0);  // unambiguous where "." is the decimal mark
  // The same digits with a comma have one reading in German, the comma being the decimal mark
  // there: 1 with three decimals.
  EXPECT_EQ(Report({"--win", "1,000"}, "de_DE.UTF-8").exitCode, 0);
}

// "12.25" is accepted in German although "1.000" is not: two digits after the full stop cannot be
// a group of thousands. Both spellings must give the same heading. The value lies halfway between
// two one-decimal texts, and the expected "12,3%" pins that such a tie goes up, not to the even
// digit, which would give "12,2%".
TEST(ReportCli, UsesTheLocaleSeparatorsAndAcceptsEitherDecimalMark) {
  for (const char* win : {"12,25", "12.25"}) {
    const CliResult run =
        Report({"--win", win, "--trials", "100000", "--min", "3", "--max", "3"}, "de_DE.UTF-8");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("For a Win % of 12,3% over 100.000 trials"), std::string::npos)
        << run.out;
  }
}

// The version is compared with the constant the library itself carries, so a new version number
// needs no change here. The help is checked for one option name only, which leaves its wording
// free to change.
TEST(ReportCli, VersionAndHelp) {
  EXPECT_EQ(Report({"--version"}).out,
            "tumblestat-report " + std::string(tumblestat::FileVersion) + "\n");
  const CliResult help = Report({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--trials"), std::string::npos);
}

// Blanks around a number are read alike by every option.
TEST(ReportCli, BlanksAroundNumbersAreTheSameForEveryOption) {
  // The blanks vary on purpose: on both sides, after, before, and as tabs. Equal output shows that
  // the values were read alike, which a zero exit status alone would not.
  const CliResult plain = Report({"--win", "45", "--trials", "500", "--min", "3", "--max", "9"});
  const CliResult blanks =
      Report({"--win", " 45 ", "--trials", "500 ", "--min", "\t3", "--max", " 9\t"});
  EXPECT_EQ(blanks.exitCode, 0) << blanks.err;
  EXPECT_EQ(blanks.out, plain.out);
  // The longest-run report reads a further option, the risk, so blanks are tried there too, before
  // one number and after the other.
  const CliResult risk = Report({"--longest", "--trials", " 500", "--risk", "1 "});
  EXPECT_EQ(risk.exitCode, 0) << risk.err;
}

// Help has to end the run. An empty argument list prints the default report, so a row of it in
// this output would mean that the program went on after the help.
TEST(ReportCli, HelpAllAddsQtsOptions) {
  const CliResult all = Report({"--help-all"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_NE(all.out.find("--trials"), std::string::npos);
  EXPECT_NE(all.out.find("--qmljsdebugger"), std::string::npos);  // one of Qt's own
  EXPECT_EQ(all.out.find("Exp # of LS"), std::string::npos);      // not the report
}

// CSV with a risk per trial: what a run of each length costs, as JSON has
// it at the bounds.
TEST(ReportCli, CsvWithRiskHasTheDrawdownColumns) {
  // Sizing is not given because this table prices a run both ways side by side: as a share of the
  // shrinking balance and as a fixed stake.
  const CliResult csv =
      Report({"--longest", "--win", "45", "--trials", "500", "--risk", "1", "--format", "csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "win,trials,length,p_at_least,p_exactly,drawdown_percent,fixed_stake_loss_percent");
  // The leading newline anchors the search to the start of a row, so the digits cannot match in
  // the middle of another one. `row13` is thus the position of that newline, not of the row.
  const std::size_t row13 = csv.out.find("\n45,500,13,");
  ASSERT_NE(row13, std::string::npos);
  // Starts one past the newline that was found and ends before the next one. The length is the
  // distance between the two newlines less one, which leaves the row without either.
  const std::string line = csv.out.substr(row13 + 1, csv.out.find('\n', row13 + 1) - row13 - 1);
  const QStringList fields = QString::fromStdString(line).split(',');
  // Stops the test on a wrong column count, since the fields are indexed up to 6 below.
  ASSERT_EQ(fields.size(), 7);
  // Thirteen losses of 1% each leave 0.99^13 = 0.8775 of the balance, a drawdown of about 12.25%.
  // A fixed stake loses 13 times 1%, which is exactly 13 and is written without decimals.
  EXPECT_NEAR(fields[5].toDouble(), 100 * (1 - std::pow(0.99, 13)), 1e-12);
  EXPECT_EQ(fields[6], "13");
}

// Without a risk the summary ends after the bounds, and comparing the whole output proves that no
// drawdown lines follow. The German run adds a risk and checks the three places where the locale
// shows: grouped trials, decimal percentages and the level "99,9%".
TEST(ReportCli, LongestRunSummaryInTheLocalesNumbers) {
  const CliResult run = Report({"--longest", "--win", "45", "--trials", "500"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Longest losing run in 500 trials at a 45.0% win probability\n"
            "Mean 9.53, standard deviation 2.14, most likely 9\n"
            "50% of the time: 9 or less\n"
            "90%: 12 or less   95%: 13 or less   99%: 16 or less   99.9%: 20 or less\n");
  const CliResult german =
      Report({"--longest", "--win", "12,5", "--trials", "100000", "--risk", "1,5"}, "de_DE.UTF-8");
  EXPECT_EQ(german.exitCode, 0) << german.err;
  EXPECT_NE(german.out.find("in 100.000 trials at a 12,5% win probability"), std::string::npos)
      << german.out;
  EXPECT_NE(german.out.find("99,9%: "), std::string::npos);
  EXPECT_NE(german.out.find("Drawdown at 1,5% risk per trial:"), std::string::npos);
}

// The worked costs at a 1% risk: nine losses leave 0.99^9 = 0.9135, so 8.65% is gone, against 9
// times 1% = 9.00% at a fixed stake. Thirteen losses give 12.25% in the same way. The run lengths
// are the 50% and 95% bounds of the summary for the same series.
TEST(ReportCli, RiskAddsTheDrawdownAtEachBound) {
  const CliResult run = Report({"--longest", "--win", "45", "--trials", "500", "--risk", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Drawdown at 1.0% risk per trial:\n"
                         "  50%: 9 losses in a row cost 8.65% of the balance, 9.00% at a fixed "
                         "stake\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  95%: 13 losses in a row cost 12.25% of the balance"),
            std::string::npos);
}

// Output for scripts must be the same under both locales, so each expectation stands once and the
// loop repeats it. A decimal comma would not only change a number here, it would also split a CSV
// field in two.
TEST(ReportCli, CsvAndJsonIgnoreTheLocale) {
  for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
    const CliResult csv = Report({"--format", "csv", "--min", "5", "--max", "6"}, locale);
    // The expected count for length L at even chances is 1/2^L for a run that opens the series
    // plus (10000 - L) / 2^(L+1) for one that starts later after a win. For L = 5 that is 0.03125
    // + 156.171875 = 156.203125, and for L = 6 it is 78.09375. The chance of at least one run is
    // so close to 1 that its double is 1.
    EXPECT_EQ(csv.out,
              "win,trials,run_length,expected_runs,expected_runs_rounded,p_at_least_one\n"
              "50,10000,5,156.203125,156,1\n50,10000,6,78.09375,78,1\n");
    const CliResult json =
        Report({"--longest", "--win", "45", "--trials", "500", "--format", "json"}, locale);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // Only the leading digits are compared, so the last digits of the double may move. The text
    // report shows the same mean as 9.53.
    EXPECT_NE(json.out.find("\"mean\": 9.528507035"), std::string::npos) << json.out;
    const CliResult longestCsv =
        Report({"--longest", "--win", "45", "--trials", "500", "--format", "csv"}, locale);
    // The first 48 characters are the header, its line end and the start of the first row,
    // "45,500,1,". The header ending after `p_exactly` also shows that the two cost columns are
    // left out when no risk is given.
    EXPECT_EQ(longestCsv.out.substr(0, 48), "win,trials,length,p_at_least,p_exactly\n45,500,1,");
  }
}

// The worked example (share of the balance, W 50, b 2, r 1 %, n 100, limit
// 10 %), from an exact computation elsewhere.
TEST(ReportCliDrawdown, JsonHasEveryFigure) {
  // Sizing is not given, so the run also pins the default for a drawdown, a share of the balance.
  // The German locale is set to show that the JSON still parses and keeps its full stops.
  const CliResult run = Report({"--drawdown", "--win", "50", "--trials", "100", "--payoff", "2",
                                "--risk", "1", "--limit", "10", "--format", "json"},
                               "de_DE.UTF-8");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["sizing"], "fraction");
  // Half the trials win 2 R and half lose 1 R: 0.5 * 2 - 0.5 * 1 = 0.5 R per trial. The Kelly
  // fraction is 0.5 - 0.5 / 2 = 0.25, given in percent as 25.
  EXPECT_EQ(json["expectancy_r"], 0.5);
  EXPECT_EQ(json["kelly"], 25.0);
  // The growth is the mean logarithm per trial at a 1% stake: (ln 1.02 + ln 0.99) / 2 = 0.004876.
  // The tolerance is far below what the text shows, so a change in how the sum is worked out can
  // fail here.
  EXPECT_NEAR(json["growth"].get<double>(), 0.0048761457213391359, 1e-17);
  // Ten decimals, every one of them right.
  EXPECT_EQ(json["p_drawdown_at_least_limit"].get<double>(), 0.0703103954);
  // Smaller than the figure before it, as it must be: a balance 10% below the start is also at
  // least 10% below its peak, while a drawdown from a higher peak need not reach that far below
  // the start.
  EXPECT_EQ(json["p_loss_at_least_limit"].get<double>(), 0.0051051264);
  const std::vector<std::pair<const char*, double>> bounds = {{"0.5", 5.9361283055869878},
                                                              {"0.9", 9.5887430849548134},
                                                              {"0.95", 10.572851197741836},
                                                              {"0.99", 13.332311838874262},
                                                              {"0.999", 17.481572904900150}};
  for (const auto& [level, percent] : bounds) {
    // The tolerance is relative, so it allows the same number of significant digits at every
    // level.
    EXPECT_NEAR(json["bounds"][level].get<double>(), percent, 1e-13 * percent) << level;
  }
  // Bounds counted in R belong to a fixed stake. When each stake is a share of the balance, its
  // size in money changes from trial to trial.
  EXPECT_FALSE(json.contains("bounds_r"));
  ASSERT_GE(json["distribution"].size(), 100u);
  // Starts above any probability, so the first point passes whatever it is; after that each chance
  // may at most equal the one before. The last one must have fallen below 1e-6, which shows that
  // the list is not cut off early.
  double last = 2;
  for (const auto& point : json["distribution"]) {
    EXPECT_LE(point["p_at_least"].get<double>(), last);
    last = point["p_at_least"].get<double>();
  }
  EXPECT_LT(last, 1e-6);
  ASSERT_GE(json["equity"].size(), 100u);
  // The percentiles run to the end of the series: the last point is trial 100, the number of
  // trials asked for.
  EXPECT_EQ(json["equity"].back()["trial"], 100);
  for (const char* key : {"p5", "p25", "p50", "p75", "p95"}) {
    EXPECT_TRUE(json["equity"][0].contains(key)) << key;
  }
}

// The two-outcome game typed as a table gives the game's figures; a trade
// list in money is read as the mean loss to one R and says what it read.
TEST(ReportCliDrawdown, OwnOutcomesAsATableAndAsATradeList) {
  // The options both runs share, so that the two commands differ in nothing but how the outcomes
  // are given.
  const QStringList common = {"--trials", "1000",    "--risk", "1",        "--sizing",
                              "fixed",    "--limit", "20",     "--format", "json"};
  const CliResult game = Report(QStringList{"drawdown", "--win", "45", "--payoff", "1.5"} + common);
  const CliResult table = Report(QStringList{"drawdown", "--outcomes", "1.5:45,-1:55"} + common);
  ASSERT_EQ(game.exitCode, 0) << game.err;
  ASSERT_EQ(table.exitCode, 0) << table.err;
  const auto g = nlohmann::json::parse(game.out), t = nlohmann::json::parse(table.out);
  // A table has no single win rate or payoff, even where it holds just two outcomes, so both are
  // null rather than worked back from the table.
  EXPECT_TRUE(t["win"].is_null());
  EXPECT_TRUE(t["payoff"].is_null());
  // The outcomes come back sorted by R, smallest first, although the command names the winning one
  // first. The percentages typed become fractions.
  EXPECT_EQ(t["outcomes"], nlohmann::json::parse(R"([{"r": -1.0, "chance": 0.55},
                                                     {"r": 1.5, "chance": 0.45}])"));
  EXPECT_NEAR(t["kelly"].get<double>(), g["kelly"].get<double>(), 1e-12);
  EXPECT_NEAR(t["expectancy_r"].get<double>(), g["expectancy_r"].get<double>(), 1e-15);
  // Both within 5e-11 of the exact value, printed to ten decimals.
  for (const char* key : {"p_drawdown_at_least_limit", "p_loss_at_least_limit"}) {
    // Two values that may each be off by 5e-11 can differ by 1e-10; the rest of the tolerance is
    // room for the subtraction itself.
    EXPECT_NEAR(t[key].get<double>(), g[key].get<double>(), 1.1e-10) << key;
  }
  EXPECT_EQ(t["bounds_r"], g["bounds_r"]);

  QTemporaryDir dir;
  const QString path = dir.filePath("trades.csv");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Four of the ten trades win, 1,200 in all, so the mean win is 300. Five lose 1,000 in all, so
  // the mean loss, and with it 1 R, is 200. That makes the mean win 1.50 R and the largest loss,
  // 300, also 1.50 R. The trade that ends at 0 counts among the ten but in neither mean: with it,
  // the mean loss would be 1000 / 6.
  file.write(
      "id,pnl\n1,300\n2,-100\n3,-200\n4,450\n5,0\n6,-300\n7,150\n8,300\n9,-200\n"
      "10,-200\n");
  // Closing writes out what QFile still buffers. The child opens the file by its path, so it could
  // otherwise find it empty or incomplete.
  file.close();
  // Neither a win rate nor a payoff is given: both follow from the list, which is why the text has
  // to say what was read.
  const CliResult read =
      Report({"drawdown", "--trades", path, "--trials", "100", "--risk", "2", "--sizing", "fixed"});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_NE(read.out.find("Drawdown over 100 trials drawn from 10 trades\nRead from " +
                          path.toStdString() +
                          ": 40.0% won, mean win 1.50 R, mean loss 1.00 R, largest loss 1.50 R; "
                          "results rounded to 0.01 R; 1 R = 200.00, the mean loss\n"),
            std::string::npos)
      << read.out;
}

// A share of the balance under a static floor: each chance a bracket's
// middle with its half-gap, each derived figure a range, in every format.
TEST(ReportCliChallenge, AShareOfTheBalanceIsBracketedInEveryFormat) {
  // Three outcomes with a stake that follows the balance is the case that gives a bracket instead
  // of one figure. Sizing has to be named, since a challenge otherwise takes a fixed stake.
  const QStringList rules = {"challenge", "--outcomes", "2:28,0.2:20,-1:52", "--risk", "1",
                             "--target",  "10",         "--max-loss",        "10",     "--trials",
                             "1000",      "--sizing",   "fraction",          "--fee",  "100"};
  const CliResult json = Report(rules + QStringList{"--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["sizing"], "fraction");
  const double bound = j["error_bound"].get<double>();
  EXPECT_GT(bound, 0);
  EXPECT_LE(bound, 1e-4);
  // The daily loss is left out of the sum because no such rule is set. Each of the three chances
  // is rounded to ten decimals and can be off by 5e-11, together 1.5e-10, so 2e-10 is enough.
  EXPECT_NEAR(j["p_pass"].get<double>() + j["p_fail_max_loss"].get<double>() +
                  j["p_unfinished"].get<double>(),
              1, 2e-10);
  // Keys that end in `_from` hold the low end of a range and the plain key its high end. The ends
  // may be equal, hence "at most" and not "less than".
  EXPECT_LE(j["mean_trials_from"].get<double>(), j["mean_trials"].get<double>());
  EXPECT_LE(j["trials_to_pass_from"]["median"].get<int>(),
            j["trials_to_pass"]["median"].get<int>());
  EXPECT_LE(j["fees_per_pass_from"].get<double>(), j["fees_per_pass"].get<double>());
  for (const auto& point : j["by_trial"]) {
    // The bound reported for the whole answer has to cover the half-gap at each trial, not just
    // the one at the end.
    EXPECT_LE(point["half_gap_passed"].get<double>(), bound);
    EXPECT_LE(point["half_gap_failed"].get<double>(), bound);
  }
  const CliResult csv = Report(rules + QStringList{"--format", "csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  // Trimming removes the last line end, which would otherwise leave an empty row at the end of the
  // list.
  const QStringList rows = QString::fromStdString(csv.out).trimmed().split('\n');
  EXPECT_TRUE(rows[0].endsWith(",p_failed_daily,half_gap_passed,half_gap_failed"))
      << rows[0].toStdString();
  for (const QString& row : rows.mid(1)) {
    const QStringList fields = row.split(',');
    ASSERT_GE(fields.size(), 2);
    // The half-gaps are taken from the back of the row. The first field is a quoted list of
    // outcomes with commas in it, which this plain split cuts into pieces, so positions counted
    // from the front would be shifted.
    EXPECT_LE(fields[fields.size() - 2].toDouble(), bound) << row.toStdString();
    EXPECT_LE(fields.back().toDouble(), bound) << row.toStdString();
  }
  const CliResult text = Report(rules);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // One phrase for each thing the text must tell a reader: how the stake is sized, that the
  // chances carry a margin, and what the printed chance is within its bracket.
  for (const char* line : {"Risking 1.0% of the balance on each trial\n", "; each ± ",
                           "each chance is the middle of a proven bracket"}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
  }
}

// Followed peak by peak, a fair game at 0.01 % passes a target 1,000 steps
// up within 10,000 trials some 1e-23 of the time, far below the bound on
// its chances: no trial to pass and no cost of a pass is given, and the
// text says why rather than that no attempt passes.
TEST(ReportCliChallenge, PassesTooFewForTheBoundAreNotTimed) {
  // The sizes behind the case: 10% at 0.01% a step is 1,000 steps, while 10,000 even steps
  // typically move the balance by about 100. Neither the target nor the loss limit is at all
  // likely to be reached, so almost every attempt runs its full length, which is the average of
  // 10,000.0 trials in the text.
  const QStringList rules = {"challenge", "--win",    "50",    "--payoff",   "1",  "--risk",
                             "0.01",      "--target", "10",    "--max-loss", "10", "--rule",
                             "trailing",  "--trials", "10000", "--fee",      "100"};
  const CliResult json = Report(rules + QStringList{"--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  // The chance is rounded to ten decimals and so comes out as exactly 0. Whatever is worked out by
  // dividing by it has to be null, because JSON has no way to write infinity.
  EXPECT_EQ(j["p_pass"], 0.0);
  EXPECT_TRUE(j["trials_to_pass"]["median"].is_null());
  EXPECT_TRUE(j["attempts_per_pass"].is_null());
  EXPECT_TRUE(j["fees_per_pass"].is_null());
  // The stake is fixed by default, and a fixed stake gives one figure for each chance, so the key
  // for a bracket's width must be absent rather than 0.
  EXPECT_FALSE(j.contains("error_bound"));
  const CliResult text = Report(rules);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Too few attempts pass to say by when; an attempt lasts 10,000.0 "
                          "trials on average"),
            std::string::npos)
      << text.out;
}

// A challenge's every figure: the four ends summing to 1 (the worked
// example's, exact with rationals), the chances by trial growing to them,
// the same in CSV with the inputs leading, and the text saying them.
TEST(ReportCliChallenge, JsonCsvAndTextAgree) {
  // The options are kept in one list so that the JSON, CSV and text runs, and later the runs with
  // an account, all describe the same challenge and can be checked against one another.
  const QStringList rules = {"challenge", "--win",    "50",       "--payoff", "2",
                             "--risk",    "1",        "--target", "10",       "--max-loss",
                             "5",         "--trials", "200",      "--rule",   "trailing-to-start",
                             "--fee",     "100"};
  const CliResult json = Report(rules + QStringList{"--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["win"], 50.0);
  EXPECT_EQ(j["rule"], "trailing-to-start");
  EXPECT_EQ(j["sizing"], "fixed");
  EXPECT_NEAR(j["p_pass"].get<double>(), 0.78516955638086, 6e-11);
  EXPECT_NEAR(j["p_fail_max_loss"].get<double>(), 0.21483044361885, 6e-11);
  EXPECT_EQ(j["p_fail_daily"], 0.0);
  EXPECT_NEAR(j["p_pass"].get<double>() + j["p_fail_max_loss"].get<double>() +
                  j["p_unfinished"].get<double>(),
              1, 2e-10);
  // To the 10 significant digits that are right: within half a unit of the last.
  EXPECT_NEAR(j["fees_per_pass"].get<double>(), 100 / 0.78516955638086, 5e-8);
  const auto& byTrial = j["by_trial"];
  // One entry for each trial from 0, before any is played, to 200. The index in the list is
  // therefore the trial number, which the checks below rely on.
  ASSERT_EQ(byTrial.size(), 201u);
  for (std::size_t k = 1; k < byTrial.size(); ++k) {
    EXPECT_EQ(byTrial[k]["trial"], k);
    // Both chances are cumulative: an attempt that has passed or failed stays so, and neither
    // series may fall from one trial to the next.
    EXPECT_GE(byTrial[k]["p_passed"].get<double>(), byTrial[k - 1]["p_passed"].get<double>());
    EXPECT_GE(byTrial[k]["p_failed"].get<double>(), byTrial[k - 1]["p_failed"].get<double>());
  }
  // Compared exactly, so the last entry and the headline figure must be the same rounded number
  // and not two separate results.
  EXPECT_EQ(byTrial.back()["p_passed"], j["p_pass"]);
  // The median trial to pass is where half of the passes are in.
  const int median = j["trials_to_pass"]["median"];
  // The median counts the attempts that pass, not all of them, so the mark is half of `p_pass`,
  // about 0.3926. The two checks together pin the first trial that reaches it: there the chance is
  // at least the mark, one trial earlier it is still below.
  EXPECT_GE(byTrial[median]["p_passed"].get<double>(), j["p_pass"].get<double>() / 2);
  EXPECT_LT(byTrial[median - 1]["p_passed"].get<double>(), j["p_pass"].get<double>() / 2);

  const CliResult csv = Report(rules + QStringList{"--format", "csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const QStringList rows = QString::fromStdString(csv.out).trimmed().split('\n');
  // A header and the 201 trials from 0 to 200.
  ASSERT_EQ(rows.size(), 202);
  EXPECT_EQ(rows[0],
            "outcomes,trials,risk,sizing,target,max_loss,rule,daily_loss,per_day,account,trial,"
            "p_passed,p_failed,p_failed_max_loss,p_failed_daily");
  // Row 0 is the header and row 1 is trial 0, so row 10 is trial 9. The empty fields after the
  // rule are the daily loss, the trials per day and the account, none of which was given. The
  // outcomes are quoted because their list contains a comma.
  EXPECT_TRUE(rows[10].startsWith("\"-1 R 50%, 2 R 50%\",200,1,fixed,10,5,trailing-to-start,,,,9,"))
      << rows[10].toStdString();

  const CliResult text = Report(rules);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Passes 78.52%, fails 21.48% (maximum loss 21.48%), unfinished "),
            std::string::npos)
      << text.out;
  // The trial number is taken from the JSON run, so the text and the JSON cannot drift apart
  // unnoticed.
  EXPECT_NE(text.out.find("Half of the passes by trial " + std::to_string(median) + ", 90% by"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("1.27 attempts per pass (with a fee of 100.00: 127.36 in fees per pass)"),
            std::string::npos)
      << text.out;
  // Without an account size there is nothing to convert into money. Both keys are still present,
  // as null, so a script can read them without testing for them first.
  EXPECT_EQ(j["account"], nullptr);
  EXPECT_EQ(j["money"], nullptr);

  // With the account's size, the rules and the cost in money too.
  const QStringList account = rules + QStringList{"--account", "20000"};
  const auto a = nlohmann::json::parse(Report(account + QStringList{"--format", "json"}).out);
  EXPECT_EQ(a["account"], 20000.0);
  // The percentages of 20,000: a 10% target is 2,000, a 5% maximum loss is 1,000 and a 1% risk is
  // 200. No daily loss was set, so it stays null here too.
  EXPECT_EQ(a["money"], nlohmann::json::parse(R"({"target": 2000.0, "max_loss": 1000.0,
                                                  "daily_loss": null, "risk": 200.0})"));
  // The account size only restates the rules in money; the chance of passing must not move.
  EXPECT_EQ(a["p_pass"], j["p_pass"]);
  const CliResult withAccount = Report(account);
  EXPECT_NE(withAccount.out.find("On an account of 20,000.00: a target of 2,000.00, a maximum "
                                 "loss of 1,000.00; 200.00 at risk on each trial\n"),
            std::string::npos)
      << withAccount.out;
  // 127.36 in fees against a target of 2,000 is 6.37%, printed with one decimal.
  EXPECT_NE(withAccount.out.find("127.36 in fees per pass, 6.4% of the target's 2,000.00)"),
            std::string::npos)
      << withAccount.out;
  // Row 1 is trial 0. The two empty fields are the daily loss and the trials per day, followed by
  // the account size and the trial.
  EXPECT_TRUE(QString::fromStdString(Report(account + QStringList{"--format", "csv"}).out)
                  .split('\n')[1]
                  .contains(",trailing-to-start,,,20000,0,"));
}

// How much may I risk, as scripts read it: the answer's chance at most the
// goal and the next grid value's above it, the drawdown at those risks
// saying the same; the win rate the same way; a sweep given without its
// range takes the default one.
TEST(ReportCliSolve, RiskWinAndSweep) {
  // The list ends with `--sizing` and no value on purpose. Each use must add the sizing as the
  // very next item, or the option would swallow whatever follows it.
  const QStringList game = {"drawdown", "--win",   "55", "--payoff",     "2", "--trials",
                            "500",      "--limit", "20", "--max-chance", "5", "--sizing"};
  const CliResult fixed =
      Report(game + QStringList{"fixed", "--solve", "risk", "--format", "json"});
  ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
  const auto j = nlohmann::json::parse(fixed.out);
  const auto& solve = j["solve"];
  EXPECT_EQ(j["chance_of"], "drawdown");
  EXPECT_EQ(solve["resolution"], 1e-6);
  EXPECT_LE(solve["chance_at_answer"].get<double>(), 0.05);
  EXPECT_GT(solve["chance_above"].get<double>(), 0.05);
  // The drawdown's own figure at the answer and just above it.
  const auto at = [&](const std::string& risk) {
    const CliResult run =
        Report({"drawdown", "--win", "55", "--payoff", "2", "--trials", "500", "--limit", "20",
                "--sizing", "fixed", "--risk", QString::fromStdString(risk), "--format", "json"});
    return nlohmann::json::parse(run.out)["p_drawdown_at_least_limit"].get<double>();
  };
  // Why the answer lies here: drawdowns of this game come in whole R at a fixed stake. At
  // 1.666667% twelve R are 20.000004% and reach the limit of 20%; at 1.666666% they are 19.999992%
  // and it takes thirteen. The chance therefore jumps between two neighbours on the grid.
  EXPECT_EQ(at("1.666666"), solve["chance_at_answer"].get<double>());
  EXPECT_EQ(at("1.666667"), solve["chance_above"].get<double>());
  EXPECT_EQ(solve["risk"], 1.666666);

  const CliResult share = Report(game + QStringList{"fraction", "--solve", "risk"});
  ASSERT_EQ(share.exitCode, 0) << share.err;
  // The grid is coarser for a share of the balance, 0.0001% against 0.000001% for a fixed stake.
  // The two chances lie on either side of the 5% asked for: 4.5682% at the answer and 5.0957% one
  // step above.
  EXPECT_NE(share.out.find("The largest risk with at most 5.0% chance of a drawdown of 20.0% or "
                           "more from a peak: 1.8261% of the balance (to 0.0001%)"),
            std::string::npos)
      << share.out;
  EXPECT_NE(share.out.find("The chance at 1.8261%: 4.5682%; at 1.8262%: 5.0957%"),
            std::string::npos)
      << share.out;

  // The same game as a table is the game, exactly; three outcomes are
  // bracketed, and the drawdown's own bracket at the answer overlaps the
  // answer's.
  const QStringList table = {"drawdown", "--trials", "500",      "--limit", "20",
                             "--sizing", "fraction", "--format", "json"};
  const auto asTable =
      nlohmann::json::parse(Report(table + QStringList{"--outcomes", "2:55,-1:45", "--solve",
                                                       "risk", "--max-chance", "5"})
                                .out);
  // The same answer as the game's own, 1.8261, and no error bound, since two outcomes need no
  // bracket.
  EXPECT_EQ(asTable["solve"]["risk"], 1.8261);
  EXPECT_FALSE(asTable["solve"].contains("error_bound"));
  const CliResult three = Report(table + QStringList{"--outcomes", "2:28,0.2:20,-1:52", "--solve",
                                                     "risk", "--max-chance", "5"});
  ASSERT_EQ(three.exitCode, 0) << three.err;
  const auto t = nlohmann::json::parse(three.out)["solve"];
  const double bound = t["error_bound"].get<double>();
  EXPECT_GT(bound, 0);
  EXPECT_LT(bound, 1e-3);
  // The printed chance is the middle of a bracket, so it may lie a little above the goal. The
  // bottom of the bracket, the chance less its half-gap, may not.
  EXPECT_LE(t["chance_at_answer"].get<double>() - bound, 0.05);
  // Feeds the answer back into the plain drawdown report. QString::number writes six significant
  // digits by default, enough for a risk such as 1.8261.
  const auto figure =
      nlohmann::json::parse(Report(table + QStringList{"--outcomes", "2:28,0.2:20,-1:52", "--risk",
                                                       QString::number(t["risk"].get<double>())})
                                .out);
  // Two brackets overlap when their middles are no further apart than the sum of their half-gaps,
  // and that sum is the tolerance. The two runs may bracket the same chance differently, so equal
  // middles are not required.
  EXPECT_NEAR(figure["p_drawdown_at_least_limit"].get<double>(),
              t["chance_at_answer"].get<double>(), figure["error_bound"].get<double>() + bound);

  // Here the risk is an input and the win rate the answer, so `win` itself is null and the result
  // is found under `solve`. It also asks for the chance of a loss from the start rather than of a
  // drawdown from a peak.
  const CliResult win =
      Report({"drawdown", "--payoff", "2", "--trials", "500", "--limit", "20", "--risk", "1.8",
              "--solve", "win", "--max-chance", "5", "--chance-of", "loss", "--format", "json"});
  ASSERT_EQ(win.exitCode, 0) << win.err;
  const auto w = nlohmann::json::parse(win.out);
  EXPECT_EQ(w["win"], nullptr);
  EXPECT_EQ(w["risk"], 1.8);
  EXPECT_EQ(w["chance_of"], "loss");
  // With the win rate as the answer, the search is for the smallest one that will do. The
  // neighbour that breaks the goal therefore lies below the answer, although its keys are still
  // called `above` and `chance_above`.
  EXPECT_LT(w["solve"]["above"].get<double>(), w["solve"]["win"].get<double>());
  EXPECT_LE(w["solve"]["chance_at_answer"].get<double>(), 0.05);
  EXPECT_GT(w["solve"]["chance_above"].get<double>(), 0.05);

  const QStringList challenge = {"--challenge", "--win",      "50", "--payoff", "2",   "--target",
                                 "10",          "--max-loss", "10", "--trials", "1000"};
  // `--risk-sweep` is followed directly by another option, which must not be taken for its range.
  // The default range then applies, from 0.05 to 5 in steps of 0.05, which makes 100 risks.
  const CliResult sweep = Report(challenge + QStringList{"--risk-sweep", "--format", "json"});
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  const auto s = nlohmann::json::parse(sweep.out);
  EXPECT_EQ(s["sweep"].size(), 100u);
  EXPECT_EQ(s["sweep"][0]["risk"], 0.05);
  EXPECT_EQ(s["risk_sweep"]["step"], 0.05);
  // The best risk is checked against every point of the sweep, itself included, hence "at least"
  // and not "greater".
  for (const auto& point : s["sweep"]) EXPECT_GE(s["best"]["p_pass"], point["p_pass"]);
  // Both ends of the range belong to the sweep: 1 to 2 in steps of 0.5 gives three rows. In each
  // the chances to pass and to fail sum to 1, as in 0.9919254658 + 0.0080745342, because after
  // 1,000 trials next to no attempt is still open.
  const CliResult csv =
      Report(challenge + QStringList{"--risk-sweep", "1:2:0.5", "--format", "csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(QString::fromStdString(csv.out).trimmed().split('\n'),
            QStringList({"outcomes,trials,sizing,target,max_loss,rule,daily_loss,per_day,account,"
                         "risk,p_pass,p_fail",
                         "\"-1 R 50%, 2 R 50%\",1000,fixed,10,10,static,,,,1,0.9919254658,"
                         "0.0080745342",
                         "\"-1 R 50%, 2 R 50%\",1000,fixed,10,10,static,,,,1.5,0.9665314402,"
                         "0.0334685598",
                         "\"-1 R 50%, 2 R 50%\",1000,fixed,10,10,static,,,,2,0.9160839161,"
                         "0.0839160839"}));
}

// A share of the balance over three outcomes is bracketed: the text gives
// each chance with its half-gap and each bound as a range, the JSON the
// largest half-gap and where each bound's range starts; the two-outcome
// table is the game, exact.
TEST(ReportCliDrawdown, AShareOfTheBalanceOverATableIsBracketed) {
  const CliResult text = Report({"--drawdown", "--outcomes", "2:28,0.2:20,-1:52", "--trials", "300",
                                 "--risk", "1", "--sizing", "fraction"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("A drawdown of 20.0% or more from a peak: "), std::string::npos);
  EXPECT_NE(text.out.find(" percentage points\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("each chance is the middle of a proven bracket"), std::string::npos);
  // Leaves the sizing out, unlike the text run before it: a share of the balance is the default,
  // so both runs describe the same case.
  const CliResult json = Report({"--drawdown", "--outcomes", "2:28,0.2:20,-1:52", "--trials", "300",
                                 "--risk", "1", "--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_GT(j["error_bound"].get<double>(), 0);
  EXPECT_LT(j["error_bound"].get<double>(), 0.01);
  // The largest half-gap of any chance printed, the distribution's too.
  ASSERT_FALSE(j["distribution"].empty());
  for (const auto& point : j["distribution"]) {
    EXPECT_LE(point["half_gap"].get<double>(), j["error_bound"].get<double>());
  }
  for (const auto& [level, from] : j["bounds_from"].items()) {
    EXPECT_LE(from.get<double>(), j["bounds"][level].get<double>()) << level;
  }
  // The balance's percentiles: each bracket's bottom in `equity_from`.
  ASSERT_EQ(j["equity"].size(), j["equity_from"].size());
  ASSERT_EQ(j["equity"].back()["trial"], 300);
  for (std::size_t i = 0; i < j["equity"].size(); ++i) {
    for (const char* key : {"p5", "p25", "p50", "p75", "p95"}) {
      EXPECT_LE(j["equity_from"][i][key].get<double>(), j["equity"][i][key].get<double>()) << key;
    }
  }
  // The same game twice, once as a table of two outcomes and once as a win rate with a payoff.
  // Both must come out as single figures, with no bracket keys in the JSON, and equal down to the
  // last digit.
  const CliResult game = Report({"--drawdown", "--outcomes", "1.5:45,-1:55", "--trials", "1000",
                                 "--risk", "1", "--format", "json"});
  const CliResult exact = Report({"--drawdown", "--win", "45", "--payoff", "1.5", "--trials",
                                  "1000", "--risk", "1", "--format", "json"});
  const auto g = nlohmann::json::parse(game.out), e = nlohmann::json::parse(exact.out);
  EXPECT_FALSE(g.contains("error_bound"));
  EXPECT_FALSE(g.contains("equity_from"));
  EXPECT_EQ(g["equity"], e["equity"]);
  // The distribution: from certain, never rising, down to below 1e-6; the
  // table quoted, its commas kept inside the field.
  const CliResult csv = Report({"--drawdown", "--outcomes", "2:28,0.2:20,-1:52", "--trials", "300",
                                "--risk", "1", "--sizing", "fixed", "--format", "csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  std::istringstream rows(csv.out);
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row,
            "outcomes,trials,risk,sizing,limit,drawdown_percent,drawdown_r,p_at_least,half_gap");
  // The start that every row shares. The outcomes are sorted, smallest first, whatever order they
  // were typed in. The 20 at the end is the default limit, as the command gives none.
  const std::string prefix = "\"-1 R 52%, 0.2 R 20%, 2 R 28%\",300,1,fixed,20,";
  double last = 2;
  int count = 0;
  while (std::getline(rows, row)) {
    // Searching backwards from position 0 can match only there, so this tests that the row starts
    // with the prefix.
    ASSERT_EQ(row.rfind(prefix, 0), 0u) << row;
    // Cutting the prefix off also removes the quoted field with its commas, so the rest can be
    // split at each comma. What remains is the drawdown in percent, the drawdown in R, the chance
    // and its half-gap.
    std::vector<std::string> fields;
    std::istringstream rest(row.substr(prefix.size()));
    for (std::string field; std::getline(rest, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 4u) << row;
    const double chance = std::stod(fields[2]);
    EXPECT_EQ(std::stod(fields[0]), std::stod(fields[1])) << row;  // 1 % a stake: % = R
    EXPECT_LE(chance, last) << row;
    EXPECT_LT(std::stod(fields[3]), 1e-11);  // the rounding in doubles, at most
    last = chance;
    ++count;
  }
  // A file without rows would pass the loop untested, and `last` would still be 2. These two
  // checks make sure that there was a distribution to look at and that it ran far enough.
  EXPECT_GE(count, 100);
  EXPECT_LT(last, 1e-6);
  EXPECT_EQ(g["p_drawdown_at_least_limit"], e["p_drawdown_at_least_limit"]);
  EXPECT_EQ(g["bounds"], e["bounds"]);
}

// Numbers typed and printed in German: the payoff goes in as "1,5" and comes back in that form.
// With a stake of 1% of the starting balance, percent and R are the same number, as in "20,00%
// (20,00 R)".
TEST(ReportCliDrawdown, TextInTheLocalesNumbersAndFixedStakesInStakes) {
  const CliResult text = Report({"--drawdown", "--win", "45", "--trials", "1000", "--payoff", "1,5",
                                 "--risk", "1", "--sizing", "fixed"},
                                "de_DE.UTF-8");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Drawdown over 1.000 trials at a 45,0% win probability\n"
                          "Payoff 1,5 : 1, risking a fixed 1,0% of the starting balance on each "
                          "trial\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("50% of the time: 20,00% (20,00 R) or less"), std::string::npos)
      << text.out;
  // Past the starting balance, the text says so.
  const CliResult deep = Report({"--drawdown", "--win", "45", "--trials", "200", "--payoff", "1.5",
                                 "--risk", "10", "--sizing", "fixed"});
  EXPECT_NE(deep.out.find("more than the starting balance"), std::string::npos) << deep.out;
  const CliResult json = Report({"--drawdown", "--win", "45", "--trials", "200", "--payoff", "1.5",
                                 "--risk", "10", "--sizing", "fixed", "--format", "json"});
  const auto parsed = nlohmann::json::parse(json.out);
  // There is no growth rate per trial for a fixed stake, as the balance changes by amounts and not
  // by factors. The bounds in percent are exactly ten times those in R, one R being 10% of the
  // start.
  EXPECT_TRUE(parsed["growth"].is_null());
  EXPECT_EQ(parsed["bounds"]["0.5"].get<double>(), 10 * parsed["bounds_r"]["0.5"].get<double>());
}

// A spreadsheet reads the columns and their values back as written (it
// writes 20 decimals at most, so the smallest values lose digits there).
// Each printed line says what its number is: a chance that is not 0 never
// reads 0 %, nor one that is not certain 100 %; a share of the balance
// never reads as all of it; every bound line is one sentence.
struct Words {
  // The command line as plain strings, which lets the table below be written with short literals;
  // the test turns them into a QStringList.
  std::vector<const char*> args;
  // Text that must appear somewhere in standard output.
  const char* says;
  const char* never;  // "" where only `says` matters
};

// Carries nothing of its own: it names the parameter type for the TEST_P and the table that belong
// to it.
class ReportCliWords : public testing::TestWithParam<Words> {};

TEST_P(ReportCliWords, SayWhatTheNumberIs) {
  QStringList args;
  for (const char* a : GetParam().args) args << a;
  const CliResult run = Report(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(GetParam().says), std::string::npos) << run.out;
  // Looks at the first character, which is the terminating zero of an empty string. Without this
  // test an empty `never` would be found in any output, and the case would fail.
  if (*GetParam().never) {
    EXPECT_EQ(run.out.find(GetParam().never), std::string::npos) << run.out;
  }
}

// Some of the figures, worked out. A 10% win rate at payoff 2 and half the balance at stake grows
// by 0.1 ln 2 + 0.9 ln 0.5 = -0.5545 per trial, a factor of 0.5743 or -42.57%. Its Kelly fraction
// is 0.1 - 0.9 / 2 = -35%, a negative edge, while 0.4 - 0.6 / 1.5 is 0, no edge. A single trial
// lost once in a thousand has a mean longest run of 0.001, which two decimals would show as 0.00.
// At a 5% stake, 438 R are 2,190%.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportCliWords,
    testing::Values(
        // Exact values 2.85e-16 and 1.6e-19: the first event holds the second.
        Words{{"--drawdown", "--win", "55", "--trials", "7500", "--payoff", "2", "--risk", "1",
               "--limit", "50"},
              "A drawdown of 50.0% or more from a peak: less than 0.01%",
              ": 0.00%"},
        Words{{"--drawdown", "--win", "55", "--trials", "7500", "--payoff", "2", "--risk", "1",
               "--limit", "50"},
              "The balance at or below 50.0% of the start: less than 0.01%",
              ""},
        // Nothing can reach 90 % in two trials of 10 %: exactly 0.
        Words{{"--drawdown", "--win", "50", "--trials", "2", "--payoff", "1", "--risk", "10",
               "--limit", "90"},
              "A drawdown of 90.0% or more from a peak: 0%",
              ""},
        // Certain ruin, not certain: some series win every trial.
        Words{{"--drawdown", "--win", "10", "--trials", "200", "--payoff", "2", "--risk", "50",
               "--limit", "50"},
              "The balance at or below 50.0% of the start: more than 99.99%",
              "100.00%"},
        // A share of the balance never loses all of it.
        Words{{"--drawdown", "--win", "10", "--trials", "200", "--payoff", "2", "--risk", "50",
               "--limit", "50"},
              "90%: less than 100%",
              "100.00% or less"},
        Words{{"--drawdown", "--win", "10", "--trials", "200", "--payoff", "2", "--risk", "50",
               "--limit", "50", "--format", "csv"},
              ",99.99999999999999,",
              ",100,"},
        Words{{"--drawdown", "--win", "30", "--trials", "200", "--payoff", "1", "--risk", "10",
               "--limit", "90"},
              "90%: less than 100%",
              "over 99.99% or less"},
        Words{{"--drawdown", "--win", "30", "--trials", "1000", "--payoff", "1", "--risk", "5",
               "--sizing", "fixed", "--limit", "7.84"},
              "90%: 2,190.00% (438.00 R) or less, a loss of more than the starting balance",
              "balance or less"},
        Words{{"--drawdown", "--win", "10", "--trials", "20", "--payoff", "2", "--risk", "50",
               "--format", "json"},
              "\"growth_percent\": -42.56508225014825",
              ""},
        Words{{"--drawdown", "--win", "10", "--trials", "20", "--payoff", "2", "--risk", "50",
               "--format", "json"},
              "\"growth_log\": -0.5545177444479562",
              ""},
        Words{{"--drawdown", "--win", "10", "--trials", "20", "--payoff", "2", "--risk", "50"},
              "Kelly fraction -35.00% (negative edge)",
              "(no edge)"},
        Words{{"--drawdown", "--win", "40", "--trials", "20", "--payoff", "1.5", "--risk", "5"},
              "Kelly fraction 0.00% (no edge)",
              ""},
        Words{{"--longest", "--win", "99.9", "--trials", "1"}, "Mean 0.0010,", "Mean 0.00,"},
        // Below 1e-300 a double has lost its digits: 0, as the README says.
        Words{
            {"--win", "90", "--trials", "1000", "--min", "320", "--max", "320", "--format", "csv"},
            "90,1000,320,0,0,0",
            "e-32"},
        Words{{"--longest", "--win", "50", "--trials", "3500", "--format", "csv"},
              "50,3500,1,1,0\n",
              ""},
        // Certain ruin lists the deepest depth once.
        Words{{"--drawdown", "--win", "30", "--trials", "1000", "--payoff", "0.2", "--risk", "10",
               "--format", "csv"},
              "99.000009451242,1\n30,1000,0.2,10,fraction,20,99.99999999999999,0\n",
              "99.99999999999999,1"}));

// Three shapes of table are passed through the real spreadsheet: run lengths, the longest run and
// the drawdown. The test is skipped where `soffice` is not installed.
TEST(ReportCli, CsvReadsBackInLibreOffice) {
  SKIP_WITHOUT_PROGRAM("soffice");
  QTemporaryDir dir;
  for (const QStringList& args :
       {QStringList{"--format", "csv", "--min", "3", "--max", "40"},
        QStringList{"--longest", "--win", "45", "--trials", "500", "--format", "csv"},
        QStringList{"--drawdown", "--win", "45", "--trials", "300", "--payoff", "1.5", "--risk",
                    "1", "--format", "csv"}}) {
    const CliResult run = Report(args);
    const QString path = dir.filePath("table.csv");
    // Each round writes to the same path; opening for writing empties the file first, so nothing
    // of the previous table is left. It is closed before LibreOffice reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(run.out));
    file.close();
    const auto read = ReadCsvWithLibreOffice(path);
    // Skipping empty parts drops the piece after the last line end, so that the number of lines
    // equals the number of rows read.
    const QStringList written = QString::fromStdString(run.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(read.size(), static_cast<std::size_t>(written.size()));
    EXPECT_EQ(read[0], written[0].split(','));  // the header
    for (qsizetype i = 1; i < written.size(); ++i) {
      // A plain split is enough here, since none of these three tables has a quoted field with a
      // comma in it.
      const QStringList cells = written[i].split(',');
      ASSERT_EQ(read[i].size(), cells.size()) << i;
      for (qsizetype c = 0; c < cells.size(); ++c) {
        const double expected = cells[c].toDouble();
        // The tolerance is relative for ordinary values. For tiny ones it is 1e-20, the last of
        // the 20 decimals the spreadsheet writes, below which nothing can be compared. A cell that
        // holds a word, such as the sizing, converts to 0 on both sides.
        EXPECT_NEAR(read[i][c].toDouble(), expected, std::max(1e-12 * std::fabs(expected), 1e-20))
            << "row " << i << " column " << c << ": " << read[i][c].toStdString();
      }
    }
  }
}

// The version is read from a section of the executable. objcopy writes a copy without that section
// and leaves the built program as it is for the other tests. The copy must then refuse with status
// 2 and print no version at all.
TEST(ReportCli, VersionWithoutVersionDataIsAFailure) {
  QTemporaryDir dir;
  const QString stripped = dir.filePath("tumblestat-report");
  QProcess objcopy;
  objcopy.start("objcopy", {"--remove-section", ".tumblestat.version", REPORT_CLI, stripped});
  ASSERT_TRUE(objcopy.waitForFinished(30000));
  ASSERT_EQ(objcopy.exitCode(), 0) << objcopy.readAllStandardError().toStdString();
  // Goes through RunProgram directly, because Report is tied to the built executable.
  const CliResult run = RunProgram(stripped, {"--version"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tumblestat-report: this executable carries no version data\n");
}

// Output that does not arrive is a failure, whatever is being written.
struct LostOutput {
  // Shown when a case fails, to tell which row of the table it was.
  const char* name;
  QStringList args;
  // Handed to RunProgram as its hook, to spoil standard output before the child starts.
  std::function<void(QProcess&)> prepare;
  // The message without the program's name. Its second half is the system's own text for the
  // error, so the cause has to survive from the failed write to the message.
  const char* message;
};

// Ties the rows of LostOutput to the test below and adds nothing else.
class ReportCliOutput : public testing::TestWithParam<LostOutput> {};

// Runs in C.UTF-8 so that the system's error text is in English. Standard output is not checked,
// as it went to a file or nowhere.
TEST_P(ReportCliOutput, ThatCannotBeWrittenIsReported) {
  const CliResult run = Report(GetParam().args, "C.UTF-8", GetParam().prepare);
  EXPECT_EQ(run.exitCode, 2) << GetParam().name;
  EXPECT_EQ(run.err, std::string("tumblestat-report: ") + GetParam().message + "\n");
}

// On Linux /dev/full opens normally and fails each write with "No space left on device", which
// gives a full disk without filling one.
void ToDevFull(QProcess& p) {
  p.setStandardOutputFile("/dev/full");
}
// The modifier runs in the child, between fork and exec, so the test's own standard output stays
// open. Code at that point has to keep to async-signal-safe calls, of which close is one. The
// program then starts without descriptor 1, and its writes fail with "Bad file descriptor".
void Closed(QProcess& p) {
  p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
}
// A file that may not grow past 4 KB: the report is cut short.
void IntoASmallFile(QProcess& p) {
  // Static because the directory has to outlive this function: the process starts after the hook
  // has returned, and a local QTemporaryDir would already have removed the directory. It goes when
  // the test program ends.
  static QTemporaryDir dir;
  p.setStandardOutputFile(dir.filePath("report.txt"));
  p.setChildProcessModifier([] {
    // A write past the limit raises SIGXFSZ, which by default kills the process. An ignored signal
    // stays ignored across exec, so the program gets the error "File too large" from its write
    // instead and can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The soft and the hard limit in bytes, set in the child only. They apply to files and not to
    // pipes, so the message on standard error still gets through.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
}

// The message names what was being written: the report, the help text or the version. Qt's longer
// help and a subcommand's help count as help text too. The last case needs output well over 4 KB,
// so it asks for lengths 3 to 300, 298 rows; the short default report could fit and would then not
// fail.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportCliOutput,
    testing::Values(LostOutput{"report to /dev/full",
                               {},
                               ToDevFull,
                               "cannot write the report: No space left on device"},
                    LostOutput{"help to /dev/full",
                               {"--help"},
                               ToDevFull,
                               "cannot write the help text: No space left on device"},
                    LostOutput{"Qt's help to /dev/full",
                               {"--help-all"},
                               ToDevFull,
                               "cannot write the help text: No space left on device"},
                    LostOutput{"a subcommand's help to /dev/full",
                               {"drawdown", "--help"},
                               ToDevFull,
                               "cannot write the help text: No space left on device"},
                    LostOutput{"version to /dev/full",
                               {"--version"},
                               ToDevFull,
                               "cannot write the version: No space left on device"},
                    LostOutput{"closed standard output",
                               {},
                               Closed,
                               "cannot write the report: Bad file descriptor"},
                    LostOutput{"report cut short",
                               {"--trials", "100000", "--min", "3", "--max", "300"},
                               IntoASmallFile,
                               "cannot write the report: File too large"}));

// Run by tests/support/with_full_disk.sh on a tmpfs filled to the last page.
TEST(ReportCliOnAFullDisk, FailsLoudly) {
  // The script passes the directory of the full disk in this variable. In an ordinary run it is
  // unset and the test skips itself, since it cannot fill a disk on its own.
  const QString full = qEnvironmentVariable("TUMBLESTAT_FULL_DIR");
  if (full.isEmpty()) GTEST_SKIP() << "needs a full disk (tests/support/with_full_disk.sh)";
  // A short report and one of 298 rows. Output that fits in a buffer may fail only when it is
  // flushed at the end, while longer output can fail part way; both must be reported alike.
  for (const QStringList& args : {QStringList{}, QStringList{"--max", "300", "--min", "3"}}) {
    const CliResult run =
        Report(args, "C.UTF-8", [&](QProcess& p) { p.setStandardOutputFile(full + "/out.txt"); });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tumblestat-report: cannot write the report: No space left on device\n");
    // Creating a file can succeed where writing its contents fails, so the file may exist and is
    // removed before the next run.
    QFile::remove(full + "/out.txt");
  }
}

// One command line the program must refuse, with the reason it must give.
struct BadInput {
  std::vector<const char*> args;
  // The message without the program's name and the line end, which the test adds.
  const char* message;
};

// Ties the rows of BadInput to the test below and adds nothing else.
class ReportCliBadInput : public testing::TestWithParam<BadInput> {};

// Comparing all of standard error means that a second line, such as a warning or a usage text,
// fails the case too. Standard output must stay empty, so a script never takes a half-finished
// report for a result.
TEST_P(ReportCliBadInput, OneLineOnStandardErrorAndStatusTwo) {
  QStringList args;
  for (const char* a : GetParam().args) args << a;
  const CliResult run = Report(args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("tumblestat-report: ") + GetParam().message + "\n");
}

// The rows also pin which complaint wins. `--longest --min abc` is told that --min does not apply,
// not that abc is no number. Control and direction characters come back escaped, so input cannot
// steer the terminal. Some limits, worked out: -25 R at a 4% stake is 100% of the balance; the
// chances 28 and 52 sum to 80; a step of 0.3 does not fit a whole number of times into 2 - 1; and
// 0.01 to 30 in steps of 0.01 makes 3,000 risks, more than the 2,000 allowed.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportCliBadInput,
    testing::Values(
        BadInput{{"--win", "abc"}, "--win: 'abc' is not a number"},
        BadInput{{"--trials", "1.5"}, "--trials: '1.5' is not a whole number"},
        BadInput{{"--trials", "12345678901"}, "--trials: '12345678901' is not a whole number"},
        BadInput{{"--win", "150"}, "Win probability must be between 0 and 100"},
        BadInput{{"--trials", "200000"},
                 "Number of trials 200000 is outside the allowed range 0 to 100000"},
        BadInput{{"--min", "0"}, "Minimum run length 0 is outside the allowed range 1 to 100000"},
        BadInput{{"--win", "1e5000"}, "Win probability must be between 0 and 100"},
        BadInput{{"--win", "a\nb\x1b[31m"}, "--win: 'a\\nb\\x1b[31m' is not a number"},
        BadInput{{"--bo\x1b]0;x\x07gus"}, "Unknown option 'bo\\x1b]0;x\\x07gus'."},
        BadInput{{"--win", "\u009b2J"}, "--win: '\\u009b2J' is not a number"},
        BadInput{{"--bogus"}, "Unknown option 'bogus'."},
        BadInput{{"--format", "xml"}, "--format: 'xml' is not one of text, csv, json"},
        BadInput{{"--risk", "1"}, "--risk goes with --longest, --drawdown or --challenge"},
        BadInput{{"--payoff", "2"}, "--payoff goes with --drawdown or --challenge"},
        BadInput{{"--longest", "--sizing", "fixed"},
                 "--sizing goes with --drawdown or --challenge"},
        BadInput{{"--limit", "10"}, "--limit goes with --drawdown"},
        BadInput{{"--drawdown", "--risk", "1"},
                 "--drawdown needs --payoff, --outcomes or --trades"},
        BadInput{{"--drawdown", "--outcomes", "2:28,-1:72", "--win", "40", "--risk", "1",
                  "--sizing", "fixed"},
                 "--win cannot be given with --outcomes"},
        BadInput{{"--drawdown", "--trades", "t.csv", "--payoff", "2", "--risk", "1", "--sizing",
                  "fixed"},
                 "--payoff cannot be given with --trades"},
        BadInput{{"--drawdown", "--outcomes", "2:28,-1:72", "--trades", "t.csv", "--risk", "1",
                  "--sizing", "fixed"},
                 "--trades cannot be given with --outcomes"},
        BadInput{{"--drawdown", "--outcomes", "2:50,-25:50", "--risk", "4"},
                 "The outcome -25 R would take the whole balance or more at a stake of 4% of it"},
        BadInput{{"--drawdown", "--outcomes", "2:28,-1:52", "--risk", "1", "--sizing", "fixed"},
                 "The chances sum to 80%, not 100%"},
        BadInput{
            {"--drawdown", "--trades", "/nonexistent/t.csv", "--risk", "1", "--sizing", "fixed"},
            "Cannot read /nonexistent/t.csv: No such file or directory"},
        BadInput{{"--outcomes", "2:28,-1:72"}, "--outcomes goes with --drawdown or --challenge"},
        BadInput{{"--drawdown", "--payoff", "2"}, "--drawdown needs --risk or --solve"},
        BadInput{{"--drawdown", "--payoff", "2", "--solve", "risk"}, "--solve needs --max-chance"},
        BadInput{{"--drawdown", "--payoff", "2", "--risk", "1", "--max-chance", "5"},
                 "--max-chance needs --solve"},
        BadInput{
            {"--drawdown", "--payoff", "2", "--risk", "1", "--solve", "risk", "--max-chance", "5"},
            "--risk cannot be given with --solve risk, which finds it"},
        BadInput{{"--drawdown", "--payoff", "2", "--solve", "win", "--max-chance", "5"},
                 "--solve win needs --risk"},
        BadInput{{"--drawdown", "--win", "40", "--payoff", "2", "--risk", "1", "--solve", "win",
                  "--max-chance", "5"},
                 "--win cannot be given with --solve win, which finds it"},
        BadInput{{"--drawdown", "--outcomes", "2:50,-1:50", "--risk", "1", "--solve", "win",
                  "--max-chance", "5"},
                 "--outcomes cannot be given with --solve win: it needs --payoff"},
        BadInput{{"--drawdown", "--payoff", "2", "--solve", "risk", "--max-chance", "100"},
                 "Chance 100 is outside the allowed range 0 to 100 (both ends excluded)"},
        BadInput{{"--drawdown", "--payoff", "2", "--solve", "odds", "--max-chance", "5"},
                 "--solve: 'odds' is not one of risk, win"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss", "5",
                  "--trials", "100", "--risk-sweep"},
                 "--risk cannot be given with --risk-sweep, which sweeps the risk"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss", "5",
                  "--trials", "100", "--account", "0"},
                 "Account size 0 is outside the allowed range 0.01 to 1000000000000"},
        BadInput{{"challenge", "--payoff", "2", "--fee", "100", "--target", "10", "--max-loss", "5",
                  "--trials", "100", "--risk-sweep", "1:2:0.5"},
                 "--fee does not apply to --risk-sweep"},
        BadInput{{"challenge", "--payoff", "2", "--target", "10", "--max-loss", "5", "--trials",
                  "100", "--risk-sweep", "1:2"},
                 "--risk-sweep: '1:2' is not LO:HI:STEP, as in 0.05:5:0.05"},
        BadInput{{"challenge", "--payoff", "2", "--target", "10", "--max-loss", "5", "--trials",
                  "100", "--risk-sweep", "1:2:0.3"},
                 "Risk sweep: the step 0.3 does not divide 2 - 1"},
        BadInput{{"challenge", "--payoff", "2", "--target", "10", "--max-loss", "5", "--trials",
                  "100", "--risk-sweep", "0.01:30:0.01"},
                 "Risk sweep: it would take 3000 risks, more than 2000"},
        BadInput{{"--drawdown", "--longest", "--payoff", "2", "--risk", "1"},
                 "--longest does not go with --drawdown"},
        BadInput{{"--drawdown", "--min", "3", "--payoff", "2", "--risk", "1"},
                 "--min does not apply to --drawdown"},
        BadInput{{"--drawdown", "--payoff", "0.001", "--risk", "1"},
                 "Payoff ratio 0.001 is outside the allowed range 0.01 to 100"},
        BadInput{{"--drawdown", "--payoff", "100.5", "--risk", "1"},
                 "Payoff ratio 100.5 is outside the allowed range 0.01 to 100"},
        BadInput{{"--drawdown", "--payoff", "1.1234567", "--risk", "1"},
                 "Payoff ratio 1.1234567 has more than 6 decimals"},
        BadInput{{"--drawdown", "--payoff", "2", "--risk", "100"},
                 "Risk per trial 100 is outside the allowed range 0 to 100 (both ends excluded)"},
        BadInput{{"--drawdown", "--payoff", "2", "--risk", "1", "--limit", "0"},
                 "Loss limit 0 is outside the allowed range 0 to 100 (both ends excluded)"},
        BadInput{{"--drawdown", "--payoff", "2", "--risk", "1", "--sizing", "half"},
                 "--sizing: 'half' is not one of fixed, fraction"},
        BadInput{{"--drawdown", "--payoff", "2", "--risk", "1", "--trials", "100001"},
                 "Number of trials 100001 is outside the allowed range 0 to 100000"},
        BadInput{{"--longest", "--risk", "0"},
                 "Risk per trial 0 is outside the allowed range 0 to 100 (both ends excluded)"},
        BadInput{{"--longest", "--risk", "100"},
                 "Risk per trial 100 is outside the allowed range 0 to 100 (both ends excluded)"},
        BadInput{{"--longest", "--risk", "x"}, "--risk: 'x' is not a number"},
        BadInput{{"--longest", "--win", "101"}, "Win probability must be between 0 and 100"},
        BadInput{{"--longest", "--trials", "100001", "--format", "json"},
                 "Number of trials 100001 is outside the allowed range 0 to 100000"},
        BadInput{{"--win"}, "Missing value after '--win'."},
        BadInput{{"--min", "20", "--max", "5"},
                 "--min 20 is greater than --max 5: no run lengths to report"},
        BadInput{{"--longest", "--min", "abc", "--max", "1000000"},
                 "--min does not apply to --longest"},
        BadInput{{"--longest", "--max", "7"}, "--max does not apply to --longest"},
        BadInput{{"--win", "10", "--win", "20"}, "--win is given more than once"},
        BadInput{{"--longest", "--longest"}, "--longest is given more than once"},
        BadInput{{"--win", "\u202e05\u2066"}, "--win: '\\u202e05\\u2066' is not a number"},
        BadInput{{"stray"}, "unexpected argument 'stray'"},
        // A value is named as typed, not as it reads back.
        BadInput{{"--drawdown", "--payoff", "2", "--risk", "1e-400"},
                 "Risk per trial 1e-400 has more than 6 decimals"},
        BadInput{{"--drawdown", "--payoff", "1e400", "--risk", "1"},
                 "Payoff ratio 1e400 is outside the allowed range 0.01 to 100"},
        BadInput{{"--longest", "--risk", " 0.000 "},
                 "Risk per trial 0.000 is outside the allowed range 0 to 100 (both ends excluded)"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss", "5",
                  "--trials", "100", "--daily-loss", "2"},
                 "--daily-loss needs --per-day"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss", "5",
                  "--trials", "100", "--per-day", "3"},
                 "--per-day needs --daily-loss"},
        BadInput{{"--challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss",
                  "5", "--trials", "100", "--limit", "20"},
                 "--limit goes with --drawdown"},
        BadInput{
            {"challenge", "--payoff", "2", "--risk", "1", "--max-loss", "5", "--trials", "100"},
            "challenge needs --target"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "0", "--max-loss", "5",
                  "--trials", "100"},
                 "Profit target 0 is outside the allowed range 0.000001 to 1000"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss",
                  "100", "--trials", "100"},
                 "Maximum loss 100 is outside the allowed range 0 to 100 (both ends excluded)"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss", "5",
                  "--trials", "100001"},
                 "Most trials 100001 is outside the allowed range 1 to 100000"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss", "5",
                  "--trials", "100", "--rule", "sliding"},
                 "--rule: 'sliding' is not one of static, trailing, trailing-to-start"},
        BadInput{{"challenge", "--outcomes", "2:50,-1:50", "--payoff", "2", "--risk", "1",
                  "--target", "10", "--max-loss", "5", "--trials", "100"},
                 "--payoff cannot be given with --outcomes"},
        BadInput{{"challenge", "--payoff", "2", "--risk", "1", "--target", "10", "--max-loss", "5",
                  "--trials", "100", "--sizing", "fraction", "--rule", "trailing"},
                 "With a share of the balance only a static floor without a daily loss is worked "
                 "out: choose a fixed stake for a trailing floor or a daily loss"},
        BadInput{{"challenge", "--payoff", "2", "--target", "10", "--max-loss", "5", "--trials",
                  "100", "--sizing", "fraction", "--risk-sweep"},
                 "--risk-sweep sweeps a fixed stake: --sizing fraction does not apply"},
        // Subcommands take their own options only, and keep the same checks.
        BadInput{{"drawdown", "--min", "3"}, "Unknown option 'min'."},
        BadInput{{"longest", "--longest"}, "Unknown option 'longest'."},
        BadInput{{"drawdown", "--payoff", "2"}, "drawdown needs --risk or --solve"},
        BadInput{
            {"challenge", "--payoff", "2", "--target", "10", "--max-loss", "5", "--trials", "100"},
            "challenge needs --risk or --risk-sweep"},
        BadInput{{"report", "--min", "20", "--max", "5"},
                 "--min 20 is greater than --max 5: no run lengths to report"}));

// In the user's locale a value is echoed as typed, and a number grouped
// with the thousands mark is read where it also has the decimal mark.
TEST(ReportCli, GermanNumbersAreEchoedAsTypedAndReadGrouped) {
  // Too large and too finely given at once: the value is just above 100 and has seven decimals.
  // The range is the complaint that wins. The value is echoed with its comma, while the limits in
  // the message keep the full stop.
  const CliResult tooFine =
      Report({"--drawdown", "--payoff", "100,0000001", "--risk", "1"}, "de_DE.UTF-8");
  EXPECT_EQ(
      tooFine.err,
      "tumblestat-report: Payoff ratio 100,0000001 is outside the allowed range 0.01 to 100\n");
  // The refusal is the proof that the number was read: the range error shows it was taken as a
  // thousand and a half, not rejected as ambiguous or as no number. The decimal comma settles that
  // the full stop groups thousands.
  const CliResult grouped =
      Report({"--drawdown", "--payoff", "1.000,5", "--risk", "1"}, "de_DE.UTF-8");
  EXPECT_EQ(grouped.err,
            "tumblestat-report: Payoff ratio 1.000,5 is outside the allowed range 0.01 to 100\n");
  // The mirror image in English, where the comma groups and the full stop is the decimal mark.
  const CliResult english =
      Report({"--drawdown", "--payoff", "1,000.5", "--risk", "1"}, "en_US.UTF-8");
  EXPECT_EQ(english.err,
            "tumblestat-report: Payoff ratio 1,000.5 is outside the allowed range 0.01 to 100\n");
  // Without the decimal mark a full stop could still be either.
  EXPECT_NE(Report({"--win", "1.000"}, "de_DE.UTF-8").err.find("ambiguous"), std::string::npos);
}

// The subcommand form gives what the older form gives, byte for byte.
TEST(ReportCli, SubcommandsAndSwitchesAgree) {
  // Each pair holds the subcommand form first and the switch form second. The plain report has no
  // switch, so `report` is paired with the bare options.
  const std::vector<std::pair<QStringList, QStringList>> pairs = {
      {{"report", "--win", "45", "--min", "3", "--max", "9"},
       {"--win", "45", "--min", "3", "--max", "9"}},
      {{"longest", "--win", "45", "--trials", "500", "--risk", "1", "--format", "json"},
       {"--longest", "--win", "45", "--trials", "500", "--risk", "1", "--format", "json"}},
      {{"drawdown", "--win", "45", "--trials", "300", "--payoff", "1.5", "--risk", "1"},
       {"--drawdown", "--win", "45", "--trials", "300", "--payoff", "1.5", "--risk", "1"}},
      {{"challenge", "--payoff", "2", "--trials", "300", "--risk", "1", "--target", "10",
        "--max-loss", "5"},
       {"--challenge", "--payoff", "2", "--trials", "300", "--risk", "1", "--target", "10",
        "--max-loss", "5"}}};
  for (const auto& [subcommand, switched] : pairs) {
    const CliResult a = Report(subcommand), b = Report(switched);
    // Checked so that two runs failing in the same way, both with empty output, do not pass as
    // agreement.
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, b.out) << subcommand.join(' ').toStdString();
  }
  // A subcommand's help names the subcommand and lists the options it takes. `--min` belongs to
  // the run-length report, and `drawdown` refuses it as unknown, so it must not be listed here.
  const CliResult help = Report({"drawdown", "--help"});
  EXPECT_NE(help.out.find("drawdown [options]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--payoff"), std::string::npos);
  EXPECT_EQ(help.out.find("--min"), std::string::npos);
}

}  // namespace
