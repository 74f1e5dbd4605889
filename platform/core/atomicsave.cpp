// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/atomicsave.h"

#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string_view>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tumblestat {
namespace {

[[noreturn]] void CannotCreate(const QString& fileName) {
  throw SaveError((QStringLiteral("Cannot create file ") + fileName).toStdString());
}

// "Failed to Save Stream", and on a line of its own the system's reason,
// as the command line gives it ("No space left on device").
[[noreturn]] void FailedToSave(int error = errno) {
  std::string message = "Failed to Save Stream";
  if (error != 0) message += std::string("\r") + std::strerror(error);
  throw SaveError(message);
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
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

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

// The file a symbolic link finally names, so the link survives the save. A
// link whose target does not exist yet names the file to create, as cp
// would take it; `path` itself when it is no link.
QByteArray Resolved(const QByteArray& path) {
  QByteArray current = path;
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit on a chain
    struct stat link {};
    if (::lstat(current.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return current;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.constData(), target.data(), PATH_MAX);
    if (length <= 0 || length >= PATH_MAX) return current;
    target.truncate(length);
    current = target.startsWith('/') ? target : FolderOf(current) + '/' + target;
  }
  return current;  // a loop: opening it fails with ELOOP
}

QByteArray RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray suffix(8, '0');
  for (char& c : suffix) c = kAlphabet[QRandomGenerator::global()->bounded(36)];
  return suffix;
}

// Tries `take` on fresh names beside the target until one is not taken
// already; false, with errno set, on any other failure. The names are
// short, so a target whose own name is near the system's limit still has
// room for them.
template <typename Take>
bool TakeFreshName(const QByteArray& folder, QByteArray& name, Take take) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/.tumblestat-" + RandomSuffix() + ".tmp";
    if (take(name)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// A new file with a fresh name beside the target.
Descriptor CreateTemporary(const QByteArray& folder, mode_t mode, QByteArray& name) {
  Descriptor fd;
  TakeFreshName(folder, name, [&](const QByteArray& candidate) {
    fd = Descriptor(::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    return fd.valid();
  });
  return fd;
}

// A file with no name in `folder` (Linux's O_TMPFILE): if the program dies
// before it is named, nothing is left behind. Invalid where the kernel or
// the file system does not offer it.
Descriptor CreateUnnamed(const QByteArray& folder, mode_t mode) {
#if defined(O_TMPFILE)
  return Descriptor(::open(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
#else
  static_cast<void>(folder);
  static_cast<void>(mode);
  errno = EOPNOTSUPP;
  return Descriptor();
#endif
}

// Whether CreateUnnamed failed only for want of support, so that a named
// temporary file is worth a try.
bool UnnamedUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Gives an unnamed file a fresh name beside the target, through /proc.
// False, with errno set, where that fails.
bool NameUnnamed(int fd, const QByteArray& folder, QByteArray& name) {
  const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
  return TakeFreshName(folder, name, [&](const QByteArray& candidate) {
    return ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, candidate.constData(),
                    AT_SYMLINK_FOLLOW) == 0;
  });
}

// A lock on the new file from before it has a name until after the rename,
// held through a descriptor of its own so that the writer can be closed
// (and its close checked) first. The lock says "still being written": a
// later save removes a leftover temporary file only where nobody holds it.
class WriterLock {
 public:
  explicit WriterLock(int fd) : held_(::dup(fd)) {
    if (held_.valid()) ::flock(held_.get(), LOCK_EX | LOCK_NB);
  }

 private:
  Descriptor held_;
};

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

// Rewrites a regular file in place: the inode, its owner, group, mode and
// other hard links stay as they were. Not atomic, and it cannot be: the
// space is reserved first (the file grows to the new length where that is
// longer), so a full disk or a quota is found before a byte of the old
// content changes; then the new content is written from the start, the
// file cut to its length, and flushed. A crash while writing leaves the new
// content's first part followed by the old content from there on; a crash
// after the writing and before the cut leaves all the new content followed
// by the old content's tail, where that was longer.
void RewriteInPlace(Descriptor& fd, const QByteArray& data) {
  if (!data.isEmpty()) {
    const int reserved = ::posix_fallocate(fd.get(), 0, data.size());
    if (reserved == ENOSPC || reserved == EFBIG || reserved == EDQUOT || reserved == EIO)
      FailedToSave(reserved);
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

// The new file's content, owner, group and mode, made ready to be named.
// False where the old file's owner and group cannot be given to it.
bool Prepare(Descriptor& out, const QByteArray& data, const struct stat* existing) {
  if (!WriteAll(out.get(), data)) FailedToSave();
  if (existing) {
    struct stat made {};
    if (::fstat(out.get(), &made) != 0) FailedToSave();
    if ((made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
        ::fchown(out.get(), existing->st_uid, existing->st_gid) != 0) {
      return false;
    }
    // After the owner: a change of owner clears the set-ID bits.
    if (::fchmod(out.get(), existing->st_mode & 07777) != 0) FailedToSave();
  }
  if (::fsync(out.get()) != 0) FailedToSave();
  return true;
}

void WriteTargetInPlace(const QByteArray& target, const QString& fileName, const QByteArray& data) {
  Descriptor inPlace(::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!inPlace.valid()) CannotCreate(fileName);
  RewriteInPlace(inPlace, data);
}

// What happened to a save through a new file.
enum class Outcome { Saved, InPlace };

// A new file beside an existing one could not be made: where the folder
// refuses new files, the file itself may still be written in place.
Outcome CannotMakeNewFile(int error, const struct stat* existing, const QString& fileName) {
  if (existing && (error == EACCES || error == EPERM)) return Outcome::InPlace;
  if (IsNameProblem(error)) CannotCreate(fileName);
  FailedToSave(error);
}

// The prepared new file, named `temporary`, takes the target's place.
Outcome Replace(Descriptor& out, TemporaryName& temporary, const QByteArray& target,
                const QString& fileName) {
  if (!out.Close()) FailedToSave();
  if (::rename(temporary.get(), target.constData()) != 0) {
    if (IsNameProblem(errno)) CannotCreate(fileName);
    FailedToSave();
  }
  temporary.Keep();
  return Outcome::Saved;
}

// Writes an unnamed file and names it over the target; nullopt where the
// system offers no unnamed files, or cannot name them.
std::optional<Outcome> SaveThroughUnnamed(const QByteArray& folder, const QByteArray& target,
                                          const QString& fileName, const QByteArray& data,
                                          const struct stat* existing) {
  Descriptor out = CreateUnnamed(folder, existing ? 0600 : 0666);
  if (!out.valid()) {
    if (UnnamedUnsupported(errno)) return std::nullopt;
    return CannotMakeNewFile(errno, existing, fileName);
  }
  if (!Prepare(out, data, existing)) return Outcome::InPlace;
  const WriterLock lock(out.get());
  QByteArray name;
  if (!NameUnnamed(out.get(), folder, name)) {
    if (errno == ENOENT || errno == EPERM || errno == EXDEV) return std::nullopt;  // no /proc
    if (IsNameProblem(errno)) CannotCreate(fileName);
    FailedToSave();
  }
  TemporaryName temporary(name);
  return Replace(out, temporary, target, fileName);
}

Outcome SaveThroughNamed(const QByteArray& folder, const QByteArray& target,
                         const QString& fileName, const QByteArray& data,
                         const struct stat* existing) {
  QByteArray name;
  Descriptor out = CreateTemporary(folder, existing ? 0600 : 0666, name);
  if (!out.valid()) return CannotMakeNewFile(errno, existing, fileName);
  const WriterLock lock(out.get());
  TemporaryName temporary(name);
  if (!Prepare(out, data, existing)) return Outcome::InPlace;
  return Replace(out, temporary, target, fileName);
}

// Whether `name` is one of our temporary names: ".tumblestat-", eight
// letters or digits, ".tmp".
bool IsTemporaryName(const char* name) {
  constexpr std::string_view kPrefix = ".tumblestat-", kSuffix = ".tmp";
  const std::string_view text(name);
  if (text.size() != kPrefix.size() + 8 + kSuffix.size() || !text.starts_with(kPrefix) ||
      !text.ends_with(kSuffix)) {
    return false;
  }
  for (const char c : text.substr(kPrefix.size(), 8)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A save killed between naming its new file and the rename leaves that
// file behind. The next save in the folder removes such leftovers of this
// user's: a regular file a minute old or more that no process holds the
// writer's lock on (WriterLock), so never one a running save may still be
// writing. Best effort: whatever cannot be looked at is left alone.
void RemoveLeftovers(const QByteArray& folder) {
  constexpr time_t kOldEnough = 60;
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    Descriptor fd(
        ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {
    }, named{};
    if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        held.st_uid != ::geteuid() || now - held.st_mtime < kOldEnough) {
      continue;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save still holds it
    // Only the file looked at, should the name have moved on meanwhile.
    if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace

void SaveFileAtomically(const QString& fileName, const QByteArray& data) {
  if (fileName.isEmpty()) CannotCreate(fileName);
  const QByteArray target = Resolved(QFile::encodeName(fileName));

  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) CannotCreate(fileName);
    if (!S_ISREG(existing.st_mode)) return WriteIntoSpecialFile(target, fileName, data);
    // A read-only file stays read-only, as with any other editor: for
    // root too, when nobody has the right to write it.
    if ((existing.st_mode & 0222) == 0 ||
        ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
      CannotCreate(fileName);
    }
    // A new file would part it from its other names.
    if (existing.st_nlink > 1) return WriteTargetInPlace(target, fileName, data);
  }

  const QByteArray folder = FolderOf(target);
  RemoveLeftovers(folder);
  const struct stat* old = exists ? &existing : nullptr;
  std::optional<Outcome> outcome = SaveThroughUnnamed(folder, target, fileName, data, old);
  if (!outcome) outcome = SaveThroughNamed(folder, target, fileName, data, old);
  if (*outcome == Outcome::InPlace) return WriteTargetInPlace(target, fileName, data);
  SyncFolder(folder);
}

bool MayCreateFilesIn(const QString& folder) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace tumblestat
