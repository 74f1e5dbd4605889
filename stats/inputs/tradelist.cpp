// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/inputs/tradelist.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "stats/inputs/numparse.h"

namespace tumblestat {
namespace {

[[noreturn]] void Refuse(int line, const std::string& why) {
  throw InputError(InputField::Outcomes,
                   (line > 0 ? "Line " + std::to_string(line) + ": " : std::string()) + why);
}

// Blanks and quote marks come off both ends in any mix, whether or not the quotes pair up, so
// `"1.5" ` gives 1.5. The result points into `text`, which must outlive it.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A line's fields: split at semicolons where it has any, else at commas
// and tabs, else at blanks.
std::vector<std::string_view> Fields(std::string_view line, bool& semicolons) {
  // Decided anew for each line and handed back, because Number needs it too: in "1,5;2" the comma
  // belongs to the number, in "1,5" it parts two fields.
  semicolons = line.find(';') != std::string_view::npos;
  const std::string_view separators = semicolons                               ? ";"
                                      : line.find_first_of(",\t") != line.npos ? ",\t"
                                                                               : " ";
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find_first_of(separators, start);
    fields.push_back(Trimmed(line.substr(start, end == line.npos ? line.npos : end - start)));
    if (end == line.npos) break;
    start = end + 1;
  }
  // Two blanks in a row leave an empty field between them, which would shift the columns after it.
  // With the other separators an empty field is a real, empty column and stays: "a,,b" has three.
  if (separators == " ") std::erase(fields, std::string_view());
  return fields;
}

// With `decimalComma` the comma is tried first and the full stop second, so "1,5" and "1.5" both
// read as 1.5 on a line split at semicolons.
std::optional<long double> Number(std::string_view field, bool decimalComma) {
  if (decimalComma) {
    if (auto value = ParseReal(field, ",")) return value;
  }
  return ParseReal(field, ".");
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

}  // namespace

TradeList ReadTradeList(std::istream& in) {
  std::string line;
  int number = 0;
  // Set once, by the header or the first data line, and then used for every later line.
  std::optional<std::size_t> column;  // the column read
  bool money = false;
  std::vector<long double> values;
  std::vector<int> lines;
  while (std::getline(in, line)) {
    ++number;
    // getline takes off the line feed alone, so a file with CR LF line ends leaves the carriage
    // return here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Left in place, the mark would stick to the first field, and a header "r" there would not be
    // recognised.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a byte-order mark
    // Blank lines are skipped after they are counted, so the numbers in messages match the file.
    if (Trimmed(line).empty()) continue;
    bool semicolons = false;
    const std::vector<std::string_view> fields = Fields(line, semicolons);
    if (!column) {
      // The first line: a header naming r or pnl, or the first data line.
      for (std::size_t i = 0; i < fields.size() && !column; ++i) {
        // The whole field must match, in upper or lower case; the leftmost match wins, so "pnl,r"
        // reads the money column.
        const std::string name = Lowered(fields[i]);
        if (name == "r" || name == "pnl") {
          column = i;
          money = name == "pnl";
        }
      }
      if (column) continue;
      // Without a header, the leftmost field that reads as a number picks the column, and this
      // same line goes on below as the first trade. `money` stays false, so the values count as R.
      for (std::size_t i = 0; i < fields.size() && !column; ++i) {
        if (Number(fields[i], semicolons)) column = i;
      }
      if (!column) Refuse(number, "no column named r or pnl, and no number");
    }
    if (*column >= fields.size()) Refuse(number, "no value in the column read");
    const std::optional<long double> value = Number(fields[*column], semicolons);
    if (!value) {
      Refuse(number, "\"" + std::string(fields[*column]) + "\" is not a number");
    }
    // ParseReal turns a number that is too large into infinity, which would spoil the mean loss
    // below.
    if (!std::isfinite(*value)) Refuse(number, "the value is not finite");
    values.push_back(*value);
    // Runs parallel to `values`, so that a result refused after scaling can still name its line.
    lines.push_back(number);
  }
  // The loop ends in the same way at the end of the file and at a read error; without this a list
  // cut short would pass as whole.
  if (in.bad()) Refuse(0, "The file could not be read to its end");
  if (static_cast<int>(values.size()) < kFewestTrades) {
    Refuse(0, "A trade list needs at least " + std::to_string(kFewestTrades) + " trades; it has " +
                  std::to_string(values.size()));
  }

  std::optional<long double> oneR;
  // Money becomes R by dividing by the mean loss: -50, -150 and 300 make one R 100, and the
  // results -0.5, -1.5 and 3. The check for no loss has to come before the division.
  if (money) {
    long double lost = 0;
    int losses = 0;
    for (const long double v : values) {
      if (v < 0) {
        lost -= v;
        ++losses;
      }
    }
    if (losses == 0) Refuse(0, "The trade list has no losing trade");
    oneR = lost / losses;
    for (long double& v : values) v /= *oneR;
  }
  std::vector<std::int64_t> results;
  int wins = 0, losses = 0;
  long double won = 0, lost = 0, largestLoss = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Rounded in hundredths of an R, halves away from zero: 1.234 R gives 123, then 12300 in units
    // of 1 / kOutcomeUnit R.
    const long double r = std::round(values[i] * (kOutcomeUnit / kTradeRounding));
    // Tested while still floating point, since converting a value too large for the integer type
    // is undefined. The limit applies after rounding: 100.004 R passes as 100, 100.006 R is
    // refused.
    if (std::fabs(r) * kTradeRounding > OutcomeLimits::kLargestR) {
      Refuse(lines[i], "a result beyond -100 to 100 R");
    }
    const auto rounded = static_cast<std::int64_t>(r) * kTradeRounding;
    results.push_back(rounded);
    const long double inR = static_cast<long double>(rounded) / kOutcomeUnit;
    // Wins and losses go by the rounded result, so the figures agree with the outcome table. A
    // trade of -0.004 R becomes 0 and is neither, though it still counts in `trades` and so lowers
    // `winShare`.
    if (rounded > 0) {
      ++wins;
      won += inR;
    } else if (rounded < 0) {
      ++losses;
      lost -= inR;
      largestLoss = std::max(largestLoss, -inR);
    }
  }
  // Needed again for an `r` column, which skips the check above, and whose small losses may all
  // have rounded to 0; `meanLoss` divides by this count.
  if (losses == 0) Refuse(0, "The trade list has no losing trade");
  const auto trades = static_cast<int>(values.size());
  return {.outcomes = OutcomeTable::FromResults(results),
          .trades = trades,
          .winShare = static_cast<long double>(wins) / trades,
          .meanWin = wins > 0 ? won / wins : 0,
          .meanLoss = lost / losses,
          .largestLoss = largestLoss,
          .oneR = oneR};
}

TradeList ReadTradeListFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Refuse(0, "Cannot read " + path + ": " + std::strerror(errno));
  // Read whole, up to a size no journal comes near, so that a device or a
  // pipe that never ends (/dev/zero) is refused rather than read forever.
  // In pieces: a journal of a few kilobytes takes a few kilobytes.
  std::string text;
  std::array<char, std::size_t{1} << 16> piece;
  while (in) {
    // The last read usually comes up short and sets the fail state, yet gcount still tells how
    // much arrived, so the piece is appended before the loop tests the stream again.
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    // Checked after each piece, so the text held goes past the limit by at most one piece.
    if (text.size() > kMostTradeListBytes) {
      Refuse(0, path + " is larger than " + std::to_string(kMostTradeListBytes >> 20) +
                    " MB: not a trade list");
    }
  }
  // A normal end of file also stops the loop, but sets no bad state; this catches a real read
  // error.
  if (in.bad()) Refuse(0, "Cannot read " + path + ": " + std::strerror(errno));
  std::istringstream parsed(text);
  return ReadTradeList(parsed);
}

}  // namespace tumblestat
