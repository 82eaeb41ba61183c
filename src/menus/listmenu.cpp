// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The list menu: a highlight bar over the numbered items a caller has drawn, moved by the
// arrows, by item numbers typed in one or two digits, and by the mouse.
#include "menus/listmenu.hpp"

#include "menus/menubar.hpp"
#include "platform/graphics.hpp"
#include "platform/keyboard.hpp"
#include "pointer/pointer.hpp"

namespace {

// Key codes: an ordinary key is its character + 255, an extended key its scan code.
constexpr int16_t CodeEnter = 268;
constexpr int16_t CodeEsc = 282;
constexpr int16_t CodeDigit0 = 303;

struct ListMenu {
  int16_t Left, Right, Count;
  const std::vector<std::string>* Items;
  int16_t HighItem, HighLine, HighX;
};

int16_t LineOf(int16_t item) { return static_cast<int16_t>(13 * item + 11); }

int16_t TextXOf(const ListMenu& m, int16_t item) {
  // One-digit numbers line up with two-digit ones.
  return static_cast<int16_t>(m.Count > 9 && item < 10 ? m.Left + 23 : m.Left + 15);
}

const std::string& TextOf(const ListMenu& m, int16_t item) {
  static const std::string none;
  if (item < 1 || static_cast<size_t>(item) > m.Items->size()) return none;
  return (*m.Items)[item - 1];
}

void DrawItem(const ListMenu& m, int16_t line, int16_t x, const std::string& text, bool high) {
  SetFillStyle(SolidFill, high ? 0 : 15);
  Bar(static_cast<int16_t>(m.Left + 8), static_cast<int16_t>(line - 3),
      static_cast<int16_t>(m.Right - 8), static_cast<int16_t>(line + 9));
  SetColor(high ? 15 : 0);
  OutTextXY(x, line, text);
}

void MoveHighlight(ListMenu& m, int16_t to) {
  DrawItem(m, m.HighLine, m.HighX, TextOf(m, m.HighItem), false);
  m.HighItem = to;
  m.HighLine = LineOf(to);
  m.HighX = TextXOf(m, to);
  DrawItem(m, m.HighLine, m.HighX, TextOf(m, to), true);
}

// The item under (x, y), or 0.
int16_t ItemAt(const ListMenu& m, int16_t x, int16_t y) {
  if (x < m.Left + 8 || x > m.Right - 8 || y < 21) return 0;
  int16_t i = static_cast<int16_t>((y - 8) / 13);
  return i >= 1 && i <= m.Count ? i : 0;
}

bool InsidePanel(const ListMenu& m, int16_t x, int16_t y) {
  return x > m.Left && x < m.Right && y > 14 && y < 13 * m.Count + 28;
}

int16_t ReadKeyCode() {
  uint8_t ch = ReadKey();
  uint8_t scan = 255;
  if (ch == 0) scan = ReadKey();
  return static_cast<int16_t>(ch + scan);
}

void Hide() {
  if (Mouse.MousePresent) HidePointer(Mouse.PointerX, Mouse.PointerY);
}
void Show() {
  if (Mouse.MousePresent) ShowPointer(Mouse.PointerX, Mouse.PointerY, ArrowShape);
}

}  // namespace

void RunListMenu(int16_t left, int16_t top, int16_t right, int16_t count,
                 std::vector<std::string> items, int16_t& selection, MenuKeyPair& MenuKey) {
  ListMenu m{left,
             right,
             count,
             &items,
             selection,
             static_cast<int16_t>(top + 10),
             static_cast<int16_t>(count > 9 ? left + 23 : left + 15)};
  // A caller that starts on another item (a picture given at start) has it on its own line.
  if (selection > 1 && selection <= count) {
    m.HighLine = LineOf(selection);
    m.HighX = TextXOf(m, selection);
  }
  Hide();
  int16_t lastCode = 0;
  int16_t running = 0;
  DrawItem(m, m.HighLine, m.HighX, TextOf(m, m.HighItem), true);
  Show();

  // The entry position counts as the last hover move: a pointer resting over the list takes
  // the highlight only once it moves, so it never undoes keys pressed before that.
  int16_t hoverX = Mouse.PointerX, hoverY = Mouse.PointerY;

  do {
    if (Mouse.MousePresent) FollowPointer();

    if (Mouse.MousePresent && (Mouse.PointerX != hoverX || Mouse.PointerY != hoverY)) {
      int16_t i = ItemAt(m, Mouse.PointerX, Mouse.PointerY);
      if (i != 0) {
        selection = i;
        if (LineOf(i) != m.HighLine) {
          Hide();
          MoveHighlight(m, i);
          hoverX = Mouse.PointerX;
          hoverY = Mouse.PointerY;
          Show();
        }
      }
    }

    if (Mouse.MousePresent && MouseButtonDown(1)) {
      while (MouseButtonDown(1)) {
      }
      int16_t x = Mouse.PointerX, y = Mouse.PointerY;
      int16_t i = ItemAt(m, x, y);
      if (i != 0) {
        lastCode = CodeEnter;
        selection = i;
        Hide();
        MoveHighlight(m, i);
        Show();
      }
      if (!InsidePanel(m, x, y)) selection = 0;
      if (uint8_t title = TitleAt(x, y)) {
        selection = 0;
        MenuKey = {0, title};
      }
    }

    if (Mouse.MousePresent && MouseButtonDown(2)) {
      while (MouseButtonDown(2)) {
      }
      selection = 0;
    }

    if (KeyPressed()) {
      Hide();
      // Keys without a meaning are skipped; the next one is waited for with the pointer hidden.
      for (;;) {
        int16_t code = ReadKeyCode();
        lastCode = code;
        int16_t digit = static_cast<int16_t>(code - CodeDigit0);
        bool isDigit = digit >= 0 && digit <= 9;
        if (code == 80 || code == 72 || (isDigit && digit >= 1 && digit <= count) ||
            (isDigit && digit == 0 && running >= 10)) {
          if (code == 80) {
            if (selection == count) selection = 0;
            selection = static_cast<int16_t>(selection + 1);
          } else if (code == 72) {
            if (selection == 1) selection = static_cast<int16_t>(count + 1);
            selection = static_cast<int16_t>(selection - 1);
          } else {
            running = static_cast<int16_t>(running + digit);
            selection = running;
            if (selection > count) selection = digit;
            running = static_cast<int16_t>(running * 10);
            if (running > count) running = 0;
          }
          MoveHighlight(m, selection);
          break;
        }
        if (code == CodeEnter) break;
        if (code == CodeEsc) {
          selection = 0;
          break;
        }
        if ((code >= 59 && code <= 62) || code == 75 || code == 77) {
          selection = 0;
          MenuKey = {0, static_cast<uint8_t>(code)};
          break;
        }
      }
      Show();
    }
  } while (lastCode != CodeEnter && selection != 0);

  Hide();
}
