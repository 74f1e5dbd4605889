// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tumblestat-report's argument handling, in process: the input is the
// argument vector, arguments separated by NUL bytes (the first byte picks
// the locale's separators). Whatever it is given, the program answers with
// status 0 and its output, or status 2, nothing on standard output and one
// line on standard error with no raw control character in it.
#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/reportcli.h"

namespace {

// Trial counts are held to this, so that the fuzzer's time goes to the
// arguments, not to computing large reports; the drawdown and the
// challenge, which take longer for a count (a challenge's lattice may hold
// two million cells), are held to fewer (also when no count is given).
constexpr int kMostTrials = 3000;
constexpr int kMostDrawdownTrials = 300;
constexpr int kMostChallengeTrials = 10;

void Check(bool condition) {
  if (!condition) std::abort();
}

// No C0 control but the final newline, no DEL, no C1, no bidirectional control.
bool PrintableLine(const std::string& line) {
  if (line.empty() || line.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const auto next = static_cast<unsigned char>(line[i + 1]);
    const auto third = i + 2 < line.size() ? static_cast<unsigned char>(line[i + 2]) : 0;
    if (c < 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) return false;
    if (c == 0xE2 && ((next == 0x80 && third >= 0xAA && third <= 0xAE) ||
                      (next == 0x81 && third >= 0xA6 && third <= 0xA9))) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "tumblestat-report";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  if (size == 0) return 0;

  const tumblestat::Separators separators =
      data[0] % 2 == 0 ? tumblestat::Separators{".", ","} : tumblestat::Separators{",", "."};
  QStringList arguments{QString::fromLatin1(name)};
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t start = 0;
  while (start <= rest.size() && arguments.size() < 24) {
    const std::size_t end = std::min(rest.find('\0', start), rest.size());
    QString argument = QString::fromUtf8(rest.data() + start, static_cast<qsizetype>(end - start));
    if (arguments.last() == QLatin1String("--trials") &&
        argument.trimmed().toLongLong() > kMostTrials)
      argument = QString::number(kMostTrials);
    if (argument.startsWith(QLatin1String("--trials=")) &&
        argument.mid(9).trimmed().toLongLong() > kMostTrials)
      argument = QStringLiteral("--trials=%1").arg(kMostTrials);
    arguments << argument;
    start = end + 1;
  }

  // Either form: the switch anywhere, or the subcommand first.
  const auto chosen = [&](const char* name) {
    return arguments.contains(QLatin1String("--") + QLatin1String(name)) ||
           (arguments.size() > 1 && arguments[1] == QLatin1String(name));
  };
  const int most = chosen("challenge")  ? kMostChallengeTrials
                   : chosen("drawdown") ? kMostDrawdownTrials
                                        : 0;
  if (most > 0) {
    bool counted = false;
    for (QString& argument : arguments) {
      if (argument.startsWith(QLatin1String("--trials=")))
        argument = QStringLiteral("--trials=%1").arg(most);
      counted = counted || argument.startsWith(QLatin1String("--trials"));
    }
    for (qsizetype at = 1; at + 1 < arguments.size(); ++at) {
      if (arguments[at] == QLatin1String("--trials") &&
          arguments[at + 1].trimmed().toLongLong() > most) {
        arguments[at + 1] = QString::number(most);
      }
    }
    if (!counted) arguments << QStringLiteral("--trials") << QString::number(most);
  }
  const tumblestat::cli::Outcome outcome = tumblestat::cli::RunReport(arguments, separators);
  Check(outcome.exitCode == 0 || outcome.exitCode == tumblestat::cli::kFailure);
  if (outcome.exitCode == 0) {
    Check(outcome.err.empty());
    Check(!outcome.out.empty() || outcome.qtHelp);
  } else {
    Check(outcome.out.empty());
    Check(outcome.err.rfind("tumblestat-report: ", 0) == 0);
    Check(PrintableLine(outcome.err));
  }
  return 0;
}
