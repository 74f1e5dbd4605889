// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

#include "stats/inputs/inputs.h"
#include "stats/runs/streak.h"
#include "ui/OutcomesEditor.h"
#include "ui/PrintedReport.h"
#include "ui/SharedText.h"

class DistributionWindow;
class ChallengeWindow;
class DrawdownWindow;
namespace tumblestat {
class AnalysisWindow;
}
class QPrinter;

namespace Ui {
class TfrmMain;
}

// The main window: four inputs, the results area and the commands
// Calculate, Print, Save to File, Close and About.
class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Calculate, with the report going to the results area.
  void bbOKClick();
  // Print the results area to the default printer.
  void bbPrintClick();
  void SavetoFile1Click();
  void bbCloseClick();
  void About2Click();
  // Opens the longest-run window, or raises it.
  void LongestLosingRun1Click();
  // Opens the drawdown window, or raises it.
  void DrawdownandRuin1Click();
  // Opens the challenge window, or raises it.
  void Challenge1Click();
  // Asks for a file name and writes the report's rows as CSV.
  void ExportCSV1Click();
  // Asks for a file name and writes the whole report, charts included, as PDF.
  void ExportPDF1Click();
  // Shows that document as it will print, with a way to print it.
  void PrintPreview1Click();

  // The printing path behind Print, for any printer.
  void PrintResults(QPrinter& printer);
  // Writes the results area to `fileName` as RTF, reporting any failure in
  // the save error box.
  void SaveResults(const QString& fileName);
  // Writes the last report's rows to `fileName` as CSV, the same way.
  void ExportCsv(const QString& fileName);
  // Writes the document Export PDF makes to `fileName`, the same way.
  void ExportPdf(const QString& fileName);
  // The document: inputs, report, the longest run and, once the drawdown
  // window is open, its figures; all of the last calculated series.
  tumblestat::PrintedReport ReportToPrint() const;
  DistributionWindow* Distribution() const;
  DrawdownWindow* Drawdown() const;
  ChallengeWindow* Challenge() const;
  // The analysis windows made so far, in the order of the Analysis menu.
  QList<tumblestat::AnalysisWindow*> Analyses() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Calculate();
  tumblestat::CheckedStreakInputs ReadInputs() const;
  // A new analysis window starts from the main window's series, or says why
  // there is none.
  void ShowCurrentSeries(tumblestat::AnalysisWindow& window) const;
  // Opens an analysis window, or raises it.
  template <typename Window>
  void Open(QPointer<Window>& window);

  std::unique_ptr<Ui::TfrmMain> ui;
  bool centred_ = false;
  // What the last successful Calculate computed.
  std::optional<tumblestat::CheckedStreakInputs> inputs_;
  std::vector<tumblestat::StreakRow> rows_;
  // The risk per trial: one setting, shown in both analysis windows.
  tumblestat::SharedText risk_;
  QPointer<DistributionWindow> distribution_;
  QPointer<DrawdownWindow> drawdown_;
  QPointer<ChallengeWindow> challenge_;
  // A trader's outcome table and trade list, the same in every window.
  tumblestat::SharedOutcomes outcomes_;
};
