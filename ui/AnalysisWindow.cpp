// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AnalysisWindow.h"

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <atomic>

#include "platform/core/atomicsave.h"
#include "platform/widgets/errorbox.h"
#include "ui/ReportSections.h"
#include "ui/SaveDialog.h"

namespace tumblestat {
namespace {

// A result this quick shows at once; after this long a slower one has its
// status line say so, with Cancel.
constexpr std::chrono::milliseconds kQuickResult{50};
constexpr std::chrono::milliseconds kBusyAfter{200};
// Typing pauses this long before the inputs are read again.
constexpr std::chrono::milliseconds kInputDelay{150};

std::atomic<int> stoppedWorks{0};

}  // namespace

int AnalysisWindow::StoppedWorks() {
  return stoppedWorks.load();
}

AnalysisWindow::AnalysisWindow(QWidget* parent)
    : QDialog(parent),
      quickResultWait_(kQuickResult),
      job_(
          this,
          [this](std::shared_ptr<const AnalysisFigures> figures) { Present(std::move(figures)); },
          [this](const QString& message) { Failed(message); }) {
  inputDelay_.setSingleShot(true);
  inputDelay_.setInterval(kInputDelay);
  busyDelay_.setSingleShot(true);
  busyDelay_.setInterval(kBusyAfter);
  connect(&inputDelay_, &QTimer::timeout, this, [this] { RunGuarded([this] { Recompute(); }); });
  connect(&busyDelay_, &QTimer::timeout, this, [this] {
    if (parts_.progress) parts_.progress->show();
    if (parts_.cancel) parts_.cancel->show();
  });
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::SetUp(const AnalysisParts& parts) {
  parts_ = parts;
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  const auto wire = [this](QPushButton* button, void (AnalysisWindow::*handler)()) {
    if (!button) return;
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
  };
  wire(parts_.cancel, &AnalysisWindow::bbCancelClick);
  wire(parts_.saveChart, &AnalysisWindow::bbSaveChartClick);
  wire(parts_.print, &AnalysisWindow::bbPrintClick);
  wire(parts_.copy, &AnalysisWindow::bbCopyClick);
  wire(parts_.exportCsv, &AnalysisWindow::bbExportCsvClick);
  parts_.status->hide();
  parts_.progress->hide();
  parts_.cancel->hide();
  parts_.stack->setCurrentWidget(parts_.problem);
  EnableExports(false);
}

bool AnalysisWindow::Idle() const {
  return job_.Idle() && !inputDelay_.isActive();
}

void AnalysisWindow::SetInputDelay(std::chrono::milliseconds delay) {
  inputDelay_.setInterval(delay);
}

void AnalysisWindow::InputChanged() {
  // What is on show no longer answers the inputs: it goes grey at once and
  // the work for it stops; the new inputs are read when typing pauses.
  job_.Cancel();
  MarkNotCurrent(tr("These figures are for the inputs before the change."), false);
  if (inputDelay_.interval() == 0) {
    Recompute();
  } else {
    inputDelay_.start();
  }
}

void AnalysisWindow::Compute(const QString& heading, Work work, const QString& busyText) {
  inputDelay_.stop();
  heading_ = heading;
  const bool quickly = job_.Start(
      [work = std::move(work)](
          std::stop_token stop) -> std::optional<std::shared_ptr<const AnalysisFigures>> {
        std::unique_ptr<AnalysisFigures> figures = work(stop);
        if (!figures) {
          ++stoppedWorks;
          return std::nullopt;
        }
        return std::shared_ptr<const AnalysisFigures>(std::move(figures));
      },
      quickResultWait_);
  if (quickly) return;
  parts_.heading->setText(heading);
  MarkNotCurrent(busyText, true);
  busyDelay_.start();
}

void AnalysisWindow::Refuse(const QString& heading, const QString& why) {
  job_.Cancel();
  inputDelay_.stop();
  heading_ = heading;
  if (!shown_) parts_.heading->setText(heading);
  MarkNotCurrent(why, false);
}

void AnalysisWindow::Failed(const QString& message) {
  MarkNotCurrent(ErrorBoxText(message), false);
}

void AnalysisWindow::Present(std::shared_ptr<const AnalysisFigures> figures) {
  shown_ = std::move(figures);
  current_ = true;
  busyDelay_.stop();
  parts_.status->hide();
  parts_.progress->hide();
  parts_.cancel->hide();
  for (QWidget* part : parts_.figures) part->setEnabled(true);
  parts_.heading->setText(heading_);
  ShowFigures(shown_);
  parts_.stack->setCurrentWidget(parts_.figuresPage);
  EnableExports(true);
}

// The figures on show, if any, stay, greyed; the status line says why they
// are not current, or, without figures, the page that stands for them.
void AnalysisWindow::MarkNotCurrent(const QString& why, bool busy) {
  current_ = false;
  if (!busy) busyDelay_.stop();
  if (!busy || !busyDelay_.isActive()) {
    parts_.progress->setVisible(false);
    parts_.cancel->setVisible(false);
  }
  for (QWidget* part : parts_.figures) part->setEnabled(false);
  EnableExports(false);
  if (shown_) {
    parts_.status->setText(why);
    parts_.status->show();
  } else {
    parts_.problem->setText(why);
    parts_.stack->setCurrentWidget(parts_.problem);
    parts_.status->setVisible(busy);
    parts_.status->setText(busy ? why : QString());
  }
}

void AnalysisWindow::EnableExports(bool enabled) {
  for (QPushButton* button : parts_.exports) button->setEnabled(enabled);
}

void AnalysisWindow::bbCancelClick() {
  job_.Cancel();
  busyDelay_.stop();
  inputDelay_.stop();
  MarkNotCurrent(tr("Stopped. Change an input, or Calculate in the main window, to compute "
                    "again."),
                 false);
}

void AnalysisWindow::SaveChart(const QString& fileName, ChartFormat format) {
  SaveFileAtomically(fileName, ChartImage(format));
}

void AnalysisWindow::bbSaveChartClick() {
  if (!current_) return;
  SaveChartAs(this, ChartFileName(), [this](ChartFormat format) { return ChartImage(format); });
}

PrintedReport AnalysisWindow::ChartToPrint() const {
  PrintedReport report = TitledReport(PrintTitle());
  if (const auto section = Section()) report.sections << *section;
  return report;
}

PrintedSection AnalysisWindow::SectionFor(const TrialSeries& series) const {
  if (Answers(series)) {
    if (auto section = Section()) return *section;
  }
  QString title = PrintTitle();
  title[0] = title[0].toUpper();
  return {title,
          {tr("No figures: the %1 window has none for this series yet.").arg(PrintTitle())},
          {},
          {}};
}

void AnalysisWindow::bbPrintClick() {
  if (current_) PrintWithDialog(this, ChartToPrint());
}

void AnalysisWindow::bbCopyClick() {
  if (current_) QGuiApplication::clipboard()->setText(ClipboardText());
}

void AnalysisWindow::ExportCsv(const QString& fileName) {
  if (!current_) return;
  SaveShowingFailure(fileName, QByteArray::fromStdString(CsvText()));
}

void AnalysisWindow::bbExportCsvClick() {
  if (!current_) return;
  const SaveChoice choice =
      AskSaveFileName(this, tr("Export CSV"), QDir(DefaultSaveFolder()).filePath(CsvFileName()),
                      {{tr("CSV files"), QStringLiteral("csv")}});
  if (!choice.fileName.isEmpty()) ExportCsv(choice.fileName);
}

void AnalysisWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) ThemeChanged();
}

}  // namespace tumblestat
