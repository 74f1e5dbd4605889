// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tumblestat-report: prints the streak report for the given inputs.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/localeseparators.h"
#include "stats/longestrun.h"
#include "stats/longesttext.h"
#include "stats/numparse.h"
#include "stats/report.h"
#include "stats/tables.h"
#include "version/VersionInfo.h"

namespace {

constexpr int kFailure = 2;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keeps descriptors 0 to 2 taken, so nothing the program opens later becomes
// its standard output by accident. A closed standard output is held by a
// read-only descriptor, so writing to it fails as it should ("Bad file descriptor").
void HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int placeholder = ::open("/dev/null", O_RDONLY);
      if (placeholder != fd && placeholder >= 0) ::close(placeholder);
    }
  }
}

// Control characters from the command line are shown escaped, never sent raw
// to the terminal: C0 controls, DEL and the C1 controls (U+0080 to U+009F).
std::string Printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    char escaped[8];
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else if (c1) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[++i]));
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Writes `text` to standard output and makes sure it got there: a full disk
// or a closed stream is a failure, never a quiet success.
void WriteStandardOutput(const std::string& text, const char* what) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw std::runtime_error(std::string("cannot write ") + what + ": " + std::strerror(errno));
  }
}

std::string Quoted(const QString& text) {
  return "'" + text.toStdString() + "'";
}

// "1.000" written in a locale that groups thousands with a full stop.
bool LooksGrouped(const std::string& text) {
  static const QRegularExpression grouped(R"(^[ \t]*[+-]?\d{1,3}(\.\d{3})+[ \t]*$)");
  return grouped.match(QString::fromStdString(text)).hasMatch();
}

long double RealOption(const QCommandLineParser& parser, const QString& name,
                       const tumblestat::Separators& separators) {
  const std::string text = parser.value(name).toStdString();
  const std::string option = "--" + name.toStdString() + ": " + Quoted(parser.value(name));
  // The locale's decimal mark, or a full stop where that cannot be misread.
  std::optional<long double> value = tumblestat::ParseReal(text, separators.decimal);
  if (!value && separators.decimal != ".") {
    if (separators.thousands == "." && LooksGrouped(text)) {
      throw UsageError(option + " is ambiguous here: write the decimal mark as '" +
                       separators.decimal + "'");
    }
    value = tumblestat::ParseReal(text, ".");
  }
  if (!value) throw UsageError(option + " is not a number");
  return *value;
}

long double WholeOption(const QCommandLineParser& parser, const QString& name) {
  const auto value = tumblestat::ParseInteger(parser.value(name).toStdString());
  if (!value)
    throw UsageError("--" + name.toStdString() + ": " + Quoted(parser.value(name)) +
                     " is not a whole number");
  return *value;
}

enum class Format { Text, Csv, Json };

Format FormatOption(const QCommandLineParser& parser) {
  const QString name = parser.value("format");
  if (name == "text") return Format::Text;
  if (name == "csv") return Format::Csv;
  if (name == "json") return Format::Json;
  throw UsageError("--format: " + Quoted(name) + " is not one of text, csv, json");
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The distribution of the longest losing run, for --longest.
std::string LongestRunOutput(const QCommandLineParser& parser, Format format,
                             const tumblestat::Separators& separators) {
  using namespace tumblestat;
  const TrialSeries series =
      TrialSeries::Checked(RealOption(parser, "win", separators), WholeOption(parser, "trials"));
  std::optional<long double> risk;
  if (parser.isSet("risk")) risk = CheckedRiskPercent(RealOption(parser, "risk", separators));
  const LongestRun run = LongestRun::Compute(series);
  switch (format) {
    case Format::Csv:
      return LongestRunCsv(run);
    case Format::Json:
      return LongestRunJson(run, risk);
    case Format::Text:
      break;
  }
  return Lines(LongestRunSummary(run, separators, risk));
}

// The streak report, as text or as a table of its rows.
std::string ReportOutput(const QCommandLineParser& parser, Format format,
                         const tumblestat::Separators& separators) {
  using namespace tumblestat;
  if (parser.isSet("risk")) throw UsageError("--risk goes with --longest");
  const auto inputs = CheckedStreakInputs::From(
      {RealOption(parser, "win", separators), WholeOption(parser, "trials"),
       WholeOption(parser, "min"), WholeOption(parser, "max")});
  if (format == Format::Text) {
    std::string out;
    BuildStreakReport(inputs, separators, [&](const std::string& line) { out += line + "\n"; });
    return out;
  }
  std::vector<StreakRow> rows;
  ComputeStreakRows(inputs, [&](const StreakRow& row) { rows.push_back(row); });
  return format == Format::Csv ? StreakRowsCsv(rows) : StreakRowsJson(inputs, rows);
}

}  // namespace

int main(int argc, char* argv[]) {
  HoldStandardDescriptors();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("tumblestat-report");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Expected losing runs and the chance of at least one, for run lengths min to max;\n"
      "or, with --longest, the distribution of the longest losing run.");
  parser.addHelpOption();
  parser.addVersionOption();
  using tumblestat::InputLimits;
  const auto range = [](tumblestat::InputRange r) {
    return QString::fromStdString(tumblestat::RangeText(r));
  };
  parser.addOptions({
      {"win", "Win probability in percent, " + range(InputLimits::kWinPercent) + ".", "W", "50"},
      {"trials", "Number of trials, " + range(InputLimits::kTrials) + ".", "N", "10000"},
      {"min", "Minimum run length, " + range(InputLimits::kRunLength) + ".", "L", "5"},
      {"max", "Maximum run length, " + range(InputLimits::kRunLength) + ".", "L", "20"},
      {"longest",
       "The longest losing run instead: its mean, spread, likeliest length and confidence "
       "bounds (the run lengths are not used)."},
      {"risk",
       "With --longest: percent of the balance risked on each trial, more than 0 and less "
       "than 100; adds what a run as long as each bound costs.",
       "R"},
      {"format",
       "Output as text (the default), csv or json; csv and json use a full stop and "
       "full precision.",
       "F", "text"},
  });

  try {
    if (!parser.parse(QCoreApplication::arguments()))
      throw UsageError(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty()) {
      throw UsageError("unexpected argument " + Quoted(parser.positionalArguments().first()));
    }
    if (parser.isSet("help")) {
      WriteStandardOutput(parser.helpText().toStdString(), "the help text");
      return 0;
    }
    if (parser.isSet("version")) {
      TVersionInfo version;  // read from this executable's own version data
      version.LoadVersionInfo();
      if (version.FileVersion().isEmpty())
        throw std::runtime_error("this executable carries no version data");
      WriteStandardOutput("tumblestat-report " + version.FileVersion().toStdString() + "\n",
                          "the version");
      return 0;
    }
    // Everything is checked and computed before anything is printed, so bad
    // input leaves standard output empty.
    const tumblestat::Separators separators = tumblestat::SystemSeparators();
    const Format format = FormatOption(parser);
    const std::string out = parser.isSet("longest") ? LongestRunOutput(parser, format, separators)
                                                    : ReportOutput(parser, format, separators);
    WriteStandardOutput(out, "the report");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tumblestat-report: %s\n", Printable(error.what()).c_str());
    return kFailure;
  }
}
