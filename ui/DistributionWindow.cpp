// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DistributionWindow.h"

#include <QAreaSeries>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "platform/core/atomicsave.h"
#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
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

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A result this quick shows at once; a slower one after a busy state.
constexpr std::chrono::milliseconds kQuickResult{100};

}  // namespace

DistributionWindow::DistributionWindow(QWidget* parent)
    : QDialog(parent),
      ui(new Ui::DistributionWindow),
      quickResultWait_(kQuickResult),
      job_(this, [this](LongestRun run) { Display(std::move(run)); }) {
  ui->setupUi(this);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  ui->chartView->setRenderHint(QPainter::Antialiasing);
  tumblestat::ApplyChartTheme(*ui->chartView->chart(), palette());
  connect(ui->chartView->chart(), &QChart::plotAreaChanged, this, [this] {
    if (run_) tumblestat::FitDistributionChart(*ui->chartView->chart(), *run_, locale());
  });
  // The bounds table shares the width out and is exactly as tall as its rows.
  ui->tBounds->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  ui->tBounds->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  connect(ui->eRisk, &QLineEdit::textChanged, this,
          [this] { tumblestat::RunGuarded([this] { eRiskChange(); }); });
  connect(ui->bbSaveChart, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbSaveChartClick(); }); });
  connect(ui->bbPrint, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbPrintClick(); }); });
  connect(ui->bbCopy, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbCopyClick(); }); });
}

DistributionWindow::~DistributionWindow() = default;

std::optional<long double> DistributionWindow::RiskPercent() const {
  if (!ui->eRisk->inRange()) return std::nullopt;
  return ui->eRisk->parsedValue();
}

void DistributionWindow::ShowSeries(const tumblestat::TrialSeries& series) {
  const bool quickly =
      job_.Start([series](std::stop_token stop) { return LongestRun::Compute(series, stop); },
                 quickResultWait_);
  if (!quickly) ShowComputing(series);
}

void DistributionWindow::Display(LongestRun run) {
  run_ = std::move(run);
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  ui->lHeading->setText(Text(LongestRunHeading(*run_, separators)));
  ui->lMoments->setText(Text(LongestRunMoments(*run_, separators)));
  for (int level = 0; level < ui->tBounds->rowCount(); ++level) {
    ui->tBounds->setVerticalHeaderItem(
        level, new QTableWidgetItem(Text(tumblestat::LevelText(level, separators))));
    ui->tBounds->setItem(level, 0, new QTableWidgetItem(locale().toString(run_->bound(level))));
  }
  eRiskChange();
  FitTableHeight();
  tumblestat::FillDistributionChart(*ui->chartView->chart(), *run_, locale());
  for (QAbstractSeries* series : ui->chartView->chart()->series()) {
    if (auto* bars = qobject_cast<QAreaSeries*>(series)) {
      connect(bars, &QAreaSeries::hovered, this, &DistributionWindow::ShowBarToolTip);
    }
  }
  ui->stChart->setCurrentWidget(ui->chartView);
  for (QPushButton* button : {ui->bbSaveChart, ui->bbPrint, ui->bbCopy}) button->setEnabled(true);
}

// The new series' heading over an empty summary, so nothing of the old
// series stays on show while the new one is computed.
void DistributionWindow::ShowComputing(const tumblestat::TrialSeries& series) {
  ShowNothing(Text(LongestRunHeading(series, tumblestat::SeparatorsOf(locale()))),
              QStringLiteral("Computing the distribution..."));
}

void DistributionWindow::ShowProblem(const QString& message) {
  job_.Cancel();
  ShowNothing(QStringLiteral("Longest losing run"), tumblestat::ErrorBoxText(message));
}

void DistributionWindow::ShowNothing(const QString& heading, const QString& why) {
  run_.reset();
  ui->lHeading->setText(heading);
  ui->lMoments->clear();
  ui->tBounds->clearContents();
  ui->lProblem->setText(why);
  ui->stChart->setCurrentWidget(ui->lProblem);
  for (QPushButton* button : {ui->bbSaveChart, ui->bbPrint, ui->bbCopy}) button->setEnabled(false);
}

void DistributionWindow::FitTableHeight() {
  QTableWidget* table = ui->tBounds;
  table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                        table->verticalHeader()->length() + 2 * table->frameWidth());
}

void DistributionWindow::eRiskChange() {
  // A risk outside its range is refused where it shows, never replaced by
  // the nearest one: the drawdown columns stay empty until it is mended.
  const std::optional<long double> risk = RiskPercent();
  tumblestat::MarkRefused(*ui->eRisk, !risk);
  ui->eRisk->setToolTip(tumblestat::RefusalOf(*ui->eRisk, "Risk per trial"));
  if (!run_) return;
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  // Two lines, so that the column is wide enough at the window's smallest.
  ui->tBounds->horizontalHeaderItem(1)->setText(
      risk ? QStringLiteral("Drawdown\nat %1")
                 .arg(Text(tumblestat::GivenPercentText(*risk, separators)))
           : QStringLiteral("Drawdown\n(risk refused)"));
  for (int level = 0; level < ui->tBounds->rowCount(); ++level) {
    const std::int32_t L = run_->bound(level);
    QString drawdown, fixed;
    if (risk) {
      drawdown =
          Text(tumblestat::PercentText(tumblestat::DrawdownPercent(L, *risk), 2, separators));
      const long double loss = tumblestat::FixedStakeLoss(L, *risk);
      fixed = Text(tumblestat::PercentText(loss, 2, separators));
      if (loss >= 100) fixed += QStringLiteral(": all of it");
    }
    ui->tBounds->setItem(level, 1, new QTableWidgetItem(drawdown));
    ui->tBounds->setItem(level, 2, new QTableWidgetItem(fixed));
  }
  FitTableHeight();
}

void DistributionWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::PaletteChange) return;
  // A new theme resets the series' colours: the chart is filled again.
  if (tumblestat::ApplyChartTheme(*ui->chartView->chart(), palette()) && run_) {
    tumblestat::FillDistributionChart(*ui->chartView->chart(), *run_, locale());
  }
}

void DistributionWindow::ShowBarToolTip(const QPointF& point, bool hovering) {
  if (!run_ || !hovering) {
    QToolTip::hideText();
    return;
  }
  const auto length = static_cast<std::int64_t>(std::lround(point.x()));
  QToolTip::showText(QCursor::pos(), tumblestat::BarToolTip(*run_, length, locale()),
                     ui->chartView);
}

// The heading and the moments as a title over the chart, drawn into the
// picture itself, so that a saved chart says what it shows.
int DistributionWindow::TitleHeight() const {
  return QFontMetrics(font()).lineSpacing() * 2 + 8;
}

void DistributionWindow::PaintChart(QPainter& painter, const QSize& size) {
  const int title = TitleHeight();
  painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  QFont bold = font();
  bold.setBold(true);
  const int line = QFontMetrics(font()).lineSpacing();
  painter.setFont(bold);
  painter.drawText(QRect(8, 4, size.width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
                   ui->lHeading->text());
  painter.setFont(font());
  painter.drawText(QRect(8, 4 + line, size.width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
                   ui->lMoments->text());
  ui->chartView->render(&painter, QRectF(0, title, size.width(), size.height() - title));
}

QByteArray DistributionWindow::ChartImage(ChartFormat format) {
  const QSize size = ui->chartView->size() + QSize(0, TitleHeight());
  return tumblestat::ChartPicture(format, size, devicePixelRatioF(), ui->lHeading->text(),
                                  ui->lMoments->text(),
                                  [&](QPainter& painter) { PaintChart(painter, size); });
}

void DistributionWindow::SaveChart(const QString& fileName, ChartFormat format) {
  tumblestat::SaveFileAtomically(fileName, ChartImage(format));
}

void DistributionWindow::bbSaveChartClick() {
  tumblestat::SaveChartAs(this, QStringLiteral("Longest losing run.png"),
                          [this](ChartFormat format) { return ChartImage(format); });
}

tumblestat::PrintedReport DistributionWindow::ChartToPrint() const {
  tumblestat::PrintedReport report = tumblestat::TitledReport(QStringLiteral("longest losing run"));
  if (run_) report.sections << tumblestat::LongestRunSection(*run_, RiskPercent(), locale());
  return report;
}

void DistributionWindow::bbPrintClick() {
  if (run_) tumblestat::PrintWithDialog(this, ChartToPrint());
}

QString DistributionWindow::ClipboardText() const {
  if (!run_) return {};
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  QStringList lines;
  for (const std::string& line : LongestRunSummary(*run_, separators, RiskPercent())) {
    lines << Text(line);
  }
  lines << QString() << QStringLiteral("Length\tExactly L\tL or longer");
  const QString decimal = Text(separators.decimal);
  const auto number = [&](long double value) {
    return Text(tumblestat::ShortestText(static_cast<double>(value))).replace(u'.', decimal);
  };
  for (std::int64_t L = 1, end = run_->ListedEnd(); L < end; ++L) {
    lines << QString::number(L) + u'\t' + number(run_->Exactly(L)) + u'\t' +
                 number(run_->AtLeast(L));
  }
  return lines.join(u'\n') + u'\n';
}

void DistributionWindow::bbCopyClick() {
  QGuiApplication::clipboard()->setText(ClipboardText());
}
