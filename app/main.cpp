// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Program entry: create the main window hidden, show the splash, run the loop.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

#include "platform/widgets/fonts.h"
#include "ui/Intro.h"
#include "ui/main.h"

namespace {

// A failure before the event loop runs ends the program, reported the way the
// runtime reports it.
int ReportStartupFailure(const char* message) {
  std::fprintf(stderr, "Application Error: %s\n", message);
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QMessageBox::critical(nullptr, QStringLiteral("Application Error"), QString::fromUtf8(message));
  }
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  tumblestat::InstallFontSubstitutes();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/example.tumblestat.Tumblestat.svg")));
  // Ties the windows to the installed desktop entry (its name and icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("example.tumblestat.Tumblestat"));
  try {
    TfrmMain mainWindow;  // hidden until the event loop starts
    ShowSplash();
    mainWindow.show();
    return app.exec();
  } catch (const std::exception& failure) {
    return ReportStartupFailure(failure.what());
  }
}
