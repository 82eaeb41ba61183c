// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "hosts/sdl/put_files.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "hosts/sdl/play_folder.hpp"
#include "menus/picturemenu.hpp"
#include "platform/dos_names.hpp"
#include "platform/files.hpp"

namespace fs = std::filesystem;

namespace {
// The largest picture file the game reads: an SCR is 112 KiB and a PCX at worst twice its
// planes, so anything far over this is not one of them.
constexpr uintmax_t MaxPictureBytes = 1 << 20;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The extension after the first dot, as the picture menu splits a name.
std::string ExtensionOf(const std::string& dosName) {
  size_t dot = dosName.find('.');
  return dot == std::string::npos || dot == 0 ? std::string() : dosName.substr(dot + 1);
}

// The play folder as the picture menu will see it: read once, and kept up to date here as each
// file goes in, so a thousand files given at once are not a thousand reads of the folder.
class Folder {
 public:
  Folder() {
    ForgetFolder();
    for (const DosEntry& e : ReadDosDirectory()) {
      names_.insert(e.Name);
      taken_.insert(Upper(e.Name));
      taken_.insert(Upper(e.Host));
    }
  }

  // Taken in any case, as the game matches names, or in the other picture format: the game
  // would list both and open only one.
  bool Taken(const std::string& name) const {
    std::string upper = Upper(name), ext = ExtensionOf(upper);
    std::string twin = upper.substr(0, upper.size() - ext.size()) + (ext == "PCX" ? "SCR" : "PCX");
    return taken_.count(upper) || ((ext == "PCX" || ext == "SCR") && taken_.count(twin));
  }

  void Add(const std::string& name) {
    names_.insert(name);
    taken_.insert(Upper(name));
  }

  // The pictures the menu shows, in its order: of the first MaxListed entries in name order,
  // those of the picture extensions, up to MaxPictures.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    int entries = 0;
    for (const std::string& name : names_) {
      if (entries++ == MaxListed || static_cast<int>(shown.size()) == MaxPictures) break;
      std::string ext = ExtensionOf(name);
      if (ext == "PCX" || ext == "SCR") shown.push_back(name);
    }
    return shown;
  }

 private:
  std::set<std::string> names_;  // DOS names, in the order the directory search returns them
  std::set<std::string> taken_;  // every DOS and host name, upper case
};

// The DOS name the game lists a copied picture under: the first eight letters or digits of its
// name, upper case, and its extension.
std::string DosNameFor(const fs::path& file, const std::string& ext) {
  std::string stem;
  for (char c : Utf8FromPath(file.stem())) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_' || c == '-') stem += static_cast<char>(std::toupper(u));
    if (stem.size() == 8) break;
  }
  if (stem.empty()) stem = "PICTURE";
  return stem + ext;
}

bool LooksLikePicture(const std::string& bytes, bool pcx) {
  // A PCX starts with its maker byte 10 and a 128-byte header; an SCR with the 17 palette bytes
  // and the length of its packed planes. The game's readers judge the rest when it is chosen.
  return pcx ? bytes.size() > 128 && bytes[0] == 10 : bytes.size() > 17 + 2;
}

// Why a file did not go in: for standard error, and in Swedish for the message box.
struct Reason {
  std::string En, Sv;
};

const Reason NoFreeName = {"no free name (it and its numbered names up to 99 are taken)",
                           "inget ledigt namn (det och dess numrerade namn upp till 99 är tagna)"};

// A PCX or SCR file read as it is, to be copied in: false with why.
bool ReadPicture(const std::string& file, const std::string& ext, std::string& bytes,
                 Reason& why) {
  const fs::path from = PathFromUtf8(file);
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    why = fs::exists(from, ec) ? Reason{"not a file", "ingen fil"}
                               : Reason{"no such file", "filen finns inte"};
    return false;
  }
  uintmax_t size = fs::file_size(from, ec);
  if (ec || size > MaxPictureBytes) {
    why = ec ? Reason{"cannot read it", "filen går inte att läsa"}
             : Reason{"too large for a picture the game reads",
                      "för stor för en bild som spelet läser"};
    return false;
  }
  bytes.assign(static_cast<size_t>(size), '\0');
  std::ifstream in(from, std::ios::binary);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    why = {"cannot read it", "filen går inte att läsa"};
    return false;
  }
  if (!LooksLikePicture(bytes, ext == ".PCX")) {
    why = {std::string(ext == ".PCX" ? "not a PCX" : "not an SCR") +
               " picture (the file is cut short or damaged)",
           std::string(ext == ".PCX" ? "ingen PCX-bild" : "ingen SCR-bild") +
               " (filen är avkortad eller skadad)"};
    return false;
  }
  return true;
}
}  // namespace

std::vector<PutLine> PutFilesInPlayFolder(const std::vector<std::string>& files,
                                          PhotoConverter convert) {
  Folder folder;
  std::vector<PutLine> lines;
  std::vector<std::pair<size_t, std::string>> added;  // line, name written
  for (const std::string& file : files) {
    std::string ext = Upper(Utf8FromPath(PathFromUtf8(file).extension()));
    std::string name, bytes;
    Reason why;
    bool made = false;
    if (ext == ".PCX" || ext == ".SCR") {
      made = ReadPicture(file, ext, bytes, why);
      name = DosNameFor(PathFromUtf8(file), ext);
    } else if (!convert) {
      why = {"this build of the game converts no photos; mirako-convert does",
             "den här versionen av spelet omvandlar inga foton; det gör mirako-convert"};
    } else if (!(made = convert(file, name, bytes, why.En))) {
      // The converter's reason is the tool's own, in English; the box says what it means.
      why.Sv = why.En.find("no free name") != std::string::npos ? NoFreeName.Sv
                                                                : "ingen bild som spelet kan läsa";
    }
    FreeNameWrite put;
    if (made) {
      put = WriteUnderFreeName(name, bytes, [&](const std::string& n) { return folder.Taken(n); });
      if (put.Result == NewFile::Exists)
        why = NoFreeName;
      else if (put.Result == NewFile::Failed)
        why = {"cannot write " + put.Name + " into the picture folder",
               put.Name + " går inte att skriva i bildmappen"};
    }
    if (put.Result != NewFile::Written) {
      lines.push_back({false, file + ": " + why.En, file + ": " + why.Sv});
      continue;
    }
    const std::vector<std::string> before = folder.Shown();
    folder.Add(put.Name);
    const std::vector<std::string> after = folder.Shown();
    added.emplace_back(lines.size(), put.Name);
    lines.push_back({true, file + ": put into the picture folder as " + put.Name,
                     file + ": finns nu som " + put.Name + " i bildvalet (F2)", put.Name});
    for (const std::string& was : before) {
      if (std::find(after.begin(), after.end(), was) == after.end()) {
        lines.back().Text += "; " + was +
                             " no longer shows in the picture menu, which lists only " +
                             "the first " + std::to_string(MaxPictures) + " pictures by name";
        lines.back().Swedish += "; " + was + " syns inte längre i bildvalet, som visar bara de " +
                                std::to_string(MaxPictures) + " första bilderna efter namn";
      }
    }
  }
  const std::vector<std::string> shown = folder.Shown();
  for (const auto& [line, name] : added) {
    if (std::find(shown.begin(), shown.end(), name) == shown.end()) {
      lines[line].Text += "; the picture menu lists only the first " + std::to_string(MaxPictures) +
                          " pictures by name, and not this one";
      lines[line].Swedish += "; bildvalet visar bara de " + std::to_string(MaxPictures) +
                             " första bilderna efter namn, och inte den här";
    }
  }
  return lines;
}
