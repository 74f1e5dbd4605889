// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/OutcomeTableEdit.h"

#include <QTableWidget>

#include <string>
#include <tuple>

namespace tumblestat {
namespace {

// Reads a two-column grid of results and chances, either into an outcome table or into a running
// sum for display. Both go through Cell and ReadScaledDecimal, work on scaled integers and skip
// blank rows alike. They differ on bad input: ReadOutcomeTable throws at the first bad cell, while
// SumOfChances says so in its text and can run on a half-typed table.
QString Cell(const QTableWidget& table, int row, int column) {
  const QTableWidgetItem* item = table.item(row, column);
  return item ? item->text().trimmed() : QString();
}

constexpr std::int64_t kHundredPercent = 100'000'000;  // 100 with kChanceDecimals

}  // namespace

OutcomeTable ReadOutcomeTable(const QTableWidget& table, char mark) {
  std::string text;
  for (int row = 0; row < table.rowCount(); ++row) {
    const QString result = Cell(table, row, 0), chance = Cell(table, row, 1);
    if (result.isEmpty() && chance.isEmpty()) continue;
    std::string entry;
    for (const auto& [cell, decimals, name] : {std::tuple{result, kOutcomeDecimals, "result"},
                                               std::tuple{chance, kChanceDecimals, "chance"}}) {
      // The cells go in the order result, chance, so with both bad the result is the one named.
      const ScaledDecimal read = ReadScaledDecimal(cell.toStdString(), decimals, mark);
      const std::string where =
          "Row " + std::to_string(row + 1) + ": the " + name + " \"" + cell.toStdString() + "\"";
      switch (read.reading) {
        case ScaledDecimal::Reading::Number:
          break;
        case ScaledDecimal::Reading::TooManyDecimals:
          throw InputError(InputField::Outcomes,
                           where + " has more than " + std::to_string(decimals) + " decimals");
        case ScaledDecimal::Reading::TooLarge:
          throw InputError(InputField::Outcomes, where + " is too large");
        case ScaledDecimal::Reading::NotANumber:
          throw InputError(InputField::Outcomes,
                           where + (cell.isEmpty() ? " is empty" : " is not a number"));
      }
      // The first cell starts the entry and the second follows a colon, so 2 at 40 percent joins
      // as 2:40; commas then part the rows for Parse.
      entry += (entry.empty() ? "" : ":") + ScaledText(read.value, decimals);
    }
    text += (text.empty() ? "" : ",") + entry;
  }
  return OutcomeTable::Parse(text);
}

OutcomeSum SumOfChances(const QTableWidget& table, char mark) {
  std::int64_t sum = 0;
  for (int row = 0; row < table.rowCount(); ++row) {
    const QString chance = Cell(table, row, 1);
    if (chance.isEmpty() && Cell(table, row, 0).isEmpty()) continue;
    const ScaledDecimal read = ReadScaledDecimal(chance.toStdString(), kChanceDecimals, mark);
    // The cap on each chance also keeps the 64-bit sum far from overflow for a table of practical
    // size.
    if (read.reading != ScaledDecimal::Reading::Number || read.value > kHundredPercent) {
      return {QStringLiteral("Sum: not every chance is a number up to 100"), false};
    }
    sum += read.value;
  }
  QString text =
      QStringLiteral("Sum %1%").arg(QString::fromStdString(ScaledText(sum, kChanceDecimals))
                                        .replace(u'.', QChar::fromLatin1(mark)));
  // The comparison is exact: three chances of 33.333333 add up to 99999999 against 100000000, so
  // the sum is shown as not 100%.
  if (sum != kHundredPercent) text += QStringLiteral(", not 100%");
  return {text, sum == kHundredPercent};
}

}  // namespace tumblestat
