// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The keyboard buffer, the int 33h mouse driver and the polling rule that lets a busy-polling
// program block in the host when nothing is new.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ega.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/platform.hpp"
#include "platform/program.hpp"
#include "platform/speaker.hpp"

namespace {

// Records what the program asks of the host; WaitEvents runs the test's idea of new input.
class FakeHost : public Host {
 public:
  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void Present(const uint32_t*) override { log += 'P'; }
  void WaitEvents() override {
    log += 'W';
    ++waits;
    if (on_wait) on_wait();
  }
  void PumpEvents() override { ++pumps; }
  void Sleep(uint32_t) override { log += 'S'; }
  void Tone(uint32_t) override {}
  uint32_t TimeOfDayMs() override { return 0; }
  void TextOut(std::string_view) override {}

  std::string log;
  int waits = 0, pumps = 0;
  std::function<void()> on_wait;
};

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformReset();
    SetHost(&host);
  }
  void TearDown() override {
    SetHost(nullptr);
    SetQuitHandler(nullptr);
    PlatformReset();
  }
  uint16_t Mouse(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, MouseRegs* out = nullptr) {
    MouseRegs r{ax, 0, cx, dx};
    MouseInterrupt(r);
    if (out) *out = r;
    return r.ax;
  }
  FakeHost host;
};

TEST_F(Input, ExtendedKeyGivesZeroThenItsScanCode) {
  KeyboardPush(0, 72);
  KeyboardPush('a', 30);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code is due
  EXPECT_FALSE(KeyboardEmpty());
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(KeyboardEmpty());
}

TEST_F(Input, BufferHoldsFifteenKeysAndDropsTheRest) {
  for (int i = 0; i < 20; ++i) KeyboardPush(static_cast<uint8_t>('a' + i), 0);
  std::string got;
  while (!KeyboardEmpty()) got += static_cast<char>(ReadKey());
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST_F(Input, QuietPollsBecomeIdleAndBlockInTheHost) {
  int polls = 0;
  while (host.waits == 0 && polls < 100) {
    KeyPressed();
    ++polls;
  }
  EXPECT_EQ(host.waits, 1);
  EXPECT_GT(polls, 3);  // a loop's several tests in one pass all see the same state first
  EXPECT_LT(polls, 30);
  EXPECT_EQ(host.log, "PW");  // the changed page is shown before blocking
}

TEST_F(Input, DrawingOrInputBetweenPollsIsNotIdle) {
  struct Case {
    const char* what;
    std::function<void(int)> between;
  } cases[] = {
      {"draws", [](int i) { EgaWriteByte(0, static_cast<uint8_t>(i)); }},
      {"mouse moves", [](int i) { MouseDriverMotion(i % 2, 0); }},
  };
  for (const Case& c : cases) {
    PlatformReset();
    host.waits = 0;
    MouseRegs r;
    for (int i = 0; i < 1000; ++i) {
      c.between(i);
      Mouse(3, 0, 0, &r);
    }
    EXPECT_EQ(host.waits, 0) << c.what;
  }
}

// The wait for a button to come up reads no keys: a key that arrives meanwhile must not keep it
// from blocking, and the release that ends it still comes through.
TEST_F(Input, ButtonHeldWhileAKeyWaitsStillBlocks) {
  MouseDriverButtons(1);
  KeyboardPush('4', 5);
  MouseRegs r;
  int polls = 0;
  host.on_wait = [&] { MouseDriverButtons(0); };
  do {
    Mouse(3, 0, 0, &r);
    ++polls;
  } while ((r.bx & 1) && polls < 1000);
  EXPECT_EQ(host.waits, 1);
  EXPECT_LT(polls, 30);
  EXPECT_EQ(r.bx, 0);
  EXPECT_EQ(ReadKey(), '4');  // the key is still there for the loop that reads keys
}

TEST_F(Input, ReadKeyWithNothingWaitingBlocksAtOnce) {
  host.on_wait = [] { KeyboardPush(13, 28); };
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(host.pumps, 0);
}

TEST_F(Input, PageIsPresentedOnlyWhenItChanged) {
  auto idle = [&] {
    int before = host.waits;
    for (int i = 0; i < 100 && host.waits == before; ++i) KeyPressed();
  };
  idle();
  idle();  // nothing drawn since
  EgaWriteByte(5, 1);
  idle();
  EXPECT_EQ(host.log, "PWWPW");
}

TEST_F(Input, DelayShowsWhatWasDrawnFirst) {
  HostPresentNow();
  host.log.clear();
  EgaWriteByte(5, 1);
  Delay(50);
  Delay(50);
  EXPECT_EQ(host.log, "PSS");
}

int g_quit_calls = 0;
void QuitHandler() {
  ++g_quit_calls;
  Halt(0);
}

TEST_F(Input, ClosingTheWindowRunsTheQuitHandlerAtTheNextPoll) {
  g_quit_calls = 0;
  SetQuitHandler(QuitHandler);
  host.on_wait = [] { HostRequestQuit(); };
  EXPECT_THROW(ReadKey(), ProgramHalt);
  EXPECT_EQ(g_quit_calls, 1);

  // Without a handler the program still ends.
  SetQuitHandler(nullptr);
  HostRequestQuit();
  try {
    KeyPressed();
    ADD_FAILURE() << "did not end";
  } catch (const ProgramHalt& h) {
    EXPECT_EQ(h.code, 0);
  }
}

TEST_F(Input, MouseResetFindsTheDriverOnlyWhenInstalled) {
  MouseRegs r;
  Mouse(0, 0, 0, &r);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  MouseDriverInstall(false);
  EXPECT_EQ(Mouse(0), 0);  // no driver: AX comes back as it went in
  EXPECT_EQ(Mouse(0x1234), 0x1234);
}

TEST_F(Input, MousePositionsStayInsideTheRange) {
  Mouse(7, 0, 624);
  Mouse(8, 334, 0);  // given the wrong way round: the driver orders them
  struct Case {
    const char* how;
    int x, y, want_x, want_y;
  } cases[] = {
      {"move", 100, 200, 100, 200}, {"move", 700, 400, 624, 334}, {"move", -5, -9, 0, 0},
      {"set", 639, 349, 624, 334},  {"set", -1, 10, 0, 10},  // CX = FFFFh is -1
      {"set", 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    uint64_t serial = MouseDriverSetSerial();
    if (std::string(c.how) == "move") {
      MouseDriverMotion(c.x, c.y);
      EXPECT_EQ(MouseDriverSetSerial(), serial);
    } else {
      Mouse(4, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
      EXPECT_EQ(MouseDriverSetSerial(), serial + 1);  // the window warps its cursor
    }
    MouseRegs r;
    Mouse(3, 0, 0, &r);
    EXPECT_EQ(static_cast<int16_t>(r.cx), c.want_x) << c.how << " " << c.x;
    EXPECT_EQ(static_cast<int16_t>(r.dx), c.want_y) << c.how << " " << c.y;
  }
  // A range set later pulls the position in.
  Mouse(7, 0, 10);
  EXPECT_EQ(MouseDriverX(), 1);
  MouseDriverMotion(500, 5);
  EXPECT_EQ(MouseDriverX(), 10);
}

TEST_F(Input, MouseButtonsAsBits) {
  MouseRegs r;
  for (uint16_t b : {1, 2, 3, 0}) {
    MouseDriverButtons(b);
    Mouse(3, 0, 0, &r);
    EXPECT_EQ(r.bx, b);
  }
  MouseDriverButtons(0xFF);
  Mouse(3, 0, 0, &r);
  EXPECT_EQ(r.bx, 3);  // two buttons only
}

}  // namespace
