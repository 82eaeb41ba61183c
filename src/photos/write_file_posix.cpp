// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The whole-or-nothing write of a picture file on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "photos/import_photo.hpp"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool OtherThanRegularFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                                bool force) {
  if (!force && Exists(path)) return "already exists (use --force to replace it)";
  std::filesystem::path target(path);
  std::filesystem::path dir =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return std::string("cannot write: ") + std::strerror(errno);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(n < 0 ? errno : ENOSPC);
      close(fd);
      unlink(name.data());
      return "cannot write: " + why;
    }
    done += static_cast<size_t>(n);
  }
  fchmod(fd, 0644);
  if (close(fd) != 0) {
    std::string why = std::strerror(errno);
    unlink(name.data());
    return "cannot write: " + why;
  }
  if (force) {
    // Looked at again just before the rename, which would put the file in place of anything.
    if (OtherThanRegularFile(path)) {
      unlink(name.data());
      return "not a regular file; only a regular file is ever replaced";
    }
    if (rename(name.data(), path.c_str()) != 0) {
      std::string why = std::strerror(errno);
      unlink(name.data());
      return "cannot write: " + why;
    }
    return {};
  }
  // A hard link fails if the name appeared meanwhile; file systems without links get a rename
  // after one more look.
  if (link(name.data(), path.c_str()) == 0) {
    unlink(name.data());
    return {};
  }
  int linkError = errno;
  if (linkError == EEXIST || Exists(path)) {
    unlink(name.data());
    return "already exists (use --force to replace it)";
  }
  if (rename(name.data(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    unlink(name.data());
    return "cannot write: " + why;
  }
  return {};
}
