// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The folder the window program plays in: it lists the pictures there and saves MIRAKO.SAV
// there. Where that is differs per system (play_folder_posix.cpp, play_folder_windows.cpp); how a
// folder is seeded with the bundled pictures is shared (play_folder.cpp). Paths are UTF-8.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct PlayFolder {
  std::string Folder;   // empty: the current folder, as the caller chose it
  std::string Bundled;  // the bundled pictures to seed Folder from; empty: none
  std::string Error;    // no folder to play in: why
};

// On Linux the current folder (mirako-launch picks the player's folder). On Windows the game's
// own folder when it is a portable copy in a writable folder, else %LOCALAPPDATA%\MIRAKO.
PlayFolder ChoosePlayFolder();

// Makes the folder when it is missing and moves into it; false with why when it cannot.
bool EnterPlayFolder(const PlayFolder& where, std::string& why);

// Seeds the current folder: until a seeding has once completed (the mark file, written only once
// every bundled picture is there), copies in every bundled picture the folder lacks in any case
// of its name; after that only a folder without any picture is seeded again, so a picture the
// player removed stays removed. Each picture is written whole or not at all and never replaces a
// file; one that another start put in meanwhile counts as there. The messages say what could not
// be copied: it is tried again at the next start.
struct SeedResult {
  std::vector<std::string> Copied, Problems;
};
SeedResult SeedPlayFolder(const std::filesystem::path& bundled);

// Whether what the program writes reaches anyone: only when standard error is a terminal. A
// game opened from a file manager, dropped files or a desktop entry writes to a log or nowhere.
bool OutputIsSeen();

inline constexpr const char* SeededMark = ".mirako-seeded";

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);
