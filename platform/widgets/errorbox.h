// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace tumblestat {

// The title the windowing system shows for the program: the executable's file
// name without directory, cut before its first ".", the first character in
// upper case and the rest in lower case ("ABC.DEF.EXE" and "abc" give "Abc").
QString ApplicationTitle();
QString TitleFromFileName(const QString& fileName);

// The failure's message as the error box shows it: a full stop is added when
// the last character's code is above that of the full stop.
QString ErrorBoxText(const QString& message);

// The default error box: error icon, one OK button, the application title as
// caption. Every failure that no handler deals with itself ends here.
void ShowDefaultErrorBox(const QString& message, QWidget* parent = nullptr);

// Runs an event handler, catching any failure at the handler's edge (Qt lets
// no exception cross its event loop) and handing it to the default error box.
template <typename Handler>
void RunGuarded(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ShowDefaultErrorBox(QString::fromUtf8(failure.what()));
  } catch (...) {
    ShowDefaultErrorBox(QStringLiteral("Unknown error"));
  }
}

}  // namespace tumblestat
