// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <optional>

#include "stats/runs/longestrun.h"
#include "ui/AnalysisWindow.h"

namespace Ui {
class DistributionWindow;
}

// The longest losing run of the main window's series: its summary, the
// bounds with the drawdown they cost at the user's risk per trial, and the
// distribution as a chart, which can be saved, printed, copied and exported.
class DistributionWindow : public tumblestat::AnalysisWindow {
  Q_OBJECT

 public:
  using ChartFormat = tumblestat::ChartFormat;

  explicit DistributionWindow(QWidget* parent = nullptr);
  ~DistributionWindow() override;

  // The distribution on show where it answers the series; null otherwise.
  const tumblestat::LongestRun* Run() const;
  // The risk typed, or nothing when it is outside the field's range.
  std::optional<long double> RiskPercent() const;
  tumblestat::NumericEdit* RiskField() const;

  // The risk per trial changed: the drawdown columns follow at once.
  void eRiskChange();

  // The printed section of `series` where the window is not open.
  static tumblestat::PrintedSection SectionFor(const tumblestat::TrialSeries& series,
                                               std::optional<long double> riskPercent,
                                               const QLocale& locale);
  using AnalysisWindow::SectionFor;

  QString ClipboardText() const override;
  QList<QStringList> InputRows(const tumblestat::TrialSeries& series) const override;
  bool Answers(const tumblestat::TrialSeries& series) const override;
  std::optional<long double> RiskFor(const tumblestat::TrialSeries&) const override {
    return RiskPercent();
  }
  std::optional<tumblestat::PrintedSection> Section() const override;
  QByteArray ChartImage(ChartFormat format) override;

 protected:
  void Recompute() override;
  void ShowFigures(std::shared_ptr<const tumblestat::AnalysisFigures> figures) override;
  void ThemeChanged() override;
  std::string CsvText() const override;

 private:
  const tumblestat::LongestRun* ShownRun() const;
  void FillChart();
  int TitleHeight() const;
  void PaintChart(QPainter& painter, const QSize& size);
  void ShowBarToolTip(const QPointF& point, bool hovering);

  std::unique_ptr<Ui::DistributionWindow> ui;
};
