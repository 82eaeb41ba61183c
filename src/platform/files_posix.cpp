// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The file primitives on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os.hpp"

namespace {
// Both OsStat and OsHandleInfo build their answer here, so a name and an open handle for one file
// yield the same Volume and Index.
OsInfo InfoOf(const struct stat& st) {
  OsInfo info;
  if (S_ISREG(st.st_mode))
    info.Kind = OsKind::Regular;
  else if (S_ISDIR(st.st_mode))
    info.Kind = OsKind::Directory;
  else if (S_ISLNK(st.st_mode))
    info.Kind = OsKind::Link;
  else
    info.Kind = OsKind::Other;
  info.Size =
      info.Kind == OsKind::Regular && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  // Only the owner's write bit counts: mode 0464 gives true although the group may write.
  info.ReadOnly = !(st.st_mode & S_IWUSR);
  info.Volume = static_cast<uint64_t>(st.st_dev);
  info.Index = static_cast<uint64_t>(st.st_ino);
  return info;
}

int Fd(OsHandle handle) { return static_cast<int>(handle); }
}  // namespace

bool OsListDirectory(std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(".");
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    // Skips exactly "." and ".."; names such as ".a" or "..." are kept.
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names.emplace_back(n);
  }
  ::closedir(dir);
  return true;
}

OsInfo OsStat(const std::string& name, bool followLink) {
  struct stat st;
  // A dangling link fails under stat and gives the default OsInfo, while lstat reports it as a
  // Link.
  int r = followLink ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  return r == 0 ? InfoOf(st) : OsInfo{};
}

OsHandle OsOpenRead(const std::string& name, bool followLink) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (!followLink) flags |= O_NOFOLLOW;
  int fd;
  do fd = ::open(name.c_str(), flags);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? OsNoHandle : fd;
}

OsInfo OsHandleInfo(OsHandle handle) {
  struct stat st;
  return ::fstat(Fd(handle), &st) == 0 ? InfoOf(st) : OsInfo{};
}

// Loops over short reads, so a result below count means end of file; an error gives -1 even after
// some bytes have arrived.
int64_t OsRead(OsHandle handle, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(Fd(handle), static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// Makes one successful write at most, which may be short: 4096 of 10000 bytes returns 4096, and
// the caller must send the rest. A count of 0 returns -1.
int64_t OsWrite(OsHandle handle, const void* buffer, size_t count) {
  for (;;) {
    ssize_t n = ::write(Fd(handle), buffer, count);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? n : -1;
  }
}

bool OsFlush(OsHandle handle) { return ::fsync(Fd(handle)) == 0; }

bool OsClose(OsHandle handle) { return ::close(Fd(handle)) == 0; }

OsHandle OsCreateNew(const std::string& name) {
  // O_EXCL makes the open fail on an existing entry, even a dangling link; the umask may narrow
  // 0644.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  return fd < 0 ? OsNoHandle : fd;
}

bool OsReplace(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

OsClaim OsClaimName(const std::string& from, const std::string& to) {
  // A hard link is made only where the name is free; the temporary name then goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return OsClaim::Claimed;
  }
  if (errno == EEXIST) return OsClaim::Exists;
  // A file system without hard links (FAT, the page's memory): one more look, then the rename.
  struct stat st;
  // With lstat, a dangling link also counts as a taken name, which the rename below would
  // otherwise replace.
  if (::lstat(to.c_str(), &st) == 0) return OsClaim::Exists;
  return ::rename(from.c_str(), to.c_str()) == 0 ? OsClaim::Claimed : OsClaim::Failed;
}

uint32_t OsProcessId() { return static_cast<uint32_t>(::getpid()); }

bool OsRemove(const std::string& name, bool directory) {
  return (directory ? ::rmdir(name.c_str()) : ::unlink(name.c_str())) == 0;
}

// Flushes the directory's entries, so that a finished rename survives a crash; OsFlush covers only
// the file itself. Failure goes unreported.
void OsSyncDirectory() {
  int dfd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}
