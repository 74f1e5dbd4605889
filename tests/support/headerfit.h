// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <gtest/gtest.h>

// Long enough for a deferred layout on the slowest machine; a wait, not a
// speed goal.
constexpr int kLayoutWaitMs = 5000;

// Whether `table` shows whole: each column's heading at least as wide as
// its text with the style's margins wants, the header as tall as its
// tallest heading, and every column and row inside the view.
inline testing::AssertionResult TableShowsWhole(const QTableWidget& table) {
  const QHeaderView& header = *table.horizontalHeader();
  for (int i = 0; i < header.count(); ++i) {
    if (header.isSectionHidden(i)) continue;
    const QString text = table.horizontalHeaderItem(i)->text();
    if (header.sectionSize(i) < header.sectionSizeHint(i)) {
      return testing::AssertionFailure()
             << '"' << text.toStdString() << "\" has " << header.sectionSize(i) << " px of the "
             << header.sectionSizeHint(i) << " it needs";
    }
  }
  if (header.height() < header.sizeHint().height()) {
    return testing::AssertionFailure()
           << "the header is " << header.height() << " px of " << header.sizeHint().height();
  }
  if (header.length() > table.viewport()->width()) {
    return testing::AssertionFailure()
           << "the columns take " << header.length() << " px of " << table.viewport()->width();
  }
  if (table.verticalHeader()->length() > table.viewport()->height()) {
    return testing::AssertionFailure() << "the rows take " << table.verticalHeader()->length()
                                       << " px of " << table.viewport()->height();
  }
  return testing::AssertionSuccess();
}

// The texts a chart draws cut short with an ellipsis (axis labels and
// titles, legend entries): none, where the chart has room for its words.
inline QStringList CutShortTexts(const QChartView& view) {
  QStringList cut;
  for (QGraphicsItem* item : view.scene()->items()) {
    const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (!text || !text->isVisible()) continue;
    const QString shown = text->toPlainText();
    if (shown.endsWith(QStringLiteral("...")) || shown.endsWith(QChar(0x2026))) cut << shown;
  }
  return cut;
}
