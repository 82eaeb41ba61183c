// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Saving and loading through whole games in the script runner, in folders of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/frame.hpp"
#include "menus/menubar.hpp"
#include "pictures/picture.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/memory.hpp"
#include "pointer/pointer.hpp"
#include "puzzle/board.hpp"
#include "savefile/savefile.hpp"
#include "support/game_fixtures.hpp"
#include "support/menu_stage.hpp"
#include "support/picture_fixtures.hpp"
#include "support/save_fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// Built once on first use and kept for the whole program, so the picture written to disk and the
// one the boards are compared with are the same indices.
const PictureIndices& Colourful() {
  static const PictureIndices p = ColourfulPicture();
  return p;
}

const std::string& NoPuzzleLine() {
  static const std::string s = Cp437("Det finns inte något sparat pussel.");
  return s;
}
// The leading space is part of the expected text. Enter() is the same sentence without it, and the
// two cannot stand in for each other where a message is expected with its exact padding.
const std::string& NoPuzzleEnter() {
  static const std::string s = Cp437(" Tryck på ENTER för att fortsätta.");
  return s;
}
const std::string& Enter() {
  static const std::string s = Cp437("Tryck på ENTER för att fortsätta.");
  return s;
}

class SaveGame : public TempDirTest {
 protected:
  // The base class goes first, so that BILD.PCX lands in the folder it sets up. BILD is then the
  // only picture there, and a test that wants another one chosen removes it first.
  void SetUp() override {
    TempDirTest::SetUp();
    WritePcxPicture("BILD", Colourful());
  }
};

// Looks in the current folder only, for the "$$$" that marks the half-written save MIRAKO.SAV.$$$.
bool NoTemporaryLeft() {
  for (const auto& e : fs::directory_iterator(".")) {
    if (e.path().filename().string().find("$$$") != std::string::npos) return false;
  }
  return true;
}

}  // namespace

// Plays a level, saves and quits, then loads in a second run and compares the numbers, the pixels
// and the flags. The globals keep their values after a run ends, which is how the test reads the
// board, and the next run overwrites them.
TEST_F(SaveGame, SavedAndLoadedAgainEveryLevelShowsTheSameBoard) {
  struct Case {
    int level;
    size_t lines;
    std::vector<std::string> header;
  };
  // Levels count from 1 here, as the player types them. The file has six header lines and then one
  // number per slot, so 40 pieces give 46 lines and 800 give 806. The header strings are rows,
  // columns, cell width and cell height, in that order.
  const Case cases[] = {{1, 46, {"5", "8", "80", "70"}}, {4, 806, {"25", "32", "20", "14"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ScriptResult saved = RunGame(
        TitleToLevel(c.level) + "snap saved.png 1\n" + SaveFromPlay + QuitFromMenu, KeysOnly());
    ASSERT_EQ(saved.ExitStatus, 0) << saved.Error;
    // Copied now, because the loading run below replaces the board these come from. Element 0 is
    // slot 1, so slot 1's number stands on line index 6.
    std::vector<int16_t> numbers = BoardNumbers();
    std::vector<std::string> lines = SaveFileLines();
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], "BILD");
    EXPECT_EQ(lines[1], "PCX");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6), c.header);
    for (size_t s = 0; s < numbers.size(); ++s) ASSERT_EQ(lines[6 + s], std::to_string(numbers[s]));

    // A fresh start: no picture chosen, the puzzle comes from the file alone.
    ScriptResult loaded =
        RunGame("key ENTER\nkey F3\ntype 5\nkey ENTER\nsnap loaded.png\n", KeysOnly());
    ASSERT_EQ(loaded.ExitStatus, 3) << loaded.Error;  // still playing when the script ran out
    EXPECT_EQ(BoardNumbers(), numbers);
    EXPECT_FALSE(Game.BoardEmpty);
    EXPECT_TRUE(Game.PictureLoaded && Game.PuzzleReady && Game.GameLoaded);
    EXPECT_EQ(Game.CursorCol, 0);
    EXPECT_EQ(Game.CursorRow, 0);
    EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));
    const ScriptSnap* before = SnapNamed(saved, "saved.png");
    const ScriptSnap* after = SnapNamed(loaded, "loaded.png");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->ShownPage, 1);
    EXPECT_TRUE(SameIndices(*before, *after));  // the same pieces and the frame at cell (0, 0)

    // One line end after the last number, as an editor may leave it, reads the same.
    WriteFileBytes("MIRAKO.SAV", ReadFileBytes("MIRAKO.SAV") + "\r\n");
    ASSERT_EQ(RunGame("key ENTER\nkey F3\ntype 5\nkey ENTER\n", KeysOnly()).ExitStatus, 3);
    EXPECT_FALSE(Game.BoardEmpty);
    EXPECT_EQ(BoardNumbers(), numbers);
  }
}

namespace {
// Rebuilds from the globals what a save of the current board should hold, so that SavedPuzzleText
// can give the expected file. Call it before another run changes the board. Slots count from 1,
// and Numbers[0] is not filled in here.
SavedPuzzle PuzzleInPlay() {
  SavedPuzzle p;
  p.PictureName = Picture.PictureName;
  p.PictureKind = Picture.PictureKind;
  p.GridRows = Game.GridRows;
  p.GridCols = Game.GridCols;
  p.CellWidth = Game.CellWidth;
  p.CellHeight = Game.CellHeight;
  p.PieceCount = Game.PieceCount;
  for (int s = 1; s <= Game.PieceCount; ++s) p.Numbers[s] = Game.Board[s].Number;
  return p;
}

// Whether a snap's cell shows the picture cell of piece number (the frame's border left out).
bool SnapCellShows(const ScriptSnap& snap, int col, int row, int number) {
  int w = Game.CellWidth, h = Game.CellHeight;
  // Finds the piece's home cell in the picture. With 8 columns, number 10 gives column 1 and row
  // 1, so an 80 by 70 cell is compared with the picture from x 80, y 70.
  int hc = (number - 1) % Game.GridCols, hr = (number - 1) / Game.GridCols;
  // The cursor frame is three pixels wide on each side, so an 80 by 70 cell is compared over x 3
  // to 76 and y 3 to 66. This lets a framed cell pass as well as an unframed one.
  for (int y = 3; y < h - 3; ++y)
    for (int x = 3; x < w - 3; ++x)
      if (snap.Index(col * w + x, row * h + y) != Colourful()[(hr * h + y) * 640 + hc * w + x])
        return false;
  return true;
}
}  // namespace

// The second save is of a smaller cell size and a longer list than the first, so the whole file is
// compared, not only its header. SaveFromPlay leaves the menu open, which is why F3 can follow it
// without ESC.
TEST_F(SaveGame, SavingTwiceKeepsOnlyTheSecond) {
  ScriptResult r = RunGame(
      TitleToLevel(1) + SaveFromPlay + "key F3\ntype 2\nkey ENTER\n" + SaveFromPlay, KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  // Shows that level 2 really started. Otherwise the file could match a board that was still the
  // first one.
  ASSERT_EQ(Game.GridCols, 10);
  EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), SavedPuzzleText(PuzzleInPlay()));
  // Six header lines and 70 pieces.
  EXPECT_EQ(SaveFileLines().size(), 76u);
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(SaveGame, NothingToSaveShowsTheMessageAndTouchesNoFile) {
  // At start-up, and with a picture chosen but no level yet.
  for (const char* road : {"key ENTER\n", "key ENTER\nkey F2\nkey ENTER\n"}) {
    SCOPED_TRACE(road);
    // Written afresh for each road. It is not a complete puzzle, so a save that wrote anything
    // would change these bytes.
    WriteFileBytes("MIRAKO.SAV", "GAMMAL\r\nPCX");
    ScriptResult r = RunGame(std::string(road) + "snap before.png\nkey F3\ntype 6\nkey ENTER\n" +
                                 "snap message.png\nkey ENTER\nsnap after.png\n",
                             KeysOnly());
    ASSERT_EQ(r.ExitStatus, 3) << r.Error;
    EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), "GAMMAL\r\nPCX");
    EXPECT_TRUE(NoTemporaryLeft());
    const ScriptSnap *before = SnapNamed(r, "before.png"), *after = SnapNamed(r, "after.png");
    ASSERT_TRUE(before && after);
    EXPECT_TRUE(SameIndices(*before, *after));
    // The menu's panel was gone before the message came: outside the box all is as before.
    const ScriptSnap* message = SnapNamed(r, "message.png");
    ASSERT_TRUE(message);
    // Differences are counted and checked once, so a wrong screen gives one failure instead of up
    // to 208,682, the number of pixels outside the box. The box's limits are inclusive: x 153 to
    // 485 and y 150 to 195.
    int outside = 0;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x)
        if (!(x >= 153 && x <= 485 && y >= 150 && y <= 195))
          outside += message->Index(x, y) != before->Index(x, y);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(MessageShown(*message, Cp437("Det finns inte något pussel att spara."),
                             Cp437("  Tryck på ENTER för att fortsätta.")));
  }
}

TEST_F(SaveGame, LoadingWithoutAFileLeavesTheBoardPlayable) {
  // What an interrupted save leaves behind is no saved puzzle.
  WriteFileBytes("MIRAKO.SAV.$$$", SavedPuzzleText([] {
                   // A complete puzzle with each piece at home, so its contents give no reason to
                   // refuse it. If the loader took this file, LoadFailed would be false and the
                   // board would come up solved.
                   SavedPuzzle p;
                   p.PictureName = "BILD";
                   p.PictureKind = "PCX";
                   p.GridRows = 5, p.GridCols = 8, p.CellWidth = 80, p.CellHeight = 70;
                   p.PieceCount = 40;
                   for (int s = 1; s <= 40; ++s) p.Numbers[s] = static_cast<int16_t>(s);
                   return p;
                 }()));
  ScriptResult r = RunGame(TitleToLevel(1) + "snap board.png 1\n" + LoadFromPlay +
                               "snap message.png\nkey ENTER\nkey ESC\nsnap back.png\n" +
                               "key ENTER\nkey RIGHT\nkey ENTER\n",
                           KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_TRUE(Game.LoadFailed);
  EXPECT_FALSE(Game.BoardEmpty);
  const ScriptSnap *board = SnapNamed(r, "board.png"), *back = SnapNamed(r, "back.png");
  ASSERT_TRUE(board && back);
  // The message and the menu have both gone without a trace before the swap is made.
  EXPECT_TRUE(SameIndices(*board, *back));
  // The swap after the message went through: slots 1 and 2 hold each other's earlier pieces.
  EXPECT_TRUE(SnapCellShows(*board, 0, 0, Game.Board[2].Number));
  EXPECT_TRUE(SnapCellShows(*board, 1, 0, Game.Board[1].Number));
  EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));
  const ScriptSnap* message = SnapNamed(r, "message.png");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->ShownPage, 1);
  EXPECT_TRUE(MessageShown(*message, NoPuzzleLine(), NoPuzzleEnter()));
}

// Each case spoils a good file in one way. The load must then give the same message, with the
// picture name, the dealt board and the screen unchanged.
TEST_F(SaveGame, ARefusedFileLeavesTheGameAsItWas) {
  SavedPuzzle good;
  good.PictureName = "BILD";
  good.PictureKind = "PCX";
  good.GridRows = 5, good.GridCols = 8, good.CellWidth = 80, good.CellHeight = 70;
  good.PieceCount = 40;
  // Slot 1 holds piece 40 and slot 40 holds piece 1. The order matters to the replacements below:
  // the first line reading 40 is slot 1's, and 39 follows it in slot 2, so turning 40 into 39
  // makes a duplicate.
  for (int s = 1; s <= 40; ++s) good.Numbers[s] = static_cast<int16_t>(41 - s);
  const std::string text = SavedPuzzleText(good);
  // Changes only the first occurrence, on a copy of the text. The searched string must be present,
  // since std::string::replace throws when find returns npos. The line ends around the numbers
  // keep "5" from matching inside a longer number such as 35.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // A full 800-piece puzzle that is well formed by itself, so the one number appended in the
  // 801-slot case is all that is wrong with it.
  SavedPuzzle big = good;
  big.GridRows = 25, big.GridCols = 32, big.CellWidth = 20, big.CellHeight = 14;
  big.PieceCount = 800;
  for (int s = 1; s <= 800; ++s) big.Numbers[s] = static_cast<int16_t>(s);

  // The picture does exist in the subfolder, so that case is refused for the path in the name and
  // not because a file is missing.
  fs::create_directory("SUB");
  fs::copy_file("BILD.PCX", "SUB/BILD.PCX");
  // 65576 is 65536 + 40, so a reader that cut it to 16 bits would get the 40 that belongs there
  // and accept the file. Eight cells of width 81 make 648, more than the picture's 640. The
  // missing slot comes from cutting the text at its last line end.
  const std::pair<const char*, std::string> cases[] = {
      {"a word for the rows", replaced("\r\n5\r\n", "\r\nfem\r\n")},
      {"a number beyond 16 bits", replaced("\r\n40\r\n", "\r\n65576\r\n")},
      {"801 slots", SavedPuzzleText(big) + "\r\n1"},
      {"a slot missing", text.substr(0, text.rfind("\r\n"))},
      {"piece 0", replaced("\r\n40\r\n", "\r\n0\r\n")},
      {"a piece twice", replaced("\r\n40\r\n", "\r\n39\r\n")},
      {"cells that do not tile", replaced("\r\n80\r\n", "\r\n81\r\n")},
      {"another kind", replaced("PCX", "GIF")},
      {"a picture in another folder", replaced("BILD", "SUB/BILD")},
      {"nothing at all", ""},
      {"far too long", text + std::string(70000, ' ')},
  };
  // The runner's clock starts alike every run, so the same road deals the same board.
  ASSERT_EQ(RunGame(TitleToLevel(1), KeysOnly()).ExitStatus, 3);
  const std::vector<int16_t> dealt = BoardNumbers();
  for (const auto& [what, file] : cases) {
    SCOPED_TRACE(what);
    WriteFileBytes("MIRAKO.SAV", file);
    ScriptResult r = RunGame(
        TitleToLevel(1) + LoadFromPlay + "snap message.png\nkey ENTER\nkey ESC\n", KeysOnly());
    ASSERT_EQ(r.ExitStatus, 3) << r.Error;
    EXPECT_TRUE(Game.LoadFailed);
    EXPECT_FALSE(Game.BoardEmpty);
    // Compare the test of a missing picture below, where the file's values do replace the game's.
    // A refused file must not get that far.
    EXPECT_EQ(Picture.PictureName, "BILD");
    EXPECT_EQ(BoardNumbers(), dealt);
    EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));  // back in play, the board whole on screen
    EXPECT_TRUE(MessageShown(*SnapNamed(r, "message.png"),
                             Cp437("MIRAKO.SAV är inte ett sparat pussel."), Enter()));
  }
}

// Here the file itself is good and only its picture is gone, so the failure comes after the saved
// values have been taken over. The game is left with numbers but no board, and must not go back to
// play.
TEST_F(SaveGame, ASavedPuzzleWhosePictureIsGoneKeepsTheMenuUntilAPictureIsChosen) {
  ASSERT_EQ(RunGame(TitleToLevel(1) + SaveFromPlay + QuitFromMenu, KeysOnly()).ExitStatus, 0);
  std::vector<int16_t> numbers = BoardNumbers();
  fs::remove("BILD.PCX");
  WritePcxPicture("ANNAN", DitheredPicture());

  const std::string load = "key ENTER\nkey F3\ntype 5\nkey ENTER\nsnap message.png\nkey ENTER\n";
  ScriptResult r = RunGame(load, KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_TRUE(Game.BoardEmpty);
  EXPECT_FALSE(Game.PictureLoaded);
  EXPECT_TRUE(Game.LoadFailed);
  EXPECT_EQ(Picture.PictureName, "BILD");  // the file's values stay, with no board
  // The numbers are in place although BoardEmpty is true, so they alone do not tell whether there
  // is a board to play.
  EXPECT_EQ(BoardNumbers(), numbers);
  const ScriptSnap* message = SnapNamed(r, "message.png");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->ShownPage, 1);
  EXPECT_TRUE(MessageShown(*message, "    Bilden BILD finns ej!", Enter()));

  // ESC and a level do nothing until a picture is chosen; then a level starts a game.
  r = RunGame(load + "key ESC\nkey F3\ntype 1\nkey ENTER\nkey ESC\nsnap stuck.png\n" +
                  "key F2\nkey ENTER\nkey F3\ntype 1\nkey ENTER\n",
              KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  const ScriptSnap* stuck = SnapNamed(r, "stuck.png");
  ASSERT_TRUE(stuck);
  // The bar's strip is 640 by 13 pixels, 8320 in all, and more than 4160 of them must be white.
  // The rest leaves room for the bar's text.
  EXPECT_GT(CountSnap(*stuck, 0, 0, 639, 12, 15), 640 * 13 / 2);  // the bar is still up
  EXPECT_EQ(Picture.PictureName, "ANNAN");
  EXPECT_FALSE(Game.BoardEmpty);
  EXPECT_EQ(Game.PieceCount, 40);
}

TEST_F(SaveGame, ASavedAliasOpensItsOwnPictureOrNone) {
  const std::string load = "key ENTER\nkey F3\ntype 5\nkey ENTER\nsnap loaded.png\n";
  // With BILD gone, the long-named file is the only picture, so TitleToLevel starts on it.
  fs::remove("BILD.PCX");
  WriteTestFile("MyHolidayB.pcx", PcxBytes(Colourful()));
  ASSERT_EQ(RunGame(TitleToLevel(1) + SaveFromPlay + QuitFromMenu, KeysOnly()).ExitStatus, 0);
  std::vector<int16_t> numbers = BoardNumbers();
  // The exact alias matters, because a saved puzzle finds its picture again through it. If aliases
  // were derived in another way, files saved earlier would no longer match.
  ASSERT_EQ(SaveFileLines()[0], "MY~T8FYG");
  // Another picture of the same prefix, listed before it: the puzzle still comes back on its own.
  WriteTestFile("MyHolidayA.pcx", PcxBytes(DitheredPicture()));
  ScriptResult r = RunGame(load, KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_FALSE(Game.LoadFailed);
  EXPECT_EQ(BoardNumbers(), numbers);
  EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));

  // Two names whose aliases collide: the saved alias opens neither, with the missing-picture
  // message, rather than the wrong one.
  fs::remove("MyHolidayA.pcx");
  fs::remove("MyHolidayB.pcx");
  WriteTestFile("Holiday 8145.pcx", PcxBytes(Colourful()));
  ASSERT_EQ(RunGame(TitleToLevel(1) + SaveFromPlay + QuitFromMenu, KeysOnly()).ExitStatus, 0);
  // Saved while only one of the two names exists. The second file arrives afterwards and makes the
  // alias ambiguous, so the same saved puzzle that had one match now has two.
  ASSERT_EQ(SaveFileLines()[0], "HO~SGGOO");
  WriteTestFile("Holiday 8868.pcx", PcxBytes(DitheredPicture()));
  // In this run loaded.png shows the message instead of a board, and the extra ENTER closes it.
  r = RunGame(load + "key ENTER\n", KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_TRUE(Game.LoadFailed);
  EXPECT_FALSE(Game.PictureLoaded);
  const ScriptSnap* message = SnapNamed(r, "loaded.png");
  ASSERT_TRUE(message);
  EXPECT_TRUE(MessageShown(*message, "    Bilden HO~SGGOO finns ej!", Enter()));
}

// A level 1 puzzle is on disk and a level 2 game tries to save over it. The two differ from the
// header on, so even a partly replaced file would fail the comparison.
TEST_F(SaveGame, AFailedSaveKeepsTheOldFileByteForByte) {
  ASSERT_EQ(RunGame(TitleToLevel(1) + SaveFromPlay + QuitFromMenu, KeysOnly()).ExitStatus, 0);
  const std::string old = ReadFileBytes("MIRAKO.SAV");
  struct Case {
    const char* what;
    FileFaults fault;
    bool readOnly;
  };
  // In the fault values, the first flag stops the file from being created, the number limits how
  // much can be written, with -1 for no limit, and the third item makes the rename fail. The level
  // 2 file runs to almost 300 characters, so a limit of 100 is reached among the piece numbers.
  const Case cases[] = {
      {"cannot create", {true, -1, false, false}, false},
      {"disk full at once", {false, 0, false, false}, false},
      {"disk full midway", {false, 100, false, false}, false},
      {"cannot rename", {false, -1, true, false}, false},
      {"read-only file", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readOnly)
      fs::permissions("MIRAKO.SAV",
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    FileFaults fault = c.fault;
    ScriptResult r = RunEntry(
        [fault] {
          FileFault = fault;
          RunMirako();
        },
        TitleToLevel(2) + SaveFromPlay + "snap message.png\nkey ENTER\nkey ESC\n", KeysOnly());
    // Done after every case, before any ASSERT can leave the loop, so that a read-only file is not
    // left for the next case or for the folder's removal. Where the file was already writable this
    // changes nothing.
    fs::permissions("MIRAKO.SAV", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(r.ExitStatus, 3) << r.Error;
    EXPECT_EQ(ReadFileBytes("MIRAKO.SAV"), old);
    EXPECT_TRUE(NoTemporaryLeft());
    EXPECT_EQ(Game.GridCols, 10);
    EXPECT_FALSE(Game.BoardEmpty);
    EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));  // the game goes on
    EXPECT_TRUE(MessageShown(*SnapNamed(r, "message.png"), "Pusslet kunde inte sparas.", Enter()));
  }
}

TEST_F(SaveGame, LoadingPutsTheSavedKindsPictureAndPaletteInPlace) {
  // Saved on an SCR picture with a palette of its own, loaded while a PCX picture is current.
  const uint8_t palette[16] = {0x3F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x00};
  // EGEN must be the only picture for the first run, so that TitleToLevel chooses it.
  fs::remove("BILD.PCX");
  WriteScrPicture("EGEN", Colourful(), false, palette);
  ASSERT_EQ(RunGame(TitleToLevel(1) + SaveFromPlay + QuitFromMenu, KeysOnly()).ExitStatus, 0);
  ASSERT_EQ(SaveFileLines()[1], "SCR");
  std::vector<int16_t> numbers = BoardNumbers();
  // Being listed first, ANDRA is what the second run starts its game on. The load therefore has to
  // change the name, the kind, the pixels and the palette, and none of the checks below can pass
  // by leftovers from the start.
  WritePcxPicture("ANDRA", DitheredPicture());  // listed first

  ScriptResult r = RunGame(TitleToLevel(1) + LoadFromPlay + "snap loaded.png\n", KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  EXPECT_EQ(Picture.PictureName, "EGEN");
  EXPECT_EQ(Picture.PictureKind, "SCR");
  EXPECT_EQ(BoardNumbers(), numbers);
  EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));
  const ScriptSnap* loaded = SnapNamed(r, "loaded.png");
  ASSERT_TRUE(loaded);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(loaded->Palette[i], palette[i]) << i;
}

TEST_F(SaveGame, LoadingFreesTheBoardInPlayAndLeavesNoBlockBehind) {
  ASSERT_EQ(RunGame(TitleToLevel(4) + SaveFromPlay + QuitFromMenu, KeysOnly()).ExitStatus, 0);
  // A level-1 board in play, then the 800-piece puzzle loaded over it, twice.
  ScriptResult r = RunGame(TitleToLevel(1) + LoadFromPlay + LoadFromPlay, KeysOnly());
  ASSERT_EQ(r.ExitStatus, 3) << r.Error;
  // The expected sums below are for 800 pieces, so a load that failed and left the level 1 board
  // must stop the test here.
  ASSERT_EQ(Game.PieceCount, 800);
  EXPECT_TRUE(BoardShowsItsNumbers(Colourful()));
  // Only the board's pieces and the blocks kept for the whole run are held.
  size_t blocks = 800 + (MenuBar.MenuBarSave ? 1 : 0) + (Mouse.PointerBack ? 1 : 0);
  size_t bytes = 800u * Game.PieceImageSize + (MenuBar.MenuBarSave ? MenuBar.MenuBarSaveSize : 0) +
                 (Mouse.PointerBack ? Mouse.PointerBackSize : 0);
  // Both totals are checked: the count finds a forgotten block however small, and the bytes find a
  // block held at the wrong size.
  EXPECT_EQ(BlocksInUse(), blocks);
  EXPECT_EQ(MemInUse(), bytes);
}
