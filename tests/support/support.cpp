// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Shared test helpers.
#include "support/support.hpp"

#ifdef _WIN32
#include <process.h>
// The code below uses the POSIX names; a macro replaces the name even in a qualified call such as
// ::popen.
#define getpid _getpid
#define popen _popen
#define pclose _pclose
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/ega.hpp"

namespace fs = std::filesystem;

fs::path Utf8Path(const std::string& utf8) {
  // The char8_t string makes the path constructor read the bytes as UTF-8; plain char would be
  // taken in the system's own narrow encoding, which on Windows need not be UTF-8.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  // The 1 replaces a value already set.
  setenv(name, value, 1);
#endif
}

void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");  // an empty value removes the variable there
#else
  unsetenv(name);
#endif
}

bool MakeFifo(const char* name) {
#ifdef _WIN32
  (void)name;
  return false;
#else
  return ::mkfifo(name, 0600) == 0;
#endif
}

ScopedTempDir::ScopedTempDir() {
  previous_ = fs::current_path();
  std::random_device rd;
  for (int tries = 0; tries < 100; ++tries) {
    fs::path p = fs::temp_directory_path() /
                 ("mirako-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    // False for a name already taken as well as for an error, so either way another random name is
    // tried. Only a directory created here reaches path_, which the destructor deletes with all
    // its contents.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      break;
    }
  }
  // Thrown before the working directory changes: the destructor does not run after a failed
  // constructor, so nothing would restore it.
  if (path_.empty()) throw std::runtime_error("cannot make a temporary directory");
  fs::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Step out first, as Windows does not remove a process's current directory. The error_code
  // overloads keep file system errors from throwing out of the destructor.
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

ScriptResult RunGame(const std::string& script, const ScriptOptions& options) {
  return RunScript(script, options);
}

ScriptResult RunEntry(const std::function<void()>& entry, const std::string& script,
                      const ScriptOptions& options) {
  return RunScriptEntry(entry, script, options);
}

uint8_t PagePixel(int page, int x, int y) { return EgaPixel(page, x, y); }

int CountColour(int page, int x1, int y1, int x2, int y2, uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += EgaPixel(page, x, y) == colour;
  }
  return n;
}

// Goes through the palette as it stands at the call, so the same pixel can give another colour
// after a palette change.
uint32_t ShownRgb(int page, int x, int y) { return EgaRgb(Ega.Palette[EgaPixel(page, x, y)]); }

std::string ReadFileBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // Closed only after reading to the end, so the command can write all its output without meeting
  // a broken pipe.
  int rc = ::pclose(p);
#ifdef _WIN32
  if (status) *status = rc;
#else
  // pclose returns a wait status, not the exit code: on Linux exit code 3 arrives as 768 and is
  // unpacked to 3. A shell ended by a signal gives -1.
  if (status) *status = (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
#endif
  return out;
}

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and the quote reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

std::string ScriptToolPath() { return std::string(MIRAKO_BINARY_DIR) + "/mirako-script"; }

bool HavePngPeer() {
  int status = -1;
  RunCommand("pngtopam --version 2>&1", &status);
  return status == 0;
}

bool ReadPngWithPeer(const fs::path& path, int& width, int& height, std::vector<uint32_t>& rgb) {
  int status = 0;
  std::string ppm = RunCommand("pngtopam " + ShellQuote(path.string()) + " 2>/dev/null", &status);
  if (status != 0) return false;
  // P6 header: magic, width, height, maxval, one whitespace, then the samples.
  std::istringstream in(ppm);
  std::string magic;
  int maxval = 0;
  in >> magic >> width >> height >> maxval;
  if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return false;
  // The stream stands just behind maxval, and the 1 skips the single whitespace. For "P6\n2
  // 1\n255\n" that is 10 + 1 = 11, and two pixels then need 17 bytes in all.
  size_t start = static_cast<size_t>(in.tellg()) + 1;
  size_t count = static_cast<size_t>(width) * height;
  if (ppm.size() < start + 3 * count) return false;
  rgb.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
    rgb[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  return true;
}

ScriptOptions KeysOnly() {
  ScriptOptions o;
  o.NoMouse = true;
  return o;
}

std::vector<int> TonesPlayed(const std::string& tones) {
  std::vector<int> hz;
  std::istringstream in(tones);
  long ms, f;
  // The log is read as pairs of duration and frequency: "100 500 50 0 100 1000" yields 500, 1000.
  while (in >> ms >> f)
    if (f != 0) hz.push_back(static_cast<int>(f));
  return hz;
}

std::vector<int> FanfarePitches() {
  std::vector<int> hz;
  for (int run = 0; run < 3; ++run)
    for (int t = 1; t <= 10; ++t) hz.push_back(500 * t);
  return hz;
}

std::vector<std::string> SearchNames(const std::string& pattern, uint8_t attr) {
  std::vector<std::string> out;
  SearchRec rec;
  // Zero means an entry was found; any other result ends the loop, so no match gives an empty
  // list.
  for (int16_t s = FindFirst(pattern, attr, rec); s == 0; s = FindNext(rec))
    out.push_back(rec.Name);
  FindClose(rec);
  return out;
}
