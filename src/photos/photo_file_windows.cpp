// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Opening and seeking the photo files on Windows: UTF-8 names as wide ones, only files on disk.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "photos/decode.hpp"
#include "platform/wide.hpp"

FILE* OpenPhotoFile(const std::string& path, int64_t& size, std::string& why) {
  std::wstring name = WideFromUtf8(path);
  if (name.empty()) {
    why = "cannot open: the name is not UTF-8";
    return nullptr;
  }
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = "cannot open: No such file or directory";
    return nullptr;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    why = "not a regular file";
    return nullptr;
  }
  FILE* f = _wfopen(name.c_str(), L"rb");
  if (f == nullptr) {
    why = "cannot open: the file cannot be read";
    return nullptr;
  }
  // Looked at again once open: only a file on a disk, never a device or a pipe.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  LARGE_INTEGER bytes;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &bytes)) {
    std::fclose(f);
    why = "not a regular file";
    return nullptr;
  }
  size = bytes.QuadPart;
  return f;
}

bool SeekPhotoFile(FILE* f, int64_t offset) {
  return offset >= 0 && _fseeki64(f, offset, SEEK_SET) == 0;
}

bool ReadPhotoFileAt(FILE* f, int64_t offset, void* into, size_t n) {
  return SeekPhotoFile(f, offset) && std::fread(into, 1, n, f) == n;
}
