// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The script runner: parsing, exit statuses, idle points, mouse steps, snaps, clock and tones.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/clock.hpp"
#include "platform/ega.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/program.hpp"
#include "platform/speaker.hpp"
#include "platform/textscreen.hpp"
#include "support/support.hpp"

namespace {

// Reads keys until the script runs out, noting each byte and whether another key was already
// waiting behind it (it never should: each key comes at its own idle point).
std::vector<int> g_keys;
bool g_key_behind = false;
// The loop has no exit of its own: the run is ended from inside ReadKey once the script has
// nothing more to give. That is why the results go into globals, which are cleared first so that
// runs don't mix.
void ReadKeysForever() {
  g_keys.clear();
  g_key_behind = false;
  for (;;) {
    uint8_t c = ReadKey();
    g_keys.push_back(c);
    // A 0 byte is the first half of an extended key, whose scan code is rightly waiting behind it,
    // so the check is left out there. For UP the bytes are 0 and 72, and the check is made after
    // 72.
    if (c != 0 && KeyPressed()) g_key_behind = true;
  }
}

// Function 3 of the DOS mouse driver returns the buttons in bx, bit 0 for left and bit 1 for
// right, and the position in cx and dx. Going through int16_t keeps a negative coordinate
// negative.
uint16_t Buttons(int& x, int& y) {
  MouseRegs r{3, 0, 0, 0};
  MouseInterrupt(r);
  x = static_cast<int16_t>(r.cx);
  y = static_cast<int16_t>(r.dx);
  return r.bx;
}

TEST(ScriptParse, UsableAndUnusableLines) {
  struct Case {
    const char* script;
    const char* error;  // empty: usable; else a piece of the message
  } cases[] = {
      {"", ""},
      {"# comment\n\n   \n  # indented comment\n", ""},
      {"key ENTER\nkey esc\nkey F10 3\nkey a\nkey 7\nkey å\n", ""},
      {"type hej hopp\nmove -5 400\npress left\nrelease right\n", ""},
      {"click left\nclick right 10 20\nsnap a.png\nsnap b.png 1\r\n", ""},
      {"key\n", "line 1"},
      {"key ENTER\nkey F11\n", "line 2"},
      {"key ab\n", "unknown key"},
      {"key ENTER 0\n", "bad count"},
      {"key ENTER x\n", "bad count"},
      {"key ENTER 2 3\n", "line 1"},
      {"type\n", "expected type TEXT"},
      {"move 1\n", "expected move X Y"},
      {"move 1 2 3\n", "expected move X Y"},
      {"move 1 y\n", "expected move X Y"},
      {"press middle\n", "left|right"},
      {"click left 5\n", "click"},
      {"snap\n", "snap FILE"},
      {"snap a.png 2\n", "PAGE"},
      {"\n\n\nwait 5\n", "line 4: unknown command"},
      {"KEY ENTER\n", "unknown command"},
      // Lines of blanks only, of whatever kind, are blank lines; any blank parts words.
      {"\v\n\f\n\r \r\n \v\f\r\n\r", ""},
      {"key\vENTER\fkey\n", "line 1: bad count"},
      {"key\fENTER\r\ntype\v \r\n", "line 2: expected type TEXT"},
  };
  for (const Case& c : cases) {
    std::string error = CheckScript(c.script);
    // The empty case needs its own branch: find("") succeeds on any string, so the search below
    // would accept every message.
    if (*c.error == '\0') {
      EXPECT_EQ(error, "") << c.script;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.script << " gave: " << error;
    }
  }
}

// Whatever the line, the message is one short line of printable characters that names it.
TEST(ScriptParse, MessagesStayShortWhateverTheLine) {
  std::string long_bad = "\n\nfrobnicate " + std::string(100000, 'x') + "\n";
  // "type " takes 5 bytes, so this line has exactly the greatest length allowed and is accepted at
  // the end of the test. Put behind one extra "x", it is one byte too long.
  std::string long_ok = "type " + std::string(ScriptMaxLineBytes - 5, 'y') + "\n";
  std::string control = "key \x01\x1b[2J\xff\n";
  // Each line here is blank and usable by itself; the total is what goes one byte over the limit.
  std::string too_big(ScriptMaxBytes + 1, '\n');
  struct Case {
    // The script is a std::string and not a C string because one case has a NUL in the middle,
    // which would otherwise cut it short.
    std::string script, part;
  } cases[] = {
      {long_bad, "line 3: longer than"},
      {long_ok + "x" + long_ok, "line 2: longer than"},
      {control, "line 1: unknown key name: key \\x01\\x1B[2J\\xFF"},
      {too_big, "longer than"},
      {std::string("key ENTER\nsnap a\0b.png\n", 22), "line 2: NUL in the line"},
  };
  for (const Case& c : cases) {
    std::string error = CheckScript(c.script);
    EXPECT_NE(error.find(c.part), std::string::npos) << error;
    EXPECT_LE(error.size(), 120u) << error;
    // Control bytes and bytes above 126 have to be spelled out, as in \x1B, so that a message
    // can't disturb the terminal it is printed on.
    for (char ch : error) EXPECT_TRUE(ch >= 32 && ch < 127) << error;
  }
  EXPECT_EQ(CheckScript(long_ok), "");
}

TEST(ScriptParse, KeyNamesGiveDosCodes) {
  struct Case {
    const char* name;
    int ch, scan;
  } cases[] = {
      {"ENTER", 13, 28}, {"ESC", 27, 1},  {"TAB", 9, 15},   {"SPACE", 32, 57}, {"UP", 0, 72},
      {"DOWN", 0, 80},   {"LEFT", 0, 75}, {"RIGHT", 0, 77}, {"HOME", 0, 71},   {"END", 0, 79},
      {"PGUP", 0, 73},   {"PGDN", 0, 81}, {"F1", 0, 59},    {"F4", 0, 62},     {"F10", 0, 68},
      {"a", 'a', 0},     {"A", 'A', 0},   {"0", '0', 0},    {"?", '?', 0},     {"ö", 0x94, 0},
  };
  for (const Case& c : cases) {
    // Both start at 1 so that a call that leaves ch untouched fails for the extended keys, where 0
    // is expected.
    uint8_t ch = 1, scan = 1;
    ASSERT_TRUE(ScriptKeyCode(c.name, ch, scan)) << c.name;
    EXPECT_EQ(ch, c.ch) << c.name;
    // The scan code matters to a DOS program when the character is 0, as with F1 (0, 59). For
    // other keys the scan column of the table is not compared.
    if (c.ch == 0) {
      EXPECT_EQ(scan, c.scan) << c.name;
    }
  }
  // F11 is outside the supported function keys, and € has no place in code page 437, while ö does,
  // at 0x94.
  uint8_t ch, scan;
  for (const char* bad : {"", "F11", "ENTERX", "ab", "€"})
    EXPECT_FALSE(ScriptKeyCode(bad, ch, scan)) << bad;
}

class ScriptRun : public TempDirTest {};

// The statuses are 0 for a normal end, 1 for a failure during the run, 2 for unusable input or
// options, 3 when the program still waits after the last step, and 4 for a program that seems to
// hang.
TEST_F(ScriptRun, ExitStatuses) {
  struct Case {
    const char* what;
    std::function<void()> entry;
    const char* script;
    ScriptOptions options;
    int status;
  };
  ScriptOptions small;
  // Low limits make the hang cases end quickly. For the delay case, 200 calls of Delay(50) add up
  // to 10000 ms of virtual time.
  small.HangPolls = 5000;
  small.HangDelayMs = 10000;
  ScriptOptions slow;
  // This one limits real time, for a program whose polls are each so slow that counting them would
  // take long.
  slow.HangSeconds = 0.05;
  ScriptOptions bad_clock;
  bad_clock.Clock = "12:60:00";
  ScriptOptions bad_tones;
  bad_tones.TonesFile = "no/such/dir/tones.txt";
  Case cases[] = {
      {"halt 0", [] { Halt(0); }, "", {}, 0},
      {"entry returns", [] {}, "key ENTER\n", {}, 0},
      {"script runs out", ReadKeysForever, "key a\n", {}, 3},
      {"empty script, waiting", ReadKeysForever, "", {}, 3},
      {"bad script line", [] { Halt(0); }, "key ENTER\nfrobnicate\n", {}, 2},
      {"bad clock", [] { Halt(0); }, "", bad_clock, 2},
      {"unwritable tones file", [] { Halt(0); }, "", bad_tones, 2},
      {"draws every poll",
       [] {
         // v wraps from 255 to 0 and so changes on each round: the screen is different at every
         // poll, and the program doesn't look like one that sits waiting for input.
         for (uint8_t v = 0;; ++v) {
           EgaWriteByte(0, v);
           KeyPressed();
         }
       },
       "", small, 4},
      {"draws slowly every poll",
       [] {
         for (uint8_t v = 0;; ++v) {
           for (uint32_t i = 0; i < 2000; ++i) EgaWriteByte(i, v);
           KeyPressed();
         }
       },
       "", slow, 4},
      {"delays forever",
       [] {
         for (;;) Delay(50);
       },
       "", small, 4},
      {"halt with another code", [] { Halt(7); }, "", {}, 1},
      {"exception", [] { throw std::runtime_error("boom"); }, "", {}, 1},
      {"unwritable snap", [] { ReadKey(); }, "snap no/such/dir/x.png\n", {}, 1},
  };
  for (const Case& c : cases) {
    ScriptResult r = RunEntry(c.entry, c.script, c.options);
    EXPECT_EQ(r.ExitStatus, c.status) << c.what << ": " << r.Error;
    // Any status other than 0 must come with a message.
    if (c.status != 0) {
      EXPECT_FALSE(r.Error.empty()) << c.what;
    }
    // The host has to be taken away however the entry ended, by return, Halt, exception or a
    // stopped loop. One left behind would still be in place for the next case.
    EXPECT_EQ(CurrentHost(), nullptr) << c.what;
  }
}

TEST_F(ScriptRun, BadLineIsNamedAndNothingRuns) {
  bool ran = false;
  ScriptResult r = RunEntry([&] { ran = true; }, "key ENTER\n\nmove 3\n");
  EXPECT_EQ(r.ExitStatus, 2);
  EXPECT_NE(r.Error.find("line 3"), std::string::npos) << r.Error;
  EXPECT_FALSE(ran);
}

TEST_F(ScriptRun, KeysArriveOneAtEachIdlePoint) {
  ScriptResult r = RunEntry(ReadKeysForever, "key ENTER\nkey UP 2\ntype hå\nkey F1\n");
  EXPECT_EQ(r.ExitStatus, 3);
  // UP with count 2 gives the pair 0, 72 twice, and å arrives as its code page 437 byte, 0x86.
  EXPECT_EQ(g_keys, (std::vector<int>{13, 0, 72, 0, 72, 'h', 0x86, 0, 59}));
  EXPECT_FALSE(g_key_behind);
  EXPECT_EQ(r.StepsLeft, 0u);
}

TEST_F(ScriptRun, PressesNotTakenAreLeftOver) {
  // Takes two presses and returns, so the rest of each script is left over. A count is one step
  // per press: 5 - 2 = 3, and 100000 - 2 = 99998. For "type abcd" and ESC it is 4 + 1 - 2 = 3.
  auto two_keys = [] {
    ReadKey();
    ReadKey();
  };
  struct Case {
    const char* script;
    size_t left;
  } cases[] = {
      {"key a 5\n", 3},
      {"type abcd\nkey ESC\n", 3},
      {"key a\nkey b\nclick left 1 1\n", 3},  // the click's move, press and release
      {"key a 100000\n", 99998},
  };
  for (const Case& c : cases) {
    ScriptResult r = RunEntry(two_keys, c.script);
    EXPECT_EQ(r.ExitStatus, 0) << c.script;
    EXPECT_EQ(r.StepsLeft, c.left) << c.script;
  }
}

TEST_F(ScriptRun, EachStepOfAClickIsSeenAtItsOwnIdlePoint) {
  // A DOS-style wait for a click: polls the buttons until one goes down, then until it is up.
  struct Seen {
    int x, y;
    uint16_t buttons;
  };
  std::vector<Seen> seen;
  auto entry = [&] {
    // Functions 7 and 8 set the horizontal range to 0..624 and the vertical one to 0..334, which
    // later clamps the click at 700, -3.
    MouseRegs r{7, 0, 0, 624};
    MouseInterrupt(r);
    r = {8, 0, 0, 334};
    MouseInterrupt(r);
    int x, y;
    // No button state has this value, so the first poll is recorded as a change and seen[0] is the
    // starting state.
    uint16_t last = 0xFFFF;
    int lx = -1, ly = -1;
    for (;;) {
      uint16_t b = Buttons(x, y);
      // Only changes are kept, however many polls pass between two steps. If two steps came at the
      // same poll, they would merge into one entry and the count below would fall short.
      if (b != last || x != lx || y != ly) seen.push_back({x, y, b});
      last = b, lx = x, ly = y;
    }
  };
  ScriptResult r = RunEntry(entry, "click left 700 -3\nmove 10 20\npress right\nrelease right\n");
  EXPECT_EQ(r.ExitStatus, 3);
  // One entry for the start, three for the click (move, press, release), then one each for move,
  // press and release.
  ASSERT_EQ(seen.size(), 7u);
  // Start: the driver's reset position. The move is clamped to the range the entry set.
  EXPECT_EQ(seen[1].x, 624);
  EXPECT_EQ(seen[1].y, 0);
  EXPECT_EQ(seen[1].buttons, 0);
  EXPECT_EQ(seen[2].buttons, 1);
  EXPECT_EQ(seen[3].buttons, 0);
  EXPECT_EQ(seen[4].x, 10);
  EXPECT_EQ(seen[4].y, 20);
  EXPECT_EQ(seen[5].buttons, 2);
  EXPECT_EQ(seen[6].buttons, 0);
}

// A key pressed while a button is held waits behind the wait for the release; the release is
// still delivered, then the key.
TEST_F(ScriptRun, KeyWhileAButtonIsHeldWaitsForTheRelease) {
  bool released = false;
  uint8_t key = 0;
  ScriptResult r = RunEntry(
      [&] {
        int x, y;
        while (!(Buttons(x, y) & 1)) {
        }
        // Nothing in this loop reads the keyboard, so the release must be delivered while '4'
        // still waits. If steps were held until the key was taken, the loop would not end by
        // itself.
        while (Buttons(x, y) & 1) {
        }
        released = true;
        key = ReadKey();
      },
      "press left\nkey 4\nrelease left\n");
  EXPECT_EQ(r.ExitStatus, 0) << r.Error;
  EXPECT_TRUE(released);
  EXPECT_EQ(key, '4');
}

TEST_F(ScriptRun, NoMouseMeansTheResetFindsNoDriver) {
  for (bool no_mouse : {false, true}) {
    // Starts at 0 so that a reset call that changes nothing reads as no driver. Function 0 returns
    // 0xFFFF in ax when a driver is present.
    uint16_t ax = 0;
    ScriptOptions o;
    o.NoMouse = no_mouse;
    ScriptResult r = RunEntry(
        [&] {
          MouseRegs regs{0, 0, 0, 0};
          MouseInterrupt(regs);
          ax = regs.ax;
        },
        "", o);
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_EQ(ax == 0xFFFF, !no_mouse);
  }
}

TEST_F(ScriptRun, NoDisplayFailsTheAdapterTest) {
  for (bool no_display : {false, true}) {
    bool opened = false;
    ScriptOptions o;
    o.NoDisplay = no_display;
    // The host is in place during the run alone, so it has to be asked from inside the entry.
    RunEntry([&] { opened = CurrentHost()->OpenDisplay(); }, "", o);
    EXPECT_EQ(opened, !no_display);
  }
}

TEST_F(ScriptRun, SnapShowsTheScreenAfterEverythingBeforeIt) {
  MIRAKO_SKIP_WITHOUT_PNG_PEER();
  SKIP_ON_WINDOWS("the PNG peer, netpbm's pngtopam, is a Linux program");
  // Each key paints the first byte of line k of page 1 in colour 15; page 1 is shown.
  auto entry = [] {
    Ega.VisualPage = 1;
    for (int line = 0;; ++line) {
      ReadKey();
      // A line is 640 pixels in 80 bytes, so one byte covers pixels 0 to 7. Hence pixel 7 is 15
      // and pixel 8 is still 0 in the checks below.
      EgaWriteByte(EgaPageOffset[1] + 80u * line, 0xFF);
    }
  };
  ScriptResult r = RunEntry(entry, "key a 2\nsnap two.png\nkey b\nsnap three.png\nsnap p0.png 0\n");
  // The entry loops on ReadKey, so running out of script is the expected end here, not a failure.
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  ASSERT_EQ(r.Snaps.size(), 3u);
  EXPECT_EQ(r.Snaps[0].ShownPage, 1);
  EXPECT_EQ(r.Snaps[0].Index(0, 1), 15);
  EXPECT_EQ(r.Snaps[0].Index(0, 2), 0);
  EXPECT_EQ(r.Snaps[1].Index(7, 2), 15);
  EXPECT_EQ(r.Snaps[1].Index(8, 2), 0);
  // The page given in the script line wins over the page on display, and nothing was painted on
  // page 0.
  EXPECT_EQ(r.Snaps[2].ShownPage, 0);
  EXPECT_EQ(r.Snaps[2].Index(0, 0), 0);
  // The snap's colours are the page as the display shows it.
  std::vector<uint32_t> shown(640 * 350);
  EgaRenderPage(1, shown.data());
  // The snap holds plain 0xRRGGBB values, so the top byte is cleared before comparing.
  for (uint32_t& p : shown) p &= 0xFFFFFF;
  EXPECT_EQ(shown, r.Snaps[1].Rgb);

  // The file, read by a peer, holds the same pixels through the palette.
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  ASSERT_TRUE(ReadPngWithPeer("three.png", w, h, rgb));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 350);
  EXPECT_EQ(rgb, r.Snaps[1].Rgb);
  EXPECT_EQ(rgb[2 * 640 + 0], 0xFFFFFFu);
  EXPECT_EQ(rgb[2 * 640 + 8], 0x000000u);
}

TEST_F(ScriptRun, PngFilesReadBackThroughAPeer) {
  MIRAKO_SKIP_WITHOUT_PNG_PEER();
  SKIP_ON_WINDOWS("the PNG peer, netpbm's pngtopam, is a Linux program");
  // Odd sizes and more than one stored deflate block (RGB: 3 x 200 x 200 bytes > 64 KiB).
  struct Case {
    int w, h;
  } cases[] = {{1, 1}, {3, 2}, {640, 350}, {200, 200}};
  uint32_t palette[16];
  // The values run 3, 7, 11 up to 63, sixteen different numbers within the 6 bits of an EGA
  // colour.
  for (int i = 0; i < 16; ++i) palette[i] = EgaRgb(static_cast<uint8_t>(i * 4 + 3));
  for (const Case& c : cases) {
    std::vector<uint8_t> idx(static_cast<size_t>(c.w) * c.h);
    std::vector<uint32_t> rgb(idx.size()), want(idx.size());
    for (size_t i = 0; i < idx.size(); ++i) {
      // The i / c.w term shifts the pattern on each row. Without it the 640 wide picture would
      // have identical rows, since 640 * 7 is a multiple of 16, and rows written in the wrong
      // order would go unnoticed.
      idx[i] = static_cast<uint8_t>((i * 7 + i / c.w) % 16);
      want[i] = palette[idx[i]];
      // The multiplier is odd, so the low 24 bits differ for each pixel of these sizes and any
      // misplaced pixel shows.
      rgb[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    }
    ASSERT_TRUE(WritePng16("i.png", c.w, c.h, idx.data(), palette));
    ASSERT_TRUE(WritePng("c.png", c.w, c.h, rgb.data()));
    int w, h;
    std::vector<uint32_t> got;
    ASSERT_TRUE(ReadPngWithPeer("i.png", w, h, got)) << c.w << "x" << c.h;
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(got, want) << c.w << "x" << c.h;
    ASSERT_TRUE(ReadPngWithPeer("c.png", w, h, got)) << c.w << "x" << c.h;
    EXPECT_EQ(got, rgb) << c.w << "x" << c.h;
  }
}

TEST_F(ScriptRun, SnapUsesThePaletteInForce) {
  MIRAKO_SKIP_WITHOUT_PNG_PEER();
  SKIP_ON_WINDOWS("the PNG peer, netpbm's pngtopam, is a Linux program");
  auto entry = [] {
    // Sixteen palette registers and then the border colour, as the BIOS call expects. Index 0 is
    // the one that matters, because the screen is empty.
    uint8_t table[17] = {0x01, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    BiosSetAllPalette(table);
    // The snap is taken while the program waits here, after the palette has been set.
    ReadKey();
  };
  ScriptResult r = RunEntry(entry, "snap blue.png\n");
  ASSERT_EQ(r.Snaps.size(), 1u);
  EXPECT_EQ(r.Snaps[0].Pixel(100, 100), 0x0000AAu);  // index 0 shows EGA colour 01h
  int w, h;
  std::vector<uint32_t> rgb;
  ASSERT_TRUE(ReadPngWithPeer("blue.png", w, h, rgb));
  EXPECT_EQ(rgb[0], 0x0000AAu);
}

TEST_F(ScriptRun, DelayAdvancesTheVirtualClockAtOnce) {
  struct Case {
    const char* clock;
    uint32_t delay;
    int h, m, s, c;
  } cases[] = {
      {"12:00:00", 0, 12, 0, 0, 0},
      {"12:00:00", 1500, 12, 0, 1, 50},
      {"23:59:59", 2000, 0, 0, 1, 0},  // past midnight
      {"07:30:15", 60000, 7, 31, 15, 0},
  };
  for (const Case& c : cases) {
    // 99 is no valid hour, minute, second or hundredth, so a value that GetTime failed to write
    // shows up.
    uint16_t h = 99, m = 99, s = 99, hs = 99;
    ScriptOptions o;
    o.Clock = c.clock;
    ScriptResult r = RunEntry(
        [&] {
          // The delay is made in steps of at most 50 ms, and the clock must add them up without
          // loss: 1500 ms is 30 steps and gives 12:00:01 and 50 hundredths.
          for (uint32_t left = c.delay; left > 0;) {
            uint16_t step = static_cast<uint16_t>(std::min<uint32_t>(left, 50));
            Delay(step);
            left -= step;
          }
          GetTime(h, m, s, hs);
        },
        "", o);
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_EQ(r.VirtualMs, c.delay);
    EXPECT_EQ(h, c.h) << c.clock;
    EXPECT_EQ(m, c.m) << c.clock;
    EXPECT_EQ(s, c.s) << c.clock;
    EXPECT_EQ(hs, c.c) << c.clock;
  }
}

TEST_F(ScriptRun, SameClockSameSeed) {
  auto draw = [] {
    Randomize();
    std::vector<uint16_t> v;
    // Eight draws from 0..999 make it very unlikely that two different seeds agree by chance.
    for (int i = 0; i < 8; ++i) v.push_back(Random(1000));
    return v;
  };
  std::vector<uint16_t> a, b, c;
  RunEntry([&] { a = draw(); }, "");
  RunEntry([&] { b = draw(); }, "");
  ScriptOptions other;
  other.Clock = "12:00:01";
  RunEntry([&] { c = draw(); }, "", other);
  // Randomize takes its seed from the clock. The first two runs use the same default start time;
  // the third starts one second past noon and must draw differently.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ScriptRun, TonesLogEverySoundAndNoSoundAtVirtualTime) {
  ScriptOptions o;
  o.TonesFile = "tones.txt";
  ScriptResult r = RunEntry(
      [] {
        Sound(523);
        Delay(50);
        Sound(659);
        Delay(50);
        NoSound();
        Delay(20);
        NoSound();
      },
      "", o);
  // Each line is the virtual time in ms and the frequency, with 0 for NoSound. The second NoSound
  // is logged too, at 120, although the speaker was already silent.
  const char* expected = "0 523\n50 659\n100 0\n120 0\n";
  EXPECT_EQ(r.Tones, expected);
  // The log kept in the result and the one written to the file must be the same.
  EXPECT_EQ(ReadFileBytes("tones.txt"), expected);
}

TEST_F(ScriptRun, TextScreenOutputIsUtf8) {
  ScriptResult r = RunEntry(
      [] {
        WriteText("Fel");
        WriteLine("\x86\x84\x94 ok");  // åäö in code page 437
        Halt(0);
      },
      "");
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_EQ(r.HaltCode, 0);
  EXPECT_EQ(r.Output, "Felåäö ok\n");
}

TEST_F(ScriptRun, EachRunStartsFromFreshState) {
  // This run leaves something behind in each of three places: a key in the buffer, a byte in
  // display memory and a moved mouse. The next run looks for all three.
  RunEntry(
      [] {
        KeyboardPush('x', 0);
        EgaWriteByte(100, 0xFF);
        MouseDriverMotion(5, 5);
      },
      "");
  // Starts false, so the test also fails if the second entry is not run at all.
  bool clean = false;
  RunEntry([&] { clean = KeyboardEmpty() && Ega.Planes[0][100] == 0 && MouseDriverX() != 5; }, "");
  EXPECT_TRUE(clean);
}

// The tool itself, as other checks call it.
TEST_F(ScriptRun, ToolOptionsAndStatuses) {
  WriteFileBytes("ok.txt", "key ENTER\n");
  WriteFileBytes("bad.txt", "key ENTER\nkey NOPE\n");
  std::filesystem::create_directory("folder");
  std::string big;
  while (big.size() <= ScriptMaxBytes) big += "key ESC\n";
  // The loop above stops at the first whole line past the limit, so the file is too long by no
  // more than 8 bytes.
  WriteFileBytes("big.txt", big);
  struct Case {
    std::string args;
    int status;
    const char* stderr_part;
  } cases[] = {
      {"", 2, "usage"},
      {"--frobnicate ok.txt", 2, "unknown option"},
      {"--clock", 2, "needs a value"},
      {"--clock 1200 ok.txt", 2, "HH:MM:SS"},
      {"missing.txt", 2, "cannot read"},
      {"bad.txt", 2, "bad.txt: line 2"},
      {"ok.txt other.txt", 2, "only one"},
      {"folder", 2, "folder: is a folder"},
      {"big.txt", 2, "big.txt: longer than"},
      {"/dev/zero", 2, "longer than"},
  };
  // The input /dev/zero has no end, so that case can finish only if the tool stops reading at its
  // size limit and doesn't wait for the end of the file.
  for (const Case& c : cases) {
    int status = -1;
    // The order of the redirections matters: stderr is first sent to the pipe, then stdout is
    // dropped. The other way round both would be dropped and err would be empty.
    std::string err = RunCommand(ScriptToolPath() + " " + c.args + " 2>&1 >/dev/null", &status);
    EXPECT_EQ(status, c.status) << c.args;
    EXPECT_NE(err.find(c.stderr_part), std::string::npos) << c.args << ": " << err;
  }
}

TEST_F(ScriptRun, ToolRunsTheGame) {
  MIRAKO_SKIP_WITHOUT_PNG_PEER();
  SKIP_ON_WINDOWS("the PNG peer, netpbm's pngtopam, is a Linux program");
  WriteFileBytes("title.txt", "snap title.png\n");
  int status = -1;
  std::string out = RunCommand(ScriptToolPath() + " --tones t.txt title.txt 2>&1", &status);
  // The script has a snap and no keys, so the game is still waiting at the title when it runs out,
  // which gives status 3.
  EXPECT_EQ(status, 3) << out;
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  ASSERT_TRUE(ReadPngWithPeer("title.png", w, h, rgb));
  EXPECT_EQ(w, 640);
  EXPECT_TRUE(std::filesystem::exists("t.txt"));

  // Here stderr is not merged in, so the comparison below also shows that the message goes to
  // stdout. The game ends by itself with status 0 before it takes the snap.
  out = RunCommand(ScriptToolPath() + " --no-display title.txt", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "MIRAKO behöver grafikkort för EGA eller VGA för att kunna köras.\n");
}

}  // namespace
