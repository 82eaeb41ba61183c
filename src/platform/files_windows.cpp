// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The file primitives on Windows. Names are UTF-8 above this file and UTF-16 below it: every call
// is the wide (W) form, so a name outside ASCII reaches the file system as it is and never as a
// code-page guess or a short alias. Handles are Win32 handles, which never translate line ends.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/dos_names.hpp"
#include "platform/os.hpp"
#include "platform/wide.hpp"

namespace {

// Empty for a name that is not valid UTF-16 (a lone surrogate): such an entry cannot be named
// again through UTF-8, so it is left out.
std::string Utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w, -1, s.data(), n, nullptr, nullptr);
  s.resize(static_cast<size_t>(n - 1));
  return s;
}

// Whether the system would take the name for something other than the entry of that name: a
// device (IsDeviceName), a name whose trailing dots or blanks it would strip, or characters it
// does not allow in a name. Such names are never opened.
bool Unreachable(const std::wstring& name) {
  if (name.empty()) return true;
  if (name.back() == L'.' || name.back() == L' ') return true;
  for (wchar_t c : name) {
    if (c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return true;
  }
  return IsDeviceName(Utf8(name.c_str()));
}

HANDLE H(OsHandle handle) { return reinterpret_cast<HANDLE>(handle); }

OsInfo InfoOf(HANDLE h) {
  OsInfo info;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    info.Kind = OsKind::Other;  // a console, pipe or device
    return info;
  }
  BY_HANDLE_FILE_INFORMATION bh;
  if (!GetFileInformationByHandle(h, &bh)) return info;
  if (bh.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    info.Kind = OsKind::Link;
  else if (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    info.Kind = OsKind::Directory;
  else
    info.Kind = OsKind::Regular;
  if (info.Kind == OsKind::Regular)
    info.Size = static_cast<uint64_t>(bh.nFileSizeHigh) << 32 | bh.nFileSizeLow;
  info.ReadOnly = (bh.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.Volume = bh.dwVolumeSerialNumber;
  info.Index = static_cast<uint64_t>(bh.nFileIndexHigh) << 32 | bh.nFileIndexLow;
  return info;
}

// Opens for asking what the entry is, without reading it (directories too).
HANDLE OpenForInfo(const std::wstring& name, bool followLink) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     flags, nullptr);
}
}  // namespace

bool OsListDirectory(std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileExW(L"*", FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const wchar_t* n = fd.cFileName;
    if (n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'))) continue;
    if (Unreachable(n)) continue;
    std::string utf8 = Utf8(n);
    if (!utf8.empty()) names.push_back(std::move(utf8));
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  return true;
}

OsInfo OsStat(const std::string& name, bool followLink) {
  std::wstring w = WideFromUtf8(name);
  if (Unreachable(w)) return {};
  HANDLE h = OpenForInfo(w, followLink);
  if (h == INVALID_HANDLE_VALUE) return {};
  OsInfo info = InfoOf(h);
  CloseHandle(h);
  return info;
}

std::string OsDirectoryStamp() {
  HANDLE h = OpenForInfo(L".", true);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION bh;
  bool ok = GetFileInformationByHandle(h, &bh);
  CloseHandle(h);
  if (!ok) return {};
  return std::to_string(bh.dwVolumeSerialNumber) + ":" + std::to_string(bh.nFileIndexHigh) + "." +
         std::to_string(bh.nFileIndexLow) + ":" +
         std::to_string(bh.ftLastWriteTime.dwHighDateTime) + "." +
         std::to_string(bh.ftLastWriteTime.dwLowDateTime);
}

OsHandle OsOpenRead(const std::string& name, bool followLink) {
  std::wstring w = WideFromUtf8(name);
  if (Unreachable(w)) return OsNoHandle;
  HANDLE h =
      CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  return h == INVALID_HANDLE_VALUE ? OsNoHandle : reinterpret_cast<OsHandle>(h);
}

OsInfo OsHandleInfo(OsHandle handle) { return InfoOf(H(handle)); }

int64_t OsRead(OsHandle handle, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(H(handle), static_cast<char*>(buffer) + done, want, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

int64_t OsWrite(OsHandle handle, const void* buffer, size_t count) {
  DWORD want = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
  DWORD put = 0;
  if (!WriteFile(H(handle), buffer, want, &put, nullptr) || put == 0) return -1;
  return put;
}

bool OsFlush(OsHandle handle) { return FlushFileBuffers(H(handle)) != 0; }

bool OsClose(OsHandle handle) { return CloseHandle(H(handle)) != 0; }

OsHandle OsCreateNew(const std::string& name) {
  std::wstring w = WideFromUtf8(name);
  if (Unreachable(w)) return OsNoHandle;
  // CREATE_NEW fails on any existing entry, a link or a dangling link included.
  HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return h == INVALID_HANDLE_VALUE ? OsNoHandle : reinterpret_cast<OsHandle>(h);
}

bool OsReplace(const std::string& from, const std::string& to) {
  std::wstring wf = WideFromUtf8(from), wt = WideFromUtf8(to);
  if (Unreachable(wf) || Unreachable(wt)) return false;
  // rename() will not replace an existing file here; MoveFileExW does, and write-through makes
  // the replacement durable before it returns.
  return MoveFileExW(wf.c_str(), wt.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
         0;
}

OsClaim OsClaimName(const std::string& from, const std::string& to) {
  std::wstring wf = WideFromUtf8(from), wt = WideFromUtf8(to);
  if (Unreachable(wf) || Unreachable(wt)) return OsClaim::Failed;
  // Without MOVEFILE_REPLACE_EXISTING the move fails on any entry of that name.
  if (MoveFileExW(wf.c_str(), wt.c_str(), MOVEFILE_WRITE_THROUGH)) return OsClaim::Claimed;
  DWORD code = GetLastError();
  return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? OsClaim::Exists
                                                                   : OsClaim::Failed;
}

uint32_t OsProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

bool OsRemove(const std::string& name, bool directory) {
  std::wstring w = WideFromUtf8(name);
  if (Unreachable(w)) return false;
  if (directory) return RemoveDirectoryW(w.c_str()) != 0;
  if (DeleteFileW(w.c_str())) return true;
  // A read-only file is removed as POSIX removes one: its folder decides, not the file.
  DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_READONLY)) return false;
  if (!SetFileAttributesW(w.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY)) return false;
  if (DeleteFileW(w.c_str())) return true;
  SetFileAttributesW(w.c_str(), attrs);
  return false;
}

// The replacement was written through (MOVEFILE_WRITE_THROUGH); a directory has no flush here.
void OsSyncDirectory() {}
