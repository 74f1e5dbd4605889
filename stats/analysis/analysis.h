// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "stats/drawdown/tabledrawdown.h"
#include "stats/inputs/inputs.h"
#include "stats/math/realtext.h"

// One analysis of a series, as the command line and other callers list
// them: its options, and from the options as typed its figures as text,
// CSV or JSON. The command line reaches every analysis through this
// interface and the list Analyses(), never by its name; adding one is a
// class in this folder and a line in that list.
namespace tumblestat::analysis {

// Options that do not fit together, or text that is not a number: one line
// for the user, naming the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Format { Text, Csv, Json };

// A command-line option: --name <valueName>, or a switch where valueName is
// empty; shown with `help`, and `byDefault` when not given. A valueName in
// brackets ("[LO:HI:STEP]") is a value that may be left out: the option is
// then given `byDefault`, and is not set at all when not given.
struct Option {
  std::string name;
  std::string valueName;
  std::string help;
  std::string byDefault;
  bool ValueMayBeLeftOut() const { return valueName.starts_with('['); }
};

// The options as the command line gave them, typed text and all.
class Given {
 public:
  virtual ~Given() = default;
  virtual bool IsSet(std::string_view name) const = 0;
  // The text as typed, or the option's default where it was not given.
  virtual std::string Text(std::string_view name) const = 0;
};

class Analysis {
 public:
  virtual ~Analysis() = default;
  // The subcommand ("longest"), and the switch of the older form
  // ("--longest"); the first analysis is the one with no switch.
  virtual std::string_view Name() const = 0;
  // What it gives, a sentence for the help.
  virtual std::string_view Description() const = 0;
  // Every option it takes but --format.
  virtual std::vector<Option> Options() const = 0;
  // Options it needs and the older form names after its switch ("--drawdown
  // needs --risk"); "payoff|outcomes|trades" where any one of them will do.
  virtual std::vector<std::string> Needed() const { return {}; }
  // Refuses what does not fit together among its own options, reads and
  // checks them, computes and formats. Throws UsageError or InputError.
  virtual std::string Run(const Given& given, Format format, const Separators& separators,
                          std::stop_token stop = {}) const = 0;
};

// Every analysis, the streak report first.
const std::vector<const Analysis*>& Analyses();
const Analysis* Find(std::string_view name);

// --win and --trials, which every analysis of a series takes.
std::vector<Option> SeriesOptions();
TrialSeries SeriesOf(const Given& given, const Separators& separators);

// What several analyses share in reading their options.
//  - A real number in the locale, or with a full stop where that cannot be
//    misread; the text as typed is kept for messages.
GivenNumber RealOption(const Given& given, std::string_view name, const Separators& separators);
//  - A whole number in the 32-bit range.
long double WholeOption(const Given& given, std::string_view name);
//  - One of `choices`, each named as the user types it.
std::string ChoiceOption(const Given& given, std::string_view name,
                         const std::vector<std::string>& choices);
//  - Text lines as the command line prints them, each ended.
std::string Lines(const std::vector<std::string>& lines);
//  - Refuses an option that is given: "--name why".
void Refuse(const Given& given, std::string_view name, const std::string& why);
//  - A trader's own outcomes, --outcomes typed or --trades read, refusing
//    --win and --payoff beside either and the two together.
TableSource OutcomesOption(const Given& given);

}  // namespace tumblestat::analysis
