// How the entries of the current directory appear to the program: each host entry gets the
// upper-case 8.3 name a DOS directory search would return for it. Names that do not fit 8.3 (too
// long, several dots, characters DOS does not take or code page 437 lacks) get a short alias in
// the manner of long-name systems, "HOLIDA~1.PCX", so every entry can be listed and opened again.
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
// in ascending order of their DOS names. Names are distinct.
std::vector<DosEntry> ReadDosDirectory();

// Upper case as DOS applies it to names, code page 437 letters included.
std::string DosUpper(std::string_view cp437);
