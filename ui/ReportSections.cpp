// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ReportSections.h"

#include <QChart>
#include <QDate>
#include <QGraphicsLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>

#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "stats/product.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/report.h"
#include "ui/DistributionChart.h"
#include "ui/DrawdownCharts.h"
#include "ui/DrawdownWindow.h"

namespace tumblestat {
namespace {

// Builds the sections of a printed report from finished analysis figures, and shows the report in
// a print or preview dialog. A caller starts with TitledReport, adds its inputs and sections, and
// passes the result to one of the dialogs, which hand it to PaintReport. Text and table cells are
// made at once, but charts are only stored as functions that run at each painting, so those
// functions own the data they draw.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList Lines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << Text(line);
  return list;
}

}  // namespace

PrintedSection StreakSection(const CheckedStreakInputs& inputs, const std::vector<StreakRow>& rows,
                             const QLocale& locale) {
  const Separators separators = SeparatorsOf(locale);
  PrintedTable table{{QStringLiteral("Run length L"), QStringLiteral("Expected runs of L or more"),
                      QStringLiteral("Chance of one or more")},
                     {}};
  for (const StreakRow& row : rows) {
    // Each row needs its cells in the order of the three headings above, as columns are matched by
    // position alone.
    table.rows << QStringList{locale.toString(row.runLength),
                              locale.toString(static_cast<qlonglong>(row.expectedRounded)),
                              Text(PercentText(row.probability, 2, separators))};
  }
  return {QStringLiteral("Losing runs"),
          {Text(StreakReportHeading(inputs.series(), separators))},
          {table},
          {}};
}

PrintedSection LongestRunSection(LongestRun run, std::optional<long double> riskPercent,
                                 const QLocale& locale) {
  // Has to come before the chart below, which moves `run` away.
  QStringList summary = Lines(LongestRunSummary(run, SeparatorsOf(locale), riskPercent));
  // The function may run long after this call and more than once, so it holds the run and the
  // locale by value.
  PrintedChart chart{[run = std::move(run), locale](QChart& into) {
    FillDistributionChart(into, run, locale);
    // The ticks and marks fit the plot, which is known once laid out.
    into.layout()->activate();
    // The first activation gives the plot its size for fitting; the caller activates the layout
    // again after this returns, which takes in what the fitting changed.
    FitDistributionChart(into, run, locale);
  }};
  return {QStringLiteral("Longest losing run"), std::move(summary), {}, {std::move(chart)}};
}

PrintedSection DrawdownSection(const DrawdownShown& figures, bool logScale, const QLocale& locale) {
  // One copy of what the charts draw, kept by both.
  struct Charts {
    EquityFan fan;
    DrawdownCurve curve;
  };
  // `figures` may be gone by the time the charts are drawn. Copying a PrintedChart copies its
  // function and all it captures, so a shared pointer keeps those copies small, and const lets
  // both charts read the same data.
  const auto kept = std::make_shared<const Charts>(Charts{figures.fan, figures.curve});
  PrintedChart fan{[kept, logScale](QChart& into) { FillEquityChart(into, kept->fan, logScale); }};
  PrintedChart drawdown{[kept](QChart& into) { FillDrawdownChart(into, kept->curve); }};
  std::vector<std::string> summary = figures.Summary(SeparatorsOf(locale));
  // Added to the same list, so these lines print straight after the summary and before the charts.
  for (std::string& line : figures.SafeRiskLines(SeparatorsOf(locale))) {
    summary.push_back(std::move(line));
  }
  return {QStringLiteral("Drawdown and ruin"), Lines(summary), {}, {fan, drawdown}};
}

// Leaves the input rows and the sections empty for the caller to add.
PrintedReport TitledReport(const QString& subject) {
  const QString product = Text(ProductName);
  PrintedReport report;
  report.title = product + QStringLiteral(": ") + subject;
  // The four values are filled in by one call, so a percent sign followed by a digit in one of
  // them is not taken for a placeholder.
  report.notes << QStringLiteral("Made by %1 %2 on %3, %4")
                      .arg(product, Text(FileVersion),
                           QLocale().toString(QDate::currentDate(), QLocale::LongFormat),
                           Text(MakerWebAddress));
  // Inputs are names and values, which read better with both columns aligned left.
  report.inputs.numeric = false;
  return report;
}

namespace {

// At the screen's resolution, at which the charts are laid out, on the
// paper of the window's locale.
void SetUpPrinter(QPrinter& printer, QWidget* parent, const PrintedReport& report) {
  // Without a parent window the default locale chooses the paper.
  printer.setPageLayout(ReportPageLayout(parent ? parent->locale() : QLocale()));
  printer.setDocName(report.title);
}

}  // namespace

void PrintWithDialog(QWidget* parent, const PrintedReport& report) {
  QPrinter printer(QPrinter::ScreenResolution);
  SetUpPrinter(printer, parent, report);
  // The dialog changes this same printer, so paper or orientation chosen there reaches
  // PaintReport, which asks the device for its size.
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Print"));
  // A std::runtime_error from painting passes on to the caller here, unlike in the preview, where
  // it is caught inside the slot.
  if (dialog.exec() == QDialog::Accepted) PaintReport(report, printer);
}

void PreviewWithDialog(QWidget* parent, const PrintedReport& report) {
  QPrinter printer(QPrinter::ScreenResolution);
  SetUpPrinter(printer, parent, report);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(QStringLiteral("Print Preview"));
  // A failure while painting the pages shows once, in the error box, and
  // leaves the preview empty rather than leaving the event loop.
  QObject::connect(
      &preview, &QPrintPreviewDialog::paintRequested, &preview,
      [&report](QPrinter* target) { RunGuarded([&] { PaintReport(report, *target); }); });
  preview.exec();
}

}  // namespace tumblestat
