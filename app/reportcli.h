// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

#include <string>

#include "stats/math/realtext.h"

// What tumblestat-report does, short of writing to its streams: kept apart
// from main() so that tests and the fuzzer run it in process.
namespace tumblestat::cli {

constexpr int kFailure = 2;

struct Outcome {
  int exitCode = 0;
  std::string out;                  // for standard output, whole
  std::string what = "the report";  // what `out` is, for a failure to write it
  std::string err;                  // for standard error: one line, control characters escaped
  // --help-all: Qt's own help, with its options, is shown instead.
  bool qtHelp = false;
};

// Parses `arguments` (the program's name first), checks every input and
// runs the analysis asked for, in `separators`: named by a subcommand
// ("tumblestat-report drawdown ..."), or by a switch of the older form
// ("--drawdown"; none for the streak report). Bad input fills `err` and
// leaves `out` empty. Options that do not apply, and options given twice,
// are refused rather than ignored.
Outcome RunReport(const QStringList& arguments, const Separators& separators);

// Prints Qt's help with its own options, as --help-all asks (for the
// subcommand `arguments` name, if any), and ends the program: status 0, or
// 2 with one line on standard error where the help could not be written.
// Needs the QCoreApplication.
[[noreturn]] void ShowHelpWithQtOptions(const QStringList& arguments);

// `text` with control characters escaped: C0, DEL, C1 and the bidirectional
// overrides and isolates, which could make a message read other than it is.
std::string Printable(const std::string& text);

}  // namespace tumblestat::cli
