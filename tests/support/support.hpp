// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Shared test helpers: a temporary working directory, the in-process game runner, pixels of a
// page, files, and the peers (netpbm) that read our PNG snapshots.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "platform/files.hpp"

// Tests of what only POSIX systems have (FIFOs, symbolic links, fork, device nodes, the build's
// Linux peer programs) skip themselves on Windows, saying why.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << why
constexpr bool OnWindows = true;
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
constexpr bool OnWindows = false;
#endif

// A path from a UTF-8 name (the game's host names), on every system.
std::filesystem::path Utf8Path(const std::string& utf8);

// Sets an environment variable for this process.
void SetEnv(const char* name, const char* value);
void UnsetEnv(const char* name);
// A FIFO of that name in the current directory; false where the system has none.
bool MakeFifo(const char* name);

// A fresh directory that the test runs in; the previous working directory comes back after it,
// and the directory is removed.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A fixture that runs every test of it inside its own ScopedTempDir.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = std::make_unique<ScopedTempDir>(); }
  void TearDown() override { dir_.reset(); }
  const std::filesystem::path& Dir() const { return dir_->Path(); }

 private:
  std::unique_ptr<ScopedTempDir> dir_;
};

// The game (or another entry) run in-process under a script; see script_host.hpp.
// Options for a game played by keyboard alone (no mouse driver).
ScriptOptions KeysOnly();
// The Hz of every tone in a tones log, in order, silences left out.
std::vector<int> TonesPlayed(const std::string& tones);
// The fanfare of a solved puzzle: three runs of 500 to 5000 Hz in steps of 500.
std::vector<int> FanfarePitches();

ScriptResult RunGame(const std::string& script, const ScriptOptions& options = {});
ScriptResult RunEntry(const std::function<void()>& entry, const std::string& script,
                      const ScriptOptions& options = {});

// Colour index of a pixel of page 0 or 1, straight from display memory.
uint8_t PagePixel(int page, int x, int y);
// How many pixels of the rectangle (corners included) of a page have the colour.
int CountColour(int page, int x1, int y1, int x2, int y2, uint8_t colour);
// The pixel as shown through the palette in force: 0xRRGGBB.
uint32_t ShownRgb(int page, int x, int y);

// Whole files.
// Every name the DOS-style search returns for a pattern, in search order (FindFirst/FindNext).
std::vector<std::string> SearchNames(const std::string& pattern = "C:\\*.*",
                                     uint8_t attr = faAnyFile);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& data);

// Runs a shell command, returning its standard output; status gets the exit status (or -1).
std::string RunCommand(const std::string& command, int* status = nullptr);
// Single-quoted for the shell.
std::string ShellQuote(const std::string& s);
// The built programs.
std::string ScriptToolPath();  // mirako-script

// True when the PNG peer below runs here; the tests that read PNGs back through it skip,
// saying why, on a machine without netpbm.
bool HavePngPeer();
#define MIRAKO_SKIP_WITHOUT_PNG_PEER() \
  if (!HavePngPeer()) GTEST_SKIP() << "netpbm (pngtopam) is not installed"

// A PNG read back by netpbm's pngtopam (a reader other than ours): 0xRRGGBB pixels.
// False when the peer rejects the file.
bool ReadPngWithPeer(const std::filesystem::path& path, int& width, int& height,
                     std::vector<uint32_t>& rgb);
