// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "ui/ChartExport.h"
#include "ui/LatestJob.h"
#include "ui/PrintedReport.h"

namespace Ui {
class DrawdownWindow;
}
namespace tumblestat {
class NumericEdit;
}

// What the drawdown window shows for one set of inputs.
struct DrawdownFigures {
  tumblestat::CheckedDrawdownInputs inputs;
  tumblestat::DrawdownReport report;
  std::vector<QList<QPointF>> paths;  // sample paths, as the chart draws them
};

// The money side of a losing spell for the main window's series: for the
// payoff, risk, sizing and loss limit typed here, the maximum drawdown's
// bounds and distribution, the chance of the loss limit, and the balance's
// percentile fan with a few sample paths. Computed on a worker thread; an
// input that changes stops the computation in progress.
class DrawdownWindow : public QDialog {
  Q_OBJECT

 public:
  using ChartFormat = tumblestat::ChartFormat;

  explicit DrawdownWindow(QWidget* parent = nullptr);
  ~DrawdownWindow() override;

  // Follows the main window: its series, or why it has none.
  void ShowSeries(const tumblestat::TrialSeries& series);
  void ShowProblem(const QString& message);

  const DrawdownFigures* Figures() const { return figures_ ? &*figures_ : nullptr; }
  // Shows figures as the worker hands them over: the summary, the table and
  // both charts. Public for the benchmark, which times it on its own.
  void Display(DrawdownFigures figures);
  // The figures the window computes for `inputs`, or nothing when `stop`
  // was requested first.
  static std::optional<DrawdownFigures> Compute(const tumblestat::CheckedDrawdownInputs& inputs,
                                                std::stop_token stop);
  bool Idle() const { return job_.Idle() && !inputDelay_.isActive(); }
  tumblestat::NumericEdit* RiskField() const;
  // Whether the equity fan is drawn on a log scale.
  bool LogScale() const;
  // How long a result is waited for before the busy state shows, and how
  // long after a keystroke the inputs are read. Tests set both to 0.
  void SetQuickResultWait(std::chrono::milliseconds wait) { quickResultWait_ = wait; }
  void SetInputDelay(std::chrono::milliseconds delay);

  // An input of this window changed: the computation in progress stops at
  // once, and the new one starts when typing pauses.
  void eInputChange();
  void bbCancelClick();
  void cbLogScaleClick();
  void bbSaveChartClick();
  // Prints the summary and both charts through a print dialog.
  void bbPrintClick();
  void bbCopyClick();
  void bbExportCsvClick();

  // Both charts under a line naming every input; throws SaveError.
  void SaveChart(const QString& fileName, ChartFormat format);
  QByteArray ChartImage(ChartFormat format);
  // What Print... prints: the summary and both charts, or nothing to show.
  tumblestat::PrintedReport ChartToPrint() const;
  // The summary, the bounds, the distribution and the percentiles,
  // tab-separated.
  QString ClipboardText() const;
  void ExportCsv(const QString& fileName);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Recompute();
  std::optional<tumblestat::CheckedDrawdownInputs> ReadInputs();
  void ShowComputing(const tumblestat::CheckedDrawdownInputs& inputs);
  void ShowNothing(const QString& heading, const QString& why);
  void FillCharts();
  void PaintCharts(QPainter& painter, const QSize& size);
  void MarkField(tumblestat::NumericEdit* field, bool refused);

  std::unique_ptr<Ui::DrawdownWindow> ui;
  std::optional<tumblestat::TrialSeries> series_;
  QString seriesProblem_;
  std::optional<DrawdownFigures> figures_;
  std::chrono::milliseconds quickResultWait_;
  QTimer inputDelay_;
  QTimer busyDelay_;
  tumblestat::LatestJob<DrawdownFigures> job_;  // last: stopped first
};
