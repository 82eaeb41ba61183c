// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The help and about panels and the message box: their geometry, their keys and clicks, and the
// screen they leave behind.
#include "menus/panels.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "menus/menubar.hpp"
#include "menus/message.hpp"
#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "pointer/pointer.hpp"
#include "support/menu_stage.hpp"
#include "support/support.hpp"

namespace {

struct PanelRun {
  ScriptResult result;
  MenuKeyPair key{};
  std::string difference;  // the display after closing against before opening
  size_t leaked = 0;
};

// The panel opened over the bar, as the main-menu loop opens it (pointer shown, if any).
PanelRun RunPanel(void (*panel)(MenuKeyPair&), const std::string& script, bool mouse) {
  PanelRun run;
  run.result = RunEntry(
      [&] {
        EnterMenuStage();
        DrawMenuBar();
        DisplayBytes before = CopyDisplay();
        size_t mem = MemInUse();
        if (Mouse.MousePresent) ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);
        MenuKeyPair key{255, 59};
        panel(key);
        run.key = key;
        if (Mouse.MousePresent) HidePointer(Mouse.PointerX, Mouse.PointerY);
        run.difference = DisplayDifference(before, CopyDisplay());
        run.leaked = MemInUse() - mem;
      },
      script, MenuOptions(mouse));
  return run;
}

struct KeyCase {
  const char* script;
  uint8_t helpCh, helpScan, aboutCh, aboutScan;
};

TEST(HelpAndAbout, KeysCloseAndHandBackTheNextMenu) {
  const KeyCase cases[] = {
      {"key F1", 0, 255, 0, 59},
      {"key F4", 0, 62, 0, 255},
      {"key LEFT", 0, 62, 0, 61},
      {"key RIGHT", 0, 60, 0, 59},
      {"key F2", 0, 60, 0, 60},
      {"key F3", 0, 61, 0, 61},
      {"key ENTER", 13, 255, 13, 255},
      {"key ESC", 255, 255, 255, 255},
      // Letters, up and other F-keys change the bytes but keep the panel open.
      {"key a\nkey UP\nkey F5\nkey ENTER", 13, 63, 13, 63},
      {"key DOWN\nkey ESC", 255, 80, 255, 80},
  };
  for (bool mouse : {false, true}) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(std::string(c.script) + (mouse ? " (mouse)" : ""));
      PanelRun help = RunPanel(HelpPanel, c.script, mouse);
      ASSERT_EQ(help.result.ExitStatus, 0) << help.result.Error;
      EXPECT_EQ(help.result.StepsLeft, 0u);
      EXPECT_EQ(help.key.Ch, c.helpCh);
      EXPECT_EQ(help.key.Scan, c.helpScan);
      EXPECT_EQ(help.difference, "");
      EXPECT_EQ(help.leaked, 0u);
      PanelRun about = RunPanel(AboutPanel, c.script, mouse);
      ASSERT_EQ(about.result.ExitStatus, 0) << about.result.Error;
      EXPECT_EQ(about.key.Ch, c.aboutCh);
      EXPECT_EQ(about.key.Scan, c.aboutScan);
      EXPECT_EQ(about.difference, "");
      EXPECT_EQ(about.leaked, 0u);
    }
  }
}

TEST(HelpAndAbout, ClicksInsideWaitOutsideCloseAndTitlesWin) {
  struct ClickCase {
    void (*panel)(MenuKeyPair&);
    const char* name;
    const char* script;  // ENTER after it tells a click that did nothing
    uint8_t ch, scan;
  } cases[] = {
      {HelpPanel, "help", "click left 200 50\nkey ENTER", 13, 255},
      {HelpPanel, "help", "click left 11 15\nclick left 492 104\nkey ENTER", 13, 255},
      {HelpPanel, "help", "click left 10 50", 255, 255},
      {HelpPanel, "help", "click left 493 50", 255, 255},
      {HelpPanel, "help", "click left 200 14", 255, 255},
      {HelpPanel, "help", "click left 200 105", 255, 255},
      {HelpPanel, "help", "click left 104 5", 255, 255},
      {HelpPanel, "help", "click left 121 5", 0, 60},
      {HelpPanel, "help", "click left 407 11", 0, 61},
      {HelpPanel, "help", "click left 15 5", 0, 255},
      {HelpPanel, "help", "click right", 255, 255},
      // The button acts at the position read before the press.
      {HelpPanel, "help", "move 200 50\npress left\nmove 10 50\nrelease left\nkey ENTER", 13, 255},
      {AboutPanel, "about", "click left 165 50\nclick left 499 117\nkey ENTER", 13, 255},
      {AboutPanel, "about", "click left 164 50", 255, 255},
      {AboutPanel, "about", "click left 500 50", 255, 255},
      {AboutPanel, "about", "click left 300 118", 255, 255},
      {AboutPanel, "about", "click left 20 3", 0, 59},
      {AboutPanel, "about", "click left 495 0", 0, 255},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.script);
    PanelRun run = RunPanel(c.panel, c.script, true);
    ASSERT_EQ(run.result.ExitStatus, 0) << run.result.Error;
    EXPECT_EQ(run.result.StepsLeft, 0u);
    EXPECT_EQ(run.key.Ch, c.ch);
    EXPECT_EQ(run.key.Scan, c.scan);
    EXPECT_EQ(run.difference, "");
  }
}

// The panel's snap, and the bar under it as it was before it opened.
struct PanelPicture {
  ScriptSnap open;
  PictureIndices bar;
};

PanelPicture SnapPanel(void (*panel)(MenuKeyPair&), const char* key) {
  PanelPicture pic;
  ScriptResult r = RunEntry(
      [&] {
        EnterMenuStage();
        DrawMenuBar();
        pic.bar = PageIndices(1);
        MenuKeyPair k{255, 255};
        panel(k);
      },
      key, MenuOptions(false));
  EXPECT_EQ(r.ExitStatus, 3) << r.Error;  // still open when the script ends
  pic.open = SnapNow();
  return pic;
}

// The box is white but for its 1-pixel frame and what lies strictly inside the frame.
void ExpectBox(const PanelPicture& p, int left, int right, int bottom) {
  const ScriptSnap& s = p.open;
  int fl = left + 4, fr = right - 4, ft = 17, fb = bottom - 3;
  for (int y = 14; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      bool onFrame = ((x == fl || x == fr) && y >= ft && y <= fb) ||
                     ((y == ft || y == fb) && x >= fl && x <= fr);
      bool inside = x > fl && x < fr && y > ft && y < fb;
      if (!inside)
        ASSERT_EQ(s.Index(x, y), onFrame ? 0 : 15) << x << "," << y;
      else
        ASSERT_TRUE(s.Index(x, y) == 0 || s.Index(x, y) == 15) << x << "," << y;
    }
  }
  // Around the box the page is as it was.
  EXPECT_FALSE(SnapDiffers(s, p.bar, left - 1, 14, left - 1, bottom + 1));
  EXPECT_FALSE(SnapDiffers(s, p.bar, right + 1, 14, right + 1, bottom + 1));
  EXPECT_FALSE(SnapDiffers(s, p.bar, left, bottom + 1, right, bottom + 1));
}

// Row y of the bar is unchanged outside the open tab.
void ExpectBarOutsideTab(const PanelPicture& p, int tabX1, int tabX2) {
  EXPECT_FALSE(SnapDiffers(p.open, p.bar, 0, 0, tabX1 - 1, 13));
  EXPECT_FALSE(SnapDiffers(p.open, p.bar, tabX2 + 1, 0, 639, 13));
  EXPECT_FALSE(SnapDiffers(p.open, p.bar, tabX1, 13, tabX2, 13));
}

TEST(HelpAndAbout, HelpPanelGeometryAndItsSixLines) {
  PanelPicture p = SnapPanel(HelpPanel, "");
  ASSERT_FALSE(p.open.Indices.empty());
  EXPECT_EQ(OpenTab(p.open), 59);
  ExpectBarOutsideTab(p, 10, 105);
  ExpectBox(p, 10, 493, 105);

  const char* lines[6] = {
      "ESC = Växlar mellan huvudmeny och pussel.",
      "TAB = Växlar mellan hel bild och pusselbild.",
      "Flytta pusselbitarna med piltangenterna eller med musen,",
      "markera med ENTER eller mustangent.",
      "MIRAKO kan läsa in bilder som är sparade i EGA Paint- och",
      "PCX-format.",
  };
  int inBands = 0;
  for (int i = 0; i < 6; ++i) {
    int y = 24 + 13 * i;
    int len = static_cast<int>(Cp437(lines[i]).size());
    int last = 24 + 8 * len - 1;
    SCOPED_TRACE(lines[i]);
    EXPECT_GT(CountSnap(p.open, 24, y, 31, y + 7, 0), 0);
    EXPECT_GT(CountSnap(p.open, last - 7, y, last, y + 7, 0), 0);
    EXPECT_EQ(CountSnap(p.open, last + 1, y, 488, y + 7, 0), 0);
    inBands += CountSnap(p.open, 24, y, last, y + 7, 0);
  }
  // No black inside the frame but the six lines.
  EXPECT_EQ(CountSnap(p.open, 15, 18, 488, 101, 0), inBands);
}

TEST(HelpAndAbout, AboutPanelHasItsStrokedTitleInsideTheFrame) {
  PanelPicture p = SnapPanel(AboutPanel, "");
  ASSERT_FALSE(p.open.Indices.empty());
  EXPECT_EQ(OpenTab(p.open), 62);
  ExpectBarOutsideTab(p, 426, 500);
  ExpectBox(p, 165, 500, 118);  // the title's strokes keep inside the frame
  // "M I R A K O": large strokes in the upper part of the panel, over most of its width.
  EXPECT_GT(CountSnap(p.open, 170, 18, 495, 66, 0), 500);
  EXPECT_GT(CountSnap(p.open, 170, 18, 200, 66, 0), 0);
  EXPECT_GT(CountSnap(p.open, 440, 18, 495, 66, 0), 0);
  // "Version 1.00" in the 8 x 8 font at y 69.
  EXPECT_GT(CountSnap(p.open, 285, 69, 292, 76, 0), 0);  // V
  EXPECT_GT(CountSnap(p.open, 373, 69, 380, 76, 0), 0);  // the last 0
  EXPECT_EQ(CountSnap(p.open, 170, 77, 495, 114, 0), 0);
}

// ---- The message box -----------------------------------------------------------------------

struct MessageRun {
  ScriptResult result;
  std::string difference;
  uint16_t colourAfter = 0;
  size_t leaked = 0;
};

MessageRun RunMessage(const std::string& a, const std::string& b, const std::string& script,
                      bool mouse) {
  MessageRun run;
  run.result = RunEntry(
      [&] {
        EnterMenuStage();
        SetColor(0);
        DisplayBytes before = CopyDisplay();
        size_t mem = MemInUse();
        ShowMessage(Cp437(a), Cp437(b));
        run.colourAfter = GetColor();
        run.difference = DisplayDifference(before, CopyDisplay());
        run.leaked = MemInUse() - mem;
      },
      script, MenuOptions(mouse));
  return run;
}

TEST(MessageBox, BoxFromTheLongerLineAndRestoredAfterAKeyOrClick) {
  struct Case {
    std::string a, b;
    int x1, x2;
  } cases[] = {
      {"PCX-bilden är ej av EGA-format.", "Tryck på ENTER för att fortsätta.", 173, 465},
      {"Det finns inte något pussel att spara.", "  Tryck på ENTER för att fortsätta.", 153, 485},
      {"0123456789", "abcdefghij", 265, 373},  // equal: 8 x 10 + 28 wide
      {"abc", "abcdefghijklmnopqrst", 225, 413},
      {"", "", 305, 333},
      {std::string(76, 'x'), "", 1, 637},
      // Longer lines are cut to 76 characters: the box never leaves the screen.
      {std::string(77, 'x'), std::string(255, 'y'), 1, 637},
      {std::string(300, 'x'), "", 1, 637},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    MessageRun shown = RunMessage(c.a, c.b, "", false);
    ASSERT_EQ(shown.result.ExitStatus, 3) << shown.result.Error;  // waiting when the script ends
    const ScriptSnap s = SnapNow();
    MessageRun run = RunMessage(c.a, c.b, "key ENTER", false);
    ASSERT_EQ(run.result.ExitStatus, 0) << run.result.Error;
    EXPECT_EQ(run.difference, "");
    EXPECT_EQ(run.colourAfter, 14);
    EXPECT_EQ(run.leaked, 0u);

    int x1 = c.x1, x2 = c.x2;
    // White box rows 150 to 195 from x1 to x2, nothing around it.
    EXPECT_EQ(CountSnap(s, x1, 150, x2, 153, 15), (x2 - x1 + 1) * 4);
    EXPECT_EQ(CountSnap(s, x1, 192, x2, 195, 15), (x2 - x1 + 1) * 4);
    EXPECT_EQ(CountSnap(s, x1, 150, x1 + 3, 195, 15), 4 * 46);
    EXPECT_EQ(CountSnap(s, x2 - 3, 150, x2, 195, 15), 4 * 46);
    if (x1 > 0) {
      EXPECT_NE(CountSnap(s, x1 - 1, 150, x1 - 1, 195, 15), 46);
    }
    if (x2 < 639) {
      EXPECT_NE(CountSnap(s, x2 + 1, 150, x2 + 1, 195, 15), 46);
    }
    EXPECT_NE(CountSnap(s, x1, 149, x2, 149, 15), x2 - x1 + 1);
    EXPECT_NE(CountSnap(s, x1, 196, x2, 196, 15), x2 - x1 + 1);
    // The frame (x1 + 5, 155)-(x2 - 5, 190), three pixels wide about its line.
    for (int d = -1; d <= 1; ++d) {
      EXPECT_EQ(CountSnap(s, x1 + 5 + d, 155, x1 + 5 + d, 190, 0), 36) << d;
      EXPECT_EQ(CountSnap(s, x2 - 5 + d, 155, x2 - 5 + d, 190, 0), 36) << d;
      EXPECT_EQ(CountSnap(s, x1 + 5, 155 + d, x2 - 5, 155 + d, 0), x2 - x1 - 9) << d;
      EXPECT_EQ(CountSnap(s, x1 + 5, 190 + d, x2 - 5, 190 + d, 0), x2 - x1 - 9) << d;
    }
    // Between the frame and the lines all is white; the lines start at x1 + 15.
    EXPECT_EQ(CountSnap(s, x1 + 7, 158, x2 - 7, 162, 0), 0);
    EXPECT_EQ(CountSnap(s, x1 + 7, 158, x1 + 14, 187, 0), 0);
    EXPECT_EQ(CountSnap(s, x1 + 7, 184, x2 - 7, 187, 0), 0);
    int la = static_cast<int>(std::min<size_t>(76, Cp437(c.a).size()));
    int lb = static_cast<int>(std::min<size_t>(76, Cp437(c.b).size()));
    if (la) {
      EXPECT_GT(CountSnap(s, x1 + 15, 163, x1 + 22, 170, 0), 0);
    }
    if (lb) {
      EXPECT_GT(CountSnap(s, x1 + 15 + 8 * (lb - 1), 176, x1 + 14 + 8 * lb, 183, 0), 0);
    }
    EXPECT_EQ(CountSnap(s, x1 + 15 + 8 * la, 163, x2 - 7, 170, 0), 0);
    EXPECT_EQ(CountSnap(s, x1 + 15 + 8 * lb, 176, x2 - 7, 183, 0), 0);
  }
}

TEST(MessageBox, AClickAlsoDismissesItWithAMouse) {
  for (const char* script : {"click left", "click right", "key x"}) {
    MessageRun run = RunMessage("PCX-bilden är ej av EGA-format.",
                                "Tryck på ENTER för att fortsätta.", script, true);
    EXPECT_EQ(run.result.ExitStatus, 0) << script << ": " << run.result.Error;
    EXPECT_EQ(run.difference, "") << script;
    EXPECT_EQ(run.colourAfter, 14);
  }
}

}  // namespace
