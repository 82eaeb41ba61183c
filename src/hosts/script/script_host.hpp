// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The headless backend: runs the game from a script with a virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptOptions {
  bool NoMouse = false;
  bool NoDisplay = false;
  std::string Clock = "12:00:00";
  std::string TonesFile;    // empty: no tones log file (the log is in the result all the same)
  bool EchoOutput = false;  // also write the text-screen output to stdout as it comes (the tool)
  // The hang bound: this many polls, this much virtual time in Delay, or this many seconds of
  // real time spent polling, without the program becoming idle count as a hang (exit status 4).
  uint64_t HangPolls = 2'000'000;
  uint64_t HangDelayMs = 3'600'000;
  double HangSeconds = 60;  // 0: no real-time bound
};

// A snap as taken: the page's colour indices and what they showed through the palette in force.
// The file is a 16-colour PNG: the same indices, its palette the colours they showed.
struct ScriptSnap {
  std::string File;
  int Page = -1;                 // -1 the visible page, else 0 or 1
  int ShownPage = 0;             // the page actually captured
  std::vector<uint8_t> Indices;  // 640 x 350 colour indices, row by row
  std::vector<uint32_t> Rgb;     // 640 x 350 pixels 0xRRGGBB
  uint8_t Palette[16] = {};      // the palette registers at the time
  int Line = 0;                  // script line of the snap command
  uint8_t Index(int x, int y) const { return Indices[static_cast<size_t>(y) * 640 + x]; }
  uint32_t Pixel(int x, int y) const { return Rgb[static_cast<size_t>(y) * 640 + x]; }
};

struct ScriptResult {
  int ExitStatus = 1;  // 0 ended by itself, 3 script ran out, 2 bad script, 4 hang, 1 other
  std::string Output;  // text-screen output, UTF-8
  std::string Tones;   // "<virtual ms> <Hz>" lines
  std::string Solved;  // "<virtual ms> 1" when the board became solved, "<virtual ms> 0" no longer
  std::string Error;
  std::vector<ScriptSnap> Snaps;
  int HaltCode = -1;        // the code the program ended with (Halt), -1 if it did not halt
  uint64_t VirtualMs = 0;   // virtual time spent in Delay
  uint64_t IdlePoints = 0;  // how often the program became idle
  size_t StepsLeft = 0;     // script steps (key presses, moves, ...) not applied
};

// Runs the game (the start-up sequence) in the current directory with the script's input.
// Every game state is reset first; what the run leaves (display memory, board, flags) stays for
// the caller to inspect until the next run.
ScriptResult RunScript(const std::string& script, const ScriptOptions& options);
// The same with another entry point in place of the start-up sequence (tests of one loop).
// An entry that returns counts as the program ending by itself.
ScriptResult RunScriptEntry(const std::function<void()>& entry, const std::string& script,
                            const ScriptOptions& options);

// Bounds on a script, so that its steps take memory in proportion to a sensible script.
constexpr size_t ScriptMaxBytes = 1 << 20;
constexpr size_t ScriptMaxLineBytes = 1024;

// A script file's bytes, read no further than the largest usable script (a device or a pipe may
// never end). False, with why set to a short reason, when it cannot be read or is too long.
bool ReadScript(const std::string& path, std::string& text, std::string& why);

// Checks a script without running it: empty when usable, else a one-line message naming the line
// (the line itself quoted short, in printable characters).
std::string CheckScript(std::string_view script);

// PNG files: 0xRRGGBB pixels as RGB, or colour indices 0-15 with their 16-colour palette
// (what a snap writes). False on a write error.
bool WritePng(const std::string& path, int width, int height, const uint32_t* rgb);
bool WritePng16(const std::string& path, int width, int height, const uint8_t* indices,
                const uint32_t palette[16]);
// The PNG files' bytes.
std::string EncodePng(int width, int height, const uint32_t* rgb);
std::string EncodePng16(int width, int height, const uint8_t* indices, const uint32_t palette[16]);

// Key names of the script: DOS character and scan code. False for an unknown name.
bool ScriptKeyCode(const std::string& name, uint8_t& ch, uint8_t& scan);

// Called at every idle point with the number of idle points so far (the tool's watchdog).
void SetScriptIdleHook(void (*hook)());
