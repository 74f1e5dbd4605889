// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DrawdownWindow.h"

#include <QAreaSeries>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineSeries>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "platform/core/localeseparators.h"
#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "stats/drawdown/fractionlattice.h"
#include "stats/drawdown/maxdrawdown.h"
#include "stats/drawdown/tablepaths.h"
#include "stats/math/cancel.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/tables.h"
#include "ui/ChartExport.h"
#include "ui/ChartTheme.h"
#include "ui/DrawdownCharts.h"
#include "ui/FieldRefusal.h"
#include "ui/OutcomeTableEdit.h"
#include "ui/Remembered.h"
#include "ui/ReportSections.h"
#include "ui_DrawdownWindow.h"

using tumblestat::CheckedDrawdownInputs;
using tumblestat::NumericEdit;
using tumblestat::Separators;
using tumblestat::Sizing;

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Both Compute overloads ask for this many paths with this seed, so neither the count nor the seed
// differs between the win/loss model and a table of outcomes, or between one computation and the
// next.
constexpr int kSamplePaths = 20;
constexpr std::uint64_t kSampleSeed = 20261216;

}  // namespace

// Gives no lines when no chance was asked about. Otherwise it takes SafeSummary's lines and drops
// those that the window states elsewhere. ShowSafeRisk takes the last line that is left as the one
// with the chances, so that line has to stay at the end.
std::vector<std::string> DrawdownShown::SafeRiskLines(const Separators& separators) const {
  if (!safeRisk) return {};
  std::vector<std::string> lines = SafeSummary(safeRisk->question, safeRisk->answer, separators);
  lines.erase(lines.begin());  // the heading: the inputs line says it
  // For a trade list a second line goes too, so SafeSummary must return at least two lines in that
  // case and at least one in the others: erasing from an empty vector is undefined.
  if (safeRisk->question.table && safeRisk->question.table->trades) lines.erase(lines.begin());
  return lines;
}

// Holds everything the window shows for one computation of the win/loss model. The fan and the
// curve are built once here, so that redrawing for the log scale or a new theme needs no new
// computation.
DrawdownFigures::DrawdownFigures(CheckedDrawdownInputs i, tumblestat::DrawdownReport r,
                                 std::vector<QList<QPointF>> p)
    : inputs(std::move(i)), report(std::move(r)) {
  // From here on the members are read, not r and i, which were moved from in the initialiser list.
  fan = tumblestat::GameFan(report, std::move(p));
  curve = tumblestat::GameCurve(inputs, report);
}

std::string DrawdownFigures::InputsLine(const Separators& separators) const {
  return DrawdownInputsLine(inputs, separators);
}
std::vector<std::string> DrawdownFigures::Summary(const Separators& separators) const {
  return DrawdownSummary(inputs, report, separators);
}
// The three texts become one line each in the summary label; ShowFigures joins them with line
// breaks.
std::vector<std::string> DrawdownFigures::FigureLines(const Separators& separators) const {
  return {DrawdownEdgeText(inputs, report, separators),
          DrawdownLimitText(inputs, report, separators), LossLimitText(inputs, report, separators)};
}
std::string DrawdownFigures::BoundDepth(std::size_t level, const Separators& separators) const {
  return tumblestat::DrawdownBoundDepthText(inputs, report, level, separators);
}
// Empty when the stake is a share of the balance. ShowFigures asks for level 0 and hides the whole
// R column when it gets nothing, so the answer must not depend on the level.
std::optional<long double> DrawdownFigures::BoundR(std::size_t level) const {
  if (inputs.sizing() != Sizing::Fixed) return std::nullopt;
  return report.boundStakes[level];
}
// The low end first, then the high end. ShowFigures tests the high end against 100, and
// ClipboardText writes the low end just when the curve has half-gaps.
std::pair<long double, long double> DrawdownFigures::BoundRange(std::size_t level) const {
  return {report.boundLowPercent[level], report.boundPercent[level]};
}
std::string DrawdownFigures::Csv() const {
  return DrawdownCsv(inputs, report);
}
std::vector<std::pair<std::string, std::string>> DrawdownFigures::InputRows(
    const Separators& separators) const {
  return {{"Risk per trial", tumblestat::GivenPercentText(inputs.riskPercent(), separators)},
          {"Payoff and sizing", DrawdownSizingLine(inputs, separators)},
          {"Loss limit", tumblestat::GivenPercentText(inputs.limitPercent(), separators)}};
}
// The whole series must be equal here, win rate included, since the figures were computed from
// both. A table's figures have a looser test.
bool DrawdownFigures::Answers(const tumblestat::TrialSeries& series) const {
  return inputs.series() == series;
}

// Same plan as DrawdownFigures: the members take over the arguments first, and the fan and the
// curve are then built from the members.
TableDrawdownFigures::TableDrawdownFigures(tumblestat::TableSource s,
                                           tumblestat::CheckedTableInputs i,
                                           tumblestat::TableDrawdownReport r,
                                           std::vector<QList<QPointF>> p)
    : source(std::move(s)), inputs(i), report(std::move(r)) {
  fan = tumblestat::TableFan(inputs, report, std::move(p));
  curve = tumblestat::TableCurve(inputs, report);
}

std::string TableDrawdownFigures::InputsLine(const Separators& separators) const {
  return TableDrawdownInputsLine(source, inputs, separators);
}
std::vector<std::string> TableDrawdownFigures::Summary(const Separators& separators) const {
  return TableDrawdownSummary(source, inputs, report, separators);
}
// The note on brackets goes last, after the figures it qualifies, and is left out when the report
// has no brackets.
std::vector<std::string> TableDrawdownFigures::FigureLines(const Separators& separators) const {
  std::vector<std::string> lines = TableDrawdownFigureLines(inputs, report, separators);
  if (report.bracketed) lines.push_back(tumblestat::TableBracketNote());
  return lines;
}
std::string TableDrawdownFigures::BoundDepth(std::size_t level,
                                             const Separators& separators) const {
  return TableBoundDepthText(inputs, report, level, separators);
}
std::optional<long double> TableDrawdownFigures::BoundR(std::size_t level) const {
  if (inputs.sizing != Sizing::Fixed) return std::nullopt;
  return report.boundR[level];
}
std::pair<long double, long double> TableDrawdownFigures::BoundRange(std::size_t level) const {
  return {report.boundLowPercent[level], report.boundPercent[level]};
}
std::string TableDrawdownFigures::Csv() const {
  return TableDrawdownCsv(source, inputs, report);
}
std::vector<std::pair<std::string, std::string>> TableDrawdownFigures::InputRows(
    const Separators& separators) const {
  return {{"Risk per trial", tumblestat::GivenPercentText(inputs.risk.Value(), separators)},
          {"Outcomes", tumblestat::TableOutcomesText(source, separators.decimal)},
          {"Sizing", TableSizingLine(inputs, separators)},
          {"Loss limit", tumblestat::GivenPercentText(inputs.limit.Value(), separators)}};
}
// Figures for 200 trials still answer when the win rate goes from 40 % to 55 %, but no longer when
// the trials go from 200 to 300.
bool TableDrawdownFigures::Answers(const tumblestat::TrialSeries& series) const {
  // Only the series' length matters: the outcomes replace its win rate.
  return inputs.trials == series.trials();
}

// Computes the report, then the sample paths, then, if a chance is given, the largest risk that
// meets it. Recompute's job calls this without capturing the window, so it is a static member and
// cannot read the fields: all it needs has to come in as arguments. A null result means that the
// computation was cancelled; other exceptions pass through to the caller.
std::unique_ptr<DrawdownFigures> DrawdownWindow::Compute(
    const CheckedDrawdownInputs& inputs, std::stop_token stop, tumblestat::Progress* progress,
    std::optional<tumblestat::ExactDecimal> maxChance) {
  try {
    tumblestat::DrawdownReport report = tumblestat::ComputeDrawdown(inputs, stop, progress);
    std::vector<QList<QPointF>> paths;
    const tumblestat::DrawdownScale scale = inputs.Scale();
    for (const auto& path : tumblestat::SampleEquityPaths(
             scale, inputs.series().p(), inputs.series().trials(), kSamplePaths, kSampleSeed)) {
      // Reduced to chart points right away, so that the figures keep the short paths instead of
      // one balance for each trial.
      paths.push_back(tumblestat::ChartPath(path));
    }
    // The report is moved away here, so the search below works from inputs and not from the
    // report.
    auto figures = std::make_unique<DrawdownFigures>(inputs, std::move(report), std::move(paths));
    // Without a chance safeRisk stays empty; SafeRiskLines then gives no lines and ShowSafeRisk
    // writes "none".
    if (maxChance) {
      tumblestat::SafeQuestion question;
      question.winPercent = inputs.series().winPercent();
      question.payoff = inputs.payoff();
      question.trials = inputs.series().trials();
      question.sizing = inputs.sizing();
      // The limit is the one the report was computed for, but in its exact decimal form, so that
      // the search and the report answer for the same loss limit. The question is stored beside
      // its answer because SafeSummary needs both to word the result.
      question.goal = {inputs.exactLimitPercent(), *maxChance, tumblestat::ChanceOf::Drawdown};
      figures->safeRisk = {question, LargestSafeRisk(inputs.series(), inputs.exactPayoff(),
                                                     inputs.sizing(), question.goal, stop)};
    }
    return figures;
  } catch (const tumblestat::Cancelled&) {
    return nullptr;
  }
}

// The counterpart for a table of outcomes, with the same steps and the same null result on
// cancellation. It takes no progress object, so this computation reports none.
std::unique_ptr<TableDrawdownFigures> DrawdownWindow::Compute(
    const tumblestat::TableSource& source, const tumblestat::CheckedTableInputs& inputs,
    std::stop_token stop, std::optional<tumblestat::ExactDecimal> maxChance) {
  try {
    tumblestat::TableDrawdownReport report =
        tumblestat::ComputeTableDrawdown(source.table, inputs, stop);
    std::vector<QList<QPointF>> paths;
    for (const auto& path :
         tumblestat::SampleTablePaths(source.table, inputs, kSamplePaths, kSampleSeed)) {
      paths.push_back(tumblestat::ChartPath(path));
    }
    // The source is copied, not moved, because the question and the search below still read it.
    auto figures =
        std::make_unique<TableDrawdownFigures>(source, inputs, std::move(report), std::move(paths));
    if (maxChance) {
      tumblestat::SafeQuestion question;
      // Setting the table marks the question as one about outcomes: the win rate and the payoff
      // are left at their defaults, and SafeRiskLines looks at this member to see whether a trade
      // list is behind it.
      question.table = source;
      question.trials = inputs.trials;
      question.sizing = inputs.sizing;
      question.goal = {inputs.limit, *maxChance, tumblestat::ChanceOf::Drawdown};
      figures->safeRisk = {question, LargestSafeRisk(source.table, inputs.trials, inputs.sizing,
                                                     question.goal, stop)};
    }
    return figures;
  } catch (const tumblestat::Cancelled&) {
    return nullptr;
  }
}

DrawdownWindow::DrawdownWindow(QWidget* parent)
    : AnalysisWindow(parent), ui(new Ui::DrawdownWindow) {
  ui->setupUi(this);
  // Kept before anything else changes the minimum. FitOutcomeChoice adds to this base each time it
  // runs; adding to the current minimum would make the window grow with every switch of the
  // editor.
  formMinimum_ = minimumSize();
  // Lists are named by their items' data, not by their places.
  ui->cbSizing->setItemData(0, static_cast<int>(Sizing::Fraction));
  // ReadInputs and ReadTableInputs cast this data back to Sizing, so the numbers stored here must
  // be values of that enum.
  ui->cbSizing->setItemData(1, static_cast<int>(Sizing::Fixed));
  outcomes_ = new tumblestat::OutcomesEditor(
      this, {ui->cbOutcomes, ui->lPayoff, ui->ePayoff, ui->wTable, ui->tOutcomes, ui->bbAddOutcome,
             ui->bbRemoveOutcome, ui->lOutcomeSum, ui->wTrades, ui->bbLoadTrades, ui->lTrades,
             ui->cvTrades});
  // The designated names must follow the order in which the members are declared, as C++ requires.
  SetUp({.fileStem = QStringLiteral("Drawdown"),
         .printTitle = QStringLiteral("drawdown and ruin"),
         .figuresPage = ui->pgFigures,
         .figures = {ui->pgFigures, ui->lSafeRisk, ui->bbUseSafeRisk},
         .remembered = {ui->cbOutcomes, ui->ePayoff, ui->cbSizing, ui->eLimit, ui->tOutcomes,
                        ui->eMaxChance}});
  for (QChartView* view : {ui->cvEquity, ui->cvDrawdown}) {
    view->setRenderHint(QPainter::Antialiasing);
    tumblestat::ApplyChartTheme(*view->chart(), palette());
  }
  // Fitting depends on the width of the plot, which is known only once the chart is laid out and
  // changes with the window, so it hangs on the signal and is not done once here.
  for (QChartView* view : {ui->cvEquity, ui->cvDrawdown}) {
    connect(view->chart(), &QChart::plotAreaChanged, this,
            [view] { tumblestat::FitAnalysisChart(*view->chart()); });
  }
  ShowWhole(*ui->tBounds);
  // Every handler catches at its edge (RunGuarded).
  const auto guarded = [this](void (DrawdownWindow::*handler)()) {
    // Qt does not support exceptions that leave a slot, so the call is wrapped in RunGuarded. Both
    // lambdas capture by value: the connection outlives this constructor, and a reference to the
    // handler would dangle.
    return [this, handler] { tumblestat::RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  for (NumericEdit* field : {ui->ePayoff, ui->eRisk, ui->eLimit, ui->eMaxChance}) {
    connect(field, &QLineEdit::textChanged, this, guarded(&DrawdownWindow::eInputChange));
  }
  connect(ui->cbSizing, &QComboBox::currentIndexChanged, this,
          guarded(&DrawdownWindow::eInputChange));
  connect(outcomes_, &tumblestat::OutcomesEditor::changed, this,
          guarded(&DrawdownWindow::eInputChange));
  // Connected without the guard, unlike the other handlers: FitOutcomeChoice only sets a size and
  // starts no computation.
  connect(outcomes_, &tumblestat::OutcomesEditor::choiceShown, this,
          &DrawdownWindow::FitOutcomeChoice);
  connect(ui->cbLogScale, &QCheckBox::clicked, this, guarded(&DrawdownWindow::cbLogScaleClick));
  connect(ui->bbUseSafeRisk, &QPushButton::clicked, this,
          guarded(&DrawdownWindow::bbUseSafeRiskClick));
  // A choice shown before the connection above was made has reached nobody, so the size is fitted
  // once by hand.
  FitOutcomeChoice();
  // There are no figures yet, so the window starts out refused, with an empty reason.
  Refuse(QStringLiteral("Drawdown"), QString());
}

DrawdownWindow::~DrawdownWindow() = default;

NumericEdit* DrawdownWindow::RiskField() const {
  return ui->eRisk;
}

// The cast is unchecked. It holds because Display and both jobs in Recompute hand over nothing but
// DrawdownShown objects; presenting another kind would make this undefined. A null pointer stays
// null.
const DrawdownShown* DrawdownWindow::ShownFigures() const {
  return static_cast<const DrawdownShown*>(AnalysisWindow::Shown());
}

// Figures can stay on show after an input has changed. The charts, their tooltips and the picture
// use ShownFigures; the CSV, the clipboard, the printed section and the answers to other windows
// use this one, which is null as soon as the figures no longer match.
const DrawdownShown* DrawdownWindow::CurrentFigures() const {
  return Current() ? ShownFigures() : nullptr;
}

// Null in two cases: there are no current figures, or they come from a table of outcomes.
// TableFigures is the mirror image.
const DrawdownFigures* DrawdownWindow::Figures() const {
  return dynamic_cast<const DrawdownFigures*>(CurrentFigures());
}

const TableDrawdownFigures* DrawdownWindow::TableFigures() const {
  return dynamic_cast<const TableDrawdownFigures*>(CurrentFigures());
}

void DrawdownWindow::eInputChange() {
  InputChanged();
}

void DrawdownWindow::SetOutcomes(Outcomes outcomes) {
  outcomes_->SetChosen(outcomes);
}

bool DrawdownWindow::LoadTradeList(const QString& fileName) {
  return outcomes_->LoadTradeList(fileName);
}

void DrawdownWindow::ShareOutcomes(tumblestat::SharedOutcomes& shared) {
  outcomes_->Share(shared);
}

// The window's smallest size leaves the charts theirs with either editor
// on show under the fields, and with the longer summary of a trader's own
// outcomes (half-gaps and the bracket's note).
void DrawdownWindow::FitOutcomeChoice() {
  if (!layout()) return;
  // Starts from the form's own minimum each time, so the result depends on the present choice
  // alone. With a pane of 120 pixels and a line spacing of 16, the height grows by 120 for
  // win/loss and by 120 + 32 = 152 for the other choices.
  QSize least = formMinimum_ + QSize(0, outcomes_->PaneHeight());
  if (outcomes_->Chosen() != Outcomes::WinLoss) {
    least += QSize(0, 2 * fontMetrics().lineSpacing());
  }
  SetLeastSize(least);
}

namespace {

// Reads parsedValue() without a test, so it may be called only for a field that holds a number;
// the readers below run CheckFields and return on a refusal first. The typed text goes along with
// the parsed value.
tumblestat::GivenNumber Given(const NumericEdit& field) {
  return tumblestat::GivenNumber(*field.parsedValue(), field.text().trimmed().toStdString());
}

}  // namespace

// The window's own inputs with the main window's series; nothing, with the
// reason on show, when one of them is refused. Out-of-range values are
// refused, never clamped in silence.
std::optional<CheckedDrawdownInputs> DrawdownWindow::ReadInputs() {
  // Used twice: CheckFields goes through the list, and RefuseInput gets it to match an InputError
  // with the field it is about.
  const Field fields[] = {{ui->ePayoff, "Payoff ratio", tumblestat::InputField::Payoff},
                          {ui->eRisk, "Risk per trial", tumblestat::InputField::Risk},
                          {ui->eLimit, "Loss limit", tumblestat::InputField::Limit}};
  // Has to come before From, because Given dereferences the parsed value of each of these fields.
  if (const QString refusal = CheckFields(fields); !refusal.isEmpty()) {
    Refuse(QStringLiteral("Drawdown"), tumblestat::ErrorBoxText(refusal));
    return std::nullopt;
  }
  try {
    // Series() is dereferenced here, which relies on Recompute having returned already when there
    // is no series.
    return CheckedDrawdownInputs::From(
        {Series()->winPercent(), static_cast<long double>(Series()->trials()), Given(*ui->ePayoff),
         Given(*ui->eRisk), static_cast<Sizing>(ui->cbSizing->currentData().toInt()),
         Given(*ui->eLimit)});
  } catch (const tumblestat::InputError& problem) {
    RefuseInput(problem, fields, QStringLiteral("Drawdown"));
    return std::nullopt;
  }
}

std::optional<std::pair<tumblestat::TableSource, tumblestat::CheckedTableInputs>>
DrawdownWindow::ReadTableInputs() {
  // The payoff is not an input here: whatever it holds is not refused.
  MarkField(ui->ePayoff, false);
  const Field fields[] = {{ui->eRisk, "Risk per trial", tumblestat::InputField::Risk},
                          {ui->eLimit, "Loss limit", tumblestat::InputField::Limit}};
  QString refusal = CheckFields(fields);
  // Looked at only when the fields themselves pass, so a bad field is reported before a missing
  // trade list.
  if (refusal.isEmpty() && outcomes_->Chosen() == Outcomes::TradeList && !outcomes_->Trades()) {
    refusal = QStringLiteral("No trade list is loaded: Load... reads one");
  }
  if (!refusal.isEmpty()) {
    Refuse(QStringLiteral("Drawdown"), tumblestat::ErrorBoxText(refusal));
    return std::nullopt;
  }
  try {
    const auto inputs = tumblestat::CheckedTableInputs::From(
        static_cast<long double>(Series()->trials()), Given(*ui->eRisk),
        static_cast<Sizing>(ui->cbSizing->currentData().toInt()), Given(*ui->eLimit));
    // Dereferenced without a test, so a source must be there by now; for a trade list the check
    // above has seen to that. It stands inside the try block so that an InputError from reading
    // the table is shown like the others.
    tumblestat::TableSource source = *outcomes_->Read();
    // Needs the table and the risk together, so it comes after both are read. It applies just to a
    // stake that is a share of the balance; an InputError from it ends in the same refusal as one
    // from From.
    if (inputs.sizing == Sizing::Fraction) CheckFractionStakes(source.table, inputs.risk);
    return std::pair{std::move(source), inputs};
  } catch (const tumblestat::InputError& problem) {
    RefuseInput(problem, fields, QStringLiteral("Drawdown"));
    return std::nullopt;
  }
}

// Read apart from the other inputs because it serves both models. A refusal here stops the whole
// computation, not just the search for the largest risk.
std::optional<tumblestat::ExactDecimal> DrawdownWindow::ReadMaxChance() {
  const Field fields[] = {{ui->eMaxChance, "Chance allowed", tumblestat::InputField::MaxChance}};
  if (const QString refusal = CheckFields(fields); !refusal.isEmpty()) {
    Refuse(QStringLiteral("Drawdown"), tumblestat::ErrorBoxText(refusal));
    return std::nullopt;
  }
  try {
    return tumblestat::CheckedDecimal(tumblestat::InputField::MaxChance, "Chance allowed",
                                      Given(*ui->eMaxChance),
                                      tumblestat::InputLimits::kMaxChancePercent, true);
  } catch (const tumblestat::InputError& problem) {
    RefuseInput(problem, fields, QStringLiteral("Drawdown"));
    return std::nullopt;
  }
}

// Picks the model, reads its inputs and hands a job to the base class. The readers put their own
// refusal on show, so an empty result needs nothing more than a return.
void DrawdownWindow::Recompute() {
  if (!Series()) return Refuse(QStringLiteral("Drawdown"), SeriesProblem());
  const Separators separators = tumblestat::SeparatorsOf(locale());
  if (outcomes_->Chosen() != Outcomes::WinLoss) {
    const auto read = ReadTableInputs();
    if (!read) return;
    const auto maxChance = ReadMaxChance();
    if (!maxChance) return;
    const auto& [source, inputs] = *read;
    // The base's name is spelled out because this class's own Compute overloads hide it. The job
    // captures copies: it must not depend on the locals of this call, nor on fields that may
    // change while it runs. Its return type is written out so that the pointer to the derived
    // figures converts to the base type.
    AnalysisWindow::Compute(
        Text(TableDrawdownInputsLine(source, inputs, separators)),
        [source, inputs, maxChance](std::stop_token stop, tumblestat::Progress&)
            -> std::unique_ptr<tumblestat::AnalysisFigures> {
          // The stop token is passed on, but the progress object is left unused, as this overload
          // has no parameter for it.
          return Compute(source, inputs, stop, maxChance);
        },
        QStringLiteral("Computing the drawdown..."));
    return;
  }
  MarkField(ui->ePayoff, false);
  const auto inputs = ReadInputs();
  if (!inputs) return;
  const auto maxChance = ReadMaxChance();
  if (!maxChance) return;
  // Taken out of the optional so that the job captures the plain inputs.
  const CheckedDrawdownInputs checked = *inputs;
  AnalysisWindow::Compute(
      Text(DrawdownInputsLine(checked, separators)),
      [checked, maxChance](std::stop_token stop, tumblestat::Progress& progress)
          -> std::unique_ptr<tumblestat::AnalysisFigures> {
        return Compute(checked, stop, &progress, maxChance);
      },
      QStringLiteral("Computing the drawdown..."));
}

// Fills the label, the button and their tooltips from the stored answer. Both tooltips are set
// anew on each call, so nothing is left over from the figures shown before.
void DrawdownWindow::ShowSafeRisk(const DrawdownShown& figures) {
  const Separators separators = tumblestat::SeparatorsOf(locale());
  const std::vector<std::string> lines = figures.SafeRiskLines(separators);
  // The chances at the answer and the next risk up, a line each, and what
  // their bounds leave: with the bounds they are long.
  QString chances = lines.empty() ? QString() : Text(lines.back());
  // Depends on the punctuation of the summary text: "a; b, which c" becomes three lines, "a;",
  // "b," and "which c". If that wording changes, the tooltip merely loses its line breaks.
  chances.replace(QStringLiteral("; "), QStringLiteral(";\n"))
      .replace(QStringLiteral(", which "), QStringLiteral(",\nwhich "));
  ui->lSafeRisk->setToolTip(chances);
  ui->bbUseSafeRisk->setToolTip(QStringLiteral("Set the risk per trial to this risk"));
  // Empty both when no question was asked and when the search found no answer; the two look the
  // same in the window. The reference is bound to a temporary, whose life it extends to the end of
  // the function.
  const std::optional<tumblestat::ExactDecimal>& answer =
      figures.safeRisk ? figures.safeRisk->answer.answer : std::nullopt;
  if (!answer) {
    ui->lSafeRisk->setText(QStringLiteral("none"));
    ui->bbUseSafeRisk->setEnabled(false);
    return;
  }
  const long double risk = answer->Value();
  ui->lSafeRisk->setText(Text(tumblestat::GivenPercentText(risk, separators)));
  // The search is not bound to the field's range. If the field took 0.01 to 10 and the answer were
  // 12.5, the label would still show 12.5 %, but the button would be off and its tooltip would
  // give the range.
  const bool fits = risk >= ui->eRisk->minValue() && risk <= ui->eRisk->maxValue();
  ui->bbUseSafeRisk->setEnabled(fits);
  if (!fits) {
    ui->bbUseSafeRisk->setToolTip(QStringLiteral("Outside the risk field's range, %1 to %2")
                                      .arg(locale().toString(ui->eRisk->minValue()),
                                           locale().toString(ui->eRisk->maxValue())));
  }
}

void DrawdownWindow::bbUseSafeRiskClick() {
  const DrawdownShown* figures = CurrentFigures();
  // Tested again at the click: the inputs may have changed since the button was enabled, and an
  // answer to old inputs must not be put in the field.
  if (!figures || !figures->safeRisk || !figures->safeRisk->answer.answer) return;
  // Written with the locale's separators, as the field is read in that form. Changing the text
  // fires textChanged, so the window goes through eInputChange as if the risk had been typed.
  ui->eRisk->setText(Text(tumblestat::GivenNumberText(figures->safeRisk->answer.answer->Value(), 0,
                                                      tumblestat::SeparatorsOf(locale()))));
}

void DrawdownWindow::Display(std::shared_ptr<const DrawdownShown> figures) {
  Present(std::move(figures));
}

void DrawdownWindow::ShowFigures(std::shared_ptr<const tumblestat::AnalysisFigures> shown) {
  const auto& figures = static_cast<const DrawdownShown&>(*shown);
  const Separators separators = tumblestat::SeparatorsOf(locale());
  QStringList lines;
  for (const std::string& line : figures.FigureLines(separators)) lines << Text(line);
  ui->lSummary->setText(lines.join(u'\n'));
  // Level 0 speaks for all levels, since BoundR depends on the sizing and not on the level for
  // being empty.
  const bool inR = figures.BoundR(0).has_value();
  ui->tBounds->setColumnHidden(2, !inR);
  // The rows come from the form, so the table must not have more rows than there are levels.
  // setItem takes ownership and deletes the item it replaces, so refilling leaks nothing.
  for (int level = 0; level < ui->tBounds->rowCount(); ++level) {
    const auto i = static_cast<std::size_t>(level);
    ui->tBounds->setItem(level, 0,
                         new QTableWidgetItem(Text(tumblestat::LevelText(i, separators))));
    QString depth = Text(figures.BoundDepth(i, separators));
    // A fixed stake does not shrink with the balance, so a drawdown can exceed the starting
    // balance: 130 % gets the remark, exactly 100 % does not. The high end of a bracketed bound
    // decides.
    if (figures.curve.sizing == Sizing::Fixed && figures.BoundRange(i).second > 100) {
      depth += QStringLiteral(" (past the start)");
    }
    ui->tBounds->setItem(level, 1, new QTableWidgetItem(depth));
    const std::optional<long double> r = figures.BoundR(i);
    ui->tBounds->setItem(
        level, 2,
        new QTableWidgetItem(
            r ? Text(FormatReal(*r, tumblestat::RealNotation::Number, 2, 18, separators)) +
                    QStringLiteral(" R")
              : QString()));
  }
  // Must come before FillCharts, which asks LogScale(), and that in turn reads whether the box is
  // enabled.
  ui->cbLogScale->setEnabled(tumblestat::FanIsPositive(figures.fan));
  ShowSafeRisk(figures);
  FillCharts();
}

bool DrawdownWindow::LogScale() const {
  // The box can be ticked and disabled at once, when the fan reaches zero or below. The tick is
  // kept, so the log scale comes back with the next fan that allows it.
  return ui->cbLogScale->isChecked() && ui->cbLogScale->isEnabled();
}

// Redraws from the figures on show without computing anything; new figures, the log scale box and
// a change of theme all come through here. The hover connections are made on each fill, for the
// series that the chart holds afterwards.
void DrawdownWindow::FillCharts() {
  const DrawdownShown* figures = ShownFigures();
  if (!figures) return;
  const bool logScale = LogScale();
  tumblestat::FillEquityChart(*ui->cvEquity->chart(), figures->fan, logScale);
  tumblestat::FillDrawdownChart(*ui->cvDrawdown->chart(), figures->curve);
  // Tooltips give the exact figures under the cursor.
  for (QAbstractSeries* series : ui->cvEquity->chart()->series()) {
    const auto show = [this](const QPointF& point, bool hovering) {
      // Looked up at the moment of hovering, not captured: the figures may have been replaced
      // since the series was connected, and a stored pointer could dangle.
      const DrawdownShown* shown = ShownFigures();
      if (!shown || !hovering) return QToolTip::hideText();
      QToolTip::showText(QCursor::pos(), tumblestat::EquityToolTip(shown->fan, point.x(), locale()),
                         ui->cvEquity);
    };
    // The base class of the series has no hovered signal, so each kind is cast and connected by
    // itself; a failed cast gives null and is passed over.
    if (auto* line = qobject_cast<QLineSeries*>(series))
      connect(line, &QLineSeries::hovered, this, show);
    if (auto* area = qobject_cast<QAreaSeries*>(series))
      connect(area, &QAreaSeries::hovered, this, show);
  }
  for (QAbstractSeries* series : ui->cvDrawdown->chart()->series()) {
    if (auto* line = qobject_cast<QLineSeries*>(series)) {
      connect(line, &QLineSeries::hovered, this, [this](const QPointF& point, bool hovering) {
        const DrawdownShown* shown = ShownFigures();
        if (!shown || !hovering) return QToolTip::hideText();
        QToolTip::showText(QCursor::pos(),
                           tumblestat::DrawdownToolTip(shown->curve, point.x(), locale()),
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
    // ApplyChartTheme stands on the left of || so that it runs for both charts; the other way
    // round, a change in the first would skip the second.
    changed = tumblestat::ApplyChartTheme(*view->chart(), palette()) || changed;
  }
  if (changed) FillCharts();
  outcomes_->ThemeChanged();
}

QByteArray DrawdownWindow::ChartImage(ChartFormat format) {
  if (!ShownFigures()) return {};
  // The caption comes from the figures on show, not from the fields, so the picture is labelled
  // with the inputs it was drawn from even if a field has changed since.
  return TwoChartPicture(format,
                         Text(ShownFigures()->InputsLine(tumblestat::SeparatorsOf(locale()))),
                         *ui->cvEquity, *ui->cvDrawdown);
}

std::string DrawdownWindow::CsvText() const {
  const DrawdownShown* figures = CurrentFigures();
  return figures ? figures->Csv() : std::string();
}

bool DrawdownWindow::Answers(const tumblestat::TrialSeries& series) const {
  return CurrentFigures() && CurrentFigures()->Answers(series);
}

std::optional<long double> DrawdownWindow::RiskFor(const tumblestat::TrialSeries& series) const {
  if (!Answers(series)) return std::nullopt;
  // No null test is needed: Answers is true only when there are current figures. InputRows rests
  // on the same rule.
  return CurrentFigures()->RiskPercent();
}

QList<QStringList> DrawdownWindow::InputRows(const tumblestat::TrialSeries& series) const {
  if (!Answers(series)) return {};
  QList<QStringList> rows;
  for (const auto& [name, value] :
       CurrentFigures()->InputRows(tumblestat::SeparatorsOf(locale()))) {
    rows.append({Text(name), Text(value)});
  }
  return rows;
}

std::optional<tumblestat::PrintedSection> DrawdownWindow::Section() const {
  const DrawdownShown* figures = CurrentFigures();
  if (!figures) return std::nullopt;
  // Passes on the scale in use, so that the printed chart can match the one on screen.
  return tumblestat::DrawdownSection(*figures, LogScale(), locale());
}

// Builds tab-separated text for pasting into a spreadsheet: the inputs and summaries, then the
// bounds, the distribution and, where known, the percentiles, with an empty line before each
// table.
QString DrawdownWindow::ClipboardText() const {
  const DrawdownShown* figures = CurrentFigures();
  if (!figures) return {};
  const Separators separators = tumblestat::SeparatorsOf(locale());
  const QString decimal = Text(separators.decimal);
  // Shortest form of the value as a double, with the locale's decimal sign in place of the point:
  // 12.5 becomes 12,5 where a comma is used.
  const auto number = [&](long double value) {
    return Text(tumblestat::ShortestText(static_cast<double>(value))).replace(u'.', decimal);
  };
  QStringList lines{Text(figures->InputsLine(separators))};
  for (const std::string& line : figures->Summary(separators)) lines << Text(line);
  for (const std::string& line : figures->SafeRiskLines(separators)) lines << Text(line);
  // A bracketed bound is given by both ends of its range.
  const bool bracketed = !figures->curve.halfGaps.empty();
  lines << QString()
        << (bracketed ? QStringLiteral("Confidence\tMaximum drawdown (%), from\tto")
                      : QStringLiteral("Confidence\tMaximum drawdown (%)"));
  // Goes by the report's own list of levels, not by the rows on screen. Low and high are both
  // read, but low is written only in the bracketed form, in step with the heading above.
  for (std::size_t i = 0; i < tumblestat::DrawdownReport::kLevels.size(); ++i) {
    const auto [low, high] = figures->BoundRange(i);
    lines << Text(tumblestat::LevelText(i, separators)) + u'\t' +
                 (bracketed ? number(low) + u'\t' : QString()) + number(high);
  }
  lines << QString()
        << (bracketed ? QStringLiteral("Drawdown (%)\tP(maximum drawdown >= it)\tHalf-gap")
                      : QStringLiteral("Drawdown (%)\tP(maximum drawdown >= it)"));
  for (std::size_t i = 0; i < figures->curve.points.size(); ++i) {
    const tumblestat::DrawdownPoint& point = figures->curve.points[i];
    QString row = number(point.percent) + u'\t' + number(point.atLeast);
    // halfGaps has one entry a point when it is not empty, so the index fits only under this test.
    if (bracketed) row += u'\t' + number(figures->curve.halfGaps[i]);
    lines << row;
  }
  const tumblestat::EquityFan& fan = figures->fan;
  // Left out for a fan that has just its one named line, as there are no percentiles to list.
  if (!fan.percentiles.empty()) {
    // Where a bracket is open, its bottom and top, each in a column.
    const bool open = !fan.percentilesLow.empty();
    lines << QString()
          << (open ? QStringLiteral("Trial\t5% from\t5% to\t25% from\t25% to\t50% from\t50% "
                                    "to\t75% from\t75% to\t95% from\t95% to (balance, times "
                                    "the start)")
                   : QStringLiteral("Trial\t5%\t25%\t50%\t75%\t95% (balance, times the start)"));
    // The two lists are read side by side, so percentilesLow, where it is filled, must match
    // percentiles trial by trial.
    for (std::size_t i = 0; i < fan.percentiles.size(); ++i) {
      QString row = QString::number(fan.percentiles[i].trial);
      for (std::size_t j = 0; j < tumblestat::kEquityPercentiles.size(); ++j) {
        // The bottom goes before the top, in the order of the heading: with five percentiles a row
        // has 1 + 5 = 6 columns, or 1 + 2 x 5 = 11 where brackets are open.
        if (open) row += u'\t' + number(fan.percentilesLow[i].balance[j]);
        row += u'\t' + number(fan.percentiles[i].balance[j]);
      }
      lines << row;
    }
  }
  return lines.join(u'\n') + u'\n';
}
