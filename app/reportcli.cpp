// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/reportcli.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "stats/analysis/analysis.h"
#include "version/VersionInfo.h"

namespace tumblestat::cli {
namespace {

using analysis::Analyses;
using analysis::Analysis;
using analysis::Format;
using analysis::UsageError;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Switch(std::string_view name) {
  return "--" + std::string(name);
}

// The command line as one analysis sees it.
class ParsedOptions : public analysis::Given {
 public:
  explicit ParsedOptions(const QCommandLineParser& parser) : parser_(parser) {}
  bool IsSet(std::string_view name) const override { return parser_.isSet(Q(name)); }
  std::string Text(std::string_view name) const override {
    return parser_.value(Q(name)).toStdString();
  }

 private:
  const QCommandLineParser& parser_;
};

QCommandLineOption ToQt(const analysis::Option& option) {
  QCommandLineOption qt(Q(option.name), Q(option.help));
  if (!option.valueName.empty()) {
    qt.setValueName(Q(option.valueName));
    if (!option.byDefault.empty() && !option.ValueMayBeLeftOut()) {
      qt.setDefaultValue(Q(option.byDefault));
    }
  }
  return qt;
}

// The arguments with the value of every option that may go without one
// ("--risk-sweep") put in where it was left out, so that the parser, which
// wants a value, sees one.
QStringList WithLeftOutValues(QStringList args, const std::vector<analysis::Option>& options) {
  for (const analysis::Option& option : options) {
    if (!option.ValueMayBeLeftOut()) continue;
    for (qsizetype i = 0; i < args.size(); ++i) {
      const bool bare = args[i] == "--" + Q(option.name);
      if (bare && (i + 1 == args.size() || args[i + 1].startsWith("--"))) {
        args.insert(i + 1, Q(option.byDefault));
      }
    }
  }
  return args;
}

const analysis::Option kFormat{"format", "F",
                               "Output as text (the default), csv or json; csv and json use a "
                               "full stop and full precision.",
                               "text"};

// A needed option, or several of which one will do, as a reader says them:
// "--payoff, --outcomes or --trades".
std::string NeededText(const std::string& needed) {
  std::string text;
  const QStringList choices = Q(needed).split('|');
  for (qsizetype i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
    text += Switch(choices[i].toStdString());
  }
  return text;
}

// Every analysis's options at once, for the older form where a switch
// (--longest, --drawdown) chooses the analysis. An option several analyses
// share is described once, with what it is for in each.
std::vector<analysis::Option> CombinedOptions() {
  std::vector<analysis::Option> combined;
  const Analysis* first = Analyses().front();
  for (const Analysis* analysis : Analyses()) {
    if (analysis != first) {
      std::string help = std::string(analysis->Description());
      if (!analysis->Needed().empty()) {
        help += " Needs";
        for (std::size_t i = 0; i < analysis->Needed().size(); ++i) {
          help += (i == 0 ? " " : " and ") + NeededText(analysis->Needed()[i]);
        }
        help += ".";
      }
      combined.push_back({std::string(analysis->Name()), "", help, ""});
    }
    for (const analysis::Option& option : analysis->Options()) {
      const std::string within = analysis == first ? "" : "With " + Switch(analysis->Name()) + ": ";
      std::string help = option.help;
      if (!within.empty() && !help.empty()) help[0] = static_cast<char>(std::tolower(help[0]));
      auto known = std::find_if(combined.begin(), combined.end(),
                                [&](const analysis::Option& o) { return o.name == option.name; });
      if (known == combined.end()) {
        combined.push_back(option);
        combined.back().help = within + help;
      } else if (known->help.find(help) == std::string::npos) {
        known->help += " " + within + help;
      }
    }
  }
  combined.push_back(kFormat);
  return combined;
}

// The analyses that take `option`, as the older form names them.
std::vector<const Analysis*> Owners(const QString& option) {
  std::vector<const Analysis*> owners;
  for (const Analysis* analysis : Analyses()) {
    for (const analysis::Option& o : analysis->Options()) {
      if (Q(o.name) == option) owners.push_back(analysis);
    }
  }
  return owners;
}

bool Takes(const Analysis& analysis, const QString& option) {
  if (option == "format" || option == "help" || option == "version") return true;
  for (const analysis::Option& o : analysis.Options()) {
    if (Q(o.name) == option) return true;
  }
  return false;
}

// What the analysis cannot do without: "--drawdown needs --risk", or one
// of several: "--drawdown needs --payoff, --outcomes or --trades".
void CheckNeeded(const QCommandLineParser& parser, const Analysis& analysis,
                 const std::string& called) {
  for (const std::string& needed : analysis.Needed()) {
    const QStringList choices = Q(needed).split('|');
    if (std::none_of(choices.begin(), choices.end(),
                     [&](const QString& choice) { return parser.isSet(choice); })) {
      throw UsageError(called + " needs " + NeededText(needed));
    }
  }
}

// The older form's rules, in one place: one switch at most; every option
// given must belong to the analysis chosen, else it is refused with where
// it belongs ("--payoff goes with --drawdown", "--min does not apply to
// --longest"); and what the analysis needs must be there.
const Analysis& ChosenBySwitch(const QCommandLineParser& parser) {
  const Analysis* first = Analyses().front();
  const Analysis* chosen = first;
  for (const Analysis* analysis : Analyses()) {
    if (analysis != first && parser.isSet(Q(analysis->Name()))) chosen = analysis;
  }
  for (const QString& given : parser.optionNames()) {
    for (const Analysis* analysis : Analyses()) {
      if (analysis != chosen && Q(analysis->Name()) == given) {
        throw UsageError(Switch(given.toStdString()) + " does not go with " +
                         Switch(chosen->Name()));
      }
    }
    if (Owners(given).empty() || Takes(*chosen, given)) continue;
    const std::vector<const Analysis*> owners = Owners(given);
    if (owners.front() == first && chosen != first) {
      throw UsageError(Switch(given.toStdString()) + " does not apply to " +
                       Switch(chosen->Name()));
    }
    std::vector<std::string> others;
    for (const Analysis* owner : owners) {
      if (owner != first) others.push_back(Switch(owner->Name()));
    }
    // "--a", "--a or --b", "--a, --b or --c"
    std::string where;
    for (std::size_t i = 0; i < others.size(); ++i) {
      where += (i == 0 ? "" : i + 1 == others.size() ? " or " : ", ") + others[i];
    }
    throw UsageError(Switch(given.toStdString()) + " goes with " + where);
  }
  CheckNeeded(parser, *chosen, Switch(chosen->Name()));
  return *chosen;
}

// The parser for one analysis (a subcommand), or for every analysis at
// once (the older form, `analysis` null).
std::vector<analysis::Option> OptionsOf(const Analysis* analysis) {
  if (!analysis) return CombinedOptions();
  std::vector<analysis::Option> options = analysis->Options();
  options.push_back(kFormat);
  return options;
}

void AddOptions(QCommandLineParser& parser, const Analysis* analysis) {
  parser.addHelpOption();
  parser.addVersionOption();
  if (analysis) {
    parser.setApplicationDescription(Q(analysis->Description()));
  } else {
    QString description = QStringLiteral(
        "Expected losing runs and the chance of at least one, for run lengths min to max;\n"
        "or, with --longest, the distribution of the longest losing run;\n"
        "or, with --drawdown, the exact distribution of the maximum drawdown for a payoff\n"
        "ratio and a position size, and the chance of a loss limit;\n"
        "or, with --challenge, the exact chance of reaching a profit target before a loss\n"
        "limit.\n\n"
        "Each is also a subcommand with options of its own:");
    for (const Analysis* a : Analyses()) description += " " + Q(a->Name());
    description += QStringLiteral(" (tumblestat-report NAME --help).");
    parser.setApplicationDescription(description);
  }
  for (const analysis::Option& option : OptionsOf(analysis)) parser.addOption(ToQt(option));
}

Format FormatOption(const QCommandLineParser& parser) {
  const QString name = parser.value("format");
  if (name == "text") return Format::Text;
  if (name == "csv") return Format::Csv;
  if (name == "json") return Format::Json;
  throw UsageError("--format: '" + name.toStdString() + "' is not one of text, csv, json");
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

// The subcommand named by the first argument, if it names one.
const Analysis* Subcommand(const QStringList& arguments) {
  if (arguments.size() < 2) return nullptr;
  return analysis::Find(arguments[1].toStdString());
}

}  // namespace

Outcome RunReport(const QStringList& arguments, const Separators& separators) {
  const Analysis* subcommand = Subcommand(arguments);
  QStringList args = arguments;
  if (subcommand) args.removeAt(1);
  args = WithLeftOutValues(args, OptionsOf(subcommand));
  QCommandLineParser parser;
  AddOptions(parser, subcommand);
  try {
    if (!parser.parse(args)) throw UsageError(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty()) {
      throw UsageError("unexpected argument '" +
                       parser.positionalArguments().first().toStdString() + "'");
    }
    QStringList seen;
    for (const QString& name : parser.optionNames()) {
      if (seen.contains(name))
        throw UsageError("--" + name.toStdString() + " is given more than once");
      seen << name;
    }
    if (parser.isSet("help-all")) {
      Outcome qtHelp;
      qtHelp.qtHelp = true;
      return qtHelp;
    }
    if (parser.isSet("help")) {
      QString help = parser.helpText();
      if (subcommand) help.replace("[options]", Q(subcommand->Name()) + " [options]");
      return Printed(help.toStdString(), "the help text");
    }
    if (parser.isSet("version")) return Printed(VersionLine(), "the version");
    // Everything is checked and computed before anything is printed, so bad
    // input leaves standard output empty.
    const Format format = FormatOption(parser);
    if (subcommand) CheckNeeded(parser, *subcommand, std::string(subcommand->Name()));
    const Analysis& chosen = subcommand ? *subcommand : ChosenBySwitch(parser);
    return Printed(chosen.Run(ParsedOptions(parser), format, separators));
  } catch (const std::exception& error) {
    Outcome failed;
    failed.exitCode = kFailure;
    failed.err = "tumblestat-report: " + Printable(error.what()) + "\n";
    return failed;
  }
}

void ShowHelpWithQtOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  AddOptions(parser, Subcommand(arguments));
  // Qt prints the help and ends the program; a write that failed on the
  // way is a failure, as for any other output. The whole text is held
  // until the end, so that the write that fails is ours and says why.
  static char held[1 << 16];
  std::setvbuf(stdout, held, _IOFBF, sizeof held);
  std::atexit([] {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "tumblestat-report: cannot write the help text%s%s\n", errno ? ": " : "",
                   errno ? std::strerror(errno) : "");
      std::_Exit(kFailure);
    }
  });
  QStringList args = arguments;
  if (Subcommand(arguments)) args.removeAt(1);
  parser.process(args);  // shows the help and exits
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
