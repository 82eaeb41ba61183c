// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The whole-or-nothing write of a picture file on Windows. Names are UTF-8, opened through the
// wide calls; MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses a name that appeared
// meanwhile, as the hard link does on POSIX.
#include <windows.h>

#include <algorithm>
#include <string>

#include "photos/import_photo.hpp"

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

// The reasons as the C library words them on POSIX, so a line reads the same on both systems.
std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return "Permission denied";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return "No such file or directory";
    default:
      return "Windows error " + std::to_string(error);
  }
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder, a device or a reparse point (link, junction) is never replaced.
bool OtherThanRegularFile(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                                bool force) {
  const std::wstring target = Wide(path);
  if (target.empty()) return "cannot write: the name is not valid UTF-8";
  if (!force && Exists(target)) return "already exists (use --force to replace it)";
  size_t slash = target.find_last_of(L"\\/:");
  std::wstring dir = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (unsigned i = 0; i < 100 && h == INVALID_HANDLE_VALUE; ++i) {
    temp = dir + L"." + base + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(i);
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) return "cannot write: " + Reason(GetLastError());
  size_t done = 0;
  while (done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
    DWORD wrote = 0;
    if (!WriteFile(h, data.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
      DWORD e = GetLastError();
      CloseHandle(h);
      DeleteFileW(temp.c_str());
      return "cannot write: " + Reason(e ? e : ERROR_DISK_FULL);
    }
    done += wrote;
  }
  if (!FlushFileBuffers(h) || !CloseHandle(h)) {
    DWORD e = GetLastError();
    DeleteFileW(temp.c_str());
    return "cannot write: " + Reason(e);
  }
  if (force && OtherThanRegularFile(target)) {
    DeleteFileW(temp.c_str());
    return "not a regular file; only a regular file is ever replaced";
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(), force ? MOVEFILE_REPLACE_EXISTING : 0)) {
    DWORD e = GetLastError();
    DeleteFileW(temp.c_str());
    if (!force && (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS)) {
      return "already exists (use --force to replace it)";
    }
    return "cannot write: " + Reason(e);
  }
  return {};
}
