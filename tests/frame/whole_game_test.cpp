// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// A whole run through the start-up sequence: title, picture, level, play, quit.
#include <gtest/gtest.h>

#include "hosts/script/script_host.hpp"
#include "puzzle/board.hpp"
#include "puzzle/play.hpp"
#include "support/game_fixtures.hpp"

namespace {

// Both passes run the same keys, so a start with the mouse driver present must end exactly like
// one without it. The size check on Snaps is an ASSERT because Snaps[0] is indexed right after it.
TEST(WholeGame, FromTheTitleToTheClosingLine) {
  PictureDir dir;
  WritePcxPicture("BILD", ColourfulPicture());
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keys");
    ScriptOptions o;
    o.NoMouse = !mouse;
    ScriptResult r = RunScript(
        "key ENTER\nkey F2\nkey ENTER\nkey F3\ntype 1\nkey ENTER\nsnap board.png\n"
        "key RIGHT\nkey ENTER\nkey LEFT\nkey ENTER\n"
        "key ESC\nkey F3\ntype 7\nkey ENTER\n",
        o);
    ASSERT_EQ(r.ExitStatus, 0) << r.Error;
    EXPECT_EQ(r.HaltCode, 0);
    EXPECT_EQ(r.Output, "Tack för att du har spelat MIRAKO version 1.00.\n");
    // Zero means the game took each scripted step before it ended. A run that quit early could
    // still report status 0, but would leave a count here.
    EXPECT_EQ(r.StepsLeft, 0u);
    ASSERT_EQ(r.Snaps.size(), 1u);
    EXPECT_EQ(r.Snaps[0].ShownPage, 1);
    EXPECT_EQ(Game.PieceCount, 40);
    EXPECT_FALSE(Game.BoardEmpty);
    EXPECT_EQ(Play.SelectCount, 0);
  }
}

}  // namespace
