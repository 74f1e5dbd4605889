// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ChallengeWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QToolTip>

#include "platform/core/localeseparators.h"
#include "platform/widgets/numericedit.h"
#include "stats/drawdown/fractionlattice.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/tables.h"
#include "ui/ChallengeCharts.h"
#include "ui/ChartExport.h"
#include "ui/ChartTheme.h"
#include "ui/DrawdownCharts.h"
#include "ui/FieldRefusal.h"
#include "ui_ChallengeWindow.h"

using tumblestat::InputField;
using tumblestat::NumericEdit;
using tumblestat::Separators;

namespace {

// Runs the challenge window: reads its inputs, has the challenge computed off the GUI thread, and
// shows, copies, prints and exports the result. An input change goes to the base, which calls
// Recompute when typing pauses; the finished figures come back through ShowFigures, which fills
// the charts and starts a second job that sweeps the risk. That job's result arrives later and
// refills the sweep chart and the summary. The figures and the sweep are thus separate states,
// tied by a text key that says which inputs a sweep belongs to. Code that needs the sweep asks
// Sweep(), which compares the keys.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Keeps the typed text beside the parsed value. The field must hold a readable number, since the
// value is dereferenced unchecked; ReadInputs calls this only after CheckFields has passed the
// field.
tumblestat::GivenNumber Given(const NumericEdit& field) {
  return tumblestat::GivenNumber(*field.parsedValue(), field.text().trimmed().toStdString());
}

// Heads the window while there are no inputs to name; computed figures are headed by their inputs
// line instead.
constexpr const char* kHeading = "Challenge";

}  // namespace

ChallengeWindow::ChallengeWindow(QWidget* parent)
    : AnalysisWindow(parent),
      ui(new Ui::ChallengeWindow),
      sweepJob_(
          this,
          [this](std::shared_ptr<const tumblestat::SweepReport> sweep) {
            // The result is filed under the key that StartSweep noted when it started the job.
            // This pairing is right only if what arrives is the result of the latest Start.
            sweep_ = std::move(sweep);
            sweepKey_ = sweepingKey_;
            FillSweep();
          },
          [this](const QString&) {
            // A sweep that cannot be worked out leaves the figures as they
            // are; its chart says so.
            ui->cvSweep->chart()->setTitle(QStringLiteral("The risk could not be swept"));
          }) {
  ui->setupUi(this);
  // The enum values are attached by position, so the order of the entries in the form must match
  // these lines. ReadInputs casts the data back to the enums.
  ui->cbSizing->setItemData(0, static_cast<int>(tumblestat::Sizing::Fixed));
  ui->cbSizing->setItemData(1, static_cast<int>(tumblestat::Sizing::Fraction));
  ui->cbRule->setItemData(0, static_cast<int>(tumblestat::LossRule::Static));
  ui->cbRule->setItemData(1, static_cast<int>(tumblestat::LossRule::Trailing));
  ui->cbRule->setItemData(2, static_cast<int>(tumblestat::LossRule::TrailingToStart));
  outcomes_ = new tumblestat::OutcomesEditor(
      this, {ui->cbOutcomes, ui->lPayoff, ui->ePayoff, ui->wTable, ui->tOutcomes, ui->bbAddOutcome,
             ui->bbRemoveOutcome, ui->lOutcomeSum, ui->wTrades, ui->bbLoadTrades, ui->lTrades,
             ui->cvTrades});
  // The field signals are connected further down, so values that change before then do not count
  // as input changes.
  SetUp({.fileStem = QStringLiteral("Challenge"),
         .printTitle = QStringLiteral("challenge"),
         .figuresPage = ui->pgFigures,
         .figures = {ui->pgFigures},
         .remembered = {ui->cbOutcomes, ui->ePayoff, ui->eRisk, ui->cbSizing, ui->eTarget,
                        ui->eMaxLoss, ui->cbRule, ui->chkDailyLoss, ui->eDailyLoss, ui->ePerDay,
                        ui->eTrials, ui->eFee, ui->eAccount, ui->tOutcomes}});
  for (QChartView* view : {ui->cvTrials, ui->cvSweep}) {
    view->setRenderHint(QPainter::Antialiasing);
    tumblestat::ApplyChartTheme(*view->chart(), palette());
    connect(view->chart(), &QChart::plotAreaChanged, this,
            [view] { tumblestat::FitAnalysisChart(*view->chart()); });
  }
  // Makes a slot that runs a handler inside RunGuarded. The pointers are captured by value,
  // because the slot is called long after this constructor's locals are gone.
  const auto guarded = [this](void (ChallengeWindow::*handler)()) {
    return [this, handler] { tumblestat::RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  for (NumericEdit* field : {ui->ePayoff, ui->eRisk, ui->eTarget, ui->eMaxLoss, ui->eDailyLoss,
                             ui->ePerDay, ui->eTrials, ui->eFee, ui->eAccount}) {
    connect(field, &QLineEdit::textChanged, this, guarded(&ChallengeWindow::eInputChange));
  }
  for (QComboBox* list : {ui->cbSizing, ui->cbRule}) {
    connect(list, &QComboBox::currentIndexChanged, this, guarded(&ChallengeWindow::eInputChange));
  }
  // The daily fields are enabled or greyed first, then the change is handled like that of any
  // other input.
  connect(ui->chkDailyLoss, &QCheckBox::toggled, this, [this, guarded] {
    ShowDailyLoss();
    guarded (&ChallengeWindow::eInputChange)();
  });
  connect(outcomes_, &tumblestat::OutcomesEditor::changed, this,
          guarded(&ChallengeWindow::eInputChange));
  // The box may already differ from the form's default without the slot above having heard of it,
  // so the daily fields are matched to it once by hand.
  ShowDailyLoss();
  // Every label whole at the smallest size, with either editor on show.
  connect(outcomes_, &tumblestat::OutcomesEditor::choiceShown, this,
          [this] { SetLeastSize(formMinimum_ + QSize(0, outcomes_->PaneHeight())); });
  // The form's own minimum is noted once, and later sizes are worked out from it rather than from
  // the current minimum, so they do not add up. With a form 600 high, a pane of 120 asks for 720,
  // and a later pane of 80 asks for 680, not 800.
  formMinimum_ = minimumSize();
  SetLeastSize(formMinimum_);
  // The window opens without figures and without a reason, until a series or a problem arrives.
  Refuse(QString::fromLatin1(kHeading), QString());
}

ChallengeWindow::~ChallengeWindow() = default;

// Risks from 0.05 to 5 percent in steps of 0.05. The upper end equals the least reach of the sweep
// chart's risk axis; if it is raised, the chart widens by itself.
tumblestat::RiskSweep ChallengeWindow::SweepRange() {
  return tumblestat::RiskSweep::From(0.05L, 5, 0.05L);
}

// The figures on show, current or greyed. The unchecked cast holds because Recompute and Display
// hand the base nothing but ChallengeFigures.
const ChallengeFigures* ChallengeWindow::ShownFigures() const {
  return static_cast<const ChallengeFigures*>(AnalysisWindow::Shown());
}

// Null as soon as the figures stop answering the inputs. The text, CSV and printed outputs go
// through here, so they come out empty while the window is greyed.
const ChallengeFigures* ChallengeWindow::Figures() const {
  return Current() ? ShownFigures() : nullptr;
}

// Gives the sweep only if its key matches the figures on show, so a curve for other rules is never
// drawn beside them. The pointer is good only until the next sweep arrives; keep sweep_ itself to
// hold the report longer.
const tumblestat::SweepReport* ChallengeWindow::Sweep() const {
  const ChallengeFigures* figures = ShownFigures();
  return figures && sweep_ && sweepKey_ == SweepKey(*figures) ? sweep_.get() : nullptr;
}

void ChallengeWindow::SetOutcomes(Outcomes outcomes) {
  outcomes_->SetChosen(outcomes);
}

bool ChallengeWindow::LoadTradeList(const QString& fileName) {
  return outcomes_->LoadTradeList(fileName);
}

void ChallengeWindow::ShareOutcomes(tumblestat::SharedOutcomes& shared) {
  outcomes_->Share(shared);
}

void ChallengeWindow::eInputChange() {
  InputChanged();
}

void ChallengeWindow::Display(std::shared_ptr<const ChallengeFigures> figures) {
  Present(std::move(figures));
}

void ChallengeWindow::ShowDailyLoss() {
  const bool daily = ui->chkDailyLoss->isChecked();
  // The casts give the list one element type, as the parts are of different widget classes.
  for (QWidget* part : {static_cast<QWidget*>(ui->eDailyLoss), static_cast<QWidget*>(ui->lPerDay),
                        static_cast<QWidget*>(ui->ePerDay)}) {
    part->setEnabled(daily);
  }
}

// The fields that are inputs now: the payoff for a win and loss only, the
// daily loss where ticked, the fee where one is typed.
std::vector<ChallengeWindow::Field> ChallengeWindow::Fields() const {
  // The order counts: CheckFields reports the first refusal in this list. A field left out here is
  // not checked, so ReadInputs must read it under the same condition as it is listed under.
  std::vector<Field> fields;
  if (outcomes_->Chosen() == Outcomes::WinLoss) {
    fields.push_back({ui->ePayoff, "Payoff ratio", InputField::Payoff});
  }
  fields.push_back({ui->eRisk, "Risk per trial", InputField::Risk});
  fields.push_back({ui->eTarget, "Profit target", InputField::Target});
  fields.push_back({ui->eMaxLoss, "Maximum loss", InputField::MaxLoss});
  if (ui->chkDailyLoss->isChecked()) {
    fields.push_back({ui->eDailyLoss, "Daily loss", InputField::DailyLoss});
    fields.push_back({ui->ePerDay, "Trials a day", InputField::PerDay});
  }
  fields.push_back({ui->eTrials, "Most trials", InputField::Trials});
  if (!ui->eFee->text().trimmed().isEmpty()) {
    fields.push_back({ui->eFee, "Fee", InputField::Fee});
  }
  if (!ui->eAccount->text().trimmed().isEmpty()) {
    fields.push_back({ui->eAccount, "Account size", InputField::Account});
  }
  return fields;
}

// Returns nothing after it has already shown the refusal, so the caller just stops. The main
// window's series must be there, as a win and loss takes its win chance from it; Recompute sees to
// that.
std::optional<ChallengeWindow::Read> ChallengeWindow::ReadInputs() {
  const std::vector<Field> fields = Fields();
  // What is not an input now is not refused, whatever it holds.
  for (NumericEdit* field : {ui->ePayoff, ui->eDailyLoss, ui->ePerDay, ui->eFee, ui->eAccount}) {
    // This comes before CheckFields, which marks the fields in use afresh. Otherwise a daily loss
    // refused earlier would stay red after its box is unticked.
    MarkField(field, false);
  }
  QString refusal = CheckFields(fields);
  // Looked at only when the fields are in order, so a refused field is named before a missing
  // trade list.
  if (refusal.isEmpty() && outcomes_->Chosen() == Outcomes::TradeList && !outcomes_->Trades()) {
    refusal = QStringLiteral("No trade list is loaded: Load... reads one");
  }
  if (!refusal.isEmpty()) {
    Refuse(QString::fromLatin1(kHeading), tumblestat::ErrorBoxText(refusal));
    return std::nullopt;
  }
  try {
    // The table is read only where it is chosen: a half-typed table does
    // not stop a win and loss.
    const auto source = [&]() -> tumblestat::ChallengeSource {
      // A table or a trade list leaves the win chance and the payoff empty. Answers relies on the
      // empty win chance to know that the figures do not depend on the series.
      if (outcomes_->Chosen() != Outcomes::WinLoss) return {*outcomes_->Read(), {}, {}};
      const long double win = Series()->winPercent();
      const long double payoff = *ui->ePayoff->parsedValue();
      return {{tumblestat::OutcomeTable::WinLoss(tumblestat::PlainNumberText(win),
                                                 tumblestat::PlainNumberText(payoff)),
               std::nullopt, std::string()},
              win,
              payoff};
    }();
    tumblestat::ChallengeInputs in;
    in.trials = *ui->eTrials->parsedValue();
    in.riskPercent = Given(*ui->eRisk);
    in.sizing = static_cast<tumblestat::Sizing>(ui->cbSizing->currentData().toInt());
    in.targetPercent = Given(*ui->eTarget);
    in.maxLossPercent = Given(*ui->eMaxLoss);
    in.rule = static_cast<tumblestat::LossRule>(ui->cbRule->currentData().toInt());
    // Left unset when unticked, even if the greyed fields still hold numbers.
    if (ui->chkDailyLoss->isChecked()) {
      in.dailyLossPercent = Given(*ui->eDailyLoss);
      in.perDay = *ui->ePerDay->parsedValue();
    }
    if (!ui->eFee->text().trimmed().isEmpty()) in.fee = Given(*ui->eFee);
    if (!ui->eAccount->text().trimmed().isEmpty()) in.account = Given(*ui->eAccount);
    const tumblestat::ChallengeRules rules = tumblestat::ChallengeRules::From(in);
    // A share of the balance may not stake the whole of it on one outcome.
    if (rules.sizing == tumblestat::Sizing::Fraction) {
      tumblestat::CheckFractionStakes(source.table.table, rules.risk);
    }
    return Read{source, rules};
  } catch (const tumblestat::InputError& problem) {
    // The same field list serves here, so a problem found only when the rules are put together can
    // still be marked at its field.
    RefuseInput(problem, fields, QString::fromLatin1(kHeading));
    return std::nullopt;
  }
}

void ChallengeWindow::Recompute() {
  // Without a series nothing is read, not even a table or trade list that does not use it.
  if (!Series()) return Refuse(QString::fromLatin1(kHeading), SeriesProblem());
  auto read = ReadInputs();
  if (!read) return;
  const Separators separators = tumblestat::SeparatorsOf(locale());
  // The work holds its own copies of the source and the rules, so the worker thread touches no
  // widget or member while the user types on. A cancelled computation returns null, as Work asks.
  AnalysisWindow::Compute(
      Text(ChallengeInputsLine(read->source, read->rules, separators)),
      [source = read->source, rules = read->rules](std::stop_token stop, tumblestat::Progress&)
          -> std::unique_ptr<tumblestat::AnalysisFigures> {
        try {
          return std::make_unique<ChallengeFigures>(
              source, rules, tumblestat::ComputeChallenge(source.table.table, rules, stop));
        } catch (const tumblestat::Cancelled&) {
          return nullptr;
        }
      },
      QStringLiteral("Computing the challenge..."));
}

std::string ChallengeWindow::SweepKey(const ChallengeFigures& figures) {
  // The risk and the fee are blanked because the sweep is shared across them: going from a risk of
  // 1 to 2 leaves the key the same, and the curve stays. The separators are fixed, so the key does
  // not depend on the locale. The outcomes are added as text to tell different tables apart.
  tumblestat::ChallengeRules rules = figures.rules;
  rules.risk = {0, 0};
  rules.fee.reset();
  return tumblestat::ChallengeInputsLine(figures.source, rules, {".", ","}) + "|" +
         tumblestat::TableOutcomesText(figures.source.table);
}

// The sweep follows the figures: worked out after them, off the GUI thread,
// unless the one on show answers them already (only the risk changed).
void ChallengeWindow::StartSweep(const ChallengeFigures& figures) {
  // The sweep is of a fixed stake: a share of the balance has none.
  if (figures.rules.sizing != tumblestat::Sizing::Fixed) return;
  const std::string key = SweepKey(figures);
  // Nothing is started if the stored sweep has this key or a running job is already working on it.
  // A sweep that failed leaves sweepKey_ as it was, so the next figures with its key try again
  // once the job is idle.
  if ((sweep_ && sweepKey_ == key) || (!sweepJob_.Idle() && sweepingKey_ == key)) return;
  // Set before the job starts, since the result's callback files the sweep under it.
  sweepingKey_ = key;
  sweepJob_.Start(
      [table = figures.source.table.table, rules = figures.rules](
          std::stop_token stop) -> std::optional<std::shared_ptr<const tumblestat::SweepReport>> {
        try {
          return std::make_shared<const tumblestat::SweepReport>(
              tumblestat::SweepChallengeRisk(table, rules, SweepRange(), stop));
        } catch (const tumblestat::Cancelled&) {
          return std::nullopt;
        }
      },
      std::chrono::milliseconds(0));
}

void ChallengeWindow::ShowFigures(std::shared_ptr<const tumblestat::AnalysisFigures> shown) {
  const auto& figures = static_cast<const ChallengeFigures&>(*shown);
  // FillCharts reads the figures through ShownFigures(), not from the argument, so the base must
  // have stored them before it calls here. The charts come first: the chart for a fixed stake says
  // the risk is being swept until the job delivers.
  FillCharts();
  StartSweep(figures);
}

// The figures' lines, and the best risk once the sweep is in.
void ChallengeWindow::ShowSummary() {
  const ChallengeFigures* figures = ShownFigures();
  if (!figures) return;
  const Separators separators = tumblestat::SeparatorsOf(locale());
  QStringList lines;
  for (const std::string& line :
       ChallengeFigureLines(figures->rules, figures->report, separators)) {
    lines << Text(line);
  }
  // Missing until the sweep is in; FillSweep then calls this again and the line is added.
  if (const tumblestat::SweepReport* sweep = Sweep()) {
    lines << Text(tumblestat::BestRiskText(*sweep, separators));
  }
  ui->lSummary->setText(lines.join(u'\n'));
}

void ChallengeWindow::FillCharts() {
  const ChallengeFigures* figures = ShownFigures();
  if (!figures) return;
  tumblestat::FillChallengeChart(*ui->cvTrials->chart(), figures->report,
                                 figures->rules.dailyLoss.has_value());
  // Refills the summary too, so the lines and both charts change together.
  FillSweep();
}

void ChallengeWindow::FillSweep() {
  const ChallengeFigures* figures = ShownFigures();
  if (!figures) return;
  const tumblestat::SweepReport* sweep = Sweep();
  tumblestat::FillSweepChart(*ui->cvSweep->chart(), sweep, figures->rules.risk,
                             figures->report.pass, locale(), figures->rules.sizing);
  ShowSummary();
  // Each fill makes new series, so hovering and clicking are connected anew each time; the old
  // connections end with their series. The cast takes in the line and both markers.
  for (QAbstractSeries* series : ui->cvSweep->chart()->series()) {
    auto* line = qobject_cast<QXYSeries*>(series);
    if (!line) continue;
    connect(line, &QXYSeries::hovered, this, [this](const QPointF& point, bool hovering) {
      // Looked up at the moment of hovering, not captured, as the sweep may have been replaced
      // since the chart was filled.
      const tumblestat::SweepReport* sweep = Sweep();
      if (!sweep || !hovering) return QToolTip::hideText();
      const auto nearest = tumblestat::NearestSweepPoint(*sweep, point.x());
      if (nearest) {
        QToolTip::showText(QCursor::pos(), tumblestat::SweepToolTip(*nearest, locale()),
                           ui->cvSweep);
      }
    });
    connect(line, &QXYSeries::clicked, this, [this](const QPointF& point) {
      tumblestat::RunGuarded([this, point] { ChooseSweepRisk(point.x()); });
    });
  }
}

// Snaps to a swept risk: a click at 1.23 puts 1.25 in the field. The changed text then counts as
// typed input and brings new figures, while the sweep stays because its key leaves out the risk.
// The text uses the locale's separators, as the field is read with them.
void ChallengeWindow::ChooseSweepRisk(double risk) {
  const tumblestat::SweepReport* sweep = Sweep();
  if (!sweep) return;
  const auto nearest = tumblestat::NearestSweepPoint(*sweep, risk);
  if (!nearest) return;
  ui->eRisk->setText(Text(
      tumblestat::GivenNumberText(nearest->risk.Value(), 0, tumblestat::SeparatorsOf(locale()))));
}

void ChallengeWindow::ThemeChanged() {
  bool changed = false;
  for (QChartView* view : {ui->cvTrials, ui->cvSweep}) {
    // The call stands before the "or", so the second chart gets its theme even when the first has
    // already changed.
    changed = tumblestat::ApplyChartTheme(*view->chart(), palette()) || changed;
  }
  if (changed) FillCharts();
  outcomes_->ThemeChanged();
}

QByteArray ChallengeWindow::ChartImage(tumblestat::ChartFormat format) {
  // The picture is of what is on screen, so it takes the shown figures and names the inputs they
  // were computed for.
  const ChallengeFigures* figures = ShownFigures();
  if (!figures) return {};
  return TwoChartPicture(format,
                         Text(ChallengeInputsLine(figures->source, figures->rules,
                                                  tumblestat::SeparatorsOf(locale()))),
                         *ui->cvTrials, *ui->cvSweep);
}

std::string ChallengeWindow::CsvText() const {
  const ChallengeFigures* figures = Figures();
  if (!figures) return {};
  std::string csv = ChallengeCsv(figures->source, figures->rules, figures->report);
  // The export does not wait for a sweep: without a matching one the CSV ends after the figures.
  if (const tumblestat::SweepReport* sweep = Sweep()) {
    csv += "\n" + ChallengeSweepCsv(figures->source, figures->rules, *sweep);
  }
  return csv;
}

bool ChallengeWindow::Answers(const tumblestat::TrialSeries& series) const {
  const ChallengeFigures* figures = Figures();
  // A trader's own outcomes do not depend on the main window's series.
  return figures &&
         (!figures->source.winPercent || *figures->source.winPercent == series.winPercent());
}

QList<QStringList> ChallengeWindow::InputRows(const tumblestat::TrialSeries& series) const {
  if (!Answers(series)) return {};
  const Separators separators = tumblestat::SeparatorsOf(locale());
  // Answers() has just confirmed that there are current figures, so the dereference holds.
  const ChallengeFigures& f = *Figures();
  return {{QStringLiteral("Challenge"), Text(ChallengeInputsLine(f.source, f.rules, separators))}};
}

std::optional<tumblestat::PrintedSection> ChallengeWindow::Section() const {
  const ChallengeFigures* figures = Figures();
  if (!figures) return std::nullopt;
  const Separators separators = tumblestat::SeparatorsOf(locale());
  QStringList lines;
  for (const std::string& line :
       ChallengeSummary(figures->source, figures->rules, figures->report, separators)) {
    lines << Text(line);
  }
  // One copy of what the charts draw, kept by both.
  struct Charts {
    tumblestat::ChallengeReport report;
    bool daily;
    std::shared_ptr<const tumblestat::SweepReport> sweep;
    tumblestat::ExactDecimal risk;
    QLocale locale;
  };
  // The drawing functions may run after the window has moved on to other figures, so they share
  // this copy. sweep_ is taken as a shared pointer, and only when Sweep() confirms that it belongs
  // to these figures.
  const auto kept = std::make_shared<const Charts>(
      Charts{figures->report, figures->rules.dailyLoss.has_value(), Sweep() ? sweep_ : nullptr,
             figures->rules.risk, locale()});
  if (kept->sweep) lines << Text(tumblestat::BestRiskText(*kept->sweep, separators));
  tumblestat::PrintedChart trials{
      [kept](QChart& into) { tumblestat::FillChallengeChart(into, kept->report, kept->daily); }};
  tumblestat::PrintedChart sweep{[kept](QChart& into) {
    tumblestat::FillSweepChart(into, kept->sweep.get(), kept->risk, kept->report.pass,
                               kept->locale);
  }};
  // A share of the balance has no sweep to print.
  if (figures->rules.sizing != tumblestat::Sizing::Fixed) {
    return tumblestat::PrintedSection{QStringLiteral("Challenge"), lines, {}, {trials}};
  }
  return tumblestat::PrintedSection{QStringLiteral("Challenge"), lines, {}, {trials, sweep}};
}

QString ChallengeWindow::ClipboardText() const {
  const ChallengeFigures* figures = Figures();
  if (!figures) return {};
  const Separators separators = tumblestat::SeparatorsOf(locale());
  const QString decimal = Text(separators.decimal);
  // Shortest digits for the value as a double, with the locale's decimal mark so that a
  // spreadsheet reads them as numbers. Chances stay shares of 1 here: 0.5, not 50.
  const auto number = [&](long double value) {
    return Text(tumblestat::ShortestText(static_cast<double>(value))).replace(u'.', decimal);
  };
  QStringList lines{Text(ChallengeInputsLine(figures->source, figures->rules, separators))};
  for (const std::string& line :
       ChallengeFigureLines(figures->rules, figures->report, separators)) {
    lines << Text(line);
  }
  lines << QString()
        << QStringLiteral("Trial\tPassed\tFailed (maximum loss)\tFailed (daily loss)\tRunning");
  for (const tumblestat::ChallengeReport::Point& point : figures->report.byTrial) {
    // What is left over from 1: with 0.5 passed and 0.25 and 0.125 failed, 0.125 still runs. The
    // floor at 0 stops rounding from giving a tiny negative share.
    const long double running =
        std::max(0.0L, 1 - point.passed - point.failedMaxLoss - point.failedDaily);
    lines << QString::number(point.trial) + u'\t' + number(point.passed) + u'\t' +
                 number(point.failedMaxLoss) + u'\t' + number(point.failedDaily) + u'\t' +
                 number(running);
  }
  // A second block after an empty line, present only when a sweep matches the figures. Its risks
  // are in percent, its chances shares of 1.
  if (const tumblestat::SweepReport* sweep = Sweep()) {
    lines << QString() << QStringLiteral("Risk per trial (%)\tP(pass)\tP(fail)");
    for (const tumblestat::SweepPoint& point : sweep->points) {
      lines << number(point.risk.Value()) + u'\t' + number(point.pass) + u'\t' + number(point.fail);
    }
  }
  return lines.join(u'\n') + u'\n';
}
