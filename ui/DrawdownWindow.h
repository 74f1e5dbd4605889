// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "ui/AnalysisWindow.h"

namespace Ui {
class DrawdownWindow;
}

// What the drawdown window shows for one set of inputs.
struct DrawdownFigures : tumblestat::AnalysisFigures {
  DrawdownFigures(tumblestat::CheckedDrawdownInputs i, tumblestat::DrawdownReport r,
                  std::vector<QList<QPointF>> p)
      : inputs(std::move(i)), report(std::move(r)), paths(std::move(p)) {}
  tumblestat::CheckedDrawdownInputs inputs;
  tumblestat::DrawdownReport report;
  std::vector<QList<QPointF>> paths;  // sample paths, as the chart draws them
};

// The money side of a losing spell for the main window's series: for the
// payoff, risk, sizing and loss limit typed here, the maximum drawdown's
// bounds and distribution, the chance of the loss limit, and the balance's
// percentile fan with a few sample paths.
class DrawdownWindow : public tumblestat::AnalysisWindow {
  Q_OBJECT

 public:
  using ChartFormat = tumblestat::ChartFormat;

  explicit DrawdownWindow(QWidget* parent = nullptr);
  ~DrawdownWindow() override;

  // The figures on show where they answer the inputs; null otherwise.
  const DrawdownFigures* Figures() const;
  // The figures the window computes for `inputs`, or nothing when `stop`
  // was requested first; the share done goes to `progress`. Public for the
  // benchmark.
  static std::unique_ptr<DrawdownFigures> Compute(const tumblestat::CheckedDrawdownInputs& inputs,
                                                  std::stop_token stop,
                                                  tumblestat::Progress* progress = nullptr);
  // Shows figures as the worker hands them over. Public for the benchmark,
  // which times it on its own.
  void Display(std::shared_ptr<const DrawdownFigures> figures);
  tumblestat::NumericEdit* RiskField() const;
  // Whether the equity fan is drawn on a log scale.
  bool LogScale() const;

  // An input of this window changed.
  void eInputChange();
  void cbLogScaleClick();

  QString ClipboardText() const override;
  QList<QStringList> InputRows(const tumblestat::TrialSeries& series) const override;
  bool Answers(const tumblestat::TrialSeries& series) const override;
  std::optional<long double> RiskFor(const tumblestat::TrialSeries& series) const override;
  std::optional<tumblestat::PrintedSection> Section() const override;
  QByteArray ChartImage(ChartFormat format) override;

 protected:
  void Recompute() override;
  void ShowFigures(std::shared_ptr<const tumblestat::AnalysisFigures> figures) override;
  void ThemeChanged() override;
  std::string CsvText() const override;

 private:
  std::optional<tumblestat::CheckedDrawdownInputs> ReadInputs();
  const DrawdownFigures* ShownFigures() const;
  void FillCharts();
  void PaintCharts(QPainter& painter, const QSize& size);
  void MarkField(tumblestat::NumericEdit* field, bool refused);

  std::unique_ptr<Ui::DrawdownWindow> ui;
};
