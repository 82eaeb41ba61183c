// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The script runner: keyboard, mouse and clock come from a script, one step at each idle point.
#include "hosts/script/script_host.hpp"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "frame/frame.hpp"
#include "hosts/script/script_os.hpp"
#include "platform/cp437.hpp"
#include "platform/ega.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program.hpp"

namespace {
// The day length in milliseconds, 86,400,000, fits in 32 bits. TimeOfDayMs takes its remainder by
// it, and ParseClock yields only values below it.
constexpr uint32_t DayMs = 24u * 3600u * 1000u;
constexpr long MaxCount = 100000;  // key NAME COUNT: more is surely a mistake

// One command of the script; a key with a count, or typed text, is one press per idle point.
struct Step {
  // Parse fills only the fields its kind uses and leaves the rest at their defaults. Key and Text
  // may have a count above 1, while the other kinds keep 1, so a step is used up after count idle
  // points.
  enum Kind { Key, Text, Move, Button, Snap } kind;
  int line = 0;
  uint8_t ch = 0, scan = 0;
  size_t count = 1;  // key presses
  std::string text;  // typed text, code page 437
  int x = 0, y = 0;
  uint16_t bit = 0;
  bool down = false;
  std::string file;
  // -1 means the page visible when the snap is taken, not when the script is parsed.
  int page = -1;
};

// The script ran out while the program still waited for input.
struct ScriptEnded {};
// The program kept polling or delaying without ever becoming idle.
struct ScriptHung {};
// Like the two types above, this is thrown from inside a host call to unwind the running program
// back to RunScriptEntry. A catch-all in the code between would swallow it and keep the run going.
// The message becomes the run's Error, with exit status 1.
struct ScriptFailed {
  std::string message;
};

// Global rather than part of a host, so it stays set from one run to the next until
// SetScriptIdleHook replaces it. Null means no call.
void (*g_idle_hook)() = nullptr;

struct NamedKey {
  const char* name;
  uint8_t ch, scan;
};
// Names stand in upper case because ScriptKeyCode upper-cases the script's word before comparing.
// Keys with character 0 are told apart by the scan code alone.
constexpr NamedKey NamedKeys[] = {
    {"ENTER", 13, 28}, {"ESC", 27, 1},  {"TAB", 9, 15},   {"SPACE", 32, 57}, {"UP", 0, 72},
    {"DOWN", 0, 80},   {"LEFT", 0, 75}, {"RIGHT", 0, 77}, {"HOME", 0, 71},   {"END", 0, 79},
    {"PGUP", 0, 73},   {"PGDN", 0, 81}, {"F1", 0, 59},    {"F2", 0, 60},     {"F3", 0, 61},
    {"F4", 0, 62},     {"F5", 0, 63},   {"F6", 0, 64},    {"F7", 0, 65},     {"F8", 0, 66},
    {"F9", 0, 67},     {"F10", 0, 68},
};

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Accepts a decimal number only if it fills the whole word and lies in lo..hi. On failure out
// keeps its value, so a caller's default survives.
bool ParseInt(const std::string& s, long lo, long hi, long& out) {
  // strtol on an empty string returns 0 with end at the terminator, which would otherwise pass as
  // a valid 0.
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would reject a
  // good number.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseButton(const std::string& s, uint16_t& bit) {
  if (s == "left")
    bit = 1;
  else if (s == "right")
    bit = 2;
  else
    return false;
  return true;
}

// Blanks between words: what a text editor may leave in a line besides spaces and tabs.
constexpr const char* Blanks = " \t\v\f\r";

// The offending line as a message quotes it: printable ASCII only, and short.
std::string Quoted(std::string_view text) {
  // Counts input bytes, not output: an escaped byte takes four characters, so the result can reach
  // 160 characters plus the dots.
  constexpr size_t Shown = 40;
  std::string out;
  for (size_t i = 0; i < text.size() && i < Shown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (text.size() > Shown) out += "...";
  return out;
}

// Parses the whole script first, so that a bad line stops the run before the program starts.
std::string Parse(std::string_view script, std::vector<Step>& steps) {
  if (script.size() > ScriptMaxBytes) {
    return "the script is longer than " + std::to_string(ScriptMaxBytes) + " bytes";
  }
  int line = 0;
  size_t at = 0;
  while (at < script.size()) {
    size_t end = script.find('\n', at);
    if (end == std::string_view::npos) end = script.size();
    std::string_view view = script.substr(at, end - at);
    // Steps over the newline. After a last line without one, at becomes size + 1, which ends the
    // loop as well.
    at = end + 1;
    ++line;
    auto fail = [&](const std::string& why, std::string_view text) {
      // main looks for the leading "line " to decide whether to put the script's path before the
      // message, so the prefix must stay.
      std::string message = "line " + std::to_string(line) + ": " + why;
      if (!text.empty()) message += ": " + Quoted(text);
      return message;
    };
    // Checked before anything else is looked at, so the limit also holds for comment lines and
    // counts a trailing CR.
    if (view.size() > ScriptMaxLineBytes) {
      return fail("longer than " + std::to_string(ScriptMaxLineBytes) + " bytes", view);
    }
    std::string raw(view);
    while (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t first = raw.find_first_not_of(Blanks);
    if (first == std::string::npos || raw[first] == '#') continue;
    // ParseInt works on C strings and would take an embedded NUL for the end of the number.
    // Comment lines were skipped above, so a NUL there does no harm.
    if (raw.find('\0') != std::string::npos) return fail("NUL in the line", {});
    std::vector<std::string> w;
    // Splits on runs of blanks. The line has at least one non-blank here, so w[0] exists, and
    // trailing blanks yield no empty word.
    for (size_t from = first; from != std::string::npos;) {
      size_t to = raw.find_first_of(Blanks, from);
      w.emplace_back(raw.substr(from, to == std::string::npos ? to : to - from));
      from = to == std::string::npos ? to : raw.find_first_not_of(Blanks, to);
    }
    const std::string& cmd = w[0];
    auto bad = [&](const std::string& why) {
      return fail(why, std::string_view(raw).substr(first));
    };
    Step s{};
    s.line = line;
    if (cmd == "key") {
      if (w.size() < 2 || w.size() > 3) return bad("expected key NAME [COUNT]");
      if (!ScriptKeyCode(w[1], s.ch, s.scan)) return bad("unknown key name");
      long count = 1;
      if (w.size() == 3 && !ParseInt(w[2], 1, MaxCount, count)) return bad("bad count");
      s.kind = Step::Key;
      s.count = static_cast<size_t>(count);
      steps.push_back(s);
    } else if (cmd == "type") {
      // Takes the text from the raw line instead of w, so inner and trailing blanks are typed too.
      // first + 4 is just past the word "type": "type  a b" types "a b", three presses.
      size_t from = raw.find_first_not_of(Blanks, first + 4);
      if (from == std::string::npos) return bad("expected type TEXT");
      s.kind = Step::Text;
      s.text = Cp437(raw.substr(from));
      // Counted after the conversion, because one press sends one code page 437 byte, while the
      // script may spell that letter with several UTF-8 bytes.
      s.count = s.text.size();
      steps.push_back(s);
    } else if (cmd == "move") {
      long x, y;
      if (w.size() != 3 || !ParseInt(w[1], -32768, 32767, x) || !ParseInt(w[2], -32768, 32767, y))
        return bad("expected move X Y");
      s.kind = Step::Move;
      s.x = static_cast<int>(x);
      s.y = static_cast<int>(y);
      steps.push_back(s);
    } else if (cmd == "press" || cmd == "release") {
      if (w.size() != 2 || !ParseButton(w[1], s.bit)) return bad("expected " + cmd + " left|right");
      s.kind = Step::Button;
      s.down = cmd == "press";
      steps.push_back(s);
    } else if (cmd == "click") {
      uint16_t bit;
      if ((w.size() != 2 && w.size() != 4) || !ParseButton(w[1], bit))
        return bad("expected click left|right [X Y]");
      if (w.size() == 4) {
        long x, y;
        if (!ParseInt(w[2], -32768, 32767, x) || !ParseInt(w[3], -32768, 32767, y))
          return bad("expected click left|right [X Y]");
        // A click with a position becomes three steps: move, press, release. Each is applied at
        // its own idle point, so the program can react to one before the next arrives.
        Step m = s;
        m.kind = Step::Move;
        m.x = static_cast<int>(x);
        m.y = static_cast<int>(y);
        steps.push_back(m);
      }
      s.kind = Step::Button;
      s.bit = bit;
      s.down = true;
      steps.push_back(s);
      s.down = false;
      steps.push_back(s);
    } else if (cmd == "snap") {
      long page = -1;
      if (w.size() < 2 || w.size() > 3) return bad("expected snap FILE [PAGE]");
      if (w.size() == 3 && !ParseInt(w[2], 0, 1, page)) return bad("PAGE must be 0 or 1");
      s.kind = Step::Snap;
      s.file = w[1];
      s.page = static_cast<int>(page);
      steps.push_back(s);
    } else {
      return bad("unknown command");
    }
  }
  return {};
}

bool ParseClock(const std::string& text, uint32_t& ms) {
  int h, m, s;
  char tail;
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  // sscanf alone would accept a sign or a blank in place of a digit, as in "+1:02:03".
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
  if (h > 23 || m > 59 || s > 59) return false;
  // For example "01:02:03" gives ((1 * 60 + 2) * 60 + 3) * 1000 = 3,723,000. The largest time,
  // 23:59:59, gives 86,399,000, which fits in an int.
  ms = static_cast<uint32_t>(((h * 60 + m) * 60 + s) * 1000);
  return true;
}

// The program drives this host: WaitEvents feeds it input, while PumpEvents and Sleep only watch
// for a hang. options and result are held by reference and must outlive the host. tones may be
// null and is closed by RunScriptEntry, not here.
class ScriptHost : public Host {
 public:
  ScriptHost(std::vector<Step> steps, const ScriptOptions& options, uint32_t start_ms,
             ScriptResult& result, std::FILE* tones)
      : steps_(std::move(steps)),
        options_(options),
        start_ms_(start_ms),
        result_(result),
        tones_(tones) {}

  bool OpenDisplay() override { return !options_.NoDisplay; }
  void CloseDisplay() override {}
  void Present(const uint32_t*) override {}

  void WaitEvents() override {
    ++result_.IdlePoints;
    // Becoming idle starts all three hang bounds afresh, so they measure one stretch between idle
    // points and not the whole run.
    polls_ = 0;
    delayed_ = 0;
    idle_at_ = std::chrono::steady_clock::now();
    if (g_idle_hook) g_idle_hook();
    // Delivers at most one input per call. Snaps met on the way are taken at once, and running out
    // of steps, even just after a snap, ends the run.
    while (next_ < steps_.size()) {
      const Step& s = steps_[next_];
      size_t part = part_++;
      // The position moves on before the step is applied, so a snap that fails to write no longer
      // counts as left. With "key DOWN 3", part is 0, 1 and 2 on three calls, and the third moves
      // next_ to the following step.
      if (part_ >= s.count) {
        ++next_;
        part_ = 0;
      }
      switch (s.kind) {
        case Step::Snap:
          TakeSnap(s);
          continue;  // no input: the program is still idle, go on to the next step
        case Step::Key:
          KeyboardPush(s.ch, s.scan);
          return;
        case Step::Text:
          KeyboardPush(static_cast<uint8_t>(s.text[part]), 0);
          return;
        case Step::Move:
          MouseDriverMotion(s.x, s.y);
          return;
        case Step::Button:
          // The driver gets the full set of held buttons, not the change. Pressing left and then
          // right sends 1 and 3, and releasing left then sends 2.
          buttons_ = s.down ? (buttons_ | s.bit) : (buttons_ & ~s.bit);
          MouseDriverButtons(buttons_);
          return;
      }
    }
    throw ScriptEnded{};
  }

  void PumpEvents() override {
    if (++polls_ > options_.HangPolls) throw ScriptHung{};
    // A loop that draws a lot each pass reaches the poll bound only slowly: look at the clock too.
    if (options_.HangSeconds > 0 && polls_ % 1024 == 0 &&
        std::chrono::steady_clock::now() - idle_at_ >
            std::chrono::duration<double>(options_.HangSeconds)) {
      throw ScriptHung{};
    }
  }

  void Sleep(uint32_t ms) override {
    // No real waiting takes place: only the virtual clock advances. Delays add up until the next
    // idle point, and a total exactly at the bound still passes.
    result_.VirtualMs += ms;
    delayed_ += ms;
    if (delayed_ > options_.HangDelayMs) throw ScriptHung{};
  }

  void Tone(uint32_t hz) override {
    std::string line = std::to_string(result_.VirtualMs) + " " + std::to_string(hz) + "\n";
    result_.Tones += line;
    if (tones_) std::fputs(line.c_str(), tones_);
  }

  void SetSolved(bool solved) override {
    result_.Solved += std::to_string(result_.VirtualMs) + (solved ? " 1\n" : " 0\n");
  }

  uint32_t TimeOfDayMs() override {
    // The sum is 64-bit, so a long run cannot wrap it before the remainder is taken. Starting at
    // 23:59:59, 2000 ms later gives 86,401,000 % 86,400,000 = 1000, one second past midnight.
    return static_cast<uint32_t>((start_ms_ + result_.VirtualMs) % DayMs);
  }

  void TextOut(std::string_view utf8) override {
    result_.Output += utf8;
    if (options_.EchoOutput) {
      std::fwrite(utf8.data(), 1, utf8.size(), stdout);
      std::fflush(stdout);
    }
  }

  size_t StepsLeft() const {
    size_t left = 0;
    for (size_t i = next_; i < steps_.size(); ++i) left += steps_[i].count;
    // Presses already made from the current step are taken off. With "key DOWN 3" pressed once and
    // a snap after it, this is 3 + 1 - 1 = 3.
    return left - (next_ < steps_.size() ? part_ : 0);
  }

 private:
  void TakeSnap(const Step& s) {
    ScriptSnap snap;
    snap.File = s.file;
    snap.Page = s.page;
    snap.Line = s.line;
    snap.ShownPage = s.page < 0 ? (Ega.VisualPage & 1) : s.page;
    snap.Rgb.resize(EgaWidth * EgaHeight);
    snap.Indices.resize(EgaWidth * EgaHeight);
    // Colour indices straight from the four planes, eight pixels a byte, MSB leftmost.
    const uint32_t base = EgaPageOffset[snap.ShownPage];
    // Each plane byte fills eight entries, so EgaPageBytes * 8 must not exceed EgaWidth *
    // EgaHeight, or the writes would run past Indices.
    for (uint32_t i = 0; i < EgaPageBytes; ++i) {
      uint8_t b0 = Ega.Planes[0][base + i], b1 = Ega.Planes[1][base + i];
      uint8_t b2 = Ega.Planes[2][base + i], b3 = Ega.Planes[3][base + i];
      uint8_t* out = &snap.Indices[static_cast<size_t>(i) * 8];
      for (int k = 0; k < 8; ++k) {
        int bit = 7 - k;
        // Plane 0 gives the lowest bit of the index: a pixel set in planes 0 and 2 only becomes 1
        // + 4 = 5. Four bits keep the index below 16, within colours.
        out[k] = static_cast<uint8_t>(((b0 >> bit) & 1) | ((b1 >> bit) & 1) << 1 |
                                      ((b2 >> bit) & 1) << 2 | ((b3 >> bit) & 1) << 3);
      }
    }
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
      snap.Palette[i] = Ega.Palette[i];
      colours[i] = EgaRgb(Ega.Palette[i]);
    }
    for (size_t i = 0; i < snap.Indices.size(); ++i) snap.Rgb[i] = colours[snap.Indices[i]];
    // The file is written before the snap joins the result, so Snaps holds only those whose file
    // was written.
    if (!WritePng16(s.file, EgaWidth, EgaHeight, snap.Indices.data(), colours)) {
      throw ScriptFailed{"line " + std::to_string(s.line) + ": cannot write " + Quoted(s.file)};
    }
    result_.Snaps.push_back(std::move(snap));
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  size_t part_ = 0;  // presses of steps_[next_] already made
  const ScriptOptions& options_;
  uint32_t start_ms_;
  ScriptResult& result_;
  std::FILE* tones_;
  uint16_t buttons_ = 0;
  uint64_t polls_ = 0;
  uint64_t delayed_ = 0;
  std::chrono::steady_clock::time_point idle_at_ = std::chrono::steady_clock::now();
};
}  // namespace

bool ScriptKeyCode(const std::string& name, uint8_t& ch, uint8_t& scan) {
  // A single character skips the name table and keeps its case, so "a" and "A" give different
  // codes, while "enter" and "ENTER" are the same key.
  if (name.size() > 1) {
    std::string up = Upper(name);
    for (const NamedKey& k : NamedKeys) {
      if (up == k.name) {
        ch = k.ch;
        scan = k.scan;
        return true;
      }
    }
  }
  // One printable character, possibly a UTF-8 sequence for a letter of code page 437.
  std::string cp = Cp437(name);
  if (cp.size() != 1) return false;
  uint8_t c = static_cast<uint8_t>(cp[0]);
  // Space and control characters are refused here and must be given by name, such as SPACE or TAB.
  // A '?' counts only if the script wrote one, not if the conversion turned something else into
  // it.
  if (c <= 32 || c == 127 || (c == '?' && name != "?")) return false;
  ch = c;
  scan = 0;
  return true;
}

std::string CheckScript(std::string_view script) {
  std::vector<Step> steps;
  return Parse(script, steps);
}

void SetScriptIdleHook(void (*hook)()) { g_idle_hook = hook; }

ScriptResult RunScriptEntry(const std::function<void()>& entry, const std::string& script,
                            const ScriptOptions& options) {
  ScriptResult result;
  std::vector<Step> steps;
  std::string error = Parse(script, steps);
  uint32_t start_ms = 0;
  if (error.empty() && !ParseClock(options.Clock, start_ms)) {
    error = "--clock wants HH:MM:SS: " + options.Clock;
  }
  std::FILE* tones = nullptr;
  // Opened only after the script and clock have passed, because "wb" empties an existing file.
  if (error.empty() && !options.TonesFile.empty()) {
    tones = OpenFileUtf8(options.TonesFile, "wb");  // no CR LF on any system
    if (!tones) error = "cannot write the tones file " + options.TonesFile;
  }
  if (!error.empty()) {
    result.ExitStatus = 2;
    result.Error = error;
    return result;
  }

  // Reached only when every check has passed, so a run refused with status 2 leaves the state of
  // the previous run untouched.
  ResetAllState();
  ScriptHost host(std::move(steps), options, start_ms, result, tones);
  SetHost(&host);
  MouseDriverInstall(!options.NoMouse);
  // Handlers are tried in order, so the general ones must stay last. However the program ends,
  // control comes back here and the clean-up below runs.
  try {
    entry();
    result.ExitStatus = 0;
  } catch (const ProgramHalt& h) {
    result.HaltCode = h.code;
    result.ExitStatus = h.code == 0 ? 0 : 1;
    if (h.code != 0) result.Error = "the program ended with code " + std::to_string(h.code);
  } catch (const ScriptEnded&) {
    result.ExitStatus = 3;
    result.Error = "the script ran out while the program was still running";
  } catch (const ScriptHung&) {
    result.ExitStatus = 4;
    result.Error = "the program did not become idle (a hang)";
  } catch (const ScriptFailed& f) {
    result.ExitStatus = 1;
    result.Error = f.message;
  } catch (const std::exception& e) {
    result.ExitStatus = 1;
    result.Error = e.what();
  } catch (...) {
    result.ExitStatus = 1;
    result.Error = "unexpected failure";
  }
  result.StepsLeft = host.StepsLeft();
  // host is a local object, so it must be unregistered before this function returns.
  SetHost(nullptr);
  // fclose runs whenever a file is open, whatever the status. Its failure is reported only after a
  // successful run, so that it does not hide an earlier error.
  if (tones && std::fclose(tones) != 0 && result.ExitStatus == 0) {
    result.ExitStatus = 1;
    result.Error = "cannot write the tones file " + options.TonesFile;
  }
  return result;
}

ScriptResult RunScript(const std::string& script, const ScriptOptions& options) {
  return RunScriptEntry([] { RunMirako(); }, script, options);
}
