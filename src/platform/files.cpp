// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// DOS file services on the host file system, confined to the current directory.
#include "platform/files.hpp"

#include <cctype>
#include <map>
#include <vector>

#include "platform/dos_names.hpp"
#include "platform/os.hpp"

FileFaults FileFault;

namespace {
std::map<uint16_t, OsHandle> g_handles;  // DOS handle -> host file
uint16_t g_next_handle = 5;              // 0-4 are the standard DOS handles

// Only a regular file is ever opened: the entry is checked first, so that nothing else named like
// a picture (a FIFO, a device node) is opened at all, and the file opened is checked again in case
// the entry changed in between. A symbolic link in the folder is followed to a regular file, as
// the player who put it there meant; a name still only ever names an entry of the folder.
OsHandle OpenRegular(std::string_view dosName) {
  if (FileFault.FailRead) return OsNoHandle;
  std::string host = ResolveDosName(dosName);
  if (host.empty()) return OsNoHandle;
  OsInfo entry = OsStat(host, false);
  bool link = entry.Kind == OsKind::Link;
  if (link) entry = OsStat(host, true);
  if (entry.Kind != OsKind::Regular) return OsNoHandle;
  // Non-blocking all the same: should the entry have become a FIFO, the open does not wait.
  OsHandle h = OsOpenRead(host, link);
  if (h == OsNoHandle) return OsNoHandle;
  OsInfo opened = OsHandleInfo(h);
  if (opened.Kind != OsKind::Regular || opened.Volume != entry.Volume ||
      opened.Index != entry.Index) {
    OsClose(h);
    return OsNoHandle;
  }
  return h;
}

// A new file beside the target for the next version of it. Its extension is one no picture or
// puzzle has, so it is never taken for one. Whatever was left under the name by an interrupted
// save (or put there: a directory, a FIFO, a link) is removed if it can be, a link itself and
// never what it leads to; if it cannot be, the next of a bounded row of names is taken, so a
// stale temporary never blocks a save. The create is exclusive, so it never writes through a link.
OsHandle CreateTemporary(const std::string& target, std::string& temp) {
  constexpr int Names = 100;
  for (int k = 0; k < Names; ++k) {
    temp = target + (k == 0 ? "" : "." + std::to_string(k)) + ".$$$";
    OsInfo stale = OsStat(temp, false);
    if (stale.Kind != OsKind::Missing) OsRemove(temp, stale.Kind == OsKind::Directory);
    OsHandle h = OsCreateNew(temp);
    if (h != OsNoHandle) return h;
  }
  return OsNoHandle;
}

// Every byte of contents into the file, flushed to disk and closed: false when any of it failed.
// A write that takes fewer bytes is followed by one for the rest; one that takes none is an error.
bool WriteAll(OsHandle h, std::string_view contents) {
  size_t done = 0;
  bool ok = true;
  while (ok && done < contents.size()) {
    size_t chunk = contents.size() - done;
    if (FileFault.FailWriteAfterBytes >= 0) {
      size_t allowed = static_cast<size_t>(FileFault.FailWriteAfterBytes);
      if (done >= allowed) {
        ok = false;
        break;
      }
      if (chunk > allowed - done) chunk = allowed - done;
    }
    int64_t n = OsWrite(h, contents.data() + done, chunk);
    if (n <= 0 || static_cast<uint64_t>(n) > chunk) ok = false;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && OsFlush(h);
  ok = OsClose(h) && ok;
  return ok;
}
}  // namespace

void FilesReset() {
  FileFault = FileFaults{};
  ForgetFolder();
  for (auto& [dos, h] : g_handles) OsClose(h);
  g_handles.clear();
  g_next_handle = 5;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  }
  return true;
}

bool ByteFileOpen(ByteFile& file, std::string_view dosName) {
  file.Handle = OpenRegular(dosName);
  return file.Handle != OsNoHandle;
}

int32_t ByteFileRead(ByteFile& file, void* buffer, uint32_t count) {
  if (file.Handle == OsNoHandle || FileFault.FailRead) return -1;
  return static_cast<int32_t>(OsRead(file.Handle, buffer, count));
}

void ByteFileClose(ByteFile& file) {
  if (file.Handle != OsNoHandle) OsClose(file.Handle);
  file.Handle = OsNoHandle;
}

bool DosOpen(std::string_view dosName, uint16_t& handle) {
  OsHandle h = OpenRegular(dosName);
  if (h == OsNoHandle) return false;
  handle = g_next_handle++;
  g_handles[handle] = h;
  return true;
}

bool DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& read) {
  read = 0;
  auto it = g_handles.find(handle);
  if (it == g_handles.end() || FileFault.FailRead) return false;
  int64_t n = OsRead(it->second, buffer, count);
  if (n < 0) return false;
  read = static_cast<uint16_t>(n);
  return true;
}

void DosClose(uint16_t handle) {
  auto it = g_handles.find(handle);
  if (it == g_handles.end()) return;
  OsClose(it->second);
  g_handles.erase(it);
}

FileStatus ReadWholeFile(std::string_view dosName, std::string& contents, size_t maxBytes) {
  contents.clear();
  OsHandle h = OpenRegular(dosName);
  if (h == OsNoHandle) return FileStatus::Missing;
  contents.resize(maxBytes + 1);
  int64_t n = OsRead(h, contents.data(), maxBytes + 1);
  OsClose(h);
  if (n < 0) {
    contents.clear();
    return FileStatus::Failed;
  }
  if (static_cast<size_t>(n) > maxBytes) {
    contents.clear();
    return FileStatus::TooLarge;
  }
  contents.resize(static_cast<size_t>(n));
  return FileStatus::Ok;
}

bool WriteFileAtomic(std::string_view dosName, std::string_view contents) {
  if (!IsPlainFileName(dosName)) return false;
  std::string target = ResolveDosName(dosName);
  if (target.empty()) target = std::string(dosName);
  // A DOS create fails on a read-only file, and no file replaces a directory.
  OsInfo existing = OsStat(target, false);
  if (existing.Kind == OsKind::Directory || (existing.Kind == OsKind::Regular && existing.ReadOnly))
    return false;
  if (FileFault.FailCreate) return false;
  std::string temp;
  OsHandle h = CreateTemporary(target, temp);
  if (h == OsNoHandle) return false;
  bool ok = WriteAll(h, contents) && OsStat(temp, false).Size == contents.size();
  if (ok && FileFault.FailRename) ok = false;
  if (ok && !OsReplace(temp, target)) ok = false;
  if (!ok) {
    OsRemove(temp, false);
    return false;
  }
  // The rename itself is made durable.
  OsSyncDirectory();
  return true;
}

NewFile WriteNewFile(const std::string& hostName, std::string_view contents) {
  if (!IsPlainFileName(hostName) || FileFault.FailCreate) return NewFile::Failed;
  // Named for this process: another program writing the same picture has a temporary of its own.
  const std::string temp = "." + hostName + "." + std::to_string(OsProcessId()) + ".part";
  OsInfo stale = OsStat(temp, false);
  if (stale.Kind != OsKind::Missing && stale.Kind != OsKind::Directory) OsRemove(temp, false);
  OsHandle h = OsCreateNew(temp);
  if (h == OsNoHandle) return NewFile::Failed;
  // What the file system says the file holds, not only what the calls said they wrote.
  bool ok = WriteAll(h, contents) && OsStat(temp, false).Size == contents.size();
  OsClaim claim = OsClaim::Failed;
  if (ok && !FileFault.FailRename) claim = OsClaimName(temp, hostName);
  if (claim != OsClaim::Claimed) {
    OsRemove(temp, false);
    return claim == OsClaim::Exists ? NewFile::Exists : NewFile::Failed;
  }
  OsSyncDirectory();
  return NewFile::Written;
}

FreeNameWrite WriteUnderFreeName(const std::string& name, std::string_view contents,
                                 const std::function<bool(const std::string&)>& taken) {
  FreeNameWrite result;
  for (int n = 1; n <= 99; ++n) {
    std::string candidate = NumberedDosName(name, n);
    if (IsDeviceName(candidate) || taken(candidate)) continue;
    result.Result = WriteNewFile(candidate, contents);
    result.Name = candidate;
    if (result.Result != NewFile::Exists) return result;
  }
  return {NewFile::Exists, {}};
}

// Directory search, path expansion and splitting: see files_dir.cpp.
