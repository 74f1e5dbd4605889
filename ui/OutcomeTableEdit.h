// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include "stats/inputs/outcomes.h"

class QTableWidget;

// An outcome table typed into a two-column table widget: results in R in
// the first column, chances in percent in the second, a row an outcome.
namespace tumblestat {

// The outcomes typed, with `mark` accepted as a decimal mark beside the
// full stop; rows left wholly blank are skipped. Throws InputError
// (field Outcomes) naming the row of a cell that is not a number, and the
// outcome for the rest (OutcomeTable::Parse).
OutcomeTable ReadOutcomeTable(const QTableWidget& table, char mark);

// "Sum 100%", "Sum 98%, not 100%", or that a chance is not a number; and
// whether it is the 100 it must be.
struct OutcomeSum {
  QString text;
  bool whole = false;
};
OutcomeSum SumOfChances(const QTableWidget& table, char mark);

}  // namespace tumblestat
