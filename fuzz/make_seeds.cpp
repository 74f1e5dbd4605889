// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the seed corpus of each fuzz target: version data in ELF and PE
// files made here, and a few numbers and lines of text.
//   make_seeds DIRECTORY
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "tests/support/exefixtures.h"
#include "version/versiondata.h"

namespace {

using fixtures::Bytes;

// Makes DIR and missing parents, then writes one seed there, replacing a file of the same name.
// The result of mkpath is not looked at, since a directory that could not be made shows up as a
// failed open just below. Any failure ends the program with status 1, so later seeds are not
// written.
void Write(const QString& dir, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(dir);
  QFile file(dir + "/" + name);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
}

// Copies by explicit length, so NUL bytes inside the block are kept.
QByteArray Of(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Builds the version data shared by three seeds: main wraps it as ELF and as PE, and also writes
// it bare.
Bytes VersionBlock() {
  using namespace tumblestat::versiondata;
  VersionData data;
  data.fixed.fileVersion = 0x0001000000000002;
  data.tables.push_back(StringTable{"0C0904E4",
                                    {{"CompanyName", "www.tumblestat.example"},
                                     {"FileDescription", ""},
                                     {"FileVersion", "1.0.0.2"},
                                     {"LegalTrademarks", ""},
                                     {"ProductName", "Tumblestat \u00a9"}}});
  // The same pair as the table's key: 0C09 and 04E4 joined in hex give 0C0904E4. Change both
  // together.
  data.translations.emplace_back(0x0C09, 0x04E4);
  return Serialize(data);
}

// Packs a number and its format into 12 bytes: ten of value, then notation in bit 0 of byte 10
// with the decimals above it, then precision less one. For 99.95 with notation 0, 2 decimals and
// precision 18, the last two bytes are 4 and 17. Notation must be 0 or 1, or it would run into the
// decimals.
QByteArray Real(long double value, int notation, int decimals, int precision) {
  QByteArray bytes(12, '\0');
  // Only the ten bytes of the 80-bit format carry the value; the rest of a long double is padding,
  // whose content could differ from run to run.
  std::memcpy(bytes.data(), &value, 10);
  bytes[10] = static_cast<char>(notation | decimals << 1);
  bytes[11] = static_cast<char>(precision - 1);
  return bytes;
}

// The size counts 16-bit units, hence twice as many bytes, in the machine's byte order and without
// a terminator.
QByteArray Utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const Bytes block = VersionBlock();
  Write(root + "/version_file", "elf", Of(fixtures::Elf(block)));
  Write(root + "/version_file", "pe", Of(fixtures::Pe(block)));
  Write(root + "/version_query", "block", Of(block));

  // Each entry is one leading byte, then the text. The literals are split because a hex escape
  // swallows every hex digit after it: "\x0050.0" would start with the single escape \x0050.
  const char* numbers[] = {
      "\x00"
      "50.0",
      "\x01"
      "12,25",
      "\x00"
      " -1.5e-3 ",
      "\x00"
      "2147483647",
      "\x02"
      "3\xd9\xab"
      "5",
      "\x00"
      "1e5000"};
  int n = 0;
  // The leading byte may be NUL, so the length is measured from the second byte and one is added:
  // "50.0" gives 5 bytes.
  for (const char* number : numbers) {
    Write(root + "/numparse", QString("number%1").arg(n++),
          QByteArray(number, static_cast<qsizetype>(1 + std::strlen(number + 1))));
  }

  Write(root + "/realtext", "percent", Real(99.95L, 0, 2, 18));
  Write(root + "/realtext", "grouped", Real(1234567.0L, 1, 0, 18));
  Write(root + "/realtext", "huge", Real(1.5e300L, 0, 1, 15));
  // At two decimals -0.004 rounds to zero, which tests the sign of a vanishing negative.
  Write(root + "/realtext", "tiny", Real(-0.004L, 0, 2, 18));

  Write(
      root + "/rtfwriter", "report",
      Utf16("Tumblestat\n\nExp # of LS of length   5 is 156  Prob of one or more LS is  100.00%"));
  // Braces and backslash are RTF's own syntax, and U+1F600 takes two UTF-16 units.
  Write(root + "/rtfwriter", "awkward", Utf16("{braces}\\ and\ttab\n\u00a9 \U0001F600 \u202f"));

  // Outcomes: a byte choosing a table (even) or a trade list (odd), a byte
  // shaping the drawdown checked, then the text.
  const auto outcomes = [](char kind, char shape, const char* text) {
    QByteArray bytes;
    bytes += kind;
    bytes += shape;
    return bytes + text;
  };
  Write(root + "/outcomes", "table", outcomes(0, 0x35, "2:28,0.2:20,-1:52"));
  // The rounded thirds still total exactly 100: twice 33.333333 plus 33.333334.
  Write(root + "/outcomes", "thirds", outcomes(0, 0x21, "1:33.333333,-1:33.333333,0:33.333334"));
  Write(root + "/outcomes", "csv",
        outcomes(1, 0x47, "date,r\n1,2\n2,-1\n3,0.5\n4,-1\n5,2\n6,-0.5\n7,1\n8,-1\n9,3\n10,-2\n"));
  Write(root + "/outcomes", "semicolons",
        outcomes(1, 0x13,
                 "Datum;pnl\r\n1;120,5\r\n2;-80\r\n3;-40,25\r\n4;10\r\n5;0\r\n6;-100\r\n"
                 "7;300\r\n8;-20\r\n9;15\r\n10;-5\r\n"));

  // Argument vectors: a locale byte, then arguments separated by NUL bytes.
  const auto arguments = [](char locale, std::initializer_list<const char*> list) {
    QByteArray bytes(1, locale);
    for (const char* argument : list) bytes += QByteArray(argument) + '\0';
    // Drops the last separator, which would otherwise read as an extra empty argument. The list
    // must not be empty, or this would remove the locale byte instead.
    bytes.chop(1);
    return bytes;
  };
  // Challenges: the count of outcomes, their weights, their results in
  // quarter R (24 is 0), then trials, risk, target, loss, rule, daily loss
  // and trials a day.
  Write(root + "/challenge", "static",
        QByteArray("\x00\x01\x01\x20\x14\x27\x01\x0d\x09\x00\x00\x00\x00", 13));
  Write(root + "/challenge", "trailing-daily",
        QByteArray("\x01\x02\x01\x03\x20\x19\x14\x1f\x01\x13\x09\x01\x07\x02\x00", 15));
  const QString cli = root + "/report_cli";
  Write(cli, "report",
        arguments(0, {"--win", "45", "--trials", "500", "--min", "3", "--max", "9"}));
  Write(cli, "longest",
        arguments(
            0, {"--longest", "--win", "0.5", "--trials", "300", "--risk", "1", "--format", "csv"}));
  // Seeds written with decimal commas pass locale byte 1.
  Write(cli, "comma", arguments(1, {"--win=45,5", "--trials", " 100 ", "--format", "json"}));
  // Two conflicts at once: a minimum above the maximum, and a repeated option.
  Write(cli, "refused", arguments(0, {"--min", "20", "--max", "5", "--win", "1", "--win", "2"}));
  // A right-to-left override and a terminal's clear-screen sequence inside a value. The literal is
  // split so that the 5 does not join the \xae escape.
  Write(cli, "controls",
        arguments(0, {"--win",
                      "\xe2\x80\xae"
                      "5\x1b[2J",
                      "--bogus", "-h"}));
  Write(cli, "help", arguments(0, {"--help-all"}));
  Write(cli, "drawdown",
        arguments(0, {"--drawdown", "--win", "45", "--trials", "200", "--payoff", "1.5", "--risk",
                      "1", "--sizing", "fixed", "--format", "json"}));
  // With a 20 % share of the balance at risk, two losses leave 0.8 * 0.8 = 0.64, a drawdown of
  // exactly the 36 % limit, and a win at payoff 1.25 exactly undoes a loss: 0.8 * 1.25 = 1.
  Write(cli, "drawdown-ties",
        arguments(1, {"--drawdown", "--trials", "40", "--payoff", "1,25", "--risk", "20", "--limit",
                      "36"}));
  Write(cli, "challenge", arguments(0, {"challenge", "--outcomes", "2:28,0.2:20,-1:52",
                                        "--risk",    "1",          "--target",
                                        "10",        "--max-loss", "5",
                                        "--rule",    "trailing",   "--daily-loss",
                                        "2",         "--per-day",  "3",
                                        "--trials",  "10",         "--fee",
                                        "100",       "--format",   "json"}));
  Write(cli, "challenge-static",
        arguments(1, {"--challenge", "--win", "50", "--payoff", "2", "--risk", "1,5", "--target",
                      "6", "--max-loss", "3", "--trials", "8"}));
  // Found by the fuzzer: a negative zero win percentage.
  Write(cli, "drawdown-minus-zero",
        arguments(0, {"--drawdown", "--win", "-0", "--payoff", "1.5", "--risk", "1", "--sizing",
                      "fixed", "--format", "json"}));
  // The quantity solved for is left out: no --risk here, no --win in the next seed.
  Write(cli, "solve-risk",
        arguments(0, {"drawdown", "--win", "55", "--payoff", "2", "--trials", "30", "--limit", "20",
                      "--max-chance", "5", "--solve", "risk", "--format", "json"}));
  Write(cli, "solve-win",
        arguments(1, {"--drawdown", "--payoff", "1,5", "--trials", "20", "--risk", "2",
                      "--max-chance", "10", "--chance-of", "loss", "--solve", "win"}));
  Write(cli, "solve-share-table",
        arguments(0, {"drawdown", "--outcomes", "2:28,0.2:20,-1:52", "--trials", "25", "--limit",
                      "15", "--max-chance", "10", "--solve", "risk", "--format", "csv"}));
  Write(
      cli, "challenge-account",
      arguments(1, {"challenge", "--win", "50", "--payoff", "2", "--risk", "1", "--target", "6",
                    "--max-loss", "3", "--trials", "8", "--fee", "99,5", "--account", "25000,5"}));
  Write(cli, "risk-sweep",
        arguments(0, {"challenge", "--win", "50", "--payoff", "2", "--target", "6", "--max-loss",
                      "3", "--trials", "8", "--risk-sweep", "1:2:0.5", "--format", "csv"}));
  // Reached only when every seed was written, since Write exits at the first failure.
  return 0;
}
