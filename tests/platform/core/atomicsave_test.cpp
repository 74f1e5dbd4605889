// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/atomicsave.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/asuser.h"
#include "tests/support/filelimit.h"
#include "tests/support/nodacoverride.h"
#include "tests/support/tools.h"

namespace {

using tumblestat::SaveError;
using tumblestat::SaveFileAtomically;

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

QStringList Entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t ModeOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mode;
}

struct stat StatOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st;
}

void Own(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  ASSERT_EQ(::chown(name.constData(), uid, gid), 0);
  ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(AtomicSave, WritesAndReplacesWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  SaveFileAtomically(path, "first version, rather long");
  SaveFileAtomically(path, "second");
  EXPECT_EQ(Read(path), "second");
  EXPECT_EQ(Entries(dir.path()), QStringList{"r.rtf"});
}

TEST(AtomicSave, NamesThatCannotBeCreated) {
  QTemporaryDir dir;
  const QString cases[] = {"", "/nonexistent-tumblestat-dir/r.rtf", dir.path(),
                           dir.filePath("missing/r.rtf"),
                           dir.filePath(QString(256, 'n'))};  // one byte over the limit
  for (const QString& name : cases) {
    EXPECT_EQ(FailureOf(name, "x"), "Cannot create file " + name.toStdString());
  }
  EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST(AtomicSave, ANameAtTheLimitSavesAgainAndAgain) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString(255, 'n'));
  for (const char* text : {"one", "two", "three"}) {
    SaveFileAtomically(path, text);
    EXPECT_EQ(Read(path), text);
  }
  EXPECT_EQ(Entries(dir.path()), QStringList{QString(255, 'n')});
}

// Every size, above and below the stream buffers of the layers in between:
// the failure must surface, and the old file must survive it.
class FailedWrite : public testing::TestWithParam<qsizetype> {};

TEST_P(FailedWrite, LeavesTheOldFileByteForByteAndNothingElse) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  const QByteArray old = "{\\rtf1 the report saved yesterday\\par}";
  SaveFileAtomically(path, old);
  const QByteArray payload(GetParam(), 'x');
  {
    FileSizeLimit limit(static_cast<rlim_t>(GetParam() / 2));
    EXPECT_EQ(FailureOf(path, payload), "Failed to Save Stream\rFile too large");
    EXPECT_EQ(FailureOf(dir.filePath("new.rtf"), payload), "Failed to Save Stream\rFile too large");
  }
  EXPECT_EQ(Read(path), old);
  EXPECT_EQ(Entries(dir.path()), QStringList{"r.rtf"});
}

INSTANTIATE_TEST_SUITE_P(PayloadSizes, FailedWrite,
                         testing::Values(2, 1700, 16383, 16384, 16385, 1 << 20));

// Run by tests/support/with_full_disk.sh: a tmpfs filled to the last page,
// holding "existing.rtf".
TEST(AtomicSaveOnAFullDisk, FailsAndKeepsTheOldFile) {
  const QString dir = qEnvironmentVariable("TUMBLESTAT_FULL_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "needs a full disk (tests/support/with_full_disk.sh)";
  const QString path = dir + "/existing.rtf";
  const QByteArray before = Read(path);
  const QStringList entries = Entries(dir);
  for (const qsizetype size : {1, 1700, 20000, 1 << 20}) {
    EXPECT_EQ(FailureOf(path, QByteArray(size, 'y')),
              "Failed to Save Stream\rNo space left on device")
        << size;
    EXPECT_EQ(Read(path), before);
  }
  EXPECT_EQ(Entries(dir), entries);
}

TEST(AtomicSave, KeepsPermissionBitsAndSymbolicLinks) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  SaveFileAtomically(path, "new");
  EXPECT_EQ(ModeOf(path) & 07777, 0666 & ~CurrentUmask());
  ::chmod(QFile::encodeName(path).constData(), 0640);
  SaveFileAtomically(path, "replaced");
  EXPECT_EQ(ModeOf(path) & 07777, 0640u);

  const QString link = dir.filePath("link.rtf");
  ASSERT_TRUE(QFile::link(path, link));
  SaveFileAtomically(link, "through the link");
  EXPECT_TRUE(S_ISLNK(ModeOf(link)));
  EXPECT_EQ(Read(path), "through the link");
}

// Someone else's file, saved by root: it stays theirs, in their group, with
// its mode, and is still replaced whole (a new inode).
TEST(AtomicSave, AFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another user";
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  SaveFileAtomically(path, "theirs");
  Own(path, 1234, 2345, 0640);
  const ino_t before = StatOf(path).st_ino;
  SaveFileAtomically(path, "saved by root");
  const struct stat after = StatOf(path);
  EXPECT_EQ(Read(path), "saved by root");
  EXPECT_EQ(after.st_uid, 1234u);
  EXPECT_EQ(after.st_gid, 2345u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before);
  EXPECT_EQ(Entries(dir.path()), QStringList{"r.rtf"});
}

// Where the owner cannot be kept (a user saving a file of another user that
// all may write, in a sticky folder as /tmp is), the file is written in
// place: saved, and still the other user's.
TEST(AtomicSave, AnotherUsersWritableFileIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);  // for the user to reach
  const QString folder = dir.filePath("sticky");
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
  const QString path = folder + "/shared.rtf";
  SaveFileAtomically(path, "a longer text from the other user");
  Own(path, 4321, 4321, 0666);
  const ino_t before = StatOf(path).st_ino;
  {
    AsUser user(1234, 1234);
    ASSERT_TRUE(user.Active());
    SaveFileAtomically(path, "mine now");
    // The user's own new file next to it is saved the usual way.
    SaveFileAtomically(folder + "/own.rtf", "own");
    SaveFileAtomically(folder + "/own.rtf", "own, again");
  }
  EXPECT_EQ(Read(path), "mine now");
  EXPECT_EQ(StatOf(path).st_uid, 4321u);
  EXPECT_EQ(StatOf(path).st_ino, before);
  EXPECT_EQ(StatOf(folder + "/own.rtf").st_uid, 1234u);
  EXPECT_EQ(Read(folder + "/own.rtf"), "own, again");
  EXPECT_EQ(Entries(folder), (QStringList{"own.rtf", "shared.rtf"}));
}

TEST(AtomicSave, AFileWithTwoNamesKeepsBoth) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf"), other = dir.filePath("also.rtf");
  SaveFileAtomically(path, "one file, two names");
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
  SaveFileAtomically(path, "seen by both");
  EXPECT_EQ(Read(other), "seen by both");
  EXPECT_EQ(StatOf(path).st_ino, StatOf(other).st_ino);
  EXPECT_EQ(StatOf(path).st_nlink, 2u);
}

// As cp does: the link stays, and the file it names is made.
TEST(AtomicSave, ADanglingLinkGetsItsTarget) {
  QTemporaryDir dir;
  const QString link = dir.filePath("latest.rtf");
  ASSERT_TRUE(QDir().mkdir(dir.filePath("reports")));
  ASSERT_EQ(::symlink("reports/monday.rtf", QFile::encodeName(link).constData()), 0);
  SaveFileAtomically(link, "made through the link");
  EXPECT_TRUE(S_ISLNK(ModeOf(link)));
  EXPECT_EQ(Read(dir.filePath("reports/monday.rtf")), "made through the link");

  const QString nowhere = dir.filePath("nowhere.rtf");
  ASSERT_EQ(::symlink("missing/folder.rtf", QFile::encodeName(nowhere).constData()), 0);
  EXPECT_EQ(FailureOf(nowhere, "x"), "Cannot create file " + nowhere.toStdString());
  EXPECT_TRUE(S_ISLNK(ModeOf(nowhere)));
}

// Nobody may write it, so nobody's save replaces it: root's neither.
TEST(AtomicSave, AFileNobodyMayWriteStaysUntouchedForRootToo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  SaveFileAtomically(path, "keep me");
  ::chmod(QFile::encodeName(path).constData(), 0444);
  EXPECT_EQ(FailureOf(path, "lost"), "Cannot create file " + path.toStdString());
  EXPECT_EQ(Read(path), "keep me");
}

// A save killed while it writes leaves the old file and nothing else: the
// new content has no name until it is complete.
TEST(AtomicSave, AKilledSaveLeavesNoTemporaryFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  SaveFileAtomically(path, "the old report");
  const QByteArray folder = QFile::encodeName(dir.path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      SaveFileAtomically(path, QByteArray(qsizetype{1} << 28, 'n'));  // takes a while
    } catch (...) {
    }
    ::_exit(0);
  }
  // Wait until the child holds a file in the folder open, then kill it.
  const QByteArray fds = "/proc/" + QByteArray::number(child) + "/fd/";
  bool writing = false;
  for (int i = 0; i < 100000 && !writing; ++i) {
    for (int fd = 3; fd < 64 && !writing; ++fd) {
      char link[4096] = {};
      const QByteArray entry = fds + QByteArray::number(fd);
      writing = ::readlink(entry.constData(), link, sizeof link - 1) > 0 &&
                QByteArray(link).startsWith(folder + '/');
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(writing) << "the save never opened its file";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it could be killed";
  EXPECT_EQ(Read(path), "the old report");
  EXPECT_EQ(Entries(dir.path()), QStringList{"r.rtf"});
}

TEST(AtomicSave, AReadOnlyFileStaysUntouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rtf");
  SaveFileAtomically(path, "keep me");
  ::chmod(QFile::encodeName(path).constData(), 0444);
  {
    WithoutPermissionOverride asUser;
    EXPECT_EQ(FailureOf(path, "lost"), "Cannot create file " + path.toStdString());
  }
  EXPECT_EQ(Read(path), "keep me");
}

TEST(AtomicSave, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("shared");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString path = folder + "/r.rtf";
  SaveFileAtomically(path, "a longer report from yesterday");
  ::chmod(QFile::encodeName(folder).constData(), 0555);
  {
    WithoutPermissionOverride asUser;
    SaveFileAtomically(path, "today's");
    EXPECT_EQ(FailureOf(folder + "/new.rtf", "x"),
              "Cannot create file " + (folder + "/new.rtf").toStdString());
  }
  EXPECT_EQ(Read(path), "today's");
  {
    FileSizeLimit limit(64);  // the space cannot be reserved: nothing changes
    WithoutPermissionOverride asUser;
    EXPECT_EQ(FailureOf(path, QByteArray(1000, 'z')), "Failed to Save Stream\rFile too large");
  }
  EXPECT_EQ(Read(path), "today's");
  EXPECT_EQ(Entries(folder), QStringList{"r.rtf"});
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST(AtomicSave, AFifoIsWrittenIntoNotReplaced) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe");
  const QByteArray name = QFile::encodeName(fifo);
  ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
  EXPECT_EQ(FailureOf(fifo, "nobody reads"), "Cannot create file " + fifo.toStdString());

  const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SaveFileAtomically(fifo, "through the pipe");
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 16);
  EXPECT_STREQ(got, "through the pipe");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  EXPECT_EQ(Entries(dir.path()), QStringList{"pipe"});
}

TEST(AtomicSave, ADeviceIsWrittenIntoNotReplaced) {
  QTemporaryDir dir;
  const QString full = dir.filePath("full");  // a private twin of /dev/full
  if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  EXPECT_EQ(FailureOf(full, "x"), "Failed to Save Stream\rNo space left on device");
  EXPECT_TRUE(S_ISCHR(ModeOf(full)));
  EXPECT_EQ(Entries(dir.path()), QStringList{"full"});
}

// A save killed between naming its new file and renaming it over the
// target (strace's fault injection, as a crash would) leaves the old file
// and a hidden temporary one; the next save in that folder removes the
// leftover, but never one a running save holds or one that is new.
TEST(AtomicSave, TheNextSaveRemovesAKilledSavesLeftover) {
  SKIP_WITHOUT_PROGRAM("strace");
  QTemporaryDir dir;
  const QString target = dir.filePath("results.pdf");
  SaveFileAtomically(target, "yesterday's");
  QProcess killed;
  killed.start("strace",
               {"-f", "-qq", "-o", "/dev/null", "-e",
                "inject=rename,renameat,renameat2:signal=KILL", SAVE_ONCE, target, "today's"});
  ASSERT_TRUE(killed.waitForFinished(30000));
  EXPECT_EQ(Read(target), "yesterday's");
  const QStringList leftovers =
      QDir(dir.path()).entryList({".tumblestat-*.tmp"}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(leftovers.size(), 1) << Entries(dir.path()).join(' ').toStdString();
  const QString leftover = dir.filePath(leftovers.first());
  EXPECT_EQ(Read(leftover), "today's");

  // Two more: one a running save still holds, one just made.
  const QString held = dir.filePath(".tumblestat-held0000.tmp");
  const QString young = dir.filePath(".tumblestat-young000.tmp");
  for (const QString& name : {held, young}) SaveFileAtomically(name, "in progress");
  const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const auto age = [](const QString& name) {
    const timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), old, 0);
  };
  age(leftover);
  age(held);

  SaveFileAtomically(dir.filePath("other.csv"), "a later save in the same folder");
  EXPECT_FALSE(QFile::exists(leftover));
  EXPECT_TRUE(QFile::exists(held));
  EXPECT_TRUE(QFile::exists(young));
  EXPECT_EQ(Read(target), "yesterday's");
  ::close(holder);
}

}  // namespace
