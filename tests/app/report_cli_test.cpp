// Runs the real tumblestat-report executable.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/product.h"
#include "stats/report.h"

namespace {

struct CliResult {
  int exitCode;
  std::string out;
  std::string err;
};

CliResult RunProgram(const QString& program, const QStringList& args,
                     const QString& locale = "C.UTF-8",
                     const std::function<void(QProcess&)>& prepare = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", locale);
  process.setProcessEnvironment(env);
  if (prepare) prepare(process);
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

CliResult Report(const QStringList& args, const QString& locale = "C.UTF-8",
                 const std::function<void(QProcess&)>& prepare = {}) {
  return RunProgram(REPORT_CLI, args, locale, prepare);
}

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

TEST(ReportCli, AFullStopThatCouldGroupThousandsIsRefused) {
  const CliResult run = Report({"--win", "1.000"}, "de_DE.UTF-8");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tumblestat-report: --win: '1.000' is ambiguous here: write the decimal mark as ','\n");
  EXPECT_EQ(Report({"--win", "1.000"}).exitCode, 0);  // unambiguous where "." is the decimal mark
  EXPECT_EQ(Report({"--win", "1,000"}, "de_DE.UTF-8").exitCode, 0);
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
  EXPECT_EQ(Report({"--version"}).out,
            "tumblestat-report " + std::string(tumblestat::FileVersion) + "\n");
  const CliResult help = Report({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--trials"), std::string::npos);
}

TEST(ReportCli, VersionWithoutVersionDataIsAFailure) {
  QTemporaryDir dir;
  const QString stripped = dir.filePath("tumblestat-report");
  QProcess objcopy;
  objcopy.start("objcopy", {"--remove-section", ".tumblestat.version", REPORT_CLI, stripped});
  ASSERT_TRUE(objcopy.waitForFinished(30000));
  ASSERT_EQ(objcopy.exitCode(), 0) << objcopy.readAllStandardError().toStdString();
  const CliResult run = RunProgram(stripped, {"--version"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tumblestat-report: this executable carries no version data\n");
}

// Output that does not arrive is a failure, whatever is being written.
struct LostOutput {
  const char* name;
  QStringList args;
  std::function<void(QProcess&)> prepare;
  const char* message;
};

class ReportCliOutput : public testing::TestWithParam<LostOutput> {};

TEST_P(ReportCliOutput, ThatCannotBeWrittenIsReported) {
  const CliResult run = Report(GetParam().args, "C.UTF-8", GetParam().prepare);
  EXPECT_EQ(run.exitCode, 2) << GetParam().name;
  EXPECT_EQ(run.err, std::string("tumblestat-report: ") + GetParam().message + "\n");
}

void ToDevFull(QProcess& p) {
  p.setStandardOutputFile("/dev/full");
}
void Closed(QProcess& p) {
  p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
}
// A file that may not grow past 4 KB: the report is cut short.
void IntoASmallFile(QProcess& p) {
  static QTemporaryDir dir;
  p.setStandardOutputFile(dir.filePath("report.txt"));
  p.setChildProcessModifier([] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
}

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
  const QString full = qEnvironmentVariable("TUMBLESTAT_FULL_DIR");
  if (full.isEmpty()) GTEST_SKIP() << "needs a full disk (tests/support/with_full_disk.sh)";
  for (const QStringList& args : {QStringList{}, QStringList{"--max", "300", "--min", "3"}}) {
    const CliResult run =
        Report(args, "C.UTF-8", [&](QProcess& p) { p.setStandardOutputFile(full + "/out.txt"); });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tumblestat-report: cannot write the report: No space left on device\n");
    QFile::remove(full + "/out.txt");
  }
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
        BadInput{{"--win", "1e5000"}, "Win probability must be between 0 and 100"},
        BadInput{{"--win", "a\nb\x1b[31m"}, "--win: 'a\\nb\\x1b[31m' is not a number"},
        BadInput{{"--bo\x1b]0;x\x07gus"}, "Unknown option 'bo\\x1b]0;x\\x07gus'."},
        BadInput{{"--win", "\u009b2J"}, "--win: '\\u009b2J' is not a number"},
        BadInput{{"--bogus"}, "Unknown option 'bogus'."},
        BadInput{{"--win"}, "Missing value after '--win'."},
        BadInput{{"stray"}, "unexpected argument 'stray'"}));

}  // namespace
