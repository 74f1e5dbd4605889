// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Save to File through the main window: the dialog, the RTF file and the
// error message, with modal windows answered as a user would.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/widgets/errorbox.h"
#include "platform/widgets/numericedit.h"
#include "tests/support/filelimit.h"
#include "tests/support/modal.h"
#include "tests/support/nodacoverride.h"
#include "tests/support/rtfreader.h"
#include "tests/support/tools.h"
#include "ui/SaveDialog.h"
#include "ui/SaveToFile.h"
#include "ui/main.h"

namespace {

using Step = std::function<void(QWidget*)>;

// The path a new save dialog is expected to propose when the test executable's folder may be
// written. Tests that write to it or check its absence share this one real file, so each test that
// creates it has to remove it again.
QString DefaultName() {
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/Results.rtf");
}

// Found by object name, so the dialog's form must keep the name eFileName; the lookup gives null
// for any other name.
QLineEdit* NameField(QWidget* dialog) {
  return dialog->findChild<QLineEdit*>("eFileName");
}
QPushButton* Button(QWidget* dialog, const char* name) {
  return dialog->findChild<QPushButton*>(name);
}

// A save-dialog step: type `name` and press OK.
Step SaveAs(const QString& name) {
  // The name is captured by value because the step runs later, inside the dialog's event loop,
  // when SaveAs has long returned.
  return [name](QWidget* dialog) {
    // A failed ASSERT returns from this lambda only, not from the test, so tests still have to
    // check the outcome after Save.
    ASSERT_TRUE(qobject_cast<TfrmSaveToFile*>(dialog));
    NameField(dialog)->setText(name);
    Later(Button(dialog, "bbOK"));
  };
}

// A file that cannot be opened and an empty file both give an empty array. A test that compares
// contents should therefore first make sure that there was something to compare.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own folder and main window. The window is declared after the folder and so
// destroyed before it, while the folder still exists.
class SaveToFile : public testing::Test {
 protected:
  // Calls the button's handler directly instead of sending a click, so the main window needs
  // neither focus nor a place on the screen.
  void Calculate(const char* min, const char* max) {
    window.findChild<tumblestat::NumericEdit*>("eMin")->setText(min);
    window.findChild<tumblestat::NumericEdit*>("eMax")->setText(max);
    window.bbOKClick();
  }
  // An empty report gives a list holding one empty string, not an empty list, because split keeps
  // empty parts.
  QStringList Lines() { return window.findChild<QTextEdit*>("mResult")->toPlainText().split('\n'); }
  // Takes one step for each modal window in the order they come up. The steps may capture a test's
  // locals by reference, since they are used while this call is still running.
  void Save(std::vector<Step> steps) {
    WithModalSteps([&] { window.SavetoFile1Click(); }, std::move(steps));
  }

  QTemporaryDir dir;
  TfrmMain window;
};

TEST_F(SaveToFile, FullReportReadsBackExactlyInLibreOffice) {
  // The skip returns from the test, so it stands before any work that only this program could
  // judge.
  SKIP_WITHOUT_PROGRAM("soffice");
  Calculate("5", "20");
  const QString path = dir.filePath("report.rtf");
  Save({SaveAs(path)});
  EXPECT_EQ(ReadRtfWithLibreOffice(path), Lines());
  // The comparison above sees only text, so the font table is looked for in the raw bytes.
  EXPECT_TRUE(Read(path).contains("\\f0\\fswiss MS Sans Serif;"));
}

TEST_F(SaveToFile, SavingAgainReplacesTheFile) {
  const QString path = dir.filePath("report.txt");  // RTF whatever the extension
  Calculate("5", "20");
  Save({SaveAs(path)});
  // A different range gives a different report, so a file still holding the first one would fail
  // the comparison with Lines(), which now shows the second.
  Calculate("3", "4");
  Save({SaveAs(path)});
  // Hidden files are listed as well, so a temporary file left beside the report would show up.
  // This check stands before the skip and runs without unrtf too.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});
  SKIP_WITHOUT_PROGRAM("unrtf");
  EXPECT_EQ(ReadRtfWithUnrtf(path), Folded(Lines()));
}

TEST_F(SaveToFile, AcceptingTheDefaultWritesAnEmptyDocumentBesideTheExecutable) {
  // Removes what an interrupted earlier run may have left; otherwise the checks below could read
  // an old file.
  QFile::remove(DefaultName());
  Save({[](QWidget* dialog) {
    QLineEdit* name = NameField(dialog);
    EXPECT_EQ(name->text(), DefaultName());
    EXPECT_EQ(name->selectedText(), name->text());     // typing replaces it
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));  // focus belongs to the active window
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClick(name, Qt::Key_Return);
  }});
  const QByteArray rtf = Read(DefaultName());
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  // Nothing was calculated, so the document has its RTF header but no paragraph end.
  EXPECT_FALSE(rtf.contains("\\par\n"));
  QFile::remove(DefaultName());
}

TEST_F(SaveToFile, CancelAndEscapeWriteNothingAndTheDefaultComesBack) {
  const QString path = dir.filePath("never.rtf");
  Calculate("5", "20");
  // Two ways out of the dialog, each with a path typed first: had either one saved, the checks at
  // the end would find a file at that path or at the default one.
  Save({[&](QWidget* dialog) {
    NameField(dialog)->setText(path);
    Later(Button(dialog, "bbCancel"));
  }});
  Save({[&](QWidget* dialog) {
    EXPECT_EQ(NameField(dialog)->text(), DefaultName());  // a new dialog every time
    NameField(dialog)->setText(path);
    QTest::keyClick(NameField(dialog), Qt::Key_Escape);
  }});
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(DefaultName()));
}

TEST_F(SaveToFile, BrowseCancelLeavesTheNameAndBrowseChoiceReplacesIt) {
  const QString typed = dir.filePath("typed.rtf");
  // Five steps for three appearances of the save dialog: each time the file dialog closes, the
  // save dialog is in front again and takes a step of its own.
  Save({
      [&](QWidget* dialog) {
        NameField(dialog)->setText(typed);
        Later(Button(dialog, "bbBrowse"));
      },
      [](QWidget* open) {
        auto* files = qobject_cast<QFileDialog*>(open);
        ASSERT_TRUE(files);
        EXPECT_EQ(files->objectName(), "OpenDialog1");
        files->reject();
      },
      [&](QWidget* dialog) {
        EXPECT_EQ(NameField(dialog)->text(), typed);
        Later(Button(dialog, "bbBrowse"));
      },
      [&](QWidget* open) {
        auto* files = qobject_cast<QFileDialog*>(open);
        ASSERT_TRUE(files);
        // The bare name typed below is resolved against this folder, which gives the full path
        // expected in the last step.
        files->setDirectory(dir.path());
        // This is the object name inside Qt's own file dialog; a native platform dialog has no
        // such child widget.
        QLineEdit* name = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText("not-yet.rtf");
        QTest::keyClick(name, Qt::Key_Return);
      },
      [&](QWidget* dialog) {
        EXPECT_EQ(NameField(dialog)->text(), QDir::toNativeSeparators(dir.filePath("not-yet.rtf")));
        Later(Button(dialog, "bbCancel"));
      },
  });
}

TEST_F(SaveToFile, NamesThatCannotBeCreatedGiveTheMessage) {
  // In turn: no name, a folder that does not exist, a name that is itself a folder, and a file
  // name of 256 characters, one more than the 255 bytes common file systems allow.
  const QString names[] = {"", "/nonexistent-tumblestat-dir/r.rtf", dir.path(),
                           dir.filePath(QString(256, 'n'))};
  for (const QString& name : names) {
    // Stays empty if no message box came up, which the ASSERT after Save reports with the name
    // that was tried.
    std::optional<SeenBox> box;
    QSize size, screen;
    bool textFits = false;
    Save({SaveAs(name), [&](QWidget* modal) {
            auto* message = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(message);
            // The values are copied while the box is open and judged after Save has returned.
            box = SeenBox{message->windowTitle(), message->text(), message->icon(),
                          static_cast<int>(message->buttons().size())};
            size = message->frameGeometry().size();
            screen = message->screen()->availableGeometry().size();
            auto* label = message->findChild<QLabel*>("qt_msgbox_label");
            // The text fits if the height it needs at the label's present width is there, and if
            // its widest unbreakable piece is no wider than the label. Without a label the result
            // is false.
            textFits = label && label->heightForWidth(label->width()) <= label->height() &&
                       label->minimumSizeHint().width() <= label->width();
            Later(message->buttons().first());
          }});
    ASSERT_TRUE(box) << name.toStdString();
    EXPECT_EQ(box->title, tumblestat::ApplicationTitle());
    EXPECT_EQ(box->icon, QMessageBox::NoIcon);
    EXPECT_EQ(box->buttonCount, 1);
    EXPECT_EQ(box->text, SaveErrorDisplayText(SaveErrorText(name, "Cannot create file " + name)));
    EXPECT_LE(size.width(), screen.width()) << "a long name wraps";
    EXPECT_TRUE(textFits) << "every character of the message is shown";
  }
}

TEST(SaveErrorText, UsesSingleCarriageReturnsAndShowsThemAsLineBreaks) {
  EXPECT_EQ(SaveErrorText("/x/r.rtf", "Cannot create file /x/r.rtf"),
            "Unable to save to file\r\r\t/x/r.rtf\r\rBecause of the following problem:\r\r"
            "Cannot create file /x/r.rtf");
  // An empty name leaves the tab with nothing after it, and the reason keeps its trailing space.
  EXPECT_EQ(
      SaveErrorText("", "Cannot create file "),
      "Unable to save to file\r\r\t\r\rBecause of the following problem:\r\rCannot create file ");
  EXPECT_EQ(SaveErrorDisplayText("a\r\rb c"), "a\n\nb c");
  // A word longer than a line gets break opportunities; nothing else changes.
  const QString longName = "/tmp/" + QString(100, 'n');
  // The name is 5 + 100 = 105 characters without a space. Taking out the zero-width spaces
  // (U+200B) must give the name back unchanged, and two or more of them split it into at least
  // three pieces.
  const QString shown = SaveErrorDisplayText("x\r" + longName);
  EXPECT_EQ(QString(shown).remove(QChar(0x200B)), "x\n" + longName);
  EXPECT_GE(shown.count(QChar(0x200B)), 2);
}

// A failed save shows "Failed to Save Stream" with the system's reason and
// leaves the old file as it was, for a report smaller than any write buffer
// as well as a large one.
class FailedSave : public SaveToFile, public testing::WithParamInterface<const char*> {
 protected:
  // Saves over `path`, answering the error box; returns what it said.
  QString SaveOverAnswering(const QString& path) {
    // Remains empty if the error box never appears, and the callers' endsWith checks then fail.
    QString shown;
    Save({SaveAs(path), [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            shown = box->text();
            Later(box->buttons().first());
          }});
    return shown;
  }
};

TEST_P(FailedSave, KeepsTheOldFileByteForByte) {
  const QString path = dir.filePath("keep.rtf");
  Calculate("5", "6");
  Save({SaveAs(path)});
  const QByteArray before = Read(path);
  // With an empty first file the comparison at the end would prove nothing.
  ASSERT_FALSE(before.isEmpty());

  Calculate("5", GetParam());  // larger than the limit below
  QString shown;
  {
    // The limit is 64 bytes above the old file's size: the old report would fit, the new one does
    // not. The block ends the limit before the results are read and reported.
    FileSizeLimit limit(static_cast<rlim_t>(before.size()) + 64);
    shown = SaveOverAnswering(path);
  }
  EXPECT_TRUE(shown.endsWith("\n\nFailed to Save Stream\nFile too large")) << shown.toStdString();
  EXPECT_EQ(Read(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.rtf"});
}

// Run by tests/support/with_full_disk.sh on a tmpfs filled to the last page.
TEST_P(FailedSave, OnAFullDiskKeepsTheOldFileByteForByte) {
  const QString full = qEnvironmentVariable("TUMBLESTAT_FULL_DIR");
  if (full.isEmpty()) GTEST_SKIP() << "needs a full disk (tests/support/with_full_disk.sh)";
  const QString path = full + "/existing.rtf";
  // The test writes no file of its own here, since the disk is already full; what it compares is
  // the file found at the start.
  const QByteArray before = Read(path);
  Calculate("5", GetParam());
  const QString shown = SaveOverAnswering(path);
  EXPECT_TRUE(shown.endsWith("\n\nFailed to Save Stream\nNo space left on device"))
      << shown.toStdString();
  EXPECT_EQ(Read(path), before);
}

// The default report (about 2 KB) and one of 296 rows (about 20 KB).
INSTANTIATE_TEST_SUITE_P(Reports, FailedSave, testing::Values("20", "300"));

// An installed program's folder (/usr/bin) is not the user's: the documents
// folder is proposed instead, and made if it is missing.
TEST(DefaultSaveFolder, BesideTheProgramWhereThatFolderMayBeWritten) {
  QTemporaryDir home;
  const QByteArray previousHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  // Runs on every way out of the test, also when the ASSERT below returns early.
  const auto restore = qScopeGuard([&] { qputenv("HOME", previousHome); });
  const QString program = home.filePath("portable");
  ASSERT_TRUE(QDir().mkpath(program));
  EXPECT_EQ(DefaultSaveFolderFor(program), program);

  ::chmod(QFile::encodeName(program).constData(), 0555);
  QString proposed;
  {
    // Root may write to a folder whatever its mode, which would hide the effect of 0555. The
    // override is given up only for the one call inside this block.
    WithoutPermissionOverride asUser;
    proposed = DefaultSaveFolderFor(program);
  }
  ::chmod(QFile::encodeName(program).constData(), 0755);
  EXPECT_EQ(proposed, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_TRUE(proposed.startsWith(home.path())) << proposed.toStdString();
  // writableLocation only names a folder and does not create it, so its existence shows that
  // DefaultSaveFolderFor made it.
  EXPECT_TRUE(QFileInfo(proposed).isDir());
}

}  // namespace
