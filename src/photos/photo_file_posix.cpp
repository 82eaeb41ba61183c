// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Opening and seeking the photo files on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "photos/decode.hpp"

FILE* OpenPhotoFile(const std::string& path, int64_t& size, std::string& why) {
  // Only a regular file is opened: a device or a pipe could block or have effects of its own.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    why = std::string("cannot open: ") + std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return nullptr;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = std::string("cannot open: ") + std::strerror(errno);
    return nullptr;
  }
  // Looked at again once open: the name may have been given to something else meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "not a regular file";
    return nullptr;
  }
  FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    why = std::string("cannot open: ") + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  size = static_cast<int64_t>(st.st_size);
  return f;
}

bool SeekPhotoFile(FILE* f, int64_t offset) {
  return offset >= 0 && fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool ReadPhotoFileAt(FILE* f, int64_t offset, void* into, size_t n) {
  return SeekPhotoFile(f, offset) && std::fread(into, 1, n, f) == n;
}
