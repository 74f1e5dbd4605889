// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tumblestat-report: prints the streak report for the given inputs.
#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/reportcli.h"
#include "platform/core/localeseparators.h"

namespace {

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

// Writes `text` to standard output and makes sure it got there: a full disk
// or a closed stream is a failure, never a quiet success.
bool WriteStandardOutput(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  HoldStandardDescriptors();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("tumblestat-report");
  namespace cli = tumblestat::cli;
  const cli::Outcome outcome =
      cli::RunReport(QCoreApplication::arguments(), tumblestat::SystemSeparators());
  if (outcome.qtHelp) cli::ShowHelpWithQtOptions(QCoreApplication::arguments());
  if (!outcome.err.empty()) std::fputs(outcome.err.c_str(), stderr);
  if (outcome.exitCode == 0 && !WriteStandardOutput(outcome.out)) {
    std::fprintf(stderr, "tumblestat-report: cannot write %s: %s\n", outcome.what.c_str(),
                 std::strerror(errno));
    return cli::kFailure;
  }
  return outcome.exitCode;
}
