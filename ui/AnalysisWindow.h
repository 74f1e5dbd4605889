// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "stats/inputs/inputs.h"
#include "stats/math/cancel.h"
#include "ui/ChartExport.h"
#include "ui/LatestJob.h"
#include "ui/PrintedReport.h"

class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace tumblestat {

class NumericEdit;

// What a window shows for one set of inputs; each window's figures derive
// from it.
struct AnalysisFigures {
  virtual ~AnalysisFigures() = default;
};

// What makes one analysis window differ from another in the parts the base
// drives: its names, and which of its widgets hold figures. Every analysis
// window's form has, by these names, lHeading (what the figures are of),
// lStatus, pbBusy and bbCancel (why they are not current, a long
// computation's progress, and its stop), stFigures (the figures, or lProblem
// saying why there are none), and bbSaveChart, bbPrint, bbCopy and
// bbExportCsv; SetUp finds them there.
struct AnalysisParts {
  QString fileStem;                // what saved files are called: "Drawdown"
  QString printTitle;              // what the printed report calls it: "drawdown and ruin"
  QWidget* figuresPage = nullptr;  // stFigures' page with the figures
  QList<QWidget*> figures;         // greyed while they do not answer the inputs
  // The window's own inputs (fields, lists and tables) that a new run starts from
  // as they were left, kept under the form's name.
  QList<QWidget*> remembered;
};

// "about 20 seconds left": a time left in the unit that reads best, rounded.
QString TimeLeftText(double seconds);

// What every analysis window is: its figures computed off the GUI thread
// for the latest inputs only (a newer input stops the work at once, and a
// result for older inputs is never shown), at once when quick and after a
// status line with Cancel when not; the last figures on show stay, greyed
// and marked as not current, while the inputs change, while new ones are
// computed, after Cancel and while an input is refused; Save Chart, Print,
// Copy and Export CSV of the current figures; the chart theme following the
// palette. A window derives from it, sets up its form, hands over its parts
// with SetUp() and says how to read its inputs (Recompute) and show its
// figures (Show).
class AnalysisWindow : public QDialog {
  Q_OBJECT

 public:
  // A computation: it stops when asked, returning null, and may report
  // the share it has done.
  using Work = std::function<std::unique_ptr<AnalysisFigures>(std::stop_token, Progress&)>;

  ~AnalysisWindow() override;

  // Follows the main window: the figures of its series, at once when they
  // are quick to compute, else after a status line while a worker thread
  // computes them (a newer series or a problem cancels it); or why it has
  // none, with the figures on show kept, greyed.
  void ShowSeries(const TrialSeries& series);
  void ShowProblem(const QString& message);

  // No computation is running, not even one that was asked to stop, and no
  // input waits to be read.
  bool Idle() const;
  // Whether the figures on show answer the inputs.
  bool Current() const { return current_; }
  // How many computations, in any window, have ended by seeing their stop
  // request: for tests that a stop reached the worker.
  static int StoppedWorks();
  // How long a result is waited for before the window says it is busy, and
  // how long after a keystroke the inputs are read. Tests set both to 0.
  void SetQuickResultWait(std::chrono::milliseconds wait) { quickResultWait_ = wait; }
  void SetInputDelay(std::chrono::milliseconds delay);

  void bbCancelClick();
  void bbSaveChartClick();
  void bbPrintClick();
  void bbCopyClick();
  void bbExportCsvClick();

  // Saves the chart the way Save Chart does; throws SaveError.
  void SaveChart(const QString& fileName, ChartFormat format);
  // Writes the figures' CSV the way Export CSV does, a failure in the save
  // error box.
  void ExportCsv(const QString& fileName);
  // What Print... prints: the window's section, or nothing to show.
  PrintedReport ChartToPrint() const;
  // The figures as text, tab-separated: what Copy puts on the clipboard.
  virtual QString ClipboardText() const = 0;
  // The window's section of the printed report; nothing without figures.
  virtual std::optional<PrintedSection> Section() const = 0;
  // For the main window's document of `series`: the window's own inputs as
  // rows (name, value), and its section, or a note that it has no figures
  // for that series yet.
  virtual QList<QStringList> InputRows(const TrialSeries& series) const = 0;
  PrintedSection SectionFor(const TrialSeries& series) const;
  // Whether the figures on show answer `series` and the window's inputs.
  virtual bool Answers(const TrialSeries& series) const = 0;
  // The risk per trial the window's figures for `series` are at, if any.
  virtual std::optional<long double> RiskFor(const TrialSeries&) const { return std::nullopt; }
  // The picture Save Chart saves.
  virtual QByteArray ChartImage(ChartFormat format) = 0;

  // Where the window first shows: where it was left in an earlier run, else
  // beside `main` (to its right, else its left, else at the screen's right
  // edge over as little of it as may be), `cascade` steps down for the
  // analysis windows already open there.
  void PlaceBeside(const QWidget& main, int cascade);
  // Keeps the window's own inputs and its place for the next run; done
  // whenever the window hides.
  void Remember() const;

 protected:
  explicit AnalysisWindow(QWidget* parent);
  void SetUp(const AnalysisParts& parts);

  // An input changed: the work in progress stops, what is on show goes grey
  // at once, and the inputs are read again when typing pauses.
  void InputChanged();
  // Reads the inputs and either computes (Compute) or refuses (Refuse).
  virtual void Recompute() = 0;
  // Computes `work` for the inputs named in `heading`.
  void Compute(const QString& heading, Work work, const QString& busyText);
  // The inputs cannot be computed: `why`, in place of figures or over them.
  void Refuse(const QString& heading, const QString& why);
  // The figures computed for the inputs on show.
  virtual void ShowFigures(std::shared_ptr<const AnalysisFigures> figures) = 0;
  // The palette changed the charts' theme: fill them again.
  virtual void ThemeChanged() {}
  // The figures as CSV, for Export CSV.
  virtual std::string CsvText() const = 0;
  // The figures on show, current or not.
  const AnalysisFigures* Shown() const { return shown_.get(); }
  // The main window's series, or why there is none.
  const std::optional<TrialSeries>& Series() const { return series_; }
  const QString& SeriesProblem() const { return seriesProblem_; }
  // Sets `table` to show all its rows and columns, the width shared out
  // (its form lets a section shrink to nothing and leaves the last one
  // unstretched, which would keep it at its first width), the table
  // exactly as tall as its header and rows. Again after a heading changes.
  static void ShowWhole(QTableWidget& table);
  // Makes `least` the window's smallest size, or its layout's where that is
  // larger; where that grows a window on show past its screen's edge, it
  // moves back on (as far as it fits).
  void SetLeastSize(QSize least);
  // Puts computed figures on show, as current: what a finished computation does.
  void Present(std::shared_ptr<const AnalysisFigures> figures);

  // A field of the window's own, as refusals name it.
  struct Field {
    NumericEdit* edit;
    const char* name;
    InputField input;
  };
  // Marks each field refused or not; the first refusal, empty when every
  // one reads a value in its range.
  static QString CheckFields(std::span<const Field> fields);
  // Marks the field `problem` names, and says why in place of the figures
  // headed `heading`.
  void RefuseInput(const InputError& problem, std::span<const Field> fields,
                   const QString& heading);
  // A refused field is framed in red, its tooltip pointing to the reason;
  // mended, it has its own tooltip back.
  static void MarkField(NumericEdit* field, bool refused);
  // The picture Save Chart saves: a line naming every input, then the two
  // charts side by side, as they are on screen.
  QByteArray TwoChartPicture(ChartFormat format, const QString& inputs, QChartView& left,
                             QChartView& right) const;

  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void MarkNotCurrent(const QString& why, bool busy);
  // The busy status line with the share done and, once it can be judged,
  // the time left.
  void ShowProgress();
  // Neither the busy display nor its progress is due any more.
  void StopBusyTimers();
  void Failed(const QString& message);
  void EnableExports(bool enabled);

  // The form's own parts (see AnalysisParts).
  struct Form {
    QLabel *heading, *status, *problem;
    QProgressBar* progress;
    QStackedWidget* stack;
    QPushButton *cancel, *saveChart, *print, *copy, *exportCsv;
  };

  AnalysisParts parts_;
  Form form_{};
  std::optional<TrialSeries> series_;
  QString seriesProblem_;
  std::shared_ptr<const AnalysisFigures> shown_;
  bool current_ = false;
  QString heading_;
  std::chrono::milliseconds quickResultWait_;
  QTimer inputDelay_;
  QTimer busyDelay_;
  QTimer progressPoll_;
  // The running computation's progress, its status text and when it began.
  std::shared_ptr<Progress> progress_;
  QString busyText_;
  std::chrono::steady_clock::time_point busySince_;
  LatestJob<std::shared_ptr<const AnalysisFigures>> job_;  // last: stopped first
};

}  // namespace tumblestat
