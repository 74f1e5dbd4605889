// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// GoogleTest main for tests that need widgets: Qt's offscreen platform unless
// a display is chosen explicitly.
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/widgets/fonts.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about window features it lacks; that is noise here.
void QuietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
  if (text.contains(QLatin1String("This plugin does not support"))) return;
  if (defaultHandler) defaultHandler(type, context, text);
}

// Every test starts with nothing remembered from the tests before it in
// this process (the program's settings: ui/Remembered.h).
class ForgetBetweenTests : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tumblestat"),
              QStringLiteral("Tumblestat"))
        .clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  defaultHandler = qInstallMessageHandler(QuietOffscreenWarnings);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;  // Qt wants a private runtime directory; CI has none
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  // CTest gives every test a private home (tests/CMakeLists.txt); within it
  // each test process remembers its settings in a folder of its own, so that
  // tests running side by side never read what another wrote.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ForgetBetweenTests);
  QApplication app(argc, argv);
  tumblestat::InstallFontSubstitutes();
  return RUN_ALL_TESTS();
}
