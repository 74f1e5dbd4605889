// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>

class QChart;
class QLocale;
class QPagedPaintDevice;

// The document that Export PDF writes and Print Preview shows: a title, the
// inputs, then one section per analysis with its text, tables and charts.
// Text stays text and charts stay vector drawings, on paper and in the PDF.
namespace tumblestat {

// Columns aligned on tab stops; the first column is left-aligned, the
// others right-aligned when `numeric`, else left-aligned too.
struct PrintedTable {
  QStringList header;
  QList<QStringList> rows;
  bool numeric = true;
};

// A chart drawn for print: `fill` is handed a chart in the light theme,
// already at its final size.
struct PrintedChart {
  std::function<void(QChart&)> fill;
  qreal aspect = 0.55;  // height over width
};

struct PrintedSection {
  QString heading;
  QStringList lines;
  QList<PrintedTable> tables;  // after the lines
  QList<PrintedChart> charts;  // after the tables, each the full text width
};

struct PrintedReport {
  QString title;
  QStringList notes;    // small print under the title
  PrintedTable inputs;  // one name and value a row
  QList<PrintedSection> sections;
};

// A4, or Letter where the locale's paper is Letter, with 15 mm margins.
QPageLayout ReportPageLayout(const QLocale& locale);

// Lays the report out on the device's pages and paints them, with the page
// number under each. Throws std::runtime_error when the device cannot be
// painted on.
void PaintReport(const PrintedReport& report, QPagedPaintDevice& device);

// The report as a PDF file's bytes.
QByteArray ReportPdf(const PrintedReport& report, const QPageLayout& layout);

}  // namespace tumblestat
