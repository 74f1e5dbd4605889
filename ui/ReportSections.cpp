// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ReportSections.h"

#include <QChart>
#include <QDate>
#include <QGraphicsLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "stats/drawdowntext.h"
#include "stats/longesttext.h"
#include "stats/product.h"
#include "stats/report.h"
#include "ui/DistributionChart.h"
#include "ui/DrawdownCharts.h"
#include "ui/DrawdownWindow.h"

namespace tumblestat {
namespace {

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
    table.rows << QStringList{locale.toString(row.runLength),
                              locale.toString(static_cast<qlonglong>(row.expectedRounded)),
                              Text(PercentText(row.probability, 2, separators))};
  }
  return {QStringLiteral("Losing runs"),
          {Text(StreakReportHeading(inputs.series(), separators))},
          {table},
          {}};
}

PrintedSection LongestRunSection(const LongestRun& run, std::optional<long double> riskPercent,
                                 const QLocale& locale) {
  PrintedChart chart{[run, locale](QChart& into) {
    FillDistributionChart(into, run, locale);
    // The ticks and marks fit the plot, which is known once laid out.
    into.layout()->activate();
    FitDistributionChart(into, run, locale);
  }};
  return {QStringLiteral("Longest losing run"),
          Lines(LongestRunSummary(run, SeparatorsOf(locale), riskPercent)),
          {},
          {chart}};
}

PrintedSection DrawdownSection(const DrawdownFigures& figures, bool logScale,
                               const QLocale& locale) {
  PrintedChart fan{[figures, logScale](QChart& into) {
    FillEquityChart(into, figures.report, figures.paths, logScale);
  }};
  PrintedChart drawdown{
      [figures](QChart& into) { FillDrawdownChart(into, figures.inputs, figures.report); }};
  return {QStringLiteral("Drawdown and ruin"),
          Lines(DrawdownSummary(figures.inputs, figures.report, SeparatorsOf(locale))),
          {},
          {fan, drawdown}};
}

PrintedReport TitledReport(const QString& subject) {
  const QString product = Text(ProductName);
  PrintedReport report;
  report.title = product + QStringLiteral(": ") + subject;
  report.notes << QStringLiteral("Made by %1 %2 on %3, %4")
                      .arg(product, Text(FileVersion),
                           QLocale().toString(QDate::currentDate(), QLocale::LongFormat),
                           Text(MakerWebAddress));
  report.inputs.numeric = false;
  return report;
}

namespace {

// At the screen's resolution, at which the charts are laid out, on the
// paper of the window's locale.
void SetUpPrinter(QPrinter& printer, QWidget* parent, const PrintedReport& report) {
  printer.setPageLayout(ReportPageLayout(parent ? parent->locale() : QLocale()));
  printer.setDocName(report.title);
}

}  // namespace

void PrintWithDialog(QWidget* parent, const PrintedReport& report) {
  QPrinter printer(QPrinter::ScreenResolution);
  SetUpPrinter(printer, parent, report);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Print"));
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
