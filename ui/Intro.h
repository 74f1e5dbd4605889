// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmIntro;
}

// Logo, product name, copyright, file version and web address: the splash
// at start-up and, with its OK button shown, the About box.
class TfrmIntro : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSplashPauseMs = 1500;

  explicit TfrmIntro(QWidget* parent = nullptr);
  ~TfrmIntro() override;

  void FormCreate();
  // Opens "http://" + the maker's web address in the desktop's browser; the
  // outcome is not reported.
  void lWebClick();
  // The About box: OK shown, run modally; the result is not used.
  int ShowAbout();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmIntro> ui;
};

// Shows a new introduction window, blocks the user-interface thread for the
// pause (1.5 s unless a test supplies its own), then hides it and queues its
// destruction, also when the pause fails.
void ShowSplash(const std::function<void()>& pause = {});
