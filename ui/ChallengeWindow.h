// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stats/challenge/risksweep.h"
#include "stats/math/realtext.h"
#include "stats/text/challengetext.h"
#include "ui/AnalysisWindow.h"
#include "ui/OutcomesEditor.h"

namespace Ui {
class ChallengeWindow;
}

// What the challenge window shows for one set of inputs.
struct ChallengeFigures : tumblestat::AnalysisFigures {
  ChallengeFigures(tumblestat::ChallengeSource s, tumblestat::ChallengeRules r,
                   tumblestat::ChallengeReport p)
      : source(std::move(s)), rules(r), report(std::move(p)) {}
  tumblestat::ChallengeSource source;
  tumblestat::ChallengeRules rules;
  tumblestat::ChallengeReport report;
};

// An evaluation challenge for the outcomes, rules and risk typed here: the
// chances of passing, failing and still running over the trials, and, once
// worked out after them, the chance of passing against the risk.
class ChallengeWindow : public tumblestat::AnalysisWindow {
  Q_OBJECT

 public:
  using Outcomes = tumblestat::OutcomesEditor::Outcomes;

  explicit ChallengeWindow(QWidget* parent = nullptr);
  ~ChallengeWindow() override;

  // The figures on show where they answer the inputs; null otherwise.
  const ChallengeFigures* Figures() const;
  // The sweep of the risk for the figures on show, once worked out.
  const tumblestat::SweepReport* Sweep() const;
  // No sweep is running, not even one asked to stop.
  bool SweepIdle() const { return sweepJob_.Idle(); }
  // The risks the sweep tries.
  static tumblestat::RiskSweep SweepRange();

  void SetOutcomes(Outcomes outcomes);
  bool LoadTradeList(const QString& fileName);
  // Shares the outcome table and the trade list with the other windows.
  void ShareOutcomes(tumblestat::SharedOutcomes& shared);
  // Sets the risk field to the sweep's risk nearest `risk`: what a click on
  // the sweep chart does.
  void ChooseSweepRisk(double risk);

  void eInputChange();
  // Shows figures as the worker hands them over. Public for the benchmark,
  // which times it on its own.
  void Display(std::shared_ptr<const ChallengeFigures> figures);

  QString ClipboardText() const override;
  QList<QStringList> InputRows(const tumblestat::TrialSeries& series) const override;
  bool Answers(const tumblestat::TrialSeries& series) const override;
  std::optional<tumblestat::PrintedSection> Section() const override;
  QByteArray ChartImage(tumblestat::ChartFormat format) override;

 protected:
  void Recompute() override;
  void ShowFigures(std::shared_ptr<const tumblestat::AnalysisFigures> figures) override;
  void ThemeChanged() override;
  std::string CsvText() const override;

 private:
  // What the inputs are, read and checked; nothing, with the reason on
  // show, when one is refused.
  struct Read {
    tumblestat::ChallengeSource source;
    tumblestat::ChallengeRules rules;
  };
  std::optional<Read> ReadInputs();
  std::vector<Field> Fields() const;
  const ChallengeFigures* ShownFigures() const;
  // The sweep's inputs but the risk, as one text: a sweep still answers
  // figures whose risk alone changed.
  static std::string SweepKey(const ChallengeFigures& figures);
  void StartSweep(const ChallengeFigures& figures);
  void FillSweep();
  void ShowSummary();
  void FillCharts();
  void ShowDailyLoss();

  std::unique_ptr<Ui::ChallengeWindow> ui;
  tumblestat::OutcomesEditor* outcomes_ = nullptr;
  QSize formMinimum_;  // the smallest size the form asks for
  // The last sweep and the inputs it answers.
  std::shared_ptr<const tumblestat::SweepReport> sweep_;
  std::string sweepKey_, sweepingKey_;
  tumblestat::LatestJob<std::shared_ptr<const tumblestat::SweepReport>> sweepJob_;
};
