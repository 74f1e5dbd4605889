// tumblestat-report: prints the streak report for the given inputs.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/localeseparators.h"
#include "stats/numparse.h"
#include "stats/report.h"
#include "version/VersionInfo.h"

namespace {

constexpr int kBadInput = 2;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Quoted(const QString& text) {
  return "'" + text.toStdString() + "'";
}

long double RealOption(const QCommandLineParser& parser, const QString& name,
                       const tumblestat::Separators& separators) {
  const std::string text = parser.value(name).toStdString();
  // Either the locale's decimal separator or a full stop will do.
  std::optional<long double> value = tumblestat::ParseReal(text, separators.decimal);
  if (!value) value = tumblestat::ParseReal(text, ".");
  if (!value)
    throw UsageError("--" + name.toStdString() + ": " + Quoted(parser.value(name)) +
                     " is not a number");
  return *value;
}

long double WholeOption(const QCommandLineParser& parser, const QString& name) {
  const auto value = tumblestat::ParseInteger(parser.value(name).toStdString());
  if (!value)
    throw UsageError("--" + name.toStdString() + ": " + Quoted(parser.value(name)) +
                     " is not a whole number");
  return *value;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("tumblestat-report");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Expected losing runs and the chance of at least one, for run lengths min to max.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOptions({
      {"win", "Win probability in percent, 0 to 100.", "W", "50"},
      {"trials", "Number of trials, 0 to 100000.", "N", "10000"},
      {"min", "Minimum run length.", "L", "5"},
      {"max", "Maximum run length.", "L", "20"},
  });

  try {
    if (!parser.parse(QCoreApplication::arguments()))
      throw UsageError(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty()) {
      throw UsageError("unexpected argument " + Quoted(parser.positionalArguments().first()));
    }
    if (parser.isSet("help")) {
      std::cout << parser.helpText().toStdString();
      return 0;
    }
    if (parser.isSet("version")) {
      TVersionInfo version;  // read from this executable's own version data
      version.LoadVersionInfo();
      std::cout << "tumblestat-report " << version.FileVersion().toStdString() << "\n";
      return 0;
    }
    const tumblestat::Separators separators = tumblestat::SystemSeparators();
    const tumblestat::StreakInputs inputs{RealOption(parser, "win", separators),
                                          WholeOption(parser, "trials"), WholeOption(parser, "min"),
                                          WholeOption(parser, "max")};
    // Validate before printing anything, so bad input leaves standard output empty.
    tumblestat::ValidateStreakInputs(inputs);
    std::string out;
    tumblestat::BuildStreakReport(inputs, separators,
                                  [&](const std::string& line) { out += line + "\n"; });
    std::cout << out << std::flush;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "tumblestat-report: " << error.what() << "\n";
    return kBadInput;
  }
}
