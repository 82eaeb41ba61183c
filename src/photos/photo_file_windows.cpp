// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Opening and seeking the photo files on Windows: UTF-8 names through the wide calls, and only a
// file on a disk (never a folder, a device such as CON or a pipe). The reasons are worded as the
// C library words them on POSIX, so a line reads the same on both systems.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "photos/decode.hpp"

namespace {
std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                              nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                      w.data(), n);
  return w;
}

std::string OpenReason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return "cannot open: No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "cannot open: Permission denied";
    default:
      return "cannot open: Windows error " + std::to_string(error);
  }
}
}  // namespace

FILE* OpenPhotoFile(const std::string& path, int64_t& size, std::string& why) {
  const std::wstring name = Wide(path);
  if (name.empty() || name.find(L'\0') != std::wstring::npos) {
    why = OpenReason(ERROR_INVALID_NAME);
    return nullptr;
  }
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = OpenReason(GetLastError());
    return nullptr;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    why = "not a regular file";
    return nullptr;
  }
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    why = OpenReason(GetLastError());
    return nullptr;
  }
  // Looked at again once open: the name may have been given to something else meanwhile.
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER bytes;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(h, &bytes)) {
    CloseHandle(h);
    why = "not a regular file";
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    why = OpenReason(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  FILE* f = _fdopen(fd, "rb");
  if (f == nullptr) {
    _close(fd);
    why = OpenReason(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  size = static_cast<int64_t>(bytes.QuadPart);
  return f;
}

bool SeekPhotoFile(FILE* f, int64_t offset) {
  return offset >= 0 && _fseeki64(f, offset, SEEK_SET) == 0;
}

bool ReadPhotoFileAt(FILE* f, int64_t offset, void* into, size_t n) {
  return SeekPhotoFile(f, offset) && std::fread(into, 1, n, f) == n;
}
