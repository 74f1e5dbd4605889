// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AnalysisWindow.h"

#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/atomicsave.h"
#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "ui/FieldRefusal.h"
#include "ui/Remembered.h"
#include "ui/ReportSections.h"
#include "ui/SaveDialog.h"

namespace tumblestat {
namespace {

// A result this quick shows at once; after this long a slower one has its
// status line say so, with Cancel.
constexpr std::chrono::milliseconds kQuickResult{50};
// Counted from the end of the quick wait, since Compute starts this timer only after the job's
// Start has returned: the bar and Cancel come about 50 + 200 = 250 ms after the work began.
constexpr std::chrono::milliseconds kBusyAfter{200};
// How often a busy window shows how far the work has come, and how long
// the work must have run before the time left is judged from it.
constexpr std::chrono::milliseconds kProgressEvery{250};
constexpr std::chrono::seconds kJudgeTimeLeftAfter{1};
// Typing pauses this long before the inputs are read again.
constexpr std::chrono::milliseconds kInputDelay{150};

// Shared by all analysis windows and atomic, so that works can count themselves while another
// thread reads the number.
std::atomic<int> stoppedWorks{0};

}  // namespace

QString TimeLeftText(double seconds) {
  const auto about = [](double count, const char* one, const char* many) {
    // At least one, so 0.2 seconds reads "about a second left" and not zero.
    const long long whole = std::max(1LL, std::llround(count));
    return whole == 1 ? QString::fromLatin1(one)
                      : QString::fromLatin1(many).arg(QString::number(whole));
  };
  // The limits lie where rounding would reach 60 of the smaller unit. 59.4 gives 59 seconds, while
  // 59.5 goes on to "about a minute left"; 3569 / 60 rounds to 59 minutes, while 3570 / 60 = 59.5
  // would round to 60 and becomes "about an hour left".
  if (seconds < 59.5) return about(seconds, "about a second left", "about %1 seconds left");
  if (seconds < 3570) return about(seconds / 60, "about a minute left", "about %1 minutes left");
  return about(seconds / 3600, "about an hour left", "about %1 hours left");
}

int AnalysisWindow::StoppedWorks() {
  return stoppedWorks.load();
}

// Makes the job and the timers only; the form's widgets are looked up in SetUp, which has to run
// before anything is computed or shown. The job reports back through Present when there are
// figures and through Failed when there is a message.
AnalysisWindow::AnalysisWindow(QWidget* parent)
    : QDialog(parent),
      quickResultWait_(kQuickResult),
      job_(
          this,
          [this](std::shared_ptr<const AnalysisFigures> figures) { Present(std::move(figures)); },
          [this](const QString& message) { Failed(message); }) {
  // Starting a single-shot timer that is already running begins its wait anew, so each further
  // change in InputChanged puts off the reading of the inputs.
  inputDelay_.setSingleShot(true);
  inputDelay_.setInterval(kInputDelay);
  busyDelay_.setSingleShot(true);
  busyDelay_.setInterval(kBusyAfter);
  // Qt does not support exceptions leaving a slot through its event loop, so the work of the slots
  // goes through RunGuarded.
  connect(&inputDelay_, &QTimer::timeout, this, [this] { RunGuarded([this] { Recompute(); }); });
  // Reached only when a work has outlasted kBusyAfter. Progress is shown once right away, as the
  // poll's first tick comes only after a full interval.
  connect(&busyDelay_, &QTimer::timeout, this, [this] {
    if (form_.progress) form_.progress->show();
    if (form_.cancel) form_.cancel->show();
    ShowProgress();
    progressPoll_.start();
  });
  progressPoll_.setInterval(kProgressEvery);
  connect(&progressPoll_, &QTimer::timeout, this,
          [this] { RunGuarded([this] { ShowProgress(); }); });
}

AnalysisWindow::~AnalysisWindow() = default;

namespace {

// A widget of the wrong name or type is reported at once by name, instead of turning up later as a
// null pointer.
template <typename Part>
Part* Find(const QWidget& window, const char* name) {
  auto* part = window.findChild<Part*>(QLatin1String(name));
  if (!part) throw std::logic_error(std::string("an analysis window's form lacks ") + name);
  return part;
}

}  // namespace

// Needs the form's widgets to exist and the window's object name to be set, because the remembered
// inputs are stored under that name. It leaves the window without figures: the problem page in
// front, the exports disabled and the busy widgets hidden.
void AnalysisWindow::SetUp(const AnalysisParts& parts) {
  parts_ = parts;
  // The values are matched to the members by position. The compiler notices a label in a button's
  // place, but not two labels or two buttons exchanged.
  form_ = {Find<QLabel>(*this, "lHeading"),          Find<QLabel>(*this, "lStatus"),
           Find<QLabel>(*this, "lProblem"),          Find<QProgressBar>(*this, "pbBusy"),
           Find<QStackedWidget>(*this, "stFigures"), Find<QPushButton>(*this, "bbCancel"),
           Find<QPushButton>(*this, "bbSaveChart"),  Find<QPushButton>(*this, "bbPrint"),
           Find<QPushButton>(*this, "bbCopy"),       Find<QPushButton>(*this, "bbExportCsv")};
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  const auto wire = [this](QPushButton* button, void (AnalysisWindow::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
  };
  wire(form_.cancel, &AnalysisWindow::bbCancelClick);
  wire(form_.saveChart, &AnalysisWindow::bbSaveChartClick);
  wire(form_.print, &AnalysisWindow::bbPrintClick);
  wire(form_.copy, &AnalysisWindow::bbCopyClick);
  wire(form_.exportCsv, &AnalysisWindow::bbExportCsvClick);
  form_.status->hide();
  form_.progress->hide();
  form_.cancel->hide();
  form_.stack->setCurrentWidget(form_.problem);
  EnableExports(false);
  // An input is handled by the branch for its own widget class. Remember goes through the same
  // list with the same classes, so a new kind of input has to be added in both places.
  for (QWidget* input : parts_.remembered) {
    if (auto* field = qobject_cast<QLineEdit*>(input)) RestoreField(objectName(), *field);
    if (auto* list = qobject_cast<QComboBox*>(input)) RestoreChoice(objectName(), *list);
    if (auto* table = qobject_cast<QTableWidget*>(input)) RestoreTable(objectName(), *table);
    if (auto* box = qobject_cast<QCheckBox*>(input)) RestoreCheck(objectName(), *box);
  }
}

// Makes the table exactly as tall as its header, its rows and the frame above and below, so
// nothing needs scrolling. The height is fixed from the rows present now; call it again after rows
// are added or removed.
void AnalysisWindow::ShowWhole(QTableWidget& table) {
  table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table.setFixedHeight(table.horizontalHeader()->sizeHint().height() +
                       table.verticalHeader()->length() + 2 * table.frameWidth());
}

void AnalysisWindow::Remember() const {
  for (const QWidget* input : parts_.remembered) {
    if (auto* field = qobject_cast<const QLineEdit*>(input)) RememberField(objectName(), *field);
    if (auto* list = qobject_cast<const QComboBox*>(input)) RememberChoice(objectName(), *list);
    if (auto* table = qobject_cast<const QTableWidget*>(input)) RememberTable(objectName(), *table);
    if (auto* box = qobject_cast<const QCheckBox*>(input)) RememberCheck(objectName(), *box);
  }
  RememberGeometry(objectName(), *this);
}

// Hiding covers closing the window as well, so inputs and geometry are stored whenever it leaves
// the screen.
void AnalysisWindow::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  Remember();
}

// A remembered place wins; the rest is for a window without one. All widths, heights and positions
// below include the window frame until resize, which takes sizes without it.
void AnalysisWindow::PlaceBeside(const QWidget& main, int cascade) {
  if (RestoreGeometry(objectName(), *this)) return;
  const QRect screen = main.screen()->availableGeometry();
  const QRect beside = main.frameGeometry();
  // Before its first showing the window has no frame yet: allow for one as
  // thick as the main window's.
  const QSize frame = beside.size() - main.size();
  constexpr int kGap = 8, kStep = 32;
  // QRect::right() is the last pixel inside, not the one after it. With the screen's right at 1919
  // and the main window's at 999, the room is 1919 - 999 - 8 = 912; the window then starts at 999
  // + 1 + 8 = 1008 and ends at 1919.
  const int rightRoom = screen.right() - beside.right() - kGap;
  const int leftRoom = beside.left() - kGap - screen.left();
  // Ignores the width, since the left edge is the same for any; leftOf needs it to end 8 pixels
  // before the main window.
  const auto rightOf = [&](int) { return beside.right() + 1 + kGap; };
  const auto leftOf = [&](int width) { return beside.left() - kGap - width; };
  // Where the window does not fit beside at its size, it narrows towards
  // its minimum on the roomier side; failing that it goes to the screen's
  // right edge at its minimum width, over as little of the main window as
  // it can.
  int width = this->width() + frame.width();
  int x;
  if (width <= rightRoom) {
    x = rightOf(width);
  } else if (width <= leftRoom) {
    x = leftOf(width);
  } else if (const int room = std::max(rightRoom, leftRoom);
             minimumWidth() + frame.width() <= room) {
    width = room;
    x = rightRoom >= leftRoom ? rightOf(width) : leftOf(width);
  } else {
    width = std::min(width, minimumWidth() + frame.width());
    // Flush with the screen's right edge, but a window wider than the screen starts at its left
    // edge instead.
    x = std::max(screen.left(), screen.right() + 1 - width);
  }
  const int height = std::min(this->height() + frame.height(), screen.height());
  // Takes the frame off again and keeps to the minimum size even where the screen has less room.
  resize(std::max(minimumWidth(), width - frame.width()),
         std::max(minimumHeight(), height - frame.height()));
  // Each step of the cascade is 32 pixels lower, until the window would leave the screen at the
  // bottom. The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  const int y = std::clamp(beside.top() + cascade * kStep, screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - height));
  // For a window, move places the frame's corner, so the frame positions computed above are used
  // as they are.
  move(x, y);
}

void AnalysisWindow::SetLeastSize(QSize least) {
  // Brings the layout up to date first; its minimum size could otherwise still be that of the
  // earlier contents.
  layout()->activate();
  setMinimumSize(least.expandedTo(layout()->minimumSize()));
  if (!isVisible() || !screen()) return;
  const QRect area = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  // Right and bottom edges first, so that a window taller or wider than
  // the screen keeps its title bar and left edge on it.
  QPoint shift(std::min(0, area.right() - frame.right()),
               std::min(0, area.bottom() - frame.bottom()));
  // If the frame reaches 81 pixels past the right edge but starts only 50 from the left one, the
  // shift is max(-81, -50) = -50: the left edge stops at the screen's edge and the rest stays
  // outside.
  shift.rx() = std::max(shift.x(), area.left() - frame.left());
  shift.ry() = std::max(shift.y(), area.top() - frame.top());
  if (!shift.isNull()) move(pos() + shift);
}

// A series and a problem replace each other, so at most one of them is there when Recompute reads
// them. ShowProblem is the counterpart.
void AnalysisWindow::ShowSeries(const TrialSeries& series) {
  series_ = series;
  seriesProblem_.clear();
  Recompute();
}

void AnalysisWindow::ShowProblem(const QString& message) {
  series_.reset();
  seriesProblem_ = ErrorBoxText(message);
  Recompute();
}

// Inputs still waiting for the typing pause count as work, since a computation may follow them.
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
  // With a delay of zero the inputs are read within this call, without a round through the event
  // loop.
  if (inputDelay_.interval() == 0) {
    Recompute();
  } else {
    inputDelay_.start();
  }
}

// Runs the work for inputs already found good. A result within the short wait is shown without any
// busy state; otherwise the old figures go grey, the status line says what is being done, and the
// bar and Cancel follow after the delay.
void AnalysisWindow::Compute(const QString& heading, Work work, const QString& busyText) {
  // This computation already uses the present inputs; a delay still running would only start it
  // again.
  inputDelay_.stop();
  heading_ = heading;
  // A new object for each work: an earlier one that has not yet noticed its stop keeps writing to
  // its own, which its lambda keeps alive, and cannot disturb the progress shown for this one.
  progress_ = std::make_shared<Progress>();
  busyText_ = busyText;
  busySince_ = std::chrono::steady_clock::now();
  const bool quickly = job_.Start(
      [work = std::move(work), progress = progress_](
          std::stop_token stop) -> std::optional<std::shared_ptr<const AnalysisFigures>> {
        std::unique_ptr<AnalysisFigures> figures = work(stop, *progress);
        // No figures means that the work gave up because it was told to stop; the empty optional
        // hands that on as a result not to be shown.
        if (!figures) {
          ++stoppedWorks;
          return std::nullopt;
        }
        return std::shared_ptr<const AnalysisFigures>(std::move(figures));
      },
      quickResultWait_);
  if (quickly) return;
  form_.heading->setText(heading);
  // Qt draws a bar with the range 0 to 0 as busy without a measure. ShowProgress gives it a real
  // range once the share is above zero.
  form_.progress->setRange(0, 0);  // no measure until the work gives one
  // Comes before busyDelay_ is started, because MarkNotCurrent hides the bar and Cancel of an
  // earlier work only while that timer is not running.
  MarkNotCurrent(busyText, true);
  busyDelay_.start();
}

void AnalysisWindow::ShowProgress() {
  const double share = progress_ ? progress_->share() : 0;
  if (share <= 0) return;
  constexpr int kSteps = 1000;
  form_.progress->setRange(0, kSteps);
  form_.progress->setValue(static_cast<int>(share * kSteps));
  // The cast cuts off the fraction, so 99.9% reads 99% and 100% appears only when the share is
  // full.
  QString text = tr("%1 %2% done").arg(busyText_).arg(static_cast<int>(share * 100));
  const auto ran = std::chrono::steady_clock::now() - busySince_;
  if (ran >= kJudgeTimeLeftAfter && share < 1) {
    // Assumes the rest goes at the pace so far: a quarter done in 10 seconds leaves 10 * 0.75 /
    // 0.25 = 30 seconds. The share is above zero here because of the return at the top.
    const double seconds = std::chrono::duration<double>(ran).count() * (1 - share) / share;
    text += QStringLiteral(", ") + TimeLeftText(seconds);
  }
  form_.status->setText(text);
}

void AnalysisWindow::Refuse(const QString& heading, const QString& why) {
  job_.Cancel();
  inputDelay_.stop();
  heading_ = heading;
  // Greyed figures keep the heading they were computed for; only a window without figures takes
  // the new one.
  if (!shown_) form_.heading->setText(heading);
  MarkNotCurrent(why, false);
}

void AnalysisWindow::Failed(const QString& message) {
  MarkNotCurrent(ErrorBoxText(message), false);
}

void AnalysisWindow::Present(std::shared_ptr<const AnalysisFigures> figures) {
  shown_ = std::move(figures);
  current_ = true;
  // A delay still running would otherwise bring up the bar and Cancel after the figures.
  StopBusyTimers();
  form_.status->hide();
  form_.progress->hide();
  form_.cancel->hide();
  for (QWidget* part : parts_.figures) part->setEnabled(true);
  // The heading stored by Compute belongs to these figures, so it is set together with them.
  form_.heading->setText(heading_);
  ShowFigures(shown_);
  form_.stack->setCurrentWidget(parts_.figuresPage);
  EnableExports(true);
}

// The figures on show, if any, stay, greyed; the status line says why they
// are not current, or, without figures, the page that stands for them.
void AnalysisWindow::MarkNotCurrent(const QString& why, bool busy) {
  current_ = false;
  if (!busy) StopBusyTimers();
  // A busy call that finds the delay not running comes from a Compute that is about to start it. A
  // bar left from the work before goes away until the new work has lasted long enough for one.
  if (!busy || !busyDelay_.isActive()) {
    form_.progress->setVisible(false);
    form_.cancel->setVisible(false);
  }
  for (QWidget* part : parts_.figures) part->setEnabled(false);
  EnableExports(false);
  // With earlier figures on show the status line carries the reason. Without them the problem page
  // does, and the status line is used only while busy, because ShowProgress writes there.
  if (shown_) {
    form_.status->setText(why);
    form_.status->show();
  } else {
    form_.problem->setText(why);
    form_.stack->setCurrentWidget(form_.problem);
    form_.status->setVisible(busy);
    form_.status->setText(busy ? why : QString());
  }
}

void AnalysisWindow::StopBusyTimers() {
  busyDelay_.stop();
  progressPoll_.stop();
}

void AnalysisWindow::EnableExports(bool enabled) {
  for (QPushButton* button : {form_.saveChart, form_.print, form_.copy, form_.exportCsv}) {
    button->setEnabled(enabled);
  }
}

void AnalysisWindow::bbCancelClick() {
  job_.Cancel();
  inputDelay_.stop();
  MarkNotCurrent(tr("Stopped. Change an input, or Calculate in the main window, to compute "
                    "again."),
                 false);
}

void AnalysisWindow::SaveChart(const QString& fileName, ChartFormat format) {
  SaveFileAtomically(fileName, ChartImage(format));
}

void AnalysisWindow::bbSaveChartClick() {
  // The buttons are disabled while the figures are not current, but a handler can also be called
  // directly, so it checks for itself.
  if (!current_) return;
  // The picture is made in the callback, once the format is known; the .png name is only the
  // proposal.
  SaveChartAs(this, parts_.fileStem + QStringLiteral(".png"),
              [this](ChartFormat format) { return ChartImage(format); });
}

PrintedReport AnalysisWindow::ChartToPrint() const {
  PrintedReport report = TitledReport(parts_.printTitle);
  if (const auto section = Section()) report.sections << *section;
  return report;
}

// Always gives a section: the window's own if its figures answer this series, otherwise one that
// says there are none, so a report made of several windows has no silent gap.
PrintedSection AnalysisWindow::SectionFor(const TrialSeries& series) const {
  if (Answers(series)) {
    if (auto section = Section()) return *section;
  }
  QString title = parts_.printTitle;
  // Needs a print title that is not empty. Only the first letter changes, and the sentence below
  // uses the title as it was.
  title[0] = title[0].toUpper();
  return {title,
          {tr("No figures: the %1 window has none for this series yet.").arg(parts_.printTitle)},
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
  // Checked here as well, because a file dialog has been open since the button's own check and the
  // function can also be called by itself.
  if (!current_) return;
  SaveShowingFailure(fileName, QByteArray::fromStdString(CsvText()));
}

void AnalysisWindow::bbExportCsvClick() {
  if (!current_) return;
  const SaveChoice choice =
      AskSaveFileName(this, tr("Export CSV"), parts_.fileStem + QStringLiteral(".csv"),
                      {{tr("CSV files"), QStringLiteral("csv")}});
  // An empty name means that the dialog was cancelled.
  if (!choice.fileName.isEmpty()) ExportCsv(choice.fileName);
}

void AnalysisWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) ThemeChanged();
}

// Goes through all fields even after a refusal, so each one is marked or cleared, but returns only
// the first reason, as there is one place to show it.
QString AnalysisWindow::CheckFields(std::span<const Field> fields) {
  QString refusal;
  for (const Field& field : fields) {
    const QString why = RefusalOf(*field.edit, field.name);
    MarkField(field.edit, !why.isEmpty());
    if (refusal.isEmpty()) refusal = why;
  }
  return refusal;
}

// For input that is refused only when it is used, after the fields themselves passed CheckFields.
// It adds a mark to the field named by the problem and leaves the others as they are.
void AnalysisWindow::RefuseInput(const InputError& problem, std::span<const Field> fields,
                                 const QString& heading) {
  // Too many decimals, say: the refusal says which field.
  for (const Field& field : fields) {
    if (field.input == problem.field()) MarkField(field.edit, true);
  }
  Refuse(heading, ErrorBoxText(QString::fromUtf8(problem.what())));
}

void AnalysisWindow::MarkField(NumericEdit* field, bool refused) {
  static constexpr char kOwnTip[] = "tumblestatOwnToolTip";
  // The field's own tool tip is stored once, before the first change. Storing it on each call
  // would take the refusal text for the field's own tip the second time.
  if (!field->property(kOwnTip).isValid()) field->setProperty(kOwnTip, field->toolTip());
  MarkRefused(*field, refused);
  field->setToolTip(refused ? QStringLiteral("Refused: see the message above the figures")
                            : field->property(kOwnTip).toString());
}

// Draws the inputs as a title line and the two charts side by side below it, in the window's
// present colours and font.
QByteArray AnalysisWindow::TwoChartPicture(ChartFormat format, const QString& inputs,
                                           QChartView& left, QChartView& right) const {
  const int titleHeight = QFontMetrics(font()).height() * 2;
  // As wide as both charts together and as high as the taller one plus the title.
  const QSize size(left.width() + right.width(),
                   titleHeight + std::max(left.height(), right.height()));
  return ChartPicture(format, size, devicePixelRatioF(), inputs, QString(), [&](QPainter& painter) {
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(QRect(8, 0, size.width() - 16, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     inputs);
    // Both charts get half the width whatever their own widths are: 400 and 300 give two halves of
    // 350. The right one takes what remains, so with an odd width of 701 it gets 351 and no column
    // stays empty.
    const int half = size.width() / 2;
    left.render(&painter, QRectF(0, titleHeight, half, size.height() - titleHeight));
    right.render(&painter,
                 QRectF(half, titleHeight, size.width() - half, size.height() - titleHeight));
  });
}

}  // namespace tumblestat
