// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

#include "stats/drawdown/tabledrawdown.h"

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tumblestat {

// The outcomes a trader brings, one copy for the windows that take them:
// the table as typed (each row its cells' texts) and the trade list loaded.
// A window edits its own widgets; what one changes reaches the others.
class SharedOutcomes : public QObject {
  Q_OBJECT

 public:
  explicit SharedOutcomes(QObject* parent = nullptr) : QObject(parent) {}
  const std::optional<TableSource>& trades() const { return trades_; }
  void SetTrades(TableSource trades);
  // The trade list loaded last, in this run or an earlier one, read again
  // from its file.
  void RestoreTrades();
  // Empty until a window gives its rows.
  const QList<QStringList>& table() const { return table_; }
  void SetTable(const QList<QStringList>& rows);

 signals:
  void tradesChanged();
  void tableChanged();

 private:
  std::optional<TableSource> trades_;
  QList<QStringList> table_;
};

// A window's widgets for its outcomes, by what they do.
struct OutcomeWidgets {
  QComboBox* choice;
  QWidget *payoffLabel, *payoff;  // the win and loss's payoff, greyed otherwise
  QWidget* tablePane;
  QTableWidget* table;
  QPushButton *addRow, *removeRow;
  QLabel* sum;
  QWidget* tradesPane;
  QPushButton* load;
  QLabel* trades;
  QChartView* histogram;
};

// The Outcomes choice of a window: the win and loss, a table typed with its
// running sum, or a trade list loaded with what it held; kept in step with
// a SharedOutcomes, its own until the window is given one to share.
class OutcomesEditor : public QObject {
  Q_OBJECT

 public:
  enum class Outcomes { WinLoss, Table, TradeList };

  OutcomesEditor(QWidget* window, const OutcomeWidgets& widgets);

  Outcomes Chosen() const;
  void SetChosen(Outcomes outcomes);
  // Shares the table and the trade list with other windows: the shared ones
  // replace this window's where there are any, else this window's become
  // the shared ones.
  void Share(SharedOutcomes& shared);
  const std::optional<TableSource>& Trades() const { return Shared().trades(); }
  // Reads a trade list as Load... does, a refusal in the error box; true
  // when it was read.
  bool LoadTradeList(const QString& fileName);
  // The table typed, or the trade list loaded: throws InputError for a
  // table that cannot be read; nothing when no trade list is loaded.
  std::optional<TableSource> Read() const;
  // The height the editor on show takes under the fields, spacing included:
  // what the window grows by for its charts to keep theirs.
  int PaneHeight() const;
  // The charts' palette changed.
  void ThemeChanged();

  void bbAddOutcomeClick();
  void bbRemoveOutcomeClick();
  void bbLoadTradesClick();

 signals:
  // An input changed: the choice, a cell, a row, the trade list.
  void changed();
  // The choice changed what shows.
  void choiceShown();

 private:
  SharedOutcomes& Shared() const { return shared_ ? *shared_ : *own_; }
  char DecimalMark() const;
  void ShowChoice();
  void ShowSum();
  void ShowTrades();
  void TableEdited();
  void TakeSharedTable();

  QWidget* window_;
  OutcomeWidgets w_;
  SharedOutcomes* own_;
  QPointer<SharedOutcomes> shared_;
  bool filling_ = false;  // the table is being filled from the shared one
};

}  // namespace tumblestat
