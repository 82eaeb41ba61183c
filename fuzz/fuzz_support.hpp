// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// What the reader fuzz targets share: the readers open files by name in the current directory,
// so each input is written to a private directory that is current only while it is read (the
// fuzzer itself reads and writes its corpus by paths relative to where it was started).
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

// True when no plane holds a nonzero byte outside [from, to). Kept out of the coverage
// instrumentation: it is the harness's own check, not code under test.
__attribute__((no_sanitize("coverage"))) inline bool FuzzPlanesClearOutside(
    const uint8_t (*planes)[0x10000], uint32_t from, uint32_t to) {
  for (int p = 0; p < 4; ++p) {
    uint8_t any = 0;
    for (uint32_t i = 0; i < from; ++i) any |= planes[p][i];
    for (uint32_t i = to; i < 0x10000; ++i) any |= planes[p][i];
    if (any) return false;
  }
  return true;
}

class FuzzInputFile {
 public:
  FuzzInputFile(const char* name, const uint8_t* data, size_t size) {
    static int dir = OpenPrivateDir();
    home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home_ < 0 || ::fchdir(dir) != 0) std::abort();
    FILE* f = std::fopen(name, "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size)) std::abort();
    std::fclose(f);
  }
  ~FuzzInputFile() {
    if (::fchdir(home_) != 0) std::abort();
    ::close(home_);
  }

 private:
  static char* DirPath() {
    static char path[] = "/tmp/mirako-fuzz-XXXXXX";
    return path;
  }
  // The directory and the input files in it go when the fuzzer exits.
  static void RemovePrivateDir() { std::filesystem::remove_all(DirPath()); }
  static int OpenPrivateDir() {
    if (!::mkdtemp(DirPath())) std::abort();
    int fd = ::open(DirPath(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) std::abort();
    std::atexit(RemovePrivateDir);
    return fd;
  }
  int home_;
};
