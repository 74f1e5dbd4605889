// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The introduction window as splash and About box, on the offscreen platform.
#include "ui/Intro.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "stats/product.h"
#include "tests/support/modal.h"
#include "tests/support/qtprint.h"
#include "ui/main.h"

// While an instance lives, http addresses handed to QDesktopServices land in urls instead of
// starting a browser, so a test can count them. The handler is process-wide, so keep one catcher
// at a time, created before the clicks it should record.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Qt calls the handler by the name given here, through the meta-object, so renaming open() or
  // dropping it from the slots breaks the catch without a compile error.
  UrlCatcher() { QDesktopServices::setUrlHandler("http", this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("http"); }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Str(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
// Gives null when no label has that object name. Callers dereference the result unchecked, so a
// renamed label crashes the test instead of failing an expectation.
QLabel* Label(QWidget* w, const char* name) {
  return w->findChild<QLabel*>(name);
}

TEST(Intro, LabelsAndLayout) {
  TfrmIntro intro;
  EXPECT_EQ(intro.windowTitle(), "Introduction");
  EXPECT_EQ(Label(&intro, "lIntro")->text(), "Tumblestat");
  EXPECT_EQ(Label(&intro, "lCopyright")->text(), Str(tumblestat::CopyrightNotice));
  EXPECT_EQ(Label(&intro, "lWeb")->text(), Str(tumblestat::MakerWebAddress));
  EXPECT_EQ(Label(&intro, "lVersion")->text(), "Version : " + Str(tumblestat::FileVersion));
  EXPECT_EQ(intro.size(), QSize(394, 250));
  EXPECT_EQ(intro.minimumSize(), intro.maximumSize());  // not resizable
  EXPECT_EQ(Label(&intro, "Image1")->pixmap().size(), QSize(291, 66));
  // The window is never shown here, so isVisible() would be false for any child. isVisibleTo()
  // tells whether the button would appear once the window did.
  EXPECT_FALSE(intro.findChild<QPushButton*>("bbOK")->isVisibleTo(&intro));
  EXPECT_EQ(Label(&intro, "lWeb")->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Intro, ClickAsksOnceAndDoubleClickTwice) {
  UrlCatcher catcher;
  TfrmIntro intro;
  intro.show();
  QLabel* web = Label(&intro, "lWeb");
  QTest::mouseClick(web, Qt::LeftButton);
  // Has to be an ASSERT, since the next check indexes the first entry.
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0], QUrl("http://" + Str(tumblestat::MakerWebAddress)));
  catcher.urls.clear();
  // What a real double click delivers: press, release, double click, release.
  const QPoint at = web->rect().center();
  const QPointF global = web->mapToGlobal(QPointF(at));
  // The second value is the set of buttons still down after the event: left for a press, none for
  // a release. The button that caused the event is the left one in all four.
  for (const auto& [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                   std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
                                   std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
                                   std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
    QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(web, &event);
  }
  EXPECT_EQ(catcher.urls.size(), 2);  // once for the click, once for the double click
  EXPECT_TRUE(intro.isVisible());
}

TEST(Intro, AboutBoxClosesOnEnterButNotEscape) {
  TfrmMain window;
  bool seen = false;
  // An ASSERT inside the step returns from the lambda only, so seen is checked afterwards to prove
  // that the step ran past the cast and the activation.
  WithModalSteps([&] { window.About2Click(); }, {[&](QWidget* modal) {
                   auto* about = qobject_cast<TfrmIntro*>(modal);
                   ASSERT_TRUE(about);
                   // A widget reports focus only in the active window, so the hasFocus() check
                   // below depends on this wait.
                   ASSERT_TRUE(QTest::qWaitForWindowActive(about));
                   seen = true;
                   auto* ok = about->findChild<QPushButton*>("bbOK");
                   EXPECT_TRUE(ok->isVisible());
                   EXPECT_TRUE(ok->hasFocus());
                   EXPECT_TRUE(about->parent() == nullptr);
                   // Escape rejects a plain QDialog by default, hence the check that the window is
                   // still up.
                   QTest::keyClick(about, Qt::Key_Escape);
                   EXPECT_TRUE(about->isVisible());
                   QTest::keyClick(ok, Qt::Key_Return);
                   EXPECT_FALSE(about->isVisible());
                 }});
  EXPECT_TRUE(seen);
}

TEST(Intro, EachAboutIsANewWindowReleasedAfterwards) {
  TfrmMain window;
  // A QPointer turns null when its object is destroyed, so release can be tested without touching
  // freed memory.
  std::vector<QPointer<TfrmIntro>> shown;
  for (int i = 0; i < 3; ++i) {
    WithModalSteps([&] { window.About2Click(); }, {[&](QWidget* modal) {
                     shown.emplace_back(qobject_cast<TfrmIntro*>(modal));
                     EXPECT_EQ(Label(modal, "lVersion")->text(),
                               "Version : " + Str(tumblestat::FileVersion));
                     modal->close();  // the close box ends it too
                   }});
    // Deferred deletions normally wait for the event loop, which isn't running between passes, so
    // they are flushed by hand before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Exactly one window per pass: 1 entry after i = 0, 3 after i = 2. It also keeps back() from
    // being called on an empty vector.
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(i + 1));
    EXPECT_TRUE(shown.back().isNull()) << "released after use";
  }
}

TEST(Intro, SplashShowsAloneThenGoesAndIgnoresClicksMadeMeanwhile) {
  UrlCatcher catcher;
  TfrmMain window;  // created hidden, as at start-up
  QPointer<TfrmIntro> splash;
  bool paused = false;
  // The callable takes the place of the pause, so its checks run while the splash is on screen.
  ShowSplash([&] {
    paused = true;
    // The splash isn't handed to the callable, so it is looked up among the top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* intro = qobject_cast<TfrmIntro*>(w); intro && intro->isVisible()) splash = intro;
    }
    ASSERT_TRUE(splash);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(splash->findChild<QPushButton*>("bbOK")->isVisible());
    EXPECT_FALSE(splash->isModal());
    EXPECT_EQ(Label(splash, "lVersion")->text(), "Version : " + Str(tumblestat::FileVersion));
    // A click on the address while the thread sleeps stays queued.
    QLabel* web = Label(splash, "lWeb");
    const QPointF at(web->width() / 2.0, web->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // Posting only queues the event, and Qt takes ownership of it, hence the bare new.
      // sendEvent() would deliver the click at once and defeat the test.
      QCoreApplication::postEvent(
          web, new QMouseEvent(type, at, web->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier));
    }
  });
  ASSERT_TRUE(paused);
  window.show();  // as the event loop starts
  // Gives the queued clicks their chance to be delivered. The empty urls below shows that none of
  // them opened the address.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
  EXPECT_TRUE(catcher.urls.isEmpty());
  EXPECT_TRUE(window.isVisible());
}

// Start-up really waits: the splash stays for its full 1.5 s.
TEST(Intro, DefaultPauseIsOneAndAHalfSeconds) {
  QElapsedTimer clock;
  clock.start();
  ShowSplash();
  // Only a lower bound, as a busy machine may take longer.
  EXPECT_GE(clock.elapsed(), 1500);
  // Flushes any pending deletion so that this splash doesn't linger into a later test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

#include "intro_test.moc"
