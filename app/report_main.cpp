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

#include "platform/localeseparators.h"
#include "stats/numparse.h"
#include "stats/report.h"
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

}  // namespace

int main(int argc, char* argv[]) {
  HoldStandardDescriptors();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("tumblestat-report");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Expected losing runs and the chance of at least one, for run lengths min to max.");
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
    const tumblestat::Separators separators = tumblestat::SystemSeparators();
    // Checked before anything is printed, so bad input leaves standard output empty.
    const auto inputs = tumblestat::CheckedStreakInputs::From(
        {RealOption(parser, "win", separators), WholeOption(parser, "trials"),
         WholeOption(parser, "min"), WholeOption(parser, "max")});
    std::string out;
    tumblestat::BuildStreakReport(inputs, separators,
                                  [&](const std::string& line) { out += line + "\n"; });
    WriteStandardOutput(out, "the report");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tumblestat-report: %s\n", Printable(error.what()).c_str());
    return kFailure;
  }
}
