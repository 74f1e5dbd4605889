// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DrawdownWindow.h"

#include <QAreaSeries>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineSeries>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <cmath>

#include "platform/core/atomicsave.h"
#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "stats/drawdown/maxdrawdown.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/tables.h"
#include "ui/ChartExport.h"
#include "ui/ChartTheme.h"
#include "ui/DrawdownCharts.h"
#include "ui/FieldRefusal.h"
#include "ui/ReportSections.h"
#include "ui/SaveDialog.h"
#include "ui_DrawdownWindow.h"

using tumblestat::CheckedDrawdownInputs;
using tumblestat::NumericEdit;

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A result this quick shows at once; after this long a slower one shows
// its busy state with a Cancel button.
constexpr std::chrono::milliseconds kQuickResult{50};
constexpr std::chrono::milliseconds kBusyAfter{200};
// Typing pauses this long before the inputs are read again.
constexpr std::chrono::milliseconds kInputDelay{150};

constexpr int kSamplePaths = 20;
constexpr std::uint64_t kSampleSeed = 20261216;

}  // namespace

std::optional<DrawdownFigures> DrawdownWindow::Compute(const CheckedDrawdownInputs& inputs,
                                                       std::stop_token stop) {
  try {
    DrawdownFigures figures{inputs, tumblestat::ComputeDrawdown(inputs, stop), {}};
    const tumblestat::DrawdownScale scale = inputs.Scale();
    for (const auto& path : tumblestat::SampleEquityPaths(
             scale, inputs.series().p(), inputs.series().trials(), kSamplePaths, kSampleSeed)) {
      figures.paths.push_back(tumblestat::ChartPath(path));
    }
    return figures;
  } catch (const tumblestat::Cancelled&) {
    return std::nullopt;
  }
}

DrawdownWindow::DrawdownWindow(QWidget* parent)
    : QDialog(parent),
      ui(new Ui::DrawdownWindow),
      quickResultWait_(kQuickResult),
      job_(this, [this](DrawdownFigures figures) { Display(std::move(figures)); }) {
  ui->setupUi(this);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  for (QChartView* view : {ui->cvEquity, ui->cvDrawdown}) {
    view->setRenderHint(QPainter::Antialiasing);
    tumblestat::ApplyChartTheme(*view->chart(), palette());
  }
  ui->tBounds->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  ui->tBounds->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ui->tBounds->setFixedHeight(ui->tBounds->horizontalHeader()->sizeHint().height() +
                              ui->tBounds->verticalHeader()->length() +
                              2 * ui->tBounds->frameWidth());
  inputDelay_.setSingleShot(true);
  inputDelay_.setInterval(kInputDelay);
  busyDelay_.setSingleShot(true);
  busyDelay_.setInterval(kBusyAfter);
  connect(&inputDelay_, &QTimer::timeout, this,
          [this] { tumblestat::RunGuarded([this] { Recompute(); }); });
  connect(&busyDelay_, &QTimer::timeout, this, [this] {
    ui->pbBusy->show();
    ui->bbCancel->show();
  });
  for (NumericEdit* field : {ui->ePayoff, ui->eRisk, ui->eLimit}) {
    connect(field, &QLineEdit::textChanged, this,
            [this] { tumblestat::RunGuarded([this] { eInputChange(); }); });
  }
  connect(ui->cbSizing, &QComboBox::currentIndexChanged, this,
          [this] { tumblestat::RunGuarded([this] { eInputChange(); }); });
  connect(ui->bbCancel, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbCancelClick(); }); });
  connect(ui->cbLogScale, &QCheckBox::clicked, this,
          [this] { tumblestat::RunGuarded([this] { cbLogScaleClick(); }); });
  connect(ui->bbSaveChart, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbSaveChartClick(); }); });
  connect(ui->bbPrint, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbPrintClick(); }); });
  connect(ui->bbCopy, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbCopyClick(); }); });
  connect(ui->bbExportCsv, &QPushButton::clicked, this,
          [this] { tumblestat::RunGuarded([this] { bbExportCsvClick(); }); });
  ShowNothing(QStringLiteral("Drawdown"), QString());
}

DrawdownWindow::~DrawdownWindow() = default;

NumericEdit* DrawdownWindow::RiskField() const {
  return ui->eRisk;
}

void DrawdownWindow::SetInputDelay(std::chrono::milliseconds delay) {
  inputDelay_.setInterval(delay);
}

void DrawdownWindow::ShowSeries(const tumblestat::TrialSeries& series) {
  series_ = series;
  seriesProblem_.clear();
  inputDelay_.stop();
  Recompute();
}

void DrawdownWindow::ShowProblem(const QString& message) {
  job_.Cancel();
  inputDelay_.stop();
  series_.reset();
  seriesProblem_ = tumblestat::ErrorBoxText(message);
  ShowNothing(QStringLiteral("Drawdown"), seriesProblem_);
}

void DrawdownWindow::eInputChange() {
  // What is on show no longer answers the inputs: it goes grey at once and
  // the work for it stops; the new inputs are read when typing pauses.
  job_.Cancel();
  figures_.reset();
  ui->pgFigures->setEnabled(false);
  for (QPushButton* button : {ui->bbSaveChart, ui->bbPrint, ui->bbCopy, ui->bbExportCsv}) {
    button->setEnabled(false);
  }
  if (inputDelay_.interval() == 0) {
    Recompute();
  } else {
    inputDelay_.start();
  }
}

void DrawdownWindow::MarkField(NumericEdit* field, bool refused) {
  tumblestat::MarkRefused(*field, refused);
  field->setToolTip(refused ? QStringLiteral("Refused: see the message below") : QString());
}

// The window's own inputs with the main window's series; nothing, with the
// reason on show, when one of them is refused. Out-of-range values are
// refused, never clamped in silence.
std::optional<CheckedDrawdownInputs> DrawdownWindow::ReadInputs() {
  struct Field {
    NumericEdit* edit;
    const char* name;
    tumblestat::InputField input;
  };
  const Field fields[] = {{ui->ePayoff, "Payoff ratio", tumblestat::InputField::Payoff},
                          {ui->eRisk, "Risk per trial", tumblestat::InputField::Risk},
                          {ui->eLimit, "Loss limit", tumblestat::InputField::Limit}};
  QString refusal;
  for (const Field& field : fields) {
    const QString why = tumblestat::RefusalOf(*field.edit, field.name);
    MarkField(field.edit, !why.isEmpty());
    if (refusal.isEmpty()) refusal = why;
  }
  if (!refusal.isEmpty()) {
    ShowNothing(QStringLiteral("Drawdown"), tumblestat::ErrorBoxText(refusal));
    return std::nullopt;
  }
  try {
    return CheckedDrawdownInputs::From(
        {series_->winPercent(),
         static_cast<long double>(series_->trials()),
         {*ui->ePayoff->parsedValue(), ui->ePayoff->text().trimmed().toStdString()},
         {*ui->eRisk->parsedValue(), ui->eRisk->text().trimmed().toStdString()},
         ui->cbSizing->currentIndex() == 1 ? tumblestat::Sizing::Fixed
                                           : tumblestat::Sizing::Fraction,
         {*ui->eLimit->parsedValue(), ui->eLimit->text().trimmed().toStdString()}});
  } catch (const tumblestat::InputError& problem) {
    // Too many decimals: the refusal says which field.
    const QString message = QString::fromUtf8(problem.what());
    for (const Field& field : fields) {
      if (field.input == problem.field()) MarkField(field.edit, true);
    }
    ShowNothing(QStringLiteral("Drawdown"), tumblestat::ErrorBoxText(message));
    return std::nullopt;
  }
}

void DrawdownWindow::Recompute() {
  job_.Cancel();
  figures_.reset();
  if (!series_) {
    ShowNothing(QStringLiteral("Drawdown"), seriesProblem_);
    return;
  }
  const auto inputs = ReadInputs();
  if (!inputs) return;
  const CheckedDrawdownInputs checked = *inputs;
  const bool quickly = job_.Start(
      [checked](std::stop_token stop) { return Compute(checked, stop); }, quickResultWait_);
  if (!quickly) ShowComputing(checked);
}

void DrawdownWindow::ShowComputing(const CheckedDrawdownInputs& inputs) {
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  ui->lHeading->setText(Text(DrawdownInputsLine(inputs, separators)));
  ui->lBusy->setText(QStringLiteral("Computing the drawdown..."));
  ui->pbBusy->hide();
  ui->bbCancel->hide();
  busyDelay_.start();
  ui->stFigures->setCurrentWidget(ui->pgBusy);
  for (QPushButton* button : {ui->bbSaveChart, ui->bbPrint, ui->bbCopy, ui->bbExportCsv}) {
    button->setEnabled(false);
  }
}

void DrawdownWindow::bbCancelClick() {
  job_.Cancel();
  busyDelay_.stop();
  ShowNothing(ui->lHeading->text(),
              QStringLiteral("Stopped. Change an input, or Calculate in the main window, to "
                             "compute again."));
}

void DrawdownWindow::ShowNothing(const QString& heading, const QString& why) {
  figures_.reset();
  busyDelay_.stop();
  ui->lHeading->setText(heading);
  ui->lProblem->setText(why);
  ui->stFigures->setCurrentWidget(ui->lProblem);
  for (QPushButton* button : {ui->bbSaveChart, ui->bbPrint, ui->bbCopy, ui->bbExportCsv}) {
    button->setEnabled(false);
  }
}

void DrawdownWindow::Display(DrawdownFigures figures) {
  figures_ = std::move(figures);
  busyDelay_.stop();
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  const CheckedDrawdownInputs& inputs = figures_->inputs;
  const tumblestat::DrawdownReport& report = figures_->report;
  ui->lHeading->setText(Text(DrawdownInputsLine(inputs, separators)));
  ui->lSummary->setText(Text(DrawdownEdgeText(inputs, report, separators)) + u'\n' +
                        Text(DrawdownLimitText(inputs, report, separators)) + u'\n' +
                        Text(LossLimitText(inputs, report, separators)));
  const bool fixed = inputs.sizing() == tumblestat::Sizing::Fixed;
  ui->tBounds->setColumnHidden(1, !fixed);
  for (int level = 0; level < ui->tBounds->rowCount(); ++level) {
    const auto i = static_cast<std::size_t>(level);
    ui->tBounds->setVerticalHeaderItem(
        level, new QTableWidgetItem(Text(tumblestat::LevelText(i, separators))));
    QString depth = Text(tumblestat::DrawdownPercentText(report.boundPercent[i], separators));
    if (fixed && report.boundPercent[i] > 100) depth += QStringLiteral(" (past the start)");
    ui->tBounds->setItem(level, 0, new QTableWidgetItem(depth));
    ui->tBounds->setItem(
        level, 1,
        new QTableWidgetItem(
            fixed ? Text(FormatReal(report.boundStakes[i], tumblestat::RealNotation::Number, 2, 18,
                                    separators)) +
                        QStringLiteral(" R")
                  : QString()));
  }
  ui->cbLogScale->setEnabled(tumblestat::FanIsPositive(report, figures_->paths));
  FillCharts();
  ui->pgFigures->setEnabled(true);
  ui->stFigures->setCurrentWidget(ui->pgFigures);
  for (QPushButton* button : {ui->bbSaveChart, ui->bbPrint, ui->bbCopy, ui->bbExportCsv}) {
    button->setEnabled(true);
  }
}

bool DrawdownWindow::LogScale() const {
  return ui->cbLogScale->isChecked() && ui->cbLogScale->isEnabled();
}

void DrawdownWindow::FillCharts() {
  if (!figures_) return;
  const bool logScale = LogScale();
  tumblestat::FillEquityChart(*ui->cvEquity->chart(), figures_->report, figures_->paths, logScale);
  tumblestat::FillDrawdownChart(*ui->cvDrawdown->chart(), figures_->inputs, figures_->report);
  // Tooltips give the exact figures under the cursor.
  for (QAbstractSeries* series : ui->cvEquity->chart()->series()) {
    const auto show = [this](const QPointF& point, bool hovering) {
      if (!figures_ || !hovering) return QToolTip::hideText();
      QToolTip::showText(QCursor::pos(),
                         tumblestat::EquityToolTip(figures_->report, point.x(), locale()),
                         ui->cvEquity);
    };
    if (auto* line = qobject_cast<QLineSeries*>(series))
      connect(line, &QLineSeries::hovered, this, show);
    if (auto* area = qobject_cast<QAreaSeries*>(series))
      connect(area, &QAreaSeries::hovered, this, show);
  }
  for (QAbstractSeries* series : ui->cvDrawdown->chart()->series()) {
    if (auto* line = qobject_cast<QLineSeries*>(series)) {
      connect(line, &QLineSeries::hovered, this, [this](const QPointF& point, bool hovering) {
        if (!figures_ || !hovering) return QToolTip::hideText();
        QToolTip::showText(QCursor::pos(),
                           tumblestat::DrawdownToolTip(figures_->report, point.x(), locale()),
                           ui->cvDrawdown);
      });
    }
  }
}

void DrawdownWindow::cbLogScaleClick() {
  FillCharts();
}

void DrawdownWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::PaletteChange) return;
  bool changed = false;
  for (QChartView* view : {ui->cvEquity, ui->cvDrawdown}) {
    changed = tumblestat::ApplyChartTheme(*view->chart(), palette()) || changed;
  }
  if (changed) FillCharts();
}

// A line naming every input, then the two charts side by side, as they are
// on screen.
void DrawdownWindow::PaintCharts(QPainter& painter, const QSize& size) {
  const QFontMetrics metrics(font());
  const int titleHeight = metrics.height() * 2;
  painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(QRect(8, 0, size.width() - 16, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   Text(DrawdownInputsLine(figures_->inputs, tumblestat::SeparatorsOf(locale()))));
  const int half = size.width() / 2;
  ui->cvEquity->render(&painter, QRectF(0, titleHeight, half, size.height() - titleHeight));
  ui->cvDrawdown->render(
      &painter, QRectF(half, titleHeight, size.width() - half, size.height() - titleHeight));
}

QByteArray DrawdownWindow::ChartImage(ChartFormat format) {
  const QSize size(ui->cvEquity->width() + ui->cvDrawdown->width(),
                   QFontMetrics(font()).height() * 2 +
                       std::max(ui->cvEquity->height(), ui->cvDrawdown->height()));
  const QString inputs =
      Text(DrawdownInputsLine(figures_->inputs, tumblestat::SeparatorsOf(locale())));
  return tumblestat::ChartPicture(format, size, devicePixelRatioF(), inputs, QString(),
                                  [&](QPainter& painter) { PaintCharts(painter, size); });
}

void DrawdownWindow::SaveChart(const QString& fileName, ChartFormat format) {
  tumblestat::SaveFileAtomically(fileName, ChartImage(format));
}

void DrawdownWindow::bbSaveChartClick() {
  if (!figures_) return;
  tumblestat::SaveChartAs(this, QStringLiteral("Drawdown.png"),
                          [this](ChartFormat format) { return ChartImage(format); });
}

tumblestat::PrintedReport DrawdownWindow::ChartToPrint() const {
  tumblestat::PrintedReport report = tumblestat::TitledReport(QStringLiteral("drawdown and ruin"));
  if (figures_) report.sections << tumblestat::DrawdownSection(*figures_, LogScale(), locale());
  return report;
}

void DrawdownWindow::bbPrintClick() {
  if (figures_) tumblestat::PrintWithDialog(this, ChartToPrint());
}

QString DrawdownWindow::ClipboardText() const {
  if (!figures_) return {};
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  const QString decimal = Text(separators.decimal);
  const auto number = [&](long double value) {
    return Text(tumblestat::ShortestText(static_cast<double>(value))).replace(u'.', decimal);
  };
  QStringList lines{Text(DrawdownInputsLine(figures_->inputs, separators))};
  for (const std::string& line : DrawdownSummary(figures_->inputs, figures_->report, separators)) {
    lines << Text(line);
  }
  lines << QString() << QStringLiteral("Confidence\tMaximum drawdown (%)");
  for (std::size_t i = 0; i < tumblestat::DrawdownReport::kLevels.size(); ++i) {
    lines << Text(tumblestat::LevelText(i, separators)) + u'\t' +
                 number(figures_->report.boundPercent[i]);
  }
  lines << QString() << QStringLiteral("Drawdown (%)\tP(maximum drawdown >= it)");
  for (const tumblestat::DrawdownPoint& point : figures_->report.distribution) {
    lines << number(point.percent) + u'\t' + number(point.atLeast);
  }
  lines << QString() << QStringLiteral("Trial\t5%\t25%\t50%\t75%\t95% (balance, times the start)");
  for (const tumblestat::EquityPoint& point : figures_->report.equity) {
    QString row = QString::number(point.trial);
    for (const long double balance : point.balance) row += u'\t' + number(balance);
    lines << row;
  }
  return lines.join(u'\n') + u'\n';
}

void DrawdownWindow::bbCopyClick() {
  QGuiApplication::clipboard()->setText(ClipboardText());
}

void DrawdownWindow::ExportCsv(const QString& fileName) {
  if (!figures_) return;
  SaveShowingFailure(fileName,
                     QByteArray::fromStdString(DrawdownCsv(figures_->inputs, figures_->report)));
}

void DrawdownWindow::bbExportCsvClick() {
  if (!figures_) return;
  const SaveChoice choice =
      AskSaveFileName(this, QStringLiteral("Export CSV"),
                      QDir(DefaultSaveFolder()).filePath(QStringLiteral("Drawdown.csv")),
                      {{QStringLiteral("CSV files"), QStringLiteral("csv")}});
  if (!choice.fileName.isEmpty()) ExportCsv(choice.fileName);
}
