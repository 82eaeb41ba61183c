// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Saving the puzzle in play to MIRAKO.SAV and rebuilding it from there.
#include "savefile/savefile.hpp"

#include "menus/message.hpp"
#include "pictures/picture.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"
#include "platform/memory.hpp"
#include "puzzle/board.hpp"
#include "puzzle/cutting.hpp"

namespace {

constexpr int ScreenWidth = 640, ScreenHeight = 350;
constexpr int HeaderLines = 6;
constexpr size_t MaxTextLine = 80;  // a string read from a text file keeps this much of its line
constexpr char EofByte = 0x1A;      // a text file's data ends at the first of these
// The largest cell whose image block size still fits 16 bits (4 planes of whole bytes a row,
// plus the block's header).
constexpr long MaxCellBlock = 65535 - 16;

// Splits text into lines at CR LF, a lone CR or a lone LF. A line end after the last line adds
// no line. At most maxLines are stored; the result is the count found, capped at maxLines + 1 so
// a caller can tell "too many" without the scan running over a long file.
size_t SplitLines(std::string_view data, std::string_view* lines, size_t maxLines) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = data.size();
    if (count < maxLines) lines[count] = data.substr(pos, end - pos);
    if (++count > maxLines) return count;
    pos = end;
    if (pos < data.size() && data[pos] == '\r') ++pos;
    if (pos < data.size() && data[pos] == '\n') ++pos;
  }
  return count;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number alone on its line, blanks around it allowed, as a 16-bit signed integer.
SaveFault ParseNumber(std::string_view line, int16_t& value) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  size_t digitsFrom = i;
  long magnitude = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    if (magnitude <= 32768) magnitude = magnitude * 10 + (line[i] - '0');  // stays small
    ++i;
  }
  if (i == digitsFrom) return SaveFault::NotANumber;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i != line.size()) return SaveFault::NotANumber;
  long v = negative ? -magnitude : magnitude;
  if (v < -32768 || v > 32767) return SaveFault::OutOfRange;
  value = static_cast<int16_t>(v);
  return SaveFault::None;
}

// The message lines for every refusal. The second lines follow the program's own.
const std::string& PressEnter() {
  static const std::string s = Cp437("Tryck på ENTER för att fortsätta.");
  return s;
}

}  // namespace

SaveFault ParseSavedPuzzle(std::string_view bytes, SavedPuzzle& puzzle) {
  puzzle = SavedPuzzle{};
  if (size_t eof = bytes.find(EofByte); eof != std::string_view::npos) bytes = bytes.substr(0, eof);

  constexpr size_t MaxLines = HeaderLines + MaxPieces;
  std::string_view lines[MaxLines];
  size_t count = SplitLines(bytes, lines, MaxLines);
  if (count > MaxLines) return SaveFault::TooManySlots;
  if (count <= static_cast<size_t>(HeaderLines)) return SaveFault::TooShort;

  puzzle.PictureName = std::string(lines[0].substr(0, MaxTextLine));
  puzzle.PictureKind = std::string(lines[1].substr(0, MaxTextLine));
  // The name picks the file that is opened: only a plain name in the current directory.
  if (!IsPlainFileName(puzzle.PictureName)) return SaveFault::BadName;
  if (puzzle.PictureKind != "SCR" && puzzle.PictureKind != "PCX") return SaveFault::BadKind;

  int16_t* header[4] = {&puzzle.GridRows, &puzzle.GridCols, &puzzle.CellWidth, &puzzle.CellHeight};
  for (int i = 0; i < 4; ++i) {
    if (SaveFault f = ParseNumber(lines[2 + i], *header[i]); f != SaveFault::None) return f;
  }
  // The cutting, the drawing and the pointer's cell all assume cells that tile the screen.
  long cols = puzzle.GridCols, rows = puzzle.GridRows;
  long w = puzzle.CellWidth, h = puzzle.CellHeight;
  if (cols < 1 || rows < 1 || cols * w != ScreenWidth || rows * h != ScreenHeight ||
      cols * rows > MaxPieces || 4 * ((w + 7) / 8) * h > MaxCellBlock) {
    return SaveFault::BadGrid;
  }

  size_t slots = count - HeaderLines;
  if (slots != static_cast<size_t>(cols * rows)) return SaveFault::CountMismatch;
  puzzle.PieceCount = static_cast<int16_t>(slots);

  bool seen[MaxPieces + 1] = {};
  SaveFault outOfPlace = SaveFault::None;
  for (size_t s = 1; s <= slots; ++s) {
    int16_t& n = puzzle.Numbers[s];
    if (SaveFault f = ParseNumber(lines[HeaderLines + s - 1], n); f != SaveFault::None) return f;
    if (outOfPlace != SaveFault::None) continue;
    if (n < 1 || n > puzzle.PieceCount) {
      outOfPlace = SaveFault::BadNumber;
    } else if (seen[n]) {
      outOfPlace = SaveFault::RepeatedNumber;
    } else {
      seen[n] = true;
    }
  }
  return outOfPlace;
}

std::string SavedPuzzleText(const SavedPuzzle& puzzle) {
  std::string text;
  text.reserve(64 + 6 * static_cast<size_t>(puzzle.PieceCount > 0 ? puzzle.PieceCount : 0));
  text += puzzle.PictureName;
  text += "\r\n";
  text += puzzle.PictureKind;
  text += "\r\n";
  for (int16_t v : {puzzle.GridRows, puzzle.GridCols, puzzle.CellWidth, puzzle.CellHeight}) {
    text += std::to_string(v);
    text += "\r\n";
  }
  int count = puzzle.PieceCount > MaxPieces ? MaxPieces : puzzle.PieceCount;
  for (int s = 1; s <= count; ++s) {
    text += std::to_string(puzzle.Numbers[s]);
    if (s != count) text += "\r\n";
  }
  return text;
}

void PuzzleInPlay(SavedPuzzle& puzzle) {
  puzzle.PictureName = Picture.PictureName;
  puzzle.PictureKind = Picture.PictureKind;
  puzzle.GridRows = Game.GridRows;
  puzzle.GridCols = Game.GridCols;
  puzzle.CellWidth = Game.CellWidth;
  puzzle.CellHeight = Game.CellHeight;
  puzzle.PieceCount =
      Game.PieceCount > MaxPieces ? static_cast<int16_t>(MaxPieces) : Game.PieceCount;
  for (int s = 1; s <= puzzle.PieceCount; ++s) puzzle.Numbers[s] = Game.Board[s].Number;
}

void SavePuzzle() {
  if (Game.BoardEmpty) {
    ShowMessage(Cp437("Det finns inte något pussel att spara."),
                Cp437("  Tryck på ENTER för att fortsätta."));
    return;
  }
  SavedPuzzle puzzle;
  PuzzleInPlay(puzzle);
  // Written beside the old file and renamed over it only once complete, so a failed save
  // leaves the previous puzzle as it was.
  if (!WriteFileAtomic(SaveFileName, SavedPuzzleText(puzzle))) {
    ShowMessage(Cp437("Pusslet kunde inte sparas."), PressEnter());
  }
}

void LoadPuzzle() {
  Game.LoadFailed = false;
  SetVisualPage(1);
  SetActivePage(1);

  std::string bytes;
  FileStatus status = ReadWholeFile(SaveFileName, bytes, MaxSaveFileBytes);
  if (status == FileStatus::Missing || status == FileStatus::Failed) {
    ShowMessage(Cp437("Det finns inte något sparat pussel."),
                Cp437(" Tryck på ENTER för att fortsätta."));
    Game.LoadFailed = true;
    return;
  }
  // Every check comes before anything of the game in play is touched: a refused file leaves
  // the board on screen and playable.
  SavedPuzzle saved;
  if (status == FileStatus::TooLarge || ParseSavedPuzzle(bytes, saved) != SaveFault::None) {
    ShowMessage(Cp437("MIRAKO.SAV är inte ett sparat pussel."), PressEnter());
    Game.LoadFailed = true;
    return;
  }

  SetViewPort(0, 14, 639, 349, false);
  ClearViewPort();
  SetViewPort(0, 0, 639, 349, false);
  BuildSavedPuzzle(saved);
}

bool BuildSavedPuzzle(const SavedPuzzle& saved) {
  int16_t builtCount = Game.PieceCount;  // the blocks of the board in play, for DiscardBoard
  Picture.PictureName = saved.PictureName;
  Picture.PictureKind = saved.PictureKind;
  Game.GridRows = saved.GridRows;
  Game.GridCols = saved.GridCols;
  Game.CellWidth = saved.CellWidth;
  Game.CellHeight = saved.CellHeight;

  DiscardBoard(builtCount);
  Game.PieceCount = saved.PieceCount;
  for (int s = 1; s <= Game.PieceCount; ++s) Game.Board[s].Number = saved.Numbers[s];

  LoadCurrentPicture();
  if (Game.LoadFailed) {
    // The loader has said why and left page 0 active; the menus go on on the page that is shown.
    SetActivePage(1);
    return false;
  }

  SetVisualPage(0);
  Game.PictureLoaded = true;
  Game.PuzzleReady = true;
  Game.GameLoaded = true;
  bool noticeShown = CutPicture();
  // Each cut block goes to the one slot that holds its number: the numbers are a permutation.
  for (int s = 1; s <= Game.PieceCount; ++s) {
    int16_t n = Game.Board[s].Number;
    Game.Board[s].Image = Game.CutStore[n];
    Game.CutStore[n] = nullptr;
  }
  DrawBoard();
  Game.BoardEmpty = false;
  Game.CursorCol = 0;
  Game.CursorRow = 0;
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(14);
  DrawCursorFrame(0, 0);
  SetVisualPage(1);
  if (noticeShown) {
    SetActivePage(0);
    PutImage(185, 20, Game.NoticeSave, CopyPut);
    FreeMem(Game.NoticeSave, Game.NoticeSaveSize);
  }
  SetActivePage(1);
  return true;
}
