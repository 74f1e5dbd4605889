// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/atomicsave.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tumblestat {
namespace {

[[noreturn]] void CannotCreate(const QString& fileName) {
  throw SaveError((QStringLiteral("Cannot create file ") + fileName).toStdString());
}

[[noreturn]] void FailedToSave() {
  throw SaveError("Failed to Save Stream");
}

// Failures that say the name cannot be made or opened, rather than that
// writing what it should hold failed.
bool IsNameProblem(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case ENXIO:  // a FIFO nobody reads
    case ETXTBSY:
      return true;
    default:
      return false;
  }
}

// A descriptor that is closed on every path; Close() reports the result.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Linux releases the descriptor even when close fails with EINTR, and the
  // data has been handed over by then; any other failure is a lost write.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const QByteArray& data, off_t offset = -1) {
  const char* next = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t written = offset < 0 ? ::write(fd, next, static_cast<size_t>(left))
                                       : ::pwrite(fd, next, static_cast<size_t>(left), offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += written;
    left -= written;
    if (offset >= 0) offset += written;
  }
  return true;
}

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

// The file a symbolic link finally names, so the link survives the save.
QByteArray Resolved(const QByteArray& path) {
  struct stat link {};
  if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                         &std::free);
  return real ? QByteArray(real.get()) : path;
}

// A new file beside the target. Its name is short, so a target whose own
// name is near the system's limit still has room for it.
Descriptor CreateTemporary(const QByteArray& folder, mode_t mode, QByteArray& name) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray suffix(8, '0');
    for (char& c : suffix) c = kAlphabet[QRandomGenerator::global()->bounded(36)];
    name = folder + "/.tumblestat-" + suffix + ".tmp";
    Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return Descriptor();
}

// Removes the temporary file unless the rename has taken it.
class TemporaryName {
 public:
  explicit TemporaryName(QByteArray name) : name_(std::move(name)) {}
  ~TemporaryName() {
    if (!name_.isEmpty()) ::unlink(name_.constData());
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  const char* get() const { return name_.constData(); }
  void Keep() { name_.clear(); }

 private:
  QByteArray name_;
};

// Rewrites a regular file in place. The space is reserved first, so a full
// disk is found before a single byte of the old content changes.
void RewriteInPlace(Descriptor& fd, const QByteArray& data) {
  if (!data.isEmpty()) {
    const int reserved = ::posix_fallocate(fd.get(), 0, data.size());
    if (reserved == ENOSPC || reserved == EFBIG || reserved == EDQUOT || reserved == EIO)
      FailedToSave();
  }
  if (!WriteAll(fd.get(), data, 0) || ::ftruncate(fd.get(), data.size()) != 0 ||
      ::fsync(fd.get()) != 0 || !fd.Close()) {
    FailedToSave();
  }
}

// A FIFO or a device is written into, as any plain save would, never
// replaced by a regular file. A FIFO nobody reads is refused, not waited on.
void WriteIntoSpecialFile(const QByteArray& path, const QString& fileName, const QByteArray& data) {
  Descriptor fd(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) CannotCreate(fileName);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  if (!WriteAll(fd.get(), data) || !fd.Close()) FailedToSave();
}

void SyncFolder(const QByteArray& folder) {
  Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());  // best effort: the rename itself has succeeded
}

}  // namespace

void SaveFileAtomically(const QString& fileName, const QByteArray& data) {
  if (fileName.isEmpty()) CannotCreate(fileName);
  QByteArray target = QFile::encodeName(fileName);

  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) CannotCreate(fileName);
    if (!S_ISREG(existing.st_mode)) return WriteIntoSpecialFile(target, fileName, data);
    // A read-only file stays read-only, as with any other editor.
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) CannotCreate(fileName);
    target = Resolved(target);
  }

  const QByteArray folder = FolderOf(target);
  QByteArray temporaryName;
  Descriptor out = CreateTemporary(folder, exists ? 0600 : 0666, temporaryName);
  if (!out.valid()) {
    const int error = errno;
    if (exists && (error == EACCES || error == EPERM)) {
      // The folder refuses new files but the file itself may be written.
      Descriptor inPlace(::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      if (!inPlace.valid()) CannotCreate(fileName);
      return RewriteInPlace(inPlace, data);
    }
    if (IsNameProblem(error)) CannotCreate(fileName);
    FailedToSave();
  }
  TemporaryName temporary(temporaryName);

  if (!WriteAll(out.get(), data)) FailedToSave();
  if (exists && ::fchmod(out.get(), existing.st_mode & 07777) != 0) FailedToSave();
  if (::fsync(out.get()) != 0 || !out.Close()) FailedToSave();
  if (::rename(temporary.get(), target.constData()) != 0) {
    if (IsNameProblem(errno)) CannotCreate(fileName);
    FailedToSave();
  }
  temporary.Keep();
  SyncFolder(folder);
}

bool MayCreateFilesIn(const QString& folder) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace tumblestat
