// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The whole-or-nothing write of a picture file on Windows: a new file beside the target, moved
// onto the name only once complete (over an existing file only with force).
#include <windows.h>

#include <filesystem>
#include <string>

#include "photos/import_photo.hpp"
#include "photos/utf8_path.hpp"

namespace {

// Formats the calling thread's last error, so it has to run before any cleanup call that could set
// a new code; the failure paths below take its text before they close or delete the file.
std::string LastError() {
  DWORD code = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = text != nullptr ? Utf8Name(std::filesystem::path(text)) : "error";
  if (text != nullptr) LocalFree(text);
  // System messages usually end in a full stop and a line break, which would spoil a one-line
  // report.
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.'))
    out.pop_back();
  return out;
}

// A directory, a device or a link (a reparse point) under that name.
bool OtherThanRegularFile(const std::wstring& name) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the test against it a missing name would
  // pass for a directory.
  DWORD a = GetFileAttributesW(name.c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool Exists(const std::wstring& name) {
  // Any failed lookup counts as absent. This is only an early look; without force the move at the
  // end has the last word.
  return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                                bool force) {
  std::filesystem::path target = Utf8Path(path);
  std::wstring name = target.wstring();
  if (!force && Exists(name)) return "already exists (use --force to replace it)";
  // The temporary file shares the target's directory, so the final move stays on one volume; the
  // move flags do not allow a copy to another.
  std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temp;
  // For a.pcx in process 1234 the names tried are .a.pcx.1234-0, .a.pcx.1234-1 and so on.
  // CREATE_NEW refuses a name in use, so a leftover file is never overwritten.
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = (dir / (L"." + target.filename().wstring() + L"." +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt)))
               .wstring();
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    // Only a name collision is worth another attempt; other errors go straight to the report.
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return "cannot write: " + LastError();
  size_t done = 0;
  while (done < data.size()) {
    // The cap of 1 MiB keeps the size within a DWORD: 2.5 MiB goes out as 1048576, 1048576 and
    // 524288 bytes.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20)), wrote = 0;
    if (!WriteFile(file, data.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
      std::string why = LastError();
      CloseHandle(file);
      DeleteFileW(temp.c_str());
      return "cannot write: " + why;
    }
    done += wrote;
  }
  if (!FlushFileBuffers(file) || !CloseHandle(file)) {
    std::string why = LastError();
    DeleteFileW(temp.c_str());
    return "cannot write: " + why;
  }
  // A missing target passes this test, so force also creates new files.
  if (force && OtherThanRegularFile(name)) {
    DeleteFileW(temp.c_str());
    return "not a regular file; only a regular file is ever replaced";
  }
  // Without force the move fails when the name appeared meanwhile.
  if (!MoveFileExW(temp.c_str(), name.c_str(),
                   MOVEFILE_WRITE_THROUGH | (force ? MOVEFILE_REPLACE_EXISTING : 0))) {
    // Kept before LastError() runs, since the calls made there may change the thread's error code.
    DWORD code = GetLastError();
    std::string why = LastError();
    DeleteFileW(temp.c_str());
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
      return "already exists (use --force to replace it)";
    return "cannot write: " + why;
  }
  return {};
}
