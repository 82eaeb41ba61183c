// The headless backend: runs the game from a script with a virtual clock.
#pragma once
#include <string>

struct ScriptOptions {
  bool NoMouse = false;
  bool NoDisplay = false;
  std::string Clock = "12:00:00";
  std::string TonesFile;  // empty: no tones log
};

struct ScriptResult {
  int ExitStatus = 1;  // 0 ended by itself, 3 script ran out, 2 bad script, 4 hang, 1 other
  std::string Output;  // text-screen output, UTF-8
  std::string Tones;   // "<virtual ms> <Hz>" lines
  std::string Error;
};

// Runs the game in the current directory with the script's input.
ScriptResult RunScript(const std::string& script, const ScriptOptions& options);
