// The headless backend: runs the game from a script with a virtual clock.
#pragma once
#include <functional>
#include <string>

struct ScriptOptions {
  bool NoMouse = false;
  bool NoDisplay = false;
  std::string Clock = "12:00:00";
  std::string TonesFile;  // empty: no tones log file (the log is in the result all the same)
};

struct ScriptResult {
  int ExitStatus = 1;  // 0 ended by itself, 3 script ran out, 2 bad script, 4 hang, 1 other
  std::string Output;  // text-screen output, UTF-8
  std::string Tones;   // "<virtual ms> <Hz>" lines
  std::string Error;
};

// Runs the game (the start-up sequence) in the current directory with the script's input.
// Every game state is reset first; what the run leaves (display memory, board, flags) stays for
// the caller to inspect until the next run.
ScriptResult RunScript(const std::string& script, const ScriptOptions& options);
// The same with another entry point in place of the start-up sequence (tests of one loop).
ScriptResult RunScriptEntry(const std::function<void()>& entry, const std::string& script,
                            const ScriptOptions& options);
