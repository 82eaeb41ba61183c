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

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

OsHandle OpenRegular(std::string_view dosName) {
  if (FileFault.FailRead) return OsNoHandle;
  std::string host = ResolveDosName(dosName);
  if (host.empty()) return OsNoHandle;
  // Non-blocking, so that a FIFO named like a picture cannot hang the open; it is then refused
  // as not a regular file.
  OsHandle h = OsOpenRead(host, true);
  if (h == OsNoHandle) return OsNoHandle;
  if (OsHandleInfo(h).Kind != OsKind::Regular) {
    OsClose(h);
    return OsNoHandle;
  }
  return h;
}
}  // namespace

void FilesReset() {
  FileFault = FileFaults{};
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

std::string ResolveDosName(std::string_view dosName) {
  if (!IsPlainFileName(dosName)) return {};
  // An entry spelt exactly so wins (the program's own MIRAKO.SAV, a host name given as is).
  std::string exact(dosName);
  if (OsStat(exact, false).Kind != OsKind::Missing) return exact;
  // Then the name a directory search lists for an entry: its upper-case 8.3 name or its alias.
  std::vector<DosEntry> entries = ReadDosDirectory();
  std::string want = DosUpper(dosName);
  for (const DosEntry& e : entries)
    if (e.Name == want) return e.Host;
  // Then any entry whose host name differs only in case.
  std::string upper = Upper(dosName);
  for (const DosEntry& e : entries)
    if (Upper(e.Host) == upper) return e.Host;
  return {};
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
  // The temporary name has an extension no picture or puzzle has, so it is never taken for one.
  std::string temp = target + ".$$$";
  if (FileFault.FailCreate) return false;
  // A leftover of an interrupted save goes first; a fresh, exclusive create then never writes
  // through a link planted under the temporary name.
  OsRemove(temp, false);
  OsHandle h = OsCreateNew(temp);
  if (h == OsNoHandle) return false;
  size_t done = 0;
  bool ok = true;
  while (done < contents.size()) {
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
    if (n < 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && !OsFlush(h)) ok = false;
  if (!OsClose(h)) ok = false;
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

// Directory search, path expansion and splitting: see files_dir.cpp.
