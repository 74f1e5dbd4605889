// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window driven with real key and mouse events on the offscreen platform.
#include "ui/main.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <functional>

#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "platform/widgets/spinbutton.h"
#include "stats/inputs/inputs.h"
#include "tests/support/modal.h"

using tumblestat::NumericEdit;

// Drives the program's main window with synthesized key presses and mouse clicks, then reads back
// field texts, the report, the focus and message boxes. Tests built on this fixture get a new
// window, so one test's edits never reach the next, and setup waits for activation because the
// focus checks depend on it. Helpers look widgets up by object name; typing goes through key
// events, so character filtering and clamping on focus loss act as they do for a user. Two derived
// fixtures run tables of cases. The locale tests make their own windows, since one of them must
// set the default locale before construction.
class MainWindow : public testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a window
  // that never became active.
  void SetUp() override {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // The name must be the widget's object name: findChild returns null for an unknown one, and most
  // callers use the pointer directly.
  NumericEdit* field(const char* name) { return window.findChild<NumericEdit*>(name); }
  QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }
  QTextEdit* results() { return window.findChild<QTextEdit*>("mResult"); }
  QStringList lines() { return results()->toPlainText().split(u'\n'); }
  // QStringList::value gives an empty string past the end, so a missing report shows up as a
  // failed comparison instead of an out-of-range access.
  QString heading() { return lines().value(2); }

  // Replaces a field's text by typing, as a user would.
  void type(const char* name, const QString& text) {
    // Moving the focus here also makes the previously focused field lose it, which clamps that
    // field. The text typed here stays unclamped until Enter is pressed or the focus leaves. An
    // empty text still performs the Delete, so the field ends up empty.
    NumericEdit* edit = field(name);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  TfrmMain window;
};

TEST_F(MainWindow, StartsWithTheInitialValuesAndAnEmptyReport) {
  EXPECT_EQ(window.windowTitle(), "Tumblestat");
  EXPECT_EQ(field("eWinProb")->text(), "50.0");
  EXPECT_EQ(field("eTrials")->text(), "10000");
  EXPECT_EQ(field("eMin")->text(), "5");
  EXPECT_EQ(field("eMax")->text(), "20");
  EXPECT_TRUE(results()->toPlainText().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), field("eWinProb"));
}

// Made as small as it goes, every control is still there, whole.
TEST_F(MainWindow, AtItsSmallestNoControlIsHidden) {
  window.resize(100, 100);
  // Lets the pending resize and layout take effect before positions are measured.
  QApplication::processEvents();
  EXPECT_GE(window.width(), window.minimumWidth());
  const QRect inside = window.rect();
  for (const char* name : {"eWinProb", "eTrials", "eMin", "eMax", "bbOK", "bbPrint", "bbClose"}) {
    auto* control = window.findChild<QWidget*>(name);
    ASSERT_TRUE(control) << name;
    // A control's own position is relative to its parent, so its corner is mapped into the
    // window's coordinates, the ones `inside` uses.
    const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(inside.contains(place)) << name;
  }
}

TEST_F(MainWindow, EnterInAnyFieldCalculatesAndKeepsTheFocus) {
  for (const char* name : {"eWinProb", "eTrials", "eMin", "eMax"}) {
    // Clearing first proves that this pass's Enter wrote the report, not an earlier one.
    results()->clear();
    field(name)->setFocus();
    QTest::keyClick(field(name), Qt::Key_Return);
    // Seven fixed lines plus one for each run length from 5 to 20: 7 + 16 = 23.
    EXPECT_EQ(lines().size(), 23) << name;
    EXPECT_EQ(lines().value(4),
              "Exp # of LS of length   5 is 156  Prob of one or more LS is  100.00%");
    EXPECT_EQ(QApplication::focusWidget(), field(name));
  }
}

struct ClampCase {
  const char* field;
  const char* typed;
  const char* afterTab;
};

class TabClamping : public MainWindow, public testing::WithParamInterface<ClampCase> {};

TEST_P(TabClamping, RewritesOnlyWhenTheValueChanges) {
  const ClampCase& c = GetParam();
  type(c.field, c.typed);
  QTest::keyClick(field(c.field), Qt::Key_Tab);
  // Checked first, so that the text compared next is known to be the one after the field lost the
  // focus.
  EXPECT_NE(QApplication::focusWidget(), field(c.field));
  EXPECT_EQ(field(c.field)->text(), c.afterTab);
}

// 200000, -5 and 301 move to the nearest limit. 0050 is already in range, so its leading zeros
// stay. The empty text and 12345678901 are left as typed, though the latter is far above 100000.
// eWinProb has no range, so leaving it changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, TabClamping,
    testing::Values(ClampCase{"eTrials", "200000", "100000"}, ClampCase{"eMin", "-5", "3"},
                    ClampCase{"eMax", "301", "300"}, ClampCase{"eTrials", "0050", "0050"},
                    ClampCase{"eTrials", "", ""},
                    ClampCase{"eTrials", "12345678901", "12345678901"},
                    ClampCase{"eWinProb", "150", "150"}, ClampCase{"eWinProb", "-3", "-3"}));

TEST_F(MainWindow, FieldRangesLieInsideTheCalculationsLimits) {
  using tumblestat::InputLimits;
  // Containment is enough: a field may be narrower than the calculation allows, but a wider one
  // could pass on a value outside the calculation's limits.
  const auto inside = [&](const char* name, tumblestat::InputRange limits) {
    NumericEdit* f = field(name);
    return f->hasRange() && f->minValue() >= limits.low && f->maxValue() <= limits.high;
  };
  EXPECT_TRUE(inside("eTrials", InputLimits::kTrials));
  EXPECT_TRUE(inside("eMin", InputLimits::kRunLength));
  EXPECT_TRUE(inside("eMax", InputLimits::kRunLength));
  EXPECT_FALSE(field("eWinProb")->hasRange());  // refused at Calculate instead
}

TEST_F(MainWindow, ClickingOkClampsTheFieldLeftBehind) {
  type("eTrials", "200000");
  QTest::mouseClick(button("bbOK"), Qt::LeftButton);
  EXPECT_EQ(field("eTrials")->text(), "100000");
  // The heading shows the clamped number, so the field was corrected before the calculation read
  // it.
  EXPECT_EQ(heading(), "For a Win % of 50.0% over 100,000 trials, the expected LLS are ...");
}

TEST_F(MainWindow, UnparsableTrialsReadAsTheMinimum) {
  for (const char* typed : {"", "12345678901"}) {
    type("eTrials", typed);
    QTest::mouseClick(button("bbOK"), Qt::LeftButton);
    // Text and value differ here: the field keeps what was typed while the calculation uses the
    // minimum, 50.
    EXPECT_EQ(field("eTrials")->text(), typed);
    EXPECT_EQ(heading(), "For a Win % of 50.0% over 50 trials, the expected LLS are ...");
  }
}

TEST_F(MainWindow, EnterClampsLikeLeavingTheField) {
  type("eTrials", "200000");
  QTest::keyClick(field("eTrials"), Qt::Key_Enter);
  EXPECT_EQ(field("eTrials")->text(), "100000");
  EXPECT_EQ(heading(), "For a Win % of 50.0% over 100,000 trials, the expected LLS are ...");

  type("eTrials", "10");
  // Typing in eMin takes the focus from eTrials, which raises its 10 to 50. The Enter that follows
  // raises eMin's own 1 to 3.
  type("eMin", "1");
  QTest::keyClick(field("eMin"), Qt::Key_Return);
  EXPECT_EQ(field("eTrials")->text(), "50");
  EXPECT_EQ(field("eMin")->text(), "3");
  EXPECT_EQ(heading(), "For a Win % of 50.0% over 50 trials, the expected LLS are ...");
}

TEST_F(MainWindow, WinOutsideTheRangeIsRefusedAndTheReportKept) {
  // Makes a report first, so that the later comparisons would notice it being cleared or replaced.
  QTest::keyClick(field("eWinProb"), Qt::Key_Return);
  const QString before = results()->toPlainText();
  // 1e5000 is beyond even an 80-bit long double, whose largest value is about 1.2e4932, so
  // overflowing input has to be refused like any other.
  for (const char* typed : {"150", "200", "-0.5", "1E20", "1e5000", "-1e5000"}) {
    type("eWinProb", typed);
    type("eTrials", "200000");
    const auto box = AnswerMessageBox([&] { QTest::keyClick(field("eTrials"), Qt::Key_Return); });
    ASSERT_TRUE(box) << typed;
    EXPECT_EQ(box->text, "Win probability must be between 0 and 100.");
    EXPECT_EQ(box->title, tumblestat::ApplicationTitle());
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_EQ(box->buttonCount, 1);
    EXPECT_EQ(results()->toPlainText(), before);
    // Enter would normally clamp this to 100000. Finding it untouched shows that the probability
    // is checked before the focused field is clamped.
    EXPECT_EQ(field("eTrials")->text(), "200000");  // nothing else happened
    EXPECT_TRUE(window.isVisible());
  }
}

TEST_F(MainWindow, MinimumAboveMaximumGivesTheFixedLinesOnly) {
  // eMax is still 20, so no length lies between 21 and 20 and the report has no rows.
  type("eMin", "21");
  QTest::keyClick(field("eMin"), Qt::Key_Return);
  EXPECT_EQ(lines().size(), 7);
}

TEST_F(MainWindow, ArrowKeysStepAndRewrite) {
  // An empty field counts as the minimum, so one step up gives 50 + 1 = 51. Stepping down from 50
  // stays there, while eWinProb, without a range, steps from 150 to 151.0.
  type("eTrials", "");
  QTest::keyClick(field("eTrials"), Qt::Key_Up);
  EXPECT_EQ(field("eTrials")->text(), "51");

  type("eTrials", "50");
  QTest::keyClick(field("eTrials"), Qt::Key_Down);
  EXPECT_EQ(field("eTrials")->text(), "50");

  type("eWinProb", "150");
  QTest::keyClick(field("eWinProb"), Qt::Key_Up);
  EXPECT_EQ(field("eWinProb")->text(), "151.0");
  type("eWinProb", "50");
  QTest::keyClick(field("eWinProb"), Qt::Key_Down);
  EXPECT_EQ(field("eWinProb")->text(), "49.0");
}

TEST_F(MainWindow, SpinButtonHalvesStepAndTakeTheFocus) {
  NumericEdit* edit = field("eMin");
  auto* spin = edit->findChild<tumblestat::SpinButton*>();
  ASSERT_TRUE(spin);
  const int s = spin->width();
  // Puts the focus elsewhere, so the check below can only pass if the click moved it.
  field("eWinProb")->setFocus();
  // With the diagonal at x + y = s, this point sums to s / 2 and steps up, 5 to 6. The next two
  // clicks sum to 3s / 2 and step down, 6 to 4.
  QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(s / 4, s / 4));
  EXPECT_EQ(edit->text(), "6");
  EXPECT_EQ(QApplication::focusWidget(), edit);
  QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(3 * s / 4, 3 * s / 4));
  QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(3 * s / 4, 3 * s / 4));
  EXPECT_EQ(edit->text(), "4");
  // The diagonal runs from lower left to upper right: just above it is up.
  EXPECT_EQ(spin->halfAt(QPointF(s / 2 - 2, s / 2 - 2)), +1);
  EXPECT_EQ(spin->halfAt(QPointF(s / 2 + 2, s / 2 + 2)), -1);
}

// Waits, handling events, until `done` holds; false after `timeoutMs`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    // qWait runs the event loop, which the button's repeat timer needs; a plain sleep would hold
    // the timer up.
    QTest::qWait(5);
  }
  return true;
}

// Timers may run late on a busy machine but never early (beyond the 5 % a
// coarse timer allows), so the times below are lower bounds only.
TEST_F(MainWindow, HeldSpinButtonRepeatsAfterADelay) {
  using tumblestat::SpinButton;
  NumericEdit* edit = field("eTrials");
  auto* spin = edit->findChild<SpinButton*>();
  const QPoint up(spin->width() / 4, spin->height() / 4);
  const auto steps = [&] { return edit->text().toInt() - 10000; };

  QElapsedTimer held;
  // Started before the press, so the measured time can't be shorter than the button's own delay.
  held.start();
  QTest::mousePress(spin, Qt::LeftButton, {}, up);
  EXPECT_EQ(steps(), 1);  // at once
  ASSERT_TRUE(WaitUntil([&] { return steps() >= 2; }));
  EXPECT_GE(held.elapsed(), SpinButton::kFirstDelayMs * 95 / 100);
  ASSERT_TRUE(WaitUntil([&] { return steps() >= 5; }));
  // The press gives step 1, the first delay step 2, and three repeats bring it to 5.
  EXPECT_GE(held.elapsed(), (SpinButton::kFirstDelayMs + 3 * SpinButton::kRepeatMs) * 95 / 100);
  QTest::mouseRelease(spin, Qt::LeftButton, {}, up);

  const int released = steps();
  QTest::qWait(3 * SpinButton::kRepeatMs);
  EXPECT_EQ(steps(), released);  // stops on release
}

struct FilterCase {
  const char* field;
  const char* typed;
  const char* shown;
};

class CharacterFilter : public MainWindow, public testing::WithParamInterface<FilterCase> {};

TEST_P(CharacterFilter, RefusesWhatCannotBeANumber) {
  type(GetParam().field, GetParam().typed);
  EXPECT_EQ(field(GetParam().field)->text(), GetParam().shown);
}

// Each character is judged as it is typed: a second decimal point or exponent is dropped and the
// rest kept, so 1e5E2 becomes 1e52. The trials field also drops the point and the e. Signs are not
// checked for form, so +-7 stays.
INSTANTIATE_TEST_SUITE_P(
    Table, CharacterFilter,
    testing::Values(FilterCase{"eWinProb", "12.5.3", "12.53"}, FilterCase{"eWinProb", "1,5", "15"},
                    FilterCase{"eWinProb", "abcxyz", ""}, FilterCase{"eWinProb", "1e5E2", "1e52"},
                    FilterCase{"eWinProb", "-2E+1", "-2E+1"}, FilterCase{"eTrials", "1.5e3", "153"},
                    FilterCase{"eTrials", "+-7", "+-7"}));

TEST_F(MainWindow, TabVisitsTheControlsInOrder) {
  const QStringList expected = {"eTrials", "eMax", "eMin", "bbOK", "bbClose", "bbPrint", "mResult"};
  field("eWinProb")->setFocus();
  for (const QString& name : expected) {
    // Tab goes to whichever widget has the focus now, so each step continues from the previous
    // one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
  }
}

TEST_F(MainWindow, EnterOnAFocusedButtonPressesThatButton) {
  bool closed = false;
  QObject::connect(button("bbClose"), &QPushButton::clicked, [&] { closed = true; });
  button("bbClose")->setFocus();
  QTest::keyClick(button("bbClose"), Qt::Key_Return);
  EXPECT_TRUE(closed);
  // Still empty, so Enter went to the focused button and did not also calculate, as it does in a
  // field.
  EXPECT_TRUE(results()->toPlainText().isEmpty());
}

TEST_F(MainWindow, ExitMenuItemClosesTheWindow) {
  window.findChild<QAction*>("Exit1")->trigger();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindow, EscapeInAFieldClosesTheWindow) {
  QTest::keyClick(field("eTrials"), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

// Qt's default locale for as long as it lives.
class DefaultLocale {
 public:
  // Members are initialised before this body runs, and a default-constructed QLocale takes the
  // current default, so previous_ already holds the old locale when the new one is set.
  explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~DefaultLocale() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

TEST(MainWindowLocale, GermanSeparatorsInTheFieldAndTheHeading) {
  // Must be declared before the window, which reads the default locale while it is built.
  const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
  TfrmMain window;  // formats its initial value with the German separators
  auto* win = window.findChild<NumericEdit*>("eWinProb");
  EXPECT_EQ(win->text(), "50,0");
  win->selectAll();
  QTest::keyClick(win, Qt::Key_Delete);
  QTest::keyClicks(win, "12.5,2,5");  // the full stop is refused, one comma taken
  EXPECT_EQ(win->text(), "125,25");
  QTest::keyClick(win, Qt::Key_Up);
  EXPECT_EQ(win->text(), "126,3");  // 126.25 written with one decimal, half away from zero
  win->setText("50,0");
  window.bbOKClick();
  const QString text = window.findChild<QTextEdit*>("mResult")->toPlainText();
  EXPECT_TRUE(text.contains("For a Win % of 50,0% over 10.000 trials")) << text.toStdString();
}

TEST(MainWindowLocale, ALocaleChangeAppliesAtOnce) {
  TfrmMain window;
  auto* win = window.findChild<NumericEdit*>("eWinProb");
  // Qt passes a widget's locale on to children that have none of their own, so the field follows
  // without being rebuilt.
  window.setLocale(QLocale(QLocale::German, QLocale::Germany));
  win->setText("12,5");
  EXPECT_EQ(win->value(), 12.5L);
  QTest::keyClick(win, Qt::Key_Up);
  EXPECT_EQ(win->text(), "13,5");
  window.bbOKClick();
  EXPECT_TRUE(
      window.findChild<QTextEdit*>("mResult")->toPlainText().contains("of 13,5% over 10.000"));
}

// A test never reads or writes the user's own settings: CTest gives every
// test a private home, and each test process its own settings folder in it.
TEST(TestEnvironment, TheUsersOwnHomeIsLeftAlone) {
  // Reads the user database, which gives the account's home even when HOME has been changed.
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_TRUE(user);
  const QString home = qEnvironmentVariable("HOME");
  EXPECT_NE(home, QString::fromLocal8Bit(user->pw_dir));
  EXPECT_TRUE(home.endsWith("/tests/home")) << home.toStdString();
  const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // The added slash keeps a sibling folder from matching: /home/u2 starts with /home/u but not
  // with /home/u/.
  EXPECT_FALSE(settings.startsWith(QString::fromLocal8Bit(user->pw_dir) + "/"))
      << settings.toStdString();
  EXPECT_TRUE(settings.startsWith(QDir::tempPath())) << settings.toStdString();
}
