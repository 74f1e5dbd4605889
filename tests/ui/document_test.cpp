// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The document that leaves the program: Export PDF and Print Preview from
// the main window, and the chart windows' Print..., read back with poppler.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/core/localeseparators.h"
#include "platform/widgets/numericedit.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "tests/support/modal.h"
#include "tests/support/tools.h"
#include "ui/DistributionWindow.h"
#include "ui/DrawdownWindow.h"
#include "ui/PrintedReport.h"
#include "ui/main.h"

namespace {

using tumblestat::NumericEdit;

constexpr int kLongWaitMs = 600000;

int PageCount(const QString& pdf) {
  const auto match = QRegularExpression(R"(Pages:\s+(\d+))").match(RunTool("pdfinfo", {pdf}));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Text with its spacing made single (tab stops become spaces) and the
// font's ligatures ("ﬀ") spelt out.
QString Words(const QString& text) {
  return text.normalized(QString::NormalizationForm_KC).simplified();
}
QString PageWords(const QString& pdf, int page) {
  const QString number = QString::number(page);
  return Words(RunTool("pdftotext", {"-layout", "-f", number, "-l", number, pdf, "-"}));
}
QString AllWords(const QString& pdf) {
  return Words(RunTool("pdftotext", {"-layout", pdf, "-"}));
}

int ColouredPixels(const QImage& image, int fromY = 0) {
  int coloured = 0;
  for (int y = fromY; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
      const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
      if (high - low > 60) ++coloured;
    }
  }
  return coloured;
}

// Pixels of a colour no text or axis has: the chart's series; from the
// top of the page, or from `fromHeight` (a share of the height) down.
int ColouredPixels(const QString& pdf, int page, const QString& dir, double fromHeight = 0) {
  const QString number = QString::number(page);
  const QString prefix = QDir(dir).filePath("page");
  RunTool("pdftoppm", {"-r", "40", "-f", number, "-l", number, "-singlefile", "-png", pdf, prefix});
  const QImage image(prefix + ".png");
  EXPECT_FALSE(image.isNull());
  return ColouredPixels(image, static_cast<int>(fromHeight * image.height()));
}

// The first page whose text holds `words`, or 0.
int PageWith(const QString& pdf, const QString& words) {
  for (int page = 1, pages = PageCount(pdf); page <= pages; ++page) {
    if (PageWords(pdf, page).contains(words)) return page;
  }
  return 0;
}

void ExpectEmbeddedFontsAndNoImages(const QString& pdf) {
  const QStringList fonts = RunTool("pdffonts", {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
  EXPECT_FALSE(fonts.isEmpty());
  for (const QString& font : fonts) {
    // name type encoding emb sub uni object ID
    const QStringList columns = font.simplified().split(u' ');
    ASSERT_GE(columns.size(), 7) << font.toStdString();
    EXPECT_EQ(columns[columns.size() - 5], "yes") << font.toStdString();
  }
  // Charts are vector drawings: the file holds no pictures at all.
  EXPECT_EQ(RunTool("pdfimages", {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts).size(), 2);
}

class Document : public testing::Test {
 protected:
  void SetUp() override {
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  }

  // Types the four inputs and presses Enter, as a user would.
  void Calculate(const QString& win, const QString& trials, const QString& min,
                 const QString& max) {
    const std::pair<const char*, QString> fields[] = {
        {"eWinProb", win}, {"eTrials", trials}, {"eMin", min}, {"eMax", max}};
    for (const auto& [name, text] : fields) {
      auto* field = main.findChild<NumericEdit*>(name);
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
    }
    QTest::keyClick(main.findChild<NumericEdit*>("eMax"), Qt::Key_Return);
  }

  // Ctrl+Shift+E, or the menu command where another window may still be
  // taking the focus, then the name typed into the save dialog.
  QString ExportAs(const QString& name, bool byKey = true) {
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    WithModalSteps(
        [&] {
          if (byKey) {
            QTest::keyClick(&main, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
          } else {
            Action("ExportPDF1")->trigger();
          }
        },
        {[&](QWidget* dialog) { TypeIntoSaveDialog(dialog, dir.filePath(name)); }});
    return dir.filePath(name.endsWith(".pdf") ? name : name + ".pdf");
  }

  QAction* Action(const char* name) { return main.findChild<QAction*>(name); }

  QTemporaryDir dir;
  TfrmMain main;
};

TEST_F(Document, TheFileMenuOffersPreviewAndPdfOnceThereIsAReport) {
  auto* file = main.findChild<QMenu*>("File1");
  QStringList texts;
  for (QAction* action : file->actions()) {
    texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
  }
  EXPECT_EQ(texts, (QStringList{"&Print", "Print Pre&view...", "&Save to File", "&Export CSV...",
                                "Export P&DF...", "|", "E&xit"}));
  EXPECT_EQ(Action("ExportPDF1")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  for (const char* name : {"ExportPDF1", "PrintPreview1"}) EXPECT_FALSE(Action(name)->isEnabled());
  Calculate("50", "200", "1", "5");
  for (const char* name : {"ExportPDF1", "PrintPreview1"}) EXPECT_TRUE(Action(name)->isEnabled());
}

TEST_F(Document, ThePdfHoldsTheInputsEveryRowAndTheLongestRunChart) {
  SKIP_WITHOUT_PROGRAM("pdftotext");
  Calculate("45", "10000", "3", "60");
  const QString pdf = ExportAs("plan");  // the suffix comes from the type
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_GE(PageCount(pdf), 2);
  EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains("(A4)"));  // the C locale's paper
  ExpectEmbeddedFontsAndNoImages(pdf);

  const QString text = AllWords(pdf);
  for (const char* words :
       {"Tumblestat: losing streaks", "Win probability 45.0%", "Number of trials 10,000",
        "Run lengths 3 to 60", "For a Win % of 45.0% over 10,000 trials, the expected LLS are ...",
        "Run length L Expected runs of L or more Chance of one or more"}) {
    EXPECT_TRUE(text.contains(words)) << words;
  }
  // Every row, with the figures the report shows.
  const auto series = tumblestat::TrialSeries::Checked(45, 10000);
  const auto inputs = tumblestat::CheckedStreakInputs::From({45, 10000, 3, 60});
  int rows = 0;
  tumblestat::ComputeStreakRows(inputs, [&](const tumblestat::StreakRow& row) {
    const QString words = QStringLiteral("%1 %2 %3")
                              .arg(main.locale().toString(row.runLength),
                                   main.locale().toString(qlonglong{row.expectedRounded}),
                                   QString::fromStdString(tumblestat::PercentText(
                                       row.probability, 2, tumblestat::Separators{})));
    EXPECT_TRUE(text.contains(words)) << words.toStdString();
    ++rows;
  });
  EXPECT_EQ(rows, 58);
  // The longest run's summary, and its chart drawn on the same page.
  const tumblestat::LongestRun run = tumblestat::LongestRun::Compute(series);
  for (const std::string& line : LongestRunSummary(run, tumblestat::Separators{})) {
    EXPECT_TRUE(text.contains(QString::fromStdString(line).simplified())) << line;
  }
  const int chartPage = PageWith(pdf, QString::fromStdString(LongestRunMoments(run, {})));
  ASSERT_EQ(chartPage, 2);
  EXPECT_GT(ColouredPixels(pdf, chartPage, dir.path()), 500);
  EXPECT_TRUE(PageWords(pdf, 1).contains(QStringLiteral("Page 1 of %1").arg(PageCount(pdf))));
}

TEST_F(Document, AChartThatMovesToTheNextPageLeavesNothingBehind) {
  SKIP_WITHOUT_PROGRAM("pdftotext");
  // Page 1 ends with the longest run's summary, with too little room left
  // for its chart, which the layout moves on to page 2 whole.
  Calculate("45", "10000", "3", "40");
  const QString pdf = ExportAs("moved.pdf");
  ASSERT_GT(PageWith(pdf, "Longest losing run in 10,000 trials"), 0);
  EXPECT_EQ(PageWith(pdf, "Longest losing run in 10,000 trials"), 1);
  EXPECT_EQ(PageCount(pdf), 2);
  EXPECT_EQ(ColouredPixels(pdf, 1, dir.path(), 0.75), 0);
  EXPECT_GT(ColouredPixels(pdf, 2, dir.path()), 500);
}

TEST_F(Document, OnceTheDrawdownWindowIsOpenItsInputsAndChartsAreIn) {
  SKIP_WITHOUT_PROGRAM("pdftotext");
  Calculate("45", "1000", "3", "10");
  main.activateWindow();
  QTest::keyClick(&main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  DrawdownWindow* window = main.Drawdown();
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Figures() != nullptr; }, kLongWaitMs));
  const QString pdf = ExportAs("money.pdf", false);
  const QString text = AllWords(pdf);
  const DrawdownFigures& figures = *window->Figures();
  const tumblestat::Separators c;
  for (const QString& words :
       {QStringLiteral("Risk per trial 1.0%"),
        "Payoff and sizing " + QString::fromStdString(DrawdownSizingLine(figures.inputs, c)),
        QStringLiteral("Loss limit 20.0%")}) {
    EXPECT_TRUE(text.contains(words)) << words.toStdString();
  }
  for (const std::string& line : DrawdownSummary(figures.inputs, figures.report, c)) {
    EXPECT_TRUE(text.contains(QString::fromStdString(line).simplified())) << line;
  }
  const int page = PageWith(pdf, "Drawdown and ruin");
  ASSERT_GT(page, 0);
  // The heading keeps its first lines with it: here it would have ended
  // page 1, so the section starts page 2.
  EXPECT_EQ(page, 2);
  EXPECT_EQ(PageWith(pdf, QString::fromStdString(DrawdownHeading(figures.inputs, c))), page);
  // Both charts side by side under the section's text, on its page: no
  // chart is left alone on a page of its own (two pages in all here).
  EXPECT_EQ(PageCount(pdf), 2);
  EXPECT_GT(ColouredPixels(pdf, page, dir.path()), 250);
  ExpectEmbeddedFontsAndNoImages(pdf);
}

TEST_F(Document, AnExportThatCannotBeWrittenGivesTheSaveError) {
  Calculate("50", "100", "1", "3");
  const std::optional<SeenBox> box =
      AnswerMessageBox([&] { main.ExportPdf("/nonexistent-tumblestat-dir/r.pdf"); });
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text.startsWith("Unable to save to file")) << box->text.toStdString();
  EXPECT_TRUE(box->text.contains("Cannot create file /nonexistent-tumblestat-dir/r.pdf"));
}

// Run by with_full_disk.sh: a small PDF and a large one (300 rows and a
// chart of many bars) each fail visibly and leave the folder as it was.
TEST_F(Document, OnAFullDiskAnExportFailsVisiblyAndLeavesNothing) {
  const QString full = qEnvironmentVariable("TUMBLESTAT_FULL_DIR");
  if (full.isEmpty()) GTEST_SKIP() << "needs a full disk (tests/support/with_full_disk.sh)";
  const QStringList before = QDir(full).entryList(QDir::Files);
  for (const auto& [win, max] : {std::pair{"50", "5"}, std::pair{"0.08", "300"}}) {
    Calculate(win, "100000", "3", max);
    const QString path = full + "/report.pdf";
    const std::optional<SeenBox> box = AnswerMessageBox([&] { main.ExportPdf(path); });
    ASSERT_TRUE(box) << win;
    EXPECT_TRUE(box->text.startsWith("Unable to save to file")) << box->text.toStdString();
    EXPECT_EQ(QDir(full).entryList(QDir::Files), before) << win;
  }
}

TEST_F(Document, PrintPreviewShowsThePagesAndPrintsThroughADialog) {
  // Page 1 ends with the longest run's summary, with too little room left
  // for its chart, which moves on to page 2 whole.
  Calculate("45", "10000", "3", "40");
  int pages = 0, colouredOnPageOne = -1;
  bool printDialog = false;
  WithModalSteps(
      [&] { Action("PrintPreview1")->trigger(); },
      {[&](QWidget* modal) {
         auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
         ASSERT_TRUE(preview);
         auto* shown = preview->findChild<QPrintPreviewWidget*>();
         pages = shown->pageCount();
         shown->setViewMode(QPrintPreviewWidget::SinglePageView);
         shown->setCurrentPage(1);
         shown->fitInView();
         // Nothing of the chart on page 1 or under it.
         colouredOnPageOne = ColouredPixels(shown->grab().toImage());
         // The dialog's own Print asks where to print before it prints.
         QAction* print = nullptr;
         for (QAction* action : preview->findChildren<QAction*>()) {
           if (action->text().contains("Print", Qt::CaseInsensitive) &&
               !action->text().contains("Setup", Qt::CaseInsensitive)) {
             print = action;
           }
         }
         ASSERT_TRUE(print);
         QMetaObject::invokeMethod(print, &QAction::trigger, Qt::QueuedConnection);
       },
       [&](QWidget* modal) {
         // A print dialog, or the file dialog Qt shows in its place
         // where no printer is installed.
         printDialog =
             qobject_cast<QPrintDialog*>(modal) != nullptr || modal->inherits("QFileDialog");
         QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
       },
       [&](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection); }});
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(colouredOnPageOne, 0);
  EXPECT_TRUE(printDialog);
}

TEST(PageLayout, FollowsTheLocalesPaper) {
  const std::pair<const char*, QPageSize::PageSizeId> cases[] = {
      {"en_US", QPageSize::Letter}, {"en_CA", QPageSize::Letter}, {"es_MX", QPageSize::Letter},
      {"en_GB", QPageSize::A4},     {"de_DE", QPageSize::A4},     {"C", QPageSize::A4}};
  for (const auto& [name, paper] : cases) {
    const QPageLayout layout = tumblestat::ReportPageLayout(QLocale(name));
    EXPECT_EQ(layout.pageSize().id(), paper) << name;
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(15, 15, 15, 15)) << name;
  }
}

TEST(ChartPrint, TheLongestRunWindowPrintsItsSummaryAndChart) {
  SKIP_WITHOUT_PROGRAM("pdftotext");
  DistributionWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.ShowSeries(tumblestat::TrialSeries::Checked(50, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Run() != nullptr; }, kLongWaitMs));

  // Print... asks for a printer first.
  bool asked = false;
  WithModalSteps(
      [&] { QTest::mouseClick(window.findChild<QPushButton*>("bbPrint"), Qt::LeftButton); },
      {[&](QWidget* modal) {
        asked = qobject_cast<QPrintDialog*>(modal) != nullptr;
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
      }});
  EXPECT_TRUE(asked);

  QTemporaryDir dir;
  const QString pdf = dir.filePath("chart.pdf");
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      tumblestat::ReportPdf(window.ChartToPrint(), tumblestat::ReportPageLayout(QLocale("en_US"))));
  file.close();
  EXPECT_EQ(PageCount(pdf), 1);
  EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains("(letter)"));
  const QString text = AllWords(pdf);
  EXPECT_TRUE(text.contains(QString::fromStdString(LongestRunHeading(*window.Run(), {}))));
  EXPECT_GT(ColouredPixels(pdf, 1, dir.path()), 500);
}

// At each window's smallest, its buttons are all there, whole.
TEST(ChartPrint, ThePrintButtonFitsAtTheSmallestSize) {
  DistributionWindow longest;
  DrawdownWindow money;
  for (QWidget* window : {static_cast<QWidget*>(&longest), static_cast<QWidget*>(&money)}) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(100, 100);
    QApplication::processEvents();
    const QRect inside = window->rect();
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    ASSERT_TRUE(window->findChild<QPushButton*>("bbPrint"));
    for (const QPushButton* button : buttons) {
      if (!button->isVisibleTo(window)) continue;
      const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
      EXPECT_TRUE(inside.contains(place)) << button->objectName().toStdString();
      EXPECT_GE(button->width(), button->minimumSizeHint().width())
          << button->objectName().toStdString();
    }
  }
}

TEST(ChartPrint, TheDrawdownWindowsPrintAsksForAPrinter) {
  DrawdownWindow window;
  window.SetInputDelay(std::chrono::milliseconds(0));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* print = window.findChild<QPushButton*>("bbPrint");
  EXPECT_FALSE(print->isEnabled());  // nothing to print yet
  window.ShowSeries(tumblestat::TrialSeries::Checked(45, 500));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Figures() != nullptr; }, kLongWaitMs));
  ASSERT_TRUE(print->isEnabled());
  bool asked = false;
  WithModalSteps([&] { QTest::mouseClick(print, Qt::LeftButton); }, {[&](QWidget* modal) {
                   asked = qobject_cast<QPrintDialog*>(modal) != nullptr;
                   QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
                 }});
  EXPECT_TRUE(asked);
  const tumblestat::PrintedReport report = window.ChartToPrint();
  ASSERT_EQ(report.sections.size(), 1);
  EXPECT_EQ(report.sections[0].charts.size(), 2);
}

}  // namespace
