// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/OutcomesEditor.h"

#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableWidget>

#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "stats/text/drawdowntext.h"
#include "ui/ChartTheme.h"
#include "ui/DrawdownCharts.h"
#include "ui/OutcomeTableEdit.h"
#include "ui/Remembered.h"

namespace tumblestat {
namespace {

// Keeps a window's outcome widgets in step with a SharedOutcomes, which holds the typed rows and
// the loaded trade list. A cell edit goes through TableEdited to SetTable, whose signal makes the
// sharing editors refill where their rows differ; a loaded list goes through SetTrades to
// ShowTrades. Until Share is called the editor works on its own copy, afterwards on the shared
// one. Windows listen to changed and then call Read for the outcomes chosen.
QList<QStringList> RowsOf(const QTableWidget& table) {
  QList<QStringList> rows;
  for (int row = 0; row < table.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column) {
      const QTableWidgetItem* item = table.item(row, column);
      cells << (item ? item->text() : QString());
    }
    rows << cells;
  }
  return rows;
}

// The trade list last loaded, by its file's path.
const QString kTradeListKey = QStringLiteral("Outcomes/tradeList");

// A trade list file as the windows take it. Throws InputError.
TableSource ReadTrades(const QString& fileName) {
  TradeList read = ReadTradeListFile(fileName.toStdString());
  // The filled second member marks this source as a trade list; ShowTrades tests it, and Read
  // leaves it empty for a typed table.
  return TableSource{read.outcomes, read, QFileInfo(fileName).fileName().toStdString()};
}

}  // namespace

void SharedOutcomes::SetTrades(TableSource trades) {
  // Stored before the signal, since the listeners read the list back through trades().
  trades_ = std::move(trades);
  emit tradesChanged();
}

void SharedOutcomes::RestoreTrades() {
  // Read again from its file, which may have grown since; where it is gone
  // or no longer reads, nothing is loaded and Load... says why when asked.
  const QString kept = Remembered().value(kTradeListKey).toString();
  if (kept.isEmpty() || !QFileInfo(kept).isFile()) return;
  try {
    SetTrades(ReadTrades(kept));
  } catch (const std::exception&) {
    // A list that no longer reads is simply not loaded: the windows start
    // as they would without one.
  }
}

void SharedOutcomes::SetTable(const QList<QStringList>& rows) {
  // Rows that are the same send no signal, so the windows are not recomputed for nothing.
  if (rows == table_) return;
  table_ = rows;
  emit tableChanged();
}

// The choice list must already hold its three entries in the order tagged here, because Chosen and
// SetChosen go by these tags. The editor belongs to the window and its own copy to the editor, so
// Qt deletes both.
OutcomesEditor::OutcomesEditor(QWidget* window, const OutcomeWidgets& widgets)
    : QObject(window), window_(window), w_(widgets), own_(new SharedOutcomes(this)) {
  // Lists are named by their items' data, not by their places.
  w_.choice->setItemData(0, static_cast<int>(Outcomes::WinLoss));
  w_.choice->setItemData(1, static_cast<int>(Outcomes::Table));
  w_.choice->setItemData(2, static_cast<int>(Outcomes::TradeList));
  ApplyChartTheme(*w_.histogram->chart(), window_->palette());
  w_.histogram->setRenderHint(QPainter::Antialiasing);
  w_.histogram->chart()->setMargins(QMargins(0, 0, 0, 0));
  // Wraps a handler so that an exception ends in RunGuarded and does not pass through Qt's signal
  // delivery.
  const auto guarded = [this](void (OutcomesEditor::*handler)()) {
    return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  connect(w_.choice, &QComboBox::currentIndexChanged, this, [this] {
    ShowChoice();
    emit changed();
  });
  connect(w_.table, &QTableWidget::itemChanged, this, guarded(&OutcomesEditor::TableEdited));
  connect(w_.addRow, &QPushButton::clicked, this, guarded(&OutcomesEditor::bbAddOutcomeClick));
  connect(w_.removeRow, &QPushButton::clicked, this,
          guarded(&OutcomesEditor::bbRemoveOutcomeClick));
  connect(w_.load, &QPushButton::clicked, this, guarded(&OutcomesEditor::bbLoadTradesClick));
  // No changed() here: while nothing is shared, LoadTradeList emits it itself.
  connect(own_, &SharedOutcomes::tradesChanged, this, &OutcomesEditor::ShowTrades);
  ShowChoice();
}

OutcomesEditor::Outcomes OutcomesEditor::Chosen() const {
  // With no entry selected the data is invalid and reads as 0, which is WinLoss.
  return static_cast<Outcomes>(w_.choice->currentData().toInt());
}

void OutcomesEditor::SetChosen(Outcomes outcomes) {
  w_.choice->setCurrentIndex(w_.choice->findData(static_cast<int>(outcomes)));
}

void OutcomesEditor::Share(SharedOutcomes& shared) {
  if (&shared == shared_) return;
  // A list loaded in this window comes before the remembered file, and a list already shared
  // before both.
  if (!shared.trades() && own_->trades()) shared.SetTrades(*own_->trades());
  // The first window to share reads the list kept from an earlier run.
  if (!shared.trades()) shared.RestoreTrades();
  if (shared.table().isEmpty()) shared.SetTable(RowsOf(*w_.table));
  shared_ = &shared;
  // From here Shared() answers with the shared copy, so signals of the old one no longer matter.
  disconnect(own_, nullptr, this, nullptr);
  connect(&shared, &SharedOutcomes::tradesChanged, this, [this] {
    RunGuarded([this] {
      ShowTrades();
      emit changed();
    });
  });
  connect(&shared, &SharedOutcomes::tableChanged, this,
          [this] { RunGuarded([this] { TakeSharedTable(); }); });
  // Whatever was set above was signalled before the connections existed, so the widgets are
  // brought up to date by hand.
  TakeSharedTable();
  ShowTrades();
}

void OutcomesEditor::TakeSharedTable() {
  const QList<QStringList>& rows = Shared().table();
  // The window where the edit was made already holds these rows; stopping here ends the round trip
  // and leaves its cells alone.
  if (rows == RowsOf(*w_.table)) return;
  // Filling cells fires itemChanged. Without the flag TableEdited would store a half-filled table,
  // overwriting the very list that rows refers to.
  filling_ = true;
  w_.table->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < w_.table->columnCount(); ++column) {
      w_.table->setItem(row, column, new QTableWidgetItem(rows[row].value(column)));
    }
  }
  filling_ = false;
  ShowSum();
  emit changed();
}

void OutcomesEditor::TableEdited() {
  if (filling_) return;
  Shared().SetTable(RowsOf(*w_.table));
  ShowSum();
  emit changed();
}

char OutcomesEditor::DecimalMark() const {
  return SeparatorsOf(window_->locale()).decimal.front();
}

// The payoff field serves the win and loss only; the table's editor and
// the trade list's reading show only when chosen.
void OutcomesEditor::ShowChoice() {
  const Outcomes chosen = Chosen();
  w_.payoff->setEnabled(chosen == Outcomes::WinLoss);
  w_.payoffLabel->setEnabled(chosen == Outcomes::WinLoss);
  w_.tablePane->setVisible(chosen == Outcomes::Table);
  w_.tradesPane->setVisible(chosen == Outcomes::TradeList);
  ShowSum();
  emit choiceShown();
}

int OutcomesEditor::PaneHeight() const {
  const Outcomes chosen = Chosen();
  if (chosen == Outcomes::WinLoss) return 0;
  // Uses the pane's minimum hint, not its present height, which may be stale before layout. A hint
  // of 160 with a spacing of 6 gives 166.
  const QWidget* pane = chosen == Outcomes::Table ? w_.tablePane : w_.tradesPane;
  return pane->minimumSizeHint().height() + window_->layout()->spacing();
}

void OutcomesEditor::ShowSum() {
  const OutcomeSum sum = SumOfChances(*w_.table, DecimalMark());
  w_.sum->setText(sum.text);
  w_.sum->setStyleSheet(sum.whole ? QString() : QStringLiteral("color: #d02020"));
}

void OutcomesEditor::bbAddOutcomeClick() {
  const int row = w_.table->rowCount();
  w_.table->insertRow(row);
  w_.table->setCurrentCell(row, 0);
  w_.table->editItem(w_.table->item(row, 0));
  // Inserting a row fires no itemChanged, so the new row count is passed on here.
  TableEdited();
}

void OutcomesEditor::bbRemoveOutcomeClick() {
  const int row = w_.table->currentRow();
  // The current row is -1 when no cell is current.
  if (row < 0) return;
  w_.table->removeRow(row);
  TableEdited();
}

bool OutcomesEditor::LoadTradeList(const QString& fileName) {
  // Read into a local first, so a refused file leaves the list loaded before in place.
  std::optional<TableSource> source;
  try {
    source = ReadTrades(fileName);
  } catch (const InputError& problem) {
    ShowDefaultErrorBox(QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(),
                                                     QString::fromUtf8(problem.what())),
                        window_);
    return false;
  }
  Shared().SetTrades(std::move(*source));
  // Kept as an absolute path, so a later run started from another folder still finds it, and only
  // after the file was read.
  Remembered().setValue(kTradeListKey, QFileInfo(fileName).absoluteFilePath());
  // When shared, the tradesChanged handler has already emitted changed(); a second one would
  // recompute twice.
  if (!shared_) emit changed();
  return true;
}

void OutcomesEditor::bbLoadTradesClick() {
  const QString fileName = QFileDialog::getOpenFileName(
      window_, QStringLiteral("Load Trade List"), RememberedFolder(QStringLiteral("trades")),
      QStringLiteral("Trade lists (*.csv *.txt);;All files (*)"));
  if (fileName.isEmpty()) return;
  if (LoadTradeList(fileName)) RememberFolder(QStringLiteral("trades"), fileName);
}

void OutcomesEditor::ShowTrades() {
  const std::optional<TableSource>& trades = Trades();
  if (!trades || !trades->trades) return;
  const Separators separators = SeparatorsOf(window_->locale());
  // The three texts are put in by one arg call, so a percent sign and digit in a file name is not
  // taken for a placeholder.
  w_.trades->setText(QStringLiteral("%1: %2 trades\n%3")
                         .arg(QString::fromStdString(trades->fileName),
                              window_->locale().toString(trades->trades->trades),
                              QString::fromStdString(TradeListText(*trades->trades, separators))
                                  .replace(QStringLiteral("; "), QStringLiteral("\n"))));
  FillTradeHistogram(*w_.histogram->chart(), trades->table);
}

std::optional<TableSource> OutcomesEditor::Read() const {
  // Any other choice reads the typed table, the win and loss included, so callers need to look at
  // Chosen first.
  if (Chosen() == Outcomes::TradeList) return Trades();
  return TableSource{ReadOutcomeTable(*w_.table, DecimalMark()), std::nullopt, std::string()};
}

void OutcomesEditor::ThemeChanged() {
  // The theme is applied even with no list loaded; only the refill needs one.
  if (ApplyChartTheme(*w_.histogram->chart(), window_->palette()) && Trades()) {
    FillTradeHistogram(*w_.histogram->chart(), Trades()->table);
  }
}

}  // namespace tumblestat
