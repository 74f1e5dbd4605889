// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/reportcli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/inputs/numparse.h"
#include "stats/runs/longestrun.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/report.h"
#include "stats/text/tables.h"
#include "version/VersionInfo.h"

namespace tumblestat::cli {
namespace {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Quoted(const QString& text) {
  return "'" + text.toStdString() + "'";
}

std::string Option(const QString& name) {
  return "--" + name.toStdString();
}

// An option's text without the blanks (spaces, tabs) around it: every
// number is read the same way, whichever option it is for.
std::string Unblanked(const QCommandLineParser& parser, const QString& name) {
  std::string text = parser.value(name).toStdString();
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "1.000" written in a locale that groups thousands with a full stop.
bool LooksGrouped(const std::string& text) {
  static const QRegularExpression grouped(R"(^[+-]?\d{1,3}(\.\d{3})+$)");
  return grouped.match(QString::fromStdString(text)).hasMatch();
}

long double RealOption(const QCommandLineParser& parser, const QString& name,
                       const Separators& separators) {
  const std::string text = Unblanked(parser, name);
  const std::string option = Option(name) + ": " + Quoted(parser.value(name));
  // The locale's decimal mark, or a full stop where that cannot be misread.
  std::optional<long double> value = ParseReal(text, separators.decimal);
  if (!value && separators.decimal != ".") {
    if (separators.thousands == "." && LooksGrouped(text)) {
      throw UsageError(option + " is ambiguous here: write the decimal mark as '" +
                       separators.decimal + "'");
    }
    value = ParseReal(text, ".");
  }
  if (!value) throw UsageError(option + " is not a number");
  return *value;
}

long double WholeOption(const QCommandLineParser& parser, const QString& name) {
  const auto value = ParseInteger(Unblanked(parser, name));
  if (!value)
    throw UsageError(Option(name) + ": " + Quoted(parser.value(name)) + " is not a whole number");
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

// An option that does not apply to what is asked for is refused, never
// ignored: the user meant something by it.
void Refuse(const QCommandLineParser& parser, const QString& name, const std::string& why) {
  if (parser.isSet(name)) throw UsageError(Option(name) + " " + why);
}

// The distribution of the longest losing run, for --longest.
std::string LongestRunOutput(const QCommandLineParser& parser, Format format,
                             const Separators& separators) {
  for (const char* option : {"payoff", "sizing", "limit"})
    Refuse(parser, option, "goes with --drawdown");
  Refuse(parser, "min", "does not apply to --longest");
  Refuse(parser, "max", "does not apply to --longest");
  const TrialSeries series =
      TrialSeries::Checked(RealOption(parser, "win", separators), WholeOption(parser, "trials"));
  std::optional<long double> risk;
  if (parser.isSet("risk")) risk = CheckedRiskPercent(RealOption(parser, "risk", separators));
  const LongestRun run = LongestRun::Compute(series);
  switch (format) {
    case Format::Csv:
      return LongestRunCsv(run, risk);
    case Format::Json:
      return LongestRunJson(run, risk);
    case Format::Text:
      break;
  }
  return Lines(LongestRunSummary(run, separators, risk));
}

Sizing SizingOption(const QCommandLineParser& parser) {
  const QString name = parser.value("sizing");
  if (name == "fraction") return Sizing::Fraction;
  if (name == "fixed") return Sizing::Fixed;
  throw UsageError("--sizing: " + Quoted(name) + " is not one of fixed, fraction");
}

// The maximum drawdown and the loss limit, for --drawdown.
std::string DrawdownOutput(const QCommandLineParser& parser, Format format,
                           const Separators& separators) {
  Refuse(parser, "longest", "does not go with --drawdown");
  Refuse(parser, "min", "does not apply to --drawdown");
  Refuse(parser, "max", "does not apply to --drawdown");
  for (const char* needed : {"payoff", "risk"}) {
    if (!parser.isSet(needed)) throw UsageError("--drawdown needs " + Option(needed));
  }
  DrawdownInputs in;
  in.winPercent = RealOption(parser, "win", separators);
  in.trials = WholeOption(parser, "trials");
  in.payoff = RealOption(parser, "payoff", separators);
  in.riskPercent = RealOption(parser, "risk", separators);
  in.sizing = SizingOption(parser);
  in.limitPercent = RealOption(parser, "limit", separators);
  const auto inputs = CheckedDrawdownInputs::From(in);
  const DrawdownReport report = ComputeDrawdown(inputs);
  switch (format) {
    case Format::Csv:
      return DrawdownCsv(inputs, report);
    case Format::Json:
      return DrawdownJson(inputs, report);
    case Format::Text:
      break;
  }
  return Lines(DrawdownSummary(inputs, report, separators));
}

// The streak report, as text or as a table of its rows.
std::string ReportOutput(const QCommandLineParser& parser, Format format,
                         const Separators& separators) {
  Refuse(parser, "risk", "goes with --longest or --drawdown");
  const auto inputs = CheckedStreakInputs::From(
      {RealOption(parser, "win", separators), WholeOption(parser, "trials"),
       WholeOption(parser, "min"), WholeOption(parser, "max")});
  // The window shows its heading alone for this, as it always has; a script
  // is better told.
  if (inputs.minRunLength() > inputs.maxRunLength()) {
    throw UsageError("--min " + std::to_string(inputs.minRunLength()) + " is greater than --max " +
                     std::to_string(inputs.maxRunLength()) + ": no run lengths to report");
  }
  if (format == Format::Text) {
    std::string out;
    BuildStreakReport(inputs, separators, [&](const std::string& line) { out += line + "\n"; });
    return out;
  }
  std::vector<StreakRow> rows;
  ComputeStreakRows(inputs, [&](const StreakRow& row) { rows.push_back(row); });
  return format == Format::Csv ? StreakRowsCsv(inputs.series(), rows)
                               : StreakRowsJson(inputs, rows);
}

void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Expected losing runs and the chance of at least one, for run lengths min to max;\n"
      "or, with --longest, the distribution of the longest losing run;\n"
      "or, with --drawdown, the exact distribution of the maximum drawdown for a payoff\n"
      "ratio and a position size, and the chance of a loss limit.");
  parser.addHelpOption();
  parser.addVersionOption();
  const auto range = [](InputRange r) { return QString::fromStdString(RangeText(r)); };
  parser.addOptions({
      {"win", "Win probability in percent, " + range(InputLimits::kWinPercent) + ".", "W", "50"},
      {"trials", "Number of trials, " + range(InputLimits::kTrials) + ".", "N", "10000"},
      {"min", "Minimum run length, " + range(InputLimits::kRunLength) + ".", "L", "5"},
      {"max", "Maximum run length, " + range(InputLimits::kRunLength) + ".", "L", "20"},
      {"longest",
       "The longest losing run instead: its mean, spread, likeliest length and confidence "
       "bounds (--min and --max do not apply)."},
      {"risk",
       "With --longest: percent of the balance risked on each trial, more than 0 and less "
       "than 100; adds what a run as long as each bound costs (csv: what a run of each "
       "length costs). With --drawdown: the stake, in percent of the balance (see --sizing).",
       "R"},
      {"drawdown",
       "The maximum drawdown instead: its confidence bounds, the chance of reaching --limit "
       "from a peak and from the start, the distribution (csv) and the balance's "
       "percentiles (json). Needs --payoff and --risk."},
      {"payoff",
       "With --drawdown: what a win pays for a loss of one stake, " + range(InputLimits::kPayoff) +
           ".",
       "B"},
      {"sizing",
       "With --drawdown: fraction (the default) stakes --risk percent of the balance at the "
       "time; fixed stakes --risk percent of the starting balance every time.",
       "S", "fraction"},
      {"limit",
       "With --drawdown: the loss limit in percent, more than 0 and less than 100 "
       "(default 20).",
       "X", "20"},
      {"format",
       "Output as text (the default), csv or json; csv and json use a full stop and "
       "full precision.",
       "F", "text"},
  });
}

std::string VersionLine() {
  TVersionInfo version;  // read from this executable's own version data
  version.LoadVersionInfo();
  if (version.FileVersion().isEmpty())
    throw std::runtime_error("this executable carries no version data");
  return "tumblestat-report " + version.FileVersion().toStdString() + "\n";
}

Outcome Printed(std::string out, std::string what = "the report") {
  Outcome outcome;
  outcome.out = std::move(out);
  outcome.what = std::move(what);
  return outcome;
}

}  // namespace

Outcome RunReport(const QStringList& arguments, const Separators& separators) {
  QCommandLineParser parser;
  AddOptions(parser);
  try {
    if (!parser.parse(arguments)) throw UsageError(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty()) {
      throw UsageError("unexpected argument " + Quoted(parser.positionalArguments().first()));
    }
    QStringList seen;
    for (const QString& name : parser.optionNames()) {
      if (seen.contains(name)) throw UsageError(Option(name) + " is given more than once");
      seen << name;
    }
    if (parser.isSet("help-all")) {
      Outcome qtHelp;
      qtHelp.qtHelp = true;
      return qtHelp;
    }
    if (parser.isSet("help")) return Printed(parser.helpText().toStdString(), "the help text");
    if (parser.isSet("version")) return Printed(VersionLine(), "the version");
    // Everything is checked and computed before anything is printed, so bad
    // input leaves standard output empty.
    const Format format = FormatOption(parser);
    if (parser.isSet("drawdown")) return Printed(DrawdownOutput(parser, format, separators));
    for (const char* option : {"payoff", "sizing", "limit"}) {
      if (!parser.isSet("longest")) Refuse(parser, option, "goes with --drawdown");
    }
    return Printed(parser.isSet("longest") ? LongestRunOutput(parser, format, separators)
                                           : ReportOutput(parser, format, separators));
  } catch (const std::exception& error) {
    Outcome failed;
    failed.exitCode = kFailure;
    failed.err = "tumblestat-report: " + Printable(error.what()) + "\n";
    return failed;
  }
}

void ShowHelpWithQtOptions() {
  QCommandLineParser parser;
  AddOptions(parser);
  parser.process(*QCoreApplication::instance());  // shows the help and exits
  std::exit(0);
}

std::string Printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto at = [&](std::size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    // U+0080..U+009F; U+202A..U+202E and U+2066..U+2069.
    const bool c1 = c == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F;
    const bool bidi = c == 0xE2 && ((at(1) == 0x80 && at(2) >= 0xAA && at(2) <= 0xAE) ||
                                    (at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9));
    char escaped[12];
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
      std::snprintf(escaped, sizeof escaped, "\\u%04x", at(1));
      ++i;
      out += escaped;
    } else if (bidi) {
      const unsigned code = 0x2000u | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
      std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
      i += 2;
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace tumblestat::cli
