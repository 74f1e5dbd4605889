// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DrawdownWindow.h"

#include <QAreaSeries>
#include <QCursor>
#include <QHeaderView>
#include <QLineSeries>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "stats/drawdown/maxdrawdown.h"
#include "stats/math/cancel.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/tables.h"
#include "ui/ChartExport.h"
#include "ui/ChartTheme.h"
#include "ui/DrawdownCharts.h"
#include "ui/FieldRefusal.h"
#include "ui/ReportSections.h"
#include "ui_DrawdownWindow.h"

using tumblestat::CheckedDrawdownInputs;
using tumblestat::NumericEdit;
using tumblestat::Sizing;

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

constexpr int kSamplePaths = 20;
constexpr std::uint64_t kSampleSeed = 20261216;

}  // namespace

std::unique_ptr<DrawdownFigures> DrawdownWindow::Compute(const CheckedDrawdownInputs& inputs,
                                                         std::stop_token stop,
                                                         tumblestat::Progress* progress) {
  try {
    tumblestat::DrawdownReport report = tumblestat::ComputeDrawdown(inputs, stop, progress);
    std::vector<QList<QPointF>> paths;
    const tumblestat::DrawdownScale scale = inputs.Scale();
    for (const auto& path : tumblestat::SampleEquityPaths(
             scale, inputs.series().p(), inputs.series().trials(), kSamplePaths, kSampleSeed)) {
      paths.push_back(tumblestat::ChartPath(path));
    }
    return std::make_unique<DrawdownFigures>(inputs, std::move(report), std::move(paths));
  } catch (const tumblestat::Cancelled&) {
    return nullptr;
  }
}

DrawdownWindow::DrawdownWindow(QWidget* parent)
    : AnalysisWindow(parent), ui(new Ui::DrawdownWindow) {
  ui->setupUi(this);
  // The sizing is named by its item's data, not by its place in the list.
  ui->cbSizing->setItemData(0, static_cast<int>(Sizing::Fraction));
  ui->cbSizing->setItemData(1, static_cast<int>(Sizing::Fixed));
  SetUp({.fileStem = QStringLiteral("Drawdown"),
         .printTitle = QStringLiteral("drawdown and ruin"),
         .figuresPage = ui->pgFigures,
         .figures = {ui->pgFigures},
         .remembered = {ui->ePayoff, ui->cbSizing, ui->eLimit}});
  for (QChartView* view : {ui->cvEquity, ui->cvDrawdown}) {
    view->setRenderHint(QPainter::Antialiasing);
    tumblestat::ApplyChartTheme(*view->chart(), palette());
  }
  for (QChartView* view : {ui->cvEquity, ui->cvDrawdown}) {
    connect(view->chart(), &QChart::plotAreaChanged, this,
            [view] { tumblestat::FitDrawdownChart(*view->chart()); });
  }
  ShowWhole(*ui->tBounds);
  for (NumericEdit* field : {ui->ePayoff, ui->eRisk, ui->eLimit}) {
    connect(field, &QLineEdit::textChanged, this,
            [this] { tumblestat::RunGuarded([this] { eInputChange(); }); });
  }
  connect(ui->cbSizing, &QComboBox::currentIndexChanged, this,
          [this] { tumblestat::RunGuarded([this] { eInputChange(); }); });
  connect(ui->cbLogScale, &QCheckBox::clicked, this,
          [this] { tumblestat::RunGuarded([this] { cbLogScaleClick(); }); });
  Refuse(QStringLiteral("Drawdown"), QString());
}

DrawdownWindow::~DrawdownWindow() = default;

NumericEdit* DrawdownWindow::RiskField() const {
  return ui->eRisk;
}

const DrawdownFigures* DrawdownWindow::ShownFigures() const {
  return static_cast<const DrawdownFigures*>(Shown());
}

const DrawdownFigures* DrawdownWindow::Figures() const {
  return Current() ? ShownFigures() : nullptr;
}

void DrawdownWindow::eInputChange() {
  InputChanged();
}

void DrawdownWindow::MarkField(NumericEdit* field, bool refused) {
  tumblestat::MarkRefused(*field, refused);
  field->setToolTip(refused ? QStringLiteral("Refused: see the message above the figures")
                            : QString());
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
    Refuse(QStringLiteral("Drawdown"), tumblestat::ErrorBoxText(refusal));
    return std::nullopt;
  }
  const auto given = [](NumericEdit* field) {
    return tumblestat::GivenNumber(*field->parsedValue(), field->text().trimmed().toStdString());
  };
  try {
    return CheckedDrawdownInputs::From(
        {Series()->winPercent(), static_cast<long double>(Series()->trials()), given(ui->ePayoff),
         given(ui->eRisk), static_cast<Sizing>(ui->cbSizing->currentData().toInt()),
         given(ui->eLimit)});
  } catch (const tumblestat::InputError& problem) {
    // Too many decimals: the refusal says which field.
    for (const Field& field : fields) {
      if (field.input == problem.field()) MarkField(field.edit, true);
    }
    Refuse(QStringLiteral("Drawdown"), tumblestat::ErrorBoxText(QString::fromUtf8(problem.what())));
    return std::nullopt;
  }
}

void DrawdownWindow::Recompute() {
  if (!Series()) return Refuse(QStringLiteral("Drawdown"), SeriesProblem());
  const auto inputs = ReadInputs();
  if (!inputs) return;
  const CheckedDrawdownInputs checked = *inputs;
  AnalysisWindow::Compute(
      Text(DrawdownInputsLine(checked, tumblestat::SeparatorsOf(locale()))),
      [checked](std::stop_token stop,
                tumblestat::Progress& progress) -> std::unique_ptr<tumblestat::AnalysisFigures> {
        return Compute(checked, stop, &progress);
      },
      QStringLiteral("Computing the drawdown..."));
}

void DrawdownWindow::Display(std::shared_ptr<const DrawdownFigures> figures) {
  Present(std::move(figures));
}

void DrawdownWindow::ShowFigures(std::shared_ptr<const tumblestat::AnalysisFigures> shown) {
  const auto& figures = static_cast<const DrawdownFigures&>(*shown);
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  const CheckedDrawdownInputs& inputs = figures.inputs;
  const tumblestat::DrawdownReport& report = figures.report;
  ui->lSummary->setText(Text(DrawdownEdgeText(inputs, report, separators)) + u'\n' +
                        Text(DrawdownLimitText(inputs, report, separators)) + u'\n' +
                        Text(LossLimitText(inputs, report, separators)));
  const bool fixed = inputs.sizing() == Sizing::Fixed;
  ui->tBounds->setColumnHidden(2, !fixed);
  for (int level = 0; level < ui->tBounds->rowCount(); ++level) {
    const auto i = static_cast<std::size_t>(level);
    ui->tBounds->setItem(level, 0,
                         new QTableWidgetItem(Text(tumblestat::LevelText(i, separators))));
    QString depth =
        Text(tumblestat::DrawdownPercentText(report.boundPercent[i], separators, inputs.sizing()));
    if (fixed && report.boundPercent[i] > 100) depth += QStringLiteral(" (past the start)");
    ui->tBounds->setItem(level, 1, new QTableWidgetItem(depth));
    ui->tBounds->setItem(
        level, 2,
        new QTableWidgetItem(
            fixed ? Text(FormatReal(report.boundStakes[i], tumblestat::RealNotation::Number, 2, 18,
                                    separators)) +
                        QStringLiteral(" R")
                  : QString()));
  }
  ui->cbLogScale->setEnabled(tumblestat::FanIsPositive(report, figures.paths));
  FillCharts();
}

bool DrawdownWindow::LogScale() const {
  return ui->cbLogScale->isChecked() && ui->cbLogScale->isEnabled();
}

void DrawdownWindow::FillCharts() {
  const DrawdownFigures* figures = ShownFigures();
  if (!figures) return;
  const bool logScale = LogScale();
  tumblestat::FillEquityChart(*ui->cvEquity->chart(), figures->report, figures->paths, logScale);
  tumblestat::FillDrawdownChart(*ui->cvDrawdown->chart(), figures->inputs, figures->report);
  // Tooltips give the exact figures under the cursor.
  for (QAbstractSeries* series : ui->cvEquity->chart()->series()) {
    const auto show = [this](const QPointF& point, bool hovering) {
      const DrawdownFigures* shown = ShownFigures();
      if (!shown || !hovering) return QToolTip::hideText();
      QToolTip::showText(QCursor::pos(),
                         tumblestat::EquityToolTip(shown->report, point.x(), locale()),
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
        const DrawdownFigures* shown = ShownFigures();
        if (!shown || !hovering) return QToolTip::hideText();
        QToolTip::showText(QCursor::pos(),
                           tumblestat::DrawdownToolTip(shown->report, point.x(), locale()),
                           ui->cvDrawdown);
      });
    }
  }
}

void DrawdownWindow::cbLogScaleClick() {
  FillCharts();
}

void DrawdownWindow::ThemeChanged() {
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
  painter.drawText(
      QRect(8, 0, size.width() - 16, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
      Text(DrawdownInputsLine(ShownFigures()->inputs, tumblestat::SeparatorsOf(locale()))));
  const int half = size.width() / 2;
  ui->cvEquity->render(&painter, QRectF(0, titleHeight, half, size.height() - titleHeight));
  ui->cvDrawdown->render(
      &painter, QRectF(half, titleHeight, size.width() - half, size.height() - titleHeight));
}

QByteArray DrawdownWindow::ChartImage(ChartFormat format) {
  if (!ShownFigures()) return {};
  const QSize size(ui->cvEquity->width() + ui->cvDrawdown->width(),
                   QFontMetrics(font()).height() * 2 +
                       std::max(ui->cvEquity->height(), ui->cvDrawdown->height()));
  const QString inputs =
      Text(DrawdownInputsLine(ShownFigures()->inputs, tumblestat::SeparatorsOf(locale())));
  return tumblestat::ChartPicture(format, size, devicePixelRatioF(), inputs, QString(),
                                  [&](QPainter& painter) { PaintCharts(painter, size); });
}

std::string DrawdownWindow::CsvText() const {
  const DrawdownFigures* figures = Figures();
  return figures ? DrawdownCsv(figures->inputs, figures->report) : std::string();
}

bool DrawdownWindow::Answers(const tumblestat::TrialSeries& series) const {
  return Figures() && Figures()->inputs.series() == series;
}

std::optional<long double> DrawdownWindow::RiskFor(const tumblestat::TrialSeries& series) const {
  if (!Answers(series)) return std::nullopt;
  return Figures()->inputs.riskPercent();
}

QList<QStringList> DrawdownWindow::InputRows(const tumblestat::TrialSeries& series) const {
  if (!Answers(series)) return {};
  const CheckedDrawdownInputs& inputs = Figures()->inputs;
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  return {{QStringLiteral("Risk per trial"),
           Text(tumblestat::GivenPercentText(inputs.riskPercent(), separators))},
          {QStringLiteral("Payoff and sizing"), Text(DrawdownSizingLine(inputs, separators))},
          {QStringLiteral("Loss limit"),
           Text(tumblestat::GivenPercentText(inputs.limitPercent(), separators))}};
}

std::optional<tumblestat::PrintedSection> DrawdownWindow::Section() const {
  const DrawdownFigures* figures = Figures();
  if (!figures) return std::nullopt;
  return tumblestat::DrawdownSection(*figures, LogScale(), locale());
}

QString DrawdownWindow::ClipboardText() const {
  const DrawdownFigures* figures = Figures();
  if (!figures) return {};
  const tumblestat::Separators separators = tumblestat::SeparatorsOf(locale());
  const QString decimal = Text(separators.decimal);
  const auto number = [&](long double value) {
    return Text(tumblestat::ShortestText(static_cast<double>(value))).replace(u'.', decimal);
  };
  QStringList lines{Text(DrawdownInputsLine(figures->inputs, separators))};
  for (const std::string& line : DrawdownSummary(figures->inputs, figures->report, separators)) {
    lines << Text(line);
  }
  lines << QString() << QStringLiteral("Confidence\tMaximum drawdown (%)");
  for (std::size_t i = 0; i < tumblestat::DrawdownReport::kLevels.size(); ++i) {
    lines << Text(tumblestat::LevelText(i, separators)) + u'\t' +
                 number(figures->report.boundPercent[i]);
  }
  lines << QString() << QStringLiteral("Drawdown (%)\tP(maximum drawdown >= it)");
  for (const tumblestat::DrawdownPoint& point : figures->report.distribution) {
    lines << number(point.percent) + u'\t' + number(point.atLeast);
  }
  lines << QString() << QStringLiteral("Trial\t5%\t25%\t50%\t75%\t95% (balance, times the start)");
  for (const tumblestat::EquityPoint& point : figures->report.equity) {
    QString row = QString::number(point.trial);
    for (const long double balance : point.balance) row += u'\t' + number(balance);
    lines << row;
  }
  return lines.join(u'\n') + u'\n';
}
