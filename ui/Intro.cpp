// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Intro.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include "platform/widgets/errorbox.h"
#include "stats/product.h"
#include "ui_Intro.h"
#include "version/VersionInfo.h"

namespace {

constexpr int kExposeWaitMs = 500;

QString Text(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

TfrmIntro::TfrmIntro(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmIntro) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  connect(ui->lWeb, &tumblestat::ClickLabel::clicked, this, &TfrmIntro::lWebClick);
  connect(ui->lWeb, &tumblestat::ClickLabel::doubleClicked, this, &TfrmIntro::lWebClick);
  // A failure here is shown, and the window is still created.
  tumblestat::RunGuarded([this] { FormCreate(); });
}

TfrmIntro::~TfrmIntro() = default;

void TfrmIntro::FormCreate() {
  ui->lIntro->setText(Text(tumblestat::ProductName));
  ui->lCopyright->setText(Text(tumblestat::CopyrightNotice));
  // Sized to its text and kept centred on the place the layout gives it, so
  // an address of any length stays under the name.
  const QRect place = ui->lWeb->geometry();
  ui->lWeb->setText(Text(tumblestat::MakerWebAddress));
  const int width = ui->lWeb->sizeHint().width();
  ui->lWeb->setGeometry(place.center().x() + 1 - width / 2, place.y(), width, place.height());

  auto* reader = new TVersionInfo(this);  // stays with the window if the read fails
  reader->LoadVersionInfo();
  ui->lVersion->setText(QStringLiteral("Version : ") + reader->FileVersion());
  delete reader;
}

void TfrmIntro::lWebClick() {
  QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + Text(tumblestat::MakerWebAddress)));
}

int TfrmIntro::ShowAbout() {
  ui->bbOK->setVisible(true);
  ui->bbOK->setFocus();
  return exec();
}

void TfrmIntro::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
    return;  // no cancel button
  QDialog::keyPressEvent(event);
}

void ShowSplash(const std::function<void()>& pause) {
  const QPointer<TfrmIntro> splash = new TfrmIntro;
  const auto release = qScopeGuard([&] {
    if (!splash) return;
    // Input that arrived during the pause must find nothing to act on.
    splash->setEnabled(false);
    splash->hide();
    splash->deleteLater();
  });
  splash->show();
  splash->raise();
  // Paint now: the event loop is not running yet, and the pause blocks it.
  // The window system shows a new window when it is ready, so wait for that
  // (briefly, and handling no input) before painting.
  QElapsedTimer waited;
  waited.start();
  QWindow* window = splash->windowHandle();
  while (window && !window->isExposed() && waited.elapsed() < kExposeWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  }
  splash->repaint();
  if (pause) {
    pause();
  } else {
    QThread::msleep(TfrmIntro::kSplashPauseMs);
  }
}
