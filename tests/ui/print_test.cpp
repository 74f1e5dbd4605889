// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Printing the results area: page layout through a PDF printer, the error
// without a default printer, and a real job through CUPS when one is set up.
#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "platform/widgets/numericedit.h"
#include "tests/support/modal.h"
#include "tests/support/tools.h"
#include "ui/main.h"

namespace {

int PageCount(const QString& pdf) {
  const auto match = QRegularExpression(R"(Pages:\s+(\d+))").match(RunTool("pdfinfo", {pdf}));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// pdftotext loses the exact spacing of a proportional font; compare words.
QString Words(const QString& text) {
  return text.simplified();
}

class Printing : public testing::Test {
 protected:
  void Calculate(const char* trials, const char* min, const char* max) {
    window.findChild<tumblestat::NumericEdit*>("eTrials")->setText(trials);
    window.findChild<tumblestat::NumericEdit*>("eMin")->setText(min);
    window.findChild<tumblestat::NumericEdit*>("eMax")->setText(max);
    window.bbOKClick();
  }
  QStringList ReportLines() {
    return window.findChild<QTextEdit*>("mResult")->toPlainText().split(u'\n');
  }
  // Every line of the results area appears, words intact, in the PDF's text.
  void ExpectEveryLineIn(const QString& pdf) {
    const QString text = Words(RunTool("pdftotext", {"-layout", pdf, "-"}));
    for (const QString& line : ReportLines()) {
      EXPECT_TRUE(text.contains(Words(line))) << line.toStdString();
    }
  }
  QString PrintToPdf() {
    const QString file = dir.filePath("out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    window.PrintResults(printer);
    return file;
  }

  QTemporaryDir dir;
  TfrmMain window;
};

TEST_F(Printing, DefaultReportFitsOnePageWithEveryLine) {
  Calculate("10000", "5", "20");
  const QString pdf = PrintToPdf();
  EXPECT_EQ(PageCount(pdf), 1);
  ExpectEveryLineIn(pdf);
}

TEST_F(Printing, LongReportRunsOverPagesWithoutSplittingLines) {
  Calculate("100000", "3", "300");
  const QString pdf = PrintToPdf();
  EXPECT_GT(PageCount(pdf), 1);
  ExpectEveryLineIn(pdf);
}

TEST_F(Printing, TextStartsAtTheCornerOfThePrintableArea) {
  Calculate("10000", "5", "20");
  const QString html = RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", PrintToPdf(), "-"});
  const auto first = QRegularExpression(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)")re").match(html);
  ASSERT_TRUE(first.hasMatch());
  EXPECT_LT(first.captured(1).toDouble(), 4.0);  // points: no margin of our own
  EXPECT_LT(first.captured(2).toDouble(), 4.0);
}

TEST_F(Printing, EmptyResultsGiveOneBlankPage) {
  const QString pdf = PrintToPdf();
  EXPECT_EQ(PageCount(pdf), 1);
  EXPECT_TRUE(Words(RunTool("pdftotext", {pdf, "-"})).isEmpty());
}

TEST_F(Printing, WithoutADefaultPrinterTheErrorBoxSaysSo) {
  if (!QPrinterInfo::defaultPrinter().isNull())
    GTEST_SKIP() << "this machine has a default printer";
  const auto box = AnswerMessageBox([&] { window.bbPrintClick(); });
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "There is no default printer currently selected.");
  EXPECT_EQ(box->icon, QMessageBox::Critical);
}

// Run by with_cups_pdf.sh, which makes a cups-pdf queue the default printer.
TEST_F(Printing, RealJobReachesTheDefaultPrinter) {
  const QString out = qEnvironmentVariable("TUMBLESTAT_CUPS_PDF_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "no cups-pdf queue set up (see tests/ui/with_cups_pdf.sh)";
  const QStringList pattern = {"Tumblestat_Results*.pdf"};
  const QStringList before = QDir(out).entryList(pattern, QDir::Files);
  Calculate("10000", "5", "20");
  const auto box = AnswerMessageBox([&] { window.bbPrintClick(); });
  ASSERT_FALSE(box) << box->text.toStdString();

  QString pdf;
  for (int i = 0; i < 600 && pdf.isEmpty(); ++i) {
    for (const QFileInfo& file : QDir(out).entryInfoList(pattern, QDir::Files)) {
      if (!before.contains(file.fileName()) && file.size() > 0) pdf = file.filePath();
    }
    if (pdf.isEmpty()) QTest::qWait(100);
  }
  ASSERT_FALSE(pdf.isEmpty()) << "no PDF named after the job title in " << out.toStdString();
  // cups-pdf writes the file as the job goes: wait for its trailer.
  const auto complete = [&] {
    QFile file(pdf);
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF");
  };
  ASSERT_TRUE(QTest::qWaitFor(complete, 60000)) << pdf.toStdString() << " never completed";
  ExpectEveryLineIn(pdf);
}

}  // namespace
