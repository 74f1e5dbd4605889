// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QPointF>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "stats/drawdown/drawdown.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/math/realtext.h"
#include "stats/text/safetext.h"
#include "ui/AnalysisWindow.h"
#include "ui/DrawdownCharts.h"
#include "ui/OutcomesEditor.h"

namespace Ui {
class DrawdownWindow;
}

// What the drawdown window shows for one set of inputs, whichever the
// outcomes: the charts' data, and the texts that differ by kind.
struct DrawdownShown : tumblestat::AnalysisFigures {
  tumblestat::EquityFan fan;
  tumblestat::DrawdownCurve curve;
  // The largest risk with at most the allowed chance of this drawdown,
  // where it was asked for.
  struct SafeRisk {
    tumblestat::SafeQuestion question;
    tumblestat::SafeAnswer answer;
  };
  std::optional<SafeRisk> safeRisk;
  // Its answer and chances lines (none where there is no answer).
  std::vector<std::string> SafeRiskLines(const tumblestat::Separators& separators) const;
  // One line naming every input; the whole summary; its figure lines (the
  // edge, the limit and the loss) for the window; a bound's depth as the
  // table shows it, and in R where there is one.
  virtual std::string InputsLine(const tumblestat::Separators& separators) const = 0;
  virtual std::vector<std::string> Summary(const tumblestat::Separators& separators) const = 0;
  virtual std::vector<std::string> FigureLines(const tumblestat::Separators& separators) const = 0;
  virtual std::string BoundDepth(std::size_t level,
                                 const tumblestat::Separators& separators) const = 0;
  virtual std::optional<long double> BoundR(std::size_t level) const = 0;
  // A bound in percent: where it lies, both ends the same where exact.
  virtual std::pair<long double, long double> BoundRange(std::size_t level) const = 0;
  virtual std::string Csv() const = 0;
  // The inputs as rows (name, value) for the main window's document.
  virtual std::vector<std::pair<std::string, std::string>> InputRows(
      const tumblestat::Separators& separators) const = 0;
  virtual bool Answers(const tumblestat::TrialSeries& series) const = 0;
  virtual long double RiskPercent() const = 0;
};

// The two-outcome game's figures.
struct DrawdownFigures : DrawdownShown {
  DrawdownFigures(tumblestat::CheckedDrawdownInputs i, tumblestat::DrawdownReport r,
                  std::vector<QList<QPointF>> p);
  tumblestat::CheckedDrawdownInputs inputs;
  tumblestat::DrawdownReport report;

  std::string InputsLine(const tumblestat::Separators& separators) const override;
  std::vector<std::string> Summary(const tumblestat::Separators& separators) const override;
  std::vector<std::string> FigureLines(const tumblestat::Separators& separators) const override;
  std::string BoundDepth(std::size_t level,
                         const tumblestat::Separators& separators) const override;
  std::optional<long double> BoundR(std::size_t level) const override;
  std::pair<long double, long double> BoundRange(std::size_t level) const override;
  std::string Csv() const override;
  std::vector<std::pair<std::string, std::string>> InputRows(
      const tumblestat::Separators& separators) const override;
  bool Answers(const tumblestat::TrialSeries& series) const override;
  long double RiskPercent() const override { return inputs.riskPercent(); }
};

// A trader's own outcomes' figures: a table typed, or a trade list read.
struct TableDrawdownFigures : DrawdownShown {
  TableDrawdownFigures(tumblestat::TableSource s, tumblestat::CheckedTableInputs i,
                       tumblestat::TableDrawdownReport r, std::vector<QList<QPointF>> p);
  tumblestat::TableSource source;
  tumblestat::CheckedTableInputs inputs;
  tumblestat::TableDrawdownReport report;

  std::string InputsLine(const tumblestat::Separators& separators) const override;
  std::vector<std::string> Summary(const tumblestat::Separators& separators) const override;
  std::vector<std::string> FigureLines(const tumblestat::Separators& separators) const override;
  std::string BoundDepth(std::size_t level,
                         const tumblestat::Separators& separators) const override;
  std::optional<long double> BoundR(std::size_t level) const override;
  std::pair<long double, long double> BoundRange(std::size_t level) const override;
  std::string Csv() const override;
  std::vector<std::pair<std::string, std::string>> InputRows(
      const tumblestat::Separators& separators) const override;
  bool Answers(const tumblestat::TrialSeries& series) const override;
  long double RiskPercent() const override { return inputs.risk.Value(); }
};

// The money side of a losing spell for the main window's series: for the
// payoff, risk, sizing and loss limit typed here, the maximum drawdown's
// bounds and distribution, the chance of the loss limit, and the balance's
// percentile fan with a few sample paths.
class DrawdownWindow : public tumblestat::AnalysisWindow {
  Q_OBJECT

 public:
  using ChartFormat = tumblestat::ChartFormat;
  // Where the outcomes come from, as the Outcomes list offers them.
  using Outcomes = tumblestat::OutcomesEditor::Outcomes;

  explicit DrawdownWindow(QWidget* parent = nullptr);
  ~DrawdownWindow() override;

  // The figures on show where they answer the inputs; null otherwise, and
  // null from Figures() for a trader's own outcomes.
  const DrawdownShown* CurrentFigures() const;
  const DrawdownFigures* Figures() const;
  const TableDrawdownFigures* TableFigures() const;
  // The figures the window computes for `inputs`, or nothing when `stop`
  // was requested first; the share done goes to `progress`. Public for the
  // benchmark.
  // With `maxChance`, the largest risk that keeps this drawdown's chance at
  // most it, too.
  static std::unique_ptr<DrawdownFigures> Compute(
      const tumblestat::CheckedDrawdownInputs& inputs, std::stop_token stop,
      tumblestat::Progress* progress = nullptr,
      std::optional<tumblestat::ExactDecimal> maxChance = std::nullopt);
  static std::unique_ptr<TableDrawdownFigures> Compute(
      const tumblestat::TableSource& source, const tumblestat::CheckedTableInputs& inputs,
      std::stop_token stop, std::optional<tumblestat::ExactDecimal> maxChance = std::nullopt);
  // Shows figures as the worker hands them over. Public for the benchmark,
  // which times it on its own.
  void Display(std::shared_ptr<const DrawdownShown> figures);
  tumblestat::NumericEdit* RiskField() const;
  // Whether the equity fan is drawn on a log scale.
  bool LogScale() const;
  void SetOutcomes(Outcomes outcomes);
  // Reads a trade list as Load... does, a refusal in the error box; true
  // when it was read.
  bool LoadTradeList(const QString& fileName);
  // Shares the outcome table and the trade list with the other windows.
  void ShareOutcomes(tumblestat::SharedOutcomes& shared);

  // An input of this window changed.
  void eInputChange();
  void cbLogScaleClick();
  // Sets the risk field to the largest risk on show.
  void bbUseSafeRiskClick();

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
  // The chance allowed, as the engine takes it; nothing, with the reason on
  // show, when refused.
  std::optional<tumblestat::ExactDecimal> ReadMaxChance();
  void ShowSafeRisk(const DrawdownShown& figures);
  std::optional<tumblestat::CheckedDrawdownInputs> ReadInputs();
  // A trader's own outcomes as typed or loaded, with the risk and limit;
  // nothing, with the reason on show, when refused.
  std::optional<std::pair<tumblestat::TableSource, tumblestat::CheckedTableInputs>>
  ReadTableInputs();
  // The smallest size with the outcomes' editor on show.
  void FitOutcomeChoice();
  const DrawdownShown* ShownFigures() const;
  void FillCharts();

  std::unique_ptr<Ui::DrawdownWindow> ui;
  tumblestat::OutcomesEditor* outcomes_ = nullptr;
  QSize formMinimum_;  // the smallest size the form asks for
};
