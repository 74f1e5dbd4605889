// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

#include <chrono>
#include <memory>
#include <optional>

#include "stats/runs/longestrun.h"
#include "ui/ChartExport.h"
#include "ui/LatestJob.h"
#include "ui/PrintedReport.h"

namespace Ui {
class DistributionWindow;
}

// The longest losing run of the main window's series: its summary, the
// bounds with the drawdown they cost at the user's risk per trial, and the
// distribution as a chart, which can be saved or copied.
class DistributionWindow : public QDialog {
  Q_OBJECT

 public:
  using ChartFormat = tumblestat::ChartFormat;

  explicit DistributionWindow(QWidget* parent = nullptr);
  ~DistributionWindow() override;

  // Shows the distribution of this series: at once when it is quick to
  // compute, else after a busy state while a worker thread computes it (a
  // newer series or a problem cancels it).
  void ShowSeries(const tumblestat::TrialSeries& series);
  // Shows why there is nothing to show, in place of the chart.
  void ShowProblem(const QString& message);
  const tumblestat::LongestRun* Run() const { return run_ ? &*run_ : nullptr; }
  // The risk typed, or nothing when it is outside the field's range.
  std::optional<long double> RiskPercent() const;
  // No computation is running, not even one that was asked to stop.
  bool Idle() const { return job_.Idle(); }
  // How long ShowSeries waits for a result before it shows the busy state.
  // Tests set 0 to see that state whatever the machine's speed.
  void SetQuickResultWait(std::chrono::milliseconds wait) { quickResultWait_ = wait; }

  // The risk per trial changed: the drawdown columns follow at once.
  void eRiskChange();
  // Asks for a file name and a format, then saves the chart.
  void bbSaveChartClick();
  // Prints the summary and the chart through a print dialog.
  void bbPrintClick();
  // Puts the summary and the distribution on the clipboard.
  void bbCopyClick();

  // The chart as an image under a title with the heading and the moments;
  // throws SaveError.
  void SaveChart(const QString& fileName, ChartFormat format);
  // What Print... prints: the summary and the chart, or nothing to show.
  tumblestat::PrintedReport ChartToPrint() const;
  // The summary, then one tab-separated line per length.
  QString ClipboardText() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Display(tumblestat::LongestRun run);
  void ShowComputing(const tumblestat::TrialSeries& series);
  void ShowNothing(const QString& heading, const QString& why);
  QByteArray ChartImage(ChartFormat format);
  int TitleHeight() const;
  void PaintChart(QPainter& painter, const QSize& size);
  void FitTableHeight();
  void ShowBarToolTip(const QPointF& point, bool hovering);

  std::unique_ptr<Ui::DistributionWindow> ui;
  std::optional<tumblestat::LongestRun> run_;
  std::chrono::milliseconds quickResultWait_;
  tumblestat::LatestJob<tumblestat::LongestRun> job_;  // last: stopped first
};
