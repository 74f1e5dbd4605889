// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DistributionWindow.h"

#include <QAreaSeries>
#include <QCursor>
#include <QHeaderView>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "stats/math/cancel.h"
#include "stats/text/longesttext.h"
#include "stats/text/tables.h"
#include "ui/ChartExport.h"
#include "ui/ChartTheme.h"
#include "ui/DistributionChart.h"
#include "ui/FieldRefusal.h"
#include "ui/ReportSections.h"
#include "ui_DistributionWindow.h"

using tumblestat::LongestRun;

namespace {

// Shows how long the longest losing run of a trial series may get: its moments, a table of bounds
// with drawdowns, and a chart. Recompute hands the work to Compute, and the result is shown
// through ShowFigures. A change of the risk field needs no new computation: eRiskChange only
// refills the two drawdown columns. The display code reads ShownRun, while the clipboard, CSV and
// printed section go through Run, which also asks that the figures be current.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

struct LongestRunFigures : tumblestat::AnalysisFigures {
  explicit LongestRunFigures(LongestRun r) : run(std::move(r)) {}
  LongestRun run;
};

// The cast is unchecked: it holds because the worker in Recompute makes figures of this one type.
const LongestRun& RunOf(const tumblestat::AnalysisFigures& figures) {
  return static_cast<const LongestRunFigures&>(figures).run;
}

}  // namespace

DistributionWindow::DistributionWindow(QWidget* parent)
    : AnalysisWindow(parent), ui(new Ui::DistributionWindow) {
  ui->setupUi(this);
  // Comes after setupUi, which creates the widgets handed over here.
  SetUp({.fileStem = QStringLiteral("Longest losing run"),
         .printTitle = QStringLiteral("longest losing run"),
         .figuresPage = ui->chartView,
         .figures = {ui->lMoments, ui->tBounds, ui->chartView},
         .remembered = {}});
  ui->chartView->setRenderHint(QPainter::Antialiasing);
  // Set before the first fill, because FillDistributionChart picks its colours by the theme the
  // chart already wears.
  tumblestat::ApplyChartTheme(*ui->chartView->chart(), palette());
  // Tick spacing and mark labels depend on the plot's width, so a resize refits them without
  // rebuilding the series.
  connect(ui->chartView->chart(), &QChart::plotAreaChanged, this, [this] {
    if (const LongestRun* run = ShownRun()) {
      tumblestat::FitDistributionChart(*ui->chartView->chart(), *run, locale());
    }
  });
  ShowWhole(*ui->tBounds);
  connect(ui->eRisk, &QLineEdit::textChanged, this,
          [this] { tumblestat::RunGuarded([this] { eRiskChange(); }); });
}

DistributionWindow::~DistributionWindow() = default;

const LongestRun* DistributionWindow::Run() const {
  return Current() ? ShownRun() : nullptr;
}

const LongestRun* DistributionWindow::ShownRun() const {
  return Shown() ? &RunOf(*Shown()) : nullptr;
}

tumblestat::NumericEdit* DistributionWindow::RiskField() const {
  return ui->eRisk;
}

// In percent, not as a fraction. Nothing for a refused risk: eRiskChange then leaves the drawdown
// cells blank and InputRows gives no row.
std::optional<long double> DistributionWindow::RiskPercent() const {
  if (!ui->eRisk->inRange()) return std::nullopt;
  return ui->eRisk->parsedValue();
}

void DistributionWindow::Recompute() {
  if (!Series()) return Refuse(QStringLiteral("Longest losing run"), SeriesProblem());
  // The worker's lambda captures this copy, so it never reads the window's inputs while they may
  // be changing.
  const tumblestat::TrialSeries series = *Series();
  Compute(
      Text(LongestRunHeading(series, tumblestat::SeparatorsOf(locale()))),
      [series](std::stop_token stop,
               tumblestat::Progress& progress) -> std::unique_ptr<tumblestat::AnalysisFigures> {
        // The stop token goes into the computation itself; when that ends without a result, null
        // goes back in place of figures.
        std::optional<LongestRun> run = LongestRun::Compute(series, stop, &progress);
        if (!run) return nullptr;
        return std::make_unique<LongestRunFigures>(std::move(*run));
      },
      QStringLiteral("Computing the distribution..."));
}

void DistributionWindow::ShowFigures(std::shared_ptr<const tumblestat::AnalysisFigures> figures) {
  const LongestRun& run = RunOf(*figures);
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  ui->lMoments->setText(Text(LongestRunMoments(run, separators)));
  // The row number doubles as the level index, so the table must not have more rows than the run
  // has levels.
  for (int level = 0; level < ui->tBounds->rowCount(); ++level) {
    // The table owns its items and deletes the one a new item replaces.
    ui->tBounds->setItem(level, 0,
                         new QTableWidgetItem(Text(tumblestat::LevelText(level, separators))));
    ui->tBounds->setItem(level, 1, new QTableWidgetItem(locale().toString(run.bound(level))));
  }
  // Fills the two drawdown columns for the new run. Like FillChart it reads ShownRun rather than
  // the argument, so these figures must already count as shown here.
  eRiskChange();
  ShowWhole(*ui->tBounds);
  FillChart();
}

void DistributionWindow::FillChart() {
  const LongestRun* run = ShownRun();
  if (!run) return;
  tumblestat::FillDistributionChart(*ui->chartView->chart(), *run, locale());
  // The tooltips give the exact figures under the cursor; the bars are new
  // series each time the chart is filled.
  for (QAbstractSeries* series : ui->chartView->chart()->series()) {
    // Only the bars answer the cursor; the line series is passed over. The fill deleted the old
    // series and their connections with them, so these do not pile up.
    if (auto* bars = qobject_cast<QAreaSeries*>(series)) {
      connect(bars, &QAreaSeries::hovered, this, &DistributionWindow::ShowBarToolTip);
    }
  }
}

void DistributionWindow::ThemeChanged() {
  // A new theme resets the series' colours: the chart is filled again.
  if (tumblestat::ApplyChartTheme(*ui->chartView->chart(), palette())) FillChart();
}

void DistributionWindow::eRiskChange() {
  // A risk outside its range is refused where it shows, never replaced by
  // the nearest one: the drawdown columns stay empty until it is mended.
  const std::optional<long double> risk = RiskPercent();
  tumblestat::MarkRefused(*ui->eRisk, !risk);
  ui->eRisk->setToolTip(tumblestat::RefusalOf(*ui->eRisk, "Risk per trial"));
  const LongestRun* run = ShownRun();
  // The field is marked even while there are no figures; only the table needs a run.
  if (!run) return;
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  // Two lines, so that the column is wide enough at the window's smallest.
  ui->tBounds->horizontalHeaderItem(2)->setText(
      risk ? QStringLiteral("Drawdown\nat %1")
                 .arg(Text(tumblestat::GivenPercentText(*risk, separators)))
           : QStringLiteral("Drawdown\n(risk refused)"));
  for (int level = 0; level < ui->tBounds->rowCount(); ++level) {
    const std::int32_t L = run->bound(level);
    // Both stay empty for a refused risk, and are still set below, so that figures for the earlier
    // risk do not linger in the cells.
    QString drawdown, fixed;
    if (risk) {
      drawdown =
          Text(tumblestat::PercentText(tumblestat::DrawdownPercent(L, *risk), 2, separators));
      const long double loss = tumblestat::FixedStakeLoss(L, *risk);
      fixed = Text(tumblestat::PercentText(loss, 2, separators));
      // The loss itself is not capped: from exactly 100 % up, the note is added after the number.
      if (loss >= 100) fixed += QStringLiteral(": all of it");
    }
    ui->tBounds->setItem(level, 2, new QTableWidgetItem(drawdown));
    ui->tBounds->setItem(level, 3, new QTableWidgetItem(fixed));
  }
  ShowWhole(*ui->tBounds);
}

void DistributionWindow::ShowBarToolTip(const QPointF& point, bool hovering) {
  const LongestRun* run = ShownRun();
  // Leaving a bar arrives here as a hover with `hovering` false, which takes the tip away.
  if (!run || !hovering) {
    QToolTip::hideText();
    return;
  }
  // Bars are centred on whole lengths, so rounding finds the one under the cursor: 11.7 and 12.3
  // both give 12.
  const auto length = static_cast<std::int64_t>(std::lround(point.x()));
  QToolTip::showText(QCursor::pos(), tumblestat::BarToolTip(*run, length, locale()), ui->chartView);
}

// The heading and the moments as a title over the chart, drawn into the
// picture itself, so that a saved chart says what it shows.
int DistributionWindow::TitleHeight() const {
  // With a line spacing of 16 this is 40: PaintChart starts its first line at 4, the second ends
  // at 36, and 4 are left above the chart.
  return QFontMetrics(font()).lineSpacing() * 2 + 8;
}

void DistributionWindow::PaintChart(QPainter& painter, const QSize& size) {
  const int title = TitleHeight();
  // The whole canvas is filled first, as a new QImage starts with undefined pixels.
  painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  QFont bold = font();
  bold.setBold(true);
  // Measured with the regular font for both lines, as in TitleHeight, so that the two agree on
  // where the chart begins.
  const int line = QFontMetrics(font()).lineSpacing();
  painter.setFont(bold);
  painter.drawText(QRect(8, 4, size.width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
                   ui->lHeading->text());
  painter.setFont(font());
  painter.drawText(QRect(8, 4 + line, size.width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
                   ui->lMoments->text());
  // ChartImage added the title's height to the view's size, so taking it off again leaves the
  // chart as large as on screen.
  ui->chartView->render(&painter, QRectF(0, title, size.width(), size.height() - title));
}

QByteArray DistributionWindow::ChartImage(ChartFormat format) {
  const QSize size = ui->chartView->size() + QSize(0, TitleHeight());
  // Capturing by reference holds because ChartPicture calls the painting function before it
  // returns.
  return tumblestat::ChartPicture(format, size, devicePixelRatioF(), ui->lHeading->text(),
                                  ui->lMoments->text(),
                                  [&](QPainter& painter) { PaintChart(painter, size); });
}

std::string DistributionWindow::CsvText() const {
  const LongestRun* run = Run();
  return run ? tumblestat::LongestRunCsv(*run, RiskPercent()) : std::string();
}

std::optional<tumblestat::PrintedSection> DistributionWindow::Section() const {
  const LongestRun* run = Run();
  if (!run || !Current()) return std::nullopt;
  return tumblestat::LongestRunSection(*run, RiskPercent(), locale());
}

// Works from its arguments alone, not from the window's fields or figures, and blocks until the
// run is computed, as no stop token is passed.
tumblestat::PrintedSection DistributionWindow::SectionFor(const tumblestat::TrialSeries& series,
                                                          std::optional<long double> riskPercent,
                                                          const QLocale& locale) {
  // A fraction of a second at most: computed here, for the document.
  return tumblestat::LongestRunSection(LongestRun::Compute(series), riskPercent, locale);
}

bool DistributionWindow::Answers(const tumblestat::TrialSeries& series) const {
  // Figures that are no longer current answer nothing, even when their series is equal.
  return Run() && Run()->series() == series;
}

QList<QStringList> DistributionWindow::InputRows(const tumblestat::TrialSeries&) const {
  const std::optional<long double> risk = RiskPercent();
  if (!risk) return {};
  return {{QStringLiteral("Risk per trial"),
           Text(tumblestat::GivenPercentText(*risk, tumblestat::SeparatorsOf(locale())))}};
}

QString DistributionWindow::ClipboardText() const {
  const LongestRun* run = Run();
  if (!run) return {};
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  QStringList lines;
  for (const std::string& line : LongestRunSummary(*run, separators, RiskPercent())) {
    lines << Text(line);
  }
  lines << QString() << QStringLiteral("Length\tExactly L\tL or longer");
  const QString decimal = Text(separators.decimal);
  // Puts the locale's decimal mark in place of the dot. The values stay fractions, where the chart
  // shows percent: 0.25 here is 25 there.
  const auto number = [&](long double value) {
    return Text(tumblestat::ShortestText(static_cast<double>(value))).replace(u'.', decimal);
  };
  // Length 0 is left out, and ListedEnd is itself not listed.
  for (std::int64_t L = 1, end = run->ListedEnd(); L < end; ++L) {
    // QString::number writes no group separators, so a length of 1000 stays "1000" in every
    // locale.
    lines << QString::number(L) + u'\t' + number(run->Exactly(L)) + u'\t' + number(run->AtLeast(L));
  }
  return lines.join(u'\n') + u'\n';
}
