// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The tab's record of the game in play: a line that names the record and the length of what
// follows, a line of the cursor, the mark and the two views, then the puzzle as MIRAKO.SAV holds
// it. A record cut short, grown or edited is refused as a whole.
#include "hosts/web/tab_record.hpp"

#include <emscripten.h>

#include <cstdlib>

#include "frame/frame.hpp"
#include "frame/wait.hpp"
#include "platform/graphics.hpp"
#include "platform/host.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"
#include "puzzle/play.hpp"

namespace {
constexpr std::string_view Magic = "MIRAKO-FLIK 1 ";

// The next number of a line of numbers separated by one blank (a minus sign allowed, at most five
// digits); false at anything else.
bool NextNumber(std::string_view& line, int& value) {
  size_t i = !line.empty() && line[0] == '-' ? 1 : 0, digits = i;
  value = 0;
  while (i < line.size() && i - digits < 5 && line[i] >= '0' && line[i] <= '9')
    value = value * 10 + (line[i++] - '0');
  if (i == digits || (i < line.size() && line[i] != ' ')) return false;
  if (digits) value = -value;
  line.remove_prefix(i < line.size() ? i + 1 : i);
  return true;
}

bool OnGrid(int col, int row, const SavedPuzzle& p) {
  return col >= 0 && col < p.GridCols && row >= 0 && row < p.GridRows;
}
}  // namespace

std::string TabRecordText(const TabGame& game) {
  std::string puzzle = SavedPuzzleText(game.Puzzle);
  std::string text(Magic);
  text += std::to_string(puzzle.size()) + "\n";
  for (int v : {int{game.CursorCol}, int{game.CursorRow}, int{game.FirstCol}, int{game.FirstRow},
                game.Solved ? 1 : 0}) {
    text += std::to_string(v) + " ";
  }
  text += game.WholePicture ? "1\n" : "0\n";
  return text + puzzle;
}

bool ParseTabRecord(std::string_view text, TabGame& game) {
  game = TabGame{};
  if (text.substr(0, Magic.size()) != Magic) return false;
  text.remove_prefix(Magic.size());
  size_t eol = text.find('\n');
  if (eol == std::string_view::npos) return false;
  std::string_view length = text.substr(0, eol);
  int n = 0;
  if (!NextNumber(length, n) || !length.empty()) return false;
  text.remove_prefix(eol + 1);
  eol = text.find('\n');
  if (eol == std::string_view::npos) return false;
  std::string_view state = text.substr(0, eol), puzzle = text.substr(eol + 1);
  if (n < 0 || puzzle.size() != static_cast<size_t>(n)) return false;  // not read back whole
  int v[6];
  for (int& x : v) {
    if (!NextNumber(state, x)) return false;
  }
  if (!state.empty() || v[4] < 0 || v[4] > 1 || v[5] < 0 || v[5] > 1) return false;
  SavedPuzzle& p = game.Puzzle;
  if (ParseSavedPuzzle(puzzle, p) != SaveFault::None) return false;
  bool level = false;
  for (const LevelGrid& l : Levels) level |= l.Cols == p.GridCols && l.Rows == p.GridRows;
  if (!level || !OnGrid(v[0], v[1], p)) return false;
  if (!(v[2] == -1 && v[3] == -1) && !OnGrid(v[2], v[3], p)) return false;
  game.CursorCol = static_cast<int16_t>(v[0]);
  game.CursorRow = static_cast<int16_t>(v[1]);
  game.FirstCol = static_cast<int16_t>(v[2]);
  game.FirstRow = static_cast<int16_t>(v[3]);
  game.Solved = v[4] == 1;
  game.WholePicture = v[5] == 1;
  // Solved is said only of a board whose every piece is home.
  for (int s = 1; game.Solved && s <= p.PieceCount; ++s) {
    if (p.Numbers[s] != s) return false;
  }
  return true;
}

bool CurrentTabGame(TabGame& game) {
  if (Game.BoardEmpty || !Game.PuzzleReady || Game.PieceCount < 1 || Game.PieceCount > MaxPieces)
    return false;
  game = TabGame{};
  PuzzleInPlay(game.Puzzle);
  game.CursorCol = Game.CursorCol;
  game.CursorRow = Game.CursorRow;
  if (Play.SelectCount == 1) {
    game.FirstCol = Play.FirstCol;
    game.FirstRow = Play.FirstRow;
  }
  // With a board, only TAB shows page 0 while the program waits.
  game.WholePicture = GetVisualPage() == 0;
  return true;
}

bool ResumeTabGame(const TabGame& game) {
  if (!BuildSavedPuzzle(game.Puzzle)) return false;
  // The frame from cell (0, 0) to the cursor, the mark on the first selected cell.
  PutImage(0, 0, Game.Board[SlotOf(0, 0)].Image, CopyPut);
  Game.CursorCol = game.CursorCol;
  Game.CursorRow = game.CursorRow;
  Play.SelectCount = 0;
  Play.FirstCol = Play.FirstRow = -1;
  if (game.FirstCol >= 0) {
    Play.SelectCount = 1;
    Play.FirstCol = game.FirstCol;
    Play.FirstRow = game.FirstRow;
    DrawCursorFrame(game.FirstCol, game.FirstRow);
  }
  DrawCursorFrame(Game.CursorCol, Game.CursorRow);
  Play.Parked = false;
  ParkPointerAtCursor();
  HostSetSolved(game.Solved);
  if (game.WholePicture) {  // as TAB leaves it
    SetVisualPage(0);
    WaitKeyOrClick();
    SetVisualPage(1);
    ParkPointerAtCursor();
    DrawCursorFrame(Game.CursorCol, Game.CursorRow);
  }
  return true;
}

// clang-format off
EM_JS(void, WebKeepTab, (const char* text, int n), {
  Module.mirakoHost.keepTab(n ? UTF8ToString(text, n) : "");
});
EM_JS(char*, WebTabRecord, (), {
  var t = Module.mirakoHost.tabRecord();
  if (!t) return 0;
  var n = lengthBytesUTF8(t) + 1, p = _malloc(n);
  stringToUTF8(t, p, n);
  return p;
});
EM_ASYNC_JS(void, WebWaitFolder, (), { await Module.mirakoHost.folderReady; });
// clang-format on

void KeepTabGame(bool solved) {
  // Never a record's text: the first idle point writes (or drops) the tab's record, so one that
  // was refused or whose picture is gone does not stay.
  static std::string kept = "-";
  TabGame game;
  std::string text;
  if (CurrentTabGame(game)) {
    game.Solved = solved;
    text = TabRecordText(game);
  }
  if (text == kept) return;
  kept = text;
  WebKeepTab(text.data(), static_cast<int>(text.size()));
}

namespace {
TabGame g_recorded;
bool ResumeRecorded() { return ResumeTabGame(g_recorded); }
}  // namespace

bool TakeTabRecord() {
  char* text = WebTabRecord();
  if (!text) return false;
  bool ok = ParseTabRecord(text, g_recorded);
  std::free(text);
  if (ok) WebWaitFolder();  // the picture is in the folder once the store has been read
  return ok;
}

void RunRecordedGame() { ResumeMirako(ResumeRecorded); }
