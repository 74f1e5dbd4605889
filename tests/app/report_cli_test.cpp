// Runs the real tumblestat-report executable.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/report.h"

namespace {

struct CliResult {
  int exitCode;
  std::string out;
  std::string err;
};

CliResult Report(const QStringList& args, const QString& locale = "C.UTF-8") {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", locale);
  process.setProcessEnvironment(env);
  process.start(REPORT_CLI, args);
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

TEST(ReportCli, DefaultsPrintTheWindowsInitialReport) {
  std::string expected;
  tumblestat::BuildStreakReport({50, 10000, 5, 20}, {".", ","},
                                [&](const std::string& line) { expected += line + "\n"; });
  const CliResult run = Report({});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
}

TEST(ReportCli, UsesTheLocaleSeparatorsAndAcceptsEitherDecimalMark) {
  for (const char* win : {"12,25", "12.25"}) {
    const CliResult run =
        Report({"--win", win, "--trials", "100000", "--min", "3", "--max", "3"}, "de_DE.UTF-8");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("For a Win % of 12,3% over 100.000 trials"), std::string::npos)
        << run.out;
  }
}

TEST(ReportCli, VersionAndHelp) {
  EXPECT_EQ(Report({"--version"}).out, "tumblestat-report 1.0.0.2\n");
  const CliResult help = Report({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--trials"), std::string::npos);
}

struct BadInput {
  std::vector<const char*> args;
  const char* message;
};

class ReportCliBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(ReportCliBadInput, OneLineOnStandardErrorAndStatusTwo) {
  QStringList args;
  for (const char* a : GetParam().args) args << a;
  const CliResult run = Report(args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("tumblestat-report: ") + GetParam().message + "\n");
}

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
        BadInput{{"--bogus"}, "Unknown option 'bogus'."},
        BadInput{{"--win"}, "Missing value after '--win'."},
        BadInput{{"stray"}, "unexpected argument 'stray'"}));

}  // namespace
