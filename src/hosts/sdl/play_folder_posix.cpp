// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// On Linux the game plays in the folder it is started in: mirako-launch picks the player's
// folder and seeds it, and a player may start the game in any folder of pictures.
#include <unistd.h>

#include "hosts/sdl/play_folder.hpp"

PlayFolder ChoosePlayFolder() { return {}; }

bool OutputIsSeen() { return isatty(2) == 1; }
