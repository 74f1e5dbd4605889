// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "platform/core/localeseparators.h"
#include "platform/core/rtfwriter.h"
#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "platform/widgets/printing.h"
#include "stats/text/drawdowntext.h"
#include "stats/text/longesttext.h"
#include "stats/text/report.h"
#include "stats/text/tables.h"
#include "ui/ChallengeWindow.h"
#include "ui/DistributionWindow.h"
#include "ui/DrawdownWindow.h"
#include "ui/Intro.h"
#include "ui/Remembered.h"
#include "ui/ReportSections.h"
#include "ui/SaveDialog.h"
#include "ui/SaveToFile.h"
#include "ui_main.h"

using tumblestat::RunGuarded;

namespace {

// Where the risk per trial the analysis windows share is kept between runs.
const QString kRiskKey = QStringLiteral("Analysis/risk");

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), ui(new Ui::TfrmMain) {
  ui->setupUi(this);
  connect(ui->bbOK, &QPushButton::clicked, this, &TfrmMain::bbOKClick);
  connect(ui->bbPrint, &QPushButton::clicked, this, &TfrmMain::bbPrintClick);
  connect(ui->Print, &QAction::triggered, this, &TfrmMain::bbPrintClick);
  connect(ui->SavetoFile1, &QAction::triggered, this, &TfrmMain::SavetoFile1Click);
  connect(ui->bbClose, &QPushButton::clicked, this, &TfrmMain::bbCloseClick);
  connect(ui->Exit1, &QAction::triggered, this, &TfrmMain::bbCloseClick);
  connect(ui->About2, &QAction::triggered, this, &TfrmMain::About2Click);
  connect(ui->LongestLosingRun1, &QAction::triggered, this, &TfrmMain::LongestLosingRun1Click);
  connect(ui->DrawdownandRuin1, &QAction::triggered, this, &TfrmMain::DrawdownandRuin1Click);
  connect(ui->Challenge1, &QAction::triggered, this, &TfrmMain::Challenge1Click);
  connect(ui->ExportCSV1, &QAction::triggered, this, &TfrmMain::ExportCSV1Click);
  connect(ui->ExportPDF1, &QAction::triggered, this, &TfrmMain::ExportPDF1Click);
  connect(ui->PrintPreview1, &QAction::triggered, this, &TfrmMain::PrintPreview1Click);
  ui->eWinProb->setFocus();
  const QVariant risk = tumblestat::Remembered().value(kRiskKey);
  if (risk.isValid()) risk_.SetText(risk.toString());
}

TfrmMain::~TfrmMain() {
  // The analysis windows are top-level windows of their own, not children.
  for (tumblestat::AnalysisWindow* window : Analyses()) delete window;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program: the analysis windows close
  // with it, each keeping its inputs and place, and the shared risk is kept.
  for (tumblestat::AnalysisWindow* window : Analyses()) window->close();
  if (risk_.HasText()) tumblestat::Remembered().setValue(kRiskKey, risk_.text());
  QMainWindow::closeEvent(event);
}

tumblestat::CheckedStreakInputs TfrmMain::ReadInputs() const {
  // Enter leaves the focus in its field, so the values are taken as leaving
  // the field would clamp them: Enter and OK then calculate the same thing.
  return tumblestat::CheckedStreakInputs::From(
      {ui->eWinProb->clampedValue(), ui->eTrials->clampedValue(), ui->eMin->clampedValue(),
       ui->eMax->clampedValue()});
}

void TfrmMain::Calculate() {
  // Refused inputs leave everything as it was, the fields' text included.
  const tumblestat::CheckedStreakInputs inputs = ReadInputs();
  for (tumblestat::NumericEdit* field : {ui->eWinProb, ui->eTrials, ui->eMin, ui->eMax}) {
    field->clampToRange();
  }

  ui->mResult->clear();
  QTextCursor cursor(ui->mResult->document());
  cursor.movePosition(QTextCursor::End);
  // One edit block: lines go in one at a time, but the document is laid out
  // once at the end, also when the calculation fails part way.
  cursor.beginEditBlock();
  const auto endBlock = qScopeGuard([&] { cursor.endEditBlock(); });
  bool first = true;
  std::vector<tumblestat::StreakRow> rows;
  tumblestat::BuildStreakReport(
      inputs, tumblestat::SeparatorsOf(locale()),
      [&](const std::string& line) {
        if (!first) cursor.insertBlock();
        first = false;
        cursor.insertText(QString::fromStdString(line));
      },
      [&](const tumblestat::StreakRow& row) { rows.push_back(row); });
  rows_ = std::move(rows);
  inputs_ = inputs;
  for (QAction* action : {ui->ExportCSV1, ui->ExportPDF1, ui->PrintPreview1}) {
    action->setEnabled(true);
  }
  for (tumblestat::AnalysisWindow* window : Analyses()) {
    window->ShowSeries(inputs.series());
  }
}

void TfrmMain::bbOKClick() {
  RunGuarded([this] { Calculate(); });
}

void TfrmMain::PrintResults(QPrinter& printer) {
  tumblestat::PrintDocument(*ui->mResult->document(), printer,
                            QStringLiteral("Tumblestat Results"));
}

void TfrmMain::bbPrintClick() {
  RunGuarded([this] {
    QPrinter printer(QPrinter::HighResolution);
    tumblestat::UseDefaultPrinter(printer);
    PrintResults(printer);
  });
}

void TfrmMain::SavetoFile1Click() {
  RunGuarded([this] {
    // A new dialog each time, released once the command is over, whatever happens.
    const QPointer<TfrmSaveToFile> dialog = new TfrmSaveToFile(this);
    const auto release = qScopeGuard([&] {
      if (dialog) dialog->deleteLater();
    });
    if (dialog->exec() == QDialog::Accepted) SaveResults(dialog->FileName());
  });
}

void TfrmMain::SaveResults(const QString& fileName) {
  QStringList lines;
  const QTextDocument* document = ui->mResult->document();
  if (!document->isEmpty()) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      lines << block.text();
    }
  }
  const QFont font = ui->mResult->font();
  SaveShowingFailure(fileName, tumblestat::RtfDocument(lines, font.family(), font.pointSize()));
}

void TfrmMain::bbCloseClick() {
  close();
}

void TfrmMain::About2Click() {
  RunGuarded([] {
    // A new window each time, with no owner, released afterwards whatever happens.
    const QPointer<TfrmIntro> about = new TfrmIntro;
    const auto release = qScopeGuard([&] {
      if (about) about->deleteLater();
    });
    about->ShowAbout();
  });
}

void TfrmMain::ShowCurrentSeries(tumblestat::AnalysisWindow& window) const {
  // Until a Calculate, the fields say what to show, or why nothing can be.
  try {
    window.ShowSeries(inputs_ ? inputs_->series() : ReadInputs().series());
  } catch (const std::exception& problem) {
    window.ShowProblem(QString::fromUtf8(problem.what()));
  }
}

template <typename Window>
void TfrmMain::Open(QPointer<Window>& window) {
  if (!window) {
    // A window of its own, not one kept above this one: the main window can
    // come in front of it, and it minimises on its own.
    const auto others = Analyses();
    const auto beside = std::count_if(others.begin(), others.end(),
                                      [](const QWidget* other) { return other->isVisible(); });
    window = new Window;
    // The risk per trial is one setting where it is a share of the balance;
    // a challenge has its own, in money of the account.
    if constexpr (requires { window->RiskField(); }) risk_.Bind(window->RiskField());
    if constexpr (requires { window->ShareOutcomes(outcomes_); }) window->ShareOutcomes(outcomes_);
    ShowCurrentSeries(*window);
    window->PlaceBeside(*this, static_cast<int>(beside));
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void TfrmMain::LongestLosingRun1Click() {
  RunGuarded([this] { Open(distribution_); });
}

void TfrmMain::DrawdownandRuin1Click() {
  RunGuarded([this] { Open(drawdown_); });
}

void TfrmMain::Challenge1Click() {
  RunGuarded([this] { Open(challenge_); });
}

ChallengeWindow* TfrmMain::Challenge() const {
  return challenge_;
}

DrawdownWindow* TfrmMain::Drawdown() const {
  return drawdown_;
}

DistributionWindow* TfrmMain::Distribution() const {
  return distribution_;
}

void TfrmMain::ExportCsv(const QString& fileName) {
  if (!inputs_) return;
  SaveShowingFailure(fileName, QByteArray::fromStdString(StreakRowsCsv(inputs_->series(), rows_)));
}

void TfrmMain::ExportCSV1Click() {
  RunGuarded([this] {
    const SaveChoice choice =
        AskSaveFileName(this, QStringLiteral("Export CSV"), QStringLiteral("Results.csv"),
                        {{QStringLiteral("CSV files"), QStringLiteral("csv")}});
    if (!choice.fileName.isEmpty()) ExportCsv(choice.fileName);
  });
}

tumblestat::PrintedReport TfrmMain::ReportToPrint() const {
  using namespace tumblestat;
  PrintedReport report = TitledReport(QStringLiteral("losing streaks"));
  if (!inputs_) return report;
  const QLocale numbers = locale();
  const TrialSeries& series = inputs_->series();
  const Separators separators = SeparatorsOf(numbers);
  const auto text = [](const std::string& line) { return QString::fromStdString(line); };
  report.inputs.rows << QStringList{QStringLiteral("Win probability"),
                                    text(GivenPercentText(series.winPercent(), separators))}
                     << QStringList{QStringLiteral("Number of trials"),
                                    numbers.toString(series.trials())}
                     << QStringList{QStringLiteral("Run lengths"),
                                    QStringLiteral("%1 to %2")
                                        .arg(numbers.toString(inputs_->minRunLength()),
                                             numbers.toString(inputs_->maxRunLength()))};
  // Each open analysis window names its own inputs, once each.
  for (tumblestat::AnalysisWindow* window : Analyses()) {
    for (const QStringList& row : window->InputRows(series)) {
      const bool named = std::any_of(report.inputs.rows.begin(), report.inputs.rows.end(),
                                     [&](const QStringList& r) { return r[0] == row[0]; });
      if (!named) report.inputs.rows << row;
    }
  }
  report.sections << StreakSection(*inputs_, rows_, numbers);
  // The longest run is always in the document: from its window where that
  // has it for this series, else computed here.
  if (!distribution_ || !distribution_->Answers(series)) {
    // What each bound costs, at the risk the windows have for this series.
    std::optional<long double> risk;
    for (tumblestat::AnalysisWindow* window : Analyses()) {
      if (const auto at = window->RiskFor(series)) risk = at;
    }
    report.sections << DistributionWindow::SectionFor(series, risk, numbers);
  }
  for (tumblestat::AnalysisWindow* window : Analyses()) {
    if (window == distribution_ && !distribution_->Answers(series)) continue;
    report.sections << window->SectionFor(series);
  }
  return report;
}

QList<tumblestat::AnalysisWindow*> TfrmMain::Analyses() const {
  QList<tumblestat::AnalysisWindow*> open;
  if (distribution_) open << distribution_;
  if (drawdown_) open << drawdown_;
  if (challenge_) open << challenge_;
  return open;
}

void TfrmMain::ExportPdf(const QString& fileName) {
  if (!inputs_) return;
  QByteArray pdf;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    pdf = tumblestat::ReportPdf(ReportToPrint(), tumblestat::ReportPageLayout(locale()));
  }
  SaveShowingFailure(fileName, pdf);
}

void TfrmMain::ExportPDF1Click() {
  RunGuarded([this] {
    if (!inputs_) return;
    const SaveChoice choice =
        AskSaveFileName(this, QStringLiteral("Export PDF"), QStringLiteral("Results.pdf"),
                        {{QStringLiteral("PDF files"), QStringLiteral("pdf")}});
    if (!choice.fileName.isEmpty()) ExportPdf(choice.fileName);
  });
}

void TfrmMain::PrintPreview1Click() {
  RunGuarded([this] {
    if (inputs_) tumblestat::PreviewWithDialog(this, ReportToPrint());
  });
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  // A main window has no default or cancel button of its own: Enter and
  // Escape that no control took press OK and Close.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      ui->bbOK->click();
      return;
    case Qt::Key_Escape:
      if (event->modifiers() != Qt::NoModifier) break;
      ui->bbClose->click();
      return;
    default:
      break;
  }
  QMainWindow::keyPressEvent(event);
}

void TfrmMain::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      const QRect frame = frameGeometry();
      move(std::max(area.left(), area.left() + (area.width() - frame.width()) / 2),
           std::max(area.top(), area.top() + (area.height() - frame.height()) / 2));
    }
  }
  QMainWindow::showEvent(event);
}
