/*
 * Saves files into a fresh temporary folder and checks what is left on disk afterwards.
 * SaveFileAtomically reports failure by throwing SaveError, which one helper turns into text, so a
 * test can compare the message and then read the old file back and list the folder.
 */
#include "platform/atomicsave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/filelimit.h"

namespace {

using tumblestat::SaveError;
using tumblestat::SaveFileAtomically;

// The marker keeps a missing file from passing as an empty one.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

std::string FailureOf(const QString& name, const QByteArray& data) {
  try {
    SaveFileAtomically(name, data);
  } catch (const SaveError& e) {
    return e.what();
  }
  return "<saved>";
}

TEST(AtomicSave, WritesAndReplacesWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  // The longer text goes first, so a tail left over from it would show after the second save.
  SaveFileAtomically(path, "first version, rather long");
  SaveFileAtomically(path, "second");
  EXPECT_EQ(Read(path), "second");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.rtf"});
}

TEST(AtomicSave, NamesThatCannotBeCreated) {
  QTemporaryDir dir;
  const QString cases[] = {"", "/nonexistent-tumblestat-dir/r.rtf", dir.path(),
                           dir.filePath("missing/r.rtf")};
  for (const QString& name : cases) {
    EXPECT_EQ(FailureOf(name, "x"), "Cannot create file " + name.toStdString());
  }
}

TEST(AtomicSave, FailedWriteLeavesTheOldFileByteForByte) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  const QByteArray old = "{\\rtf1 the report saved yesterday\\par}";
  SaveFileAtomically(path, old);
  const QByteArray big(1 << 20, 'x');
  {
    // The 1 MiB payload is sixteen times this limit, so the write fails part way.
    FileSizeLimit limit(64 * 1024);
    EXPECT_EQ(FailureOf(path, big), "Failed to Save Stream");
  }
  EXPECT_EQ(Read(path), old);
  // Hidden entries are listed too, so a dot-named temporary file would be noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.rtf"});

  // A new file that fails leaves nothing behind.
  {
    FileSizeLimit limit(64 * 1024);
    EXPECT_EQ(FailureOf(dir.filePath("new.rtf"), big), "Failed to Save Stream");
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.rtf"});
}

}  // namespace
