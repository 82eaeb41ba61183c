// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// On Windows the folder follows from where mirako.exe is. An installed game (the installer puts
// installed.txt beside it) always plays in %LOCALAPPDATA%\MIRAKO, seeded from its pictures
// folder; a portable copy (the zip) plays in its own folder when it may write there, else in the
// same per-user folder, seeded from the pictures beside it.
#include <shlobj.h>
#include <windows.h>

#include "hosts/sdl/play_folder.hpp"

namespace fs = std::filesystem;

namespace {
fs::path ProgramFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
  return fs::path(name).parent_path();
}

// Write access is what the folder's rights give this user, which only trying tells.
bool Writable(const fs::path& folder) {
  for (int i = 0; i < 8; ++i) {
    fs::path probe = folder / (L".mirako-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(i));
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

fs::path LocalAppData() {
  PWSTR path = nullptr;
  fs::path result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}
}  // namespace

PlayFolder ChoosePlayFolder() {
  PlayFolder where;
  const fs::path program = ProgramFolder();
  if (program.empty()) {
    where.Error = "cannot tell which folder mirako.exe is in";
    return where;
  }
  std::error_code ec;
  const bool installed = fs::exists(program / L"installed.txt", ec);
  if (!installed && Writable(program)) {
    where.Folder = Utf8FromPath(program);
    return where;
  }
  const fs::path base = LocalAppData();
  if (base.empty()) {
    where.Error = "Windows names no local application data folder for this user";
    return where;
  }
  where.Folder = Utf8FromPath(base / L"MIRAKO");
  where.Bundled = Utf8FromPath(installed ? program / L"pictures" : program);
  return where;
}

bool OutputIsSeen() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}
