// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// How the entries of the current directory appear to the program: each host entry gets the
// upper-case 8.3 name a DOS directory search would return for it. Names that do not fit 8.3 (too
// long, several dots, characters DOS does not take or code page 437 lacks) get a short alias made
// from that name alone, its first two characters, a tilde and a hash of the whole name
// ("MY~K3F9Q.PCX"), so every entry can be listed and opened again, and a name saved today opens
// the same file tomorrow whatever else came into the folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DosEntry {
  std::string Name;  // 8.3, upper case, code page 437
  std::string Host;  // the entry's name on the host file system
  uint8_t Attr = 0;
  uint32_t Size = 0;
};

// The entries of the current directory ("." and ".." excluded: it is the root of the drive),
// in ascending order of their DOS names. Names are distinct: entries that differ only in case
// are listed by the one spelt in upper case and the others' hashed aliases, and a name several
// entries still share is listed once (and opens none of them).
std::vector<DosEntry> ReadDosDirectory();

// Upper case as DOS applies it to names, code page 437 letters included.
std::string DosUpper(std::string_view cp437);

// The n-th name to try for a new file of this 8.3 name when it is taken: the name itself for 1,
// then the number at the end of its eight letters (HOLIDAY2.PCX ... HOLIDA99.PCX).
std::string NumberedDosName(const std::string& name, int n);

// Whether Windows takes the name (UTF-8) for a device whatever its extension: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, CLOCK$, COM1-9 and LPT1-9 (the superscript digits too), in any case, blanks
// before the dot ignored. Such a name never reaches a file there, so none is ever made.
bool IsDeviceName(std::string_view name);
