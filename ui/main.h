#pragma once

#include <QMainWindow>

#include <memory>

#include "stats/inputs.h"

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

  // The printing path behind Print, for any printer.
  void PrintResults(QPrinter& printer);
  // Writes the results area to `fileName` as RTF, reporting any failure in
  // the save error box.
  void SaveResults(const QString& fileName);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Calculate();
  tumblestat::CheckedStreakInputs ReadInputs() const;

  std::unique_ptr<Ui::TfrmMain> ui;
  bool centred_ = false;
};
