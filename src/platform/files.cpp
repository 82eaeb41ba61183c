// DOS file services on the host file system, confined to the current directory.
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/dos_names.hpp"

FileFaults FileFault;

namespace {
std::map<uint16_t, int> g_handles;  // DOS handle -> host descriptor
uint16_t g_next_handle = 5;         // 0-4 are the standard DOS handles

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

int OpenRegular(std::string_view dosName) {
  if (FileFault.FailRead) return -1;
  std::string host = ResolveDosName(dosName);
  if (host.empty()) return -1;
  // Non-blocking, so that a FIFO named like a picture cannot hang the open; it is then refused
  // as not a regular file.
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// read() until count bytes or the end of the file; -1 on a failed read.
long ReadFully(int fd, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}
}  // namespace

void FilesReset() {
  FileFault = FileFaults{};
  for (auto& [h, fd] : g_handles) ::close(fd);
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
  struct stat st;
  std::string exact(dosName);
  if (::lstat(exact.c_str(), &st) == 0) return exact;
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
  file.Fd = OpenRegular(dosName);
  return file.Fd >= 0;
}

int32_t ByteFileRead(ByteFile& file, void* buffer, uint32_t count) {
  if (file.Fd < 0 || FileFault.FailRead) return -1;
  return static_cast<int32_t>(ReadFully(file.Fd, buffer, count));
}

void ByteFileClose(ByteFile& file) {
  if (file.Fd >= 0) ::close(file.Fd);
  file.Fd = -1;
}

bool DosOpen(std::string_view dosName, uint16_t& handle) {
  int fd = OpenRegular(dosName);
  if (fd < 0) return false;
  handle = g_next_handle++;
  g_handles[handle] = fd;
  return true;
}

bool DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& read) {
  read = 0;
  auto it = g_handles.find(handle);
  if (it == g_handles.end() || FileFault.FailRead) return false;
  long n = ReadFully(it->second, buffer, count);
  if (n < 0) return false;
  read = static_cast<uint16_t>(n);
  return true;
}

void DosClose(uint16_t handle) {
  auto it = g_handles.find(handle);
  if (it == g_handles.end()) return;
  ::close(it->second);
  g_handles.erase(it);
}

FileStatus ReadWholeFile(std::string_view dosName, std::string& contents, size_t maxBytes) {
  contents.clear();
  int fd = OpenRegular(dosName);
  if (fd < 0) return FileStatus::Missing;
  contents.resize(maxBytes + 1);
  long n = ReadFully(fd, contents.data(), maxBytes + 1);
  ::close(fd);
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
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 &&
      (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)))) {
    return false;
  }
  // The temporary name has an extension no picture or puzzle has, so it is never taken for one.
  std::string temp = target + ".$$$";
  if (FileFault.FailCreate) return false;
  // A leftover of an interrupted save goes first; a fresh, exclusive create then never writes
  // through a link planted under the temporary name.
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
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
    ssize_t n = ::write(fd, contents.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && FileFault.FailRename) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is made durable by syncing the directory.
  int dfd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Directory search, path expansion and splitting: see files_dir.cpp.
