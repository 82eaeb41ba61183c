// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
#include "hosts/sdl/put_files.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "hosts/sdl/play_folder.hpp"
#include "menus/picturemenu.hpp"
#include "platform/dos_names.hpp"
#include "platform/files.hpp"
#include "platform/os.hpp"

namespace fs = std::filesystem;

namespace {
// The largest picture file the game reads: an SCR is 112 KiB and a PCX at worst twice its
// planes, so anything far over this is not one of them.
constexpr uintmax_t MaxPictureBytes = 1 << 20;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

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

// Taken in any case, as the game matches names.
bool Taken(const std::string& name) {
  ForgetFolder();
  return !ResolveDosName(name).empty() || OsStat(name, false).Kind != OsKind::Missing;
}

// NAME, then NAME2 to NAME99 with the number at the end of the eight letters.
std::string FreeName(const std::string& name) {
  for (int n = 1; n <= 99; ++n) {
    std::string candidate = NumberedDosName(name, n);
    if (!Taken(candidate)) return candidate;
  }
  return {};
}

bool LooksLikePicture(const std::string& bytes, bool pcx) {
  // A PCX starts with its maker byte 10 and a 128-byte header; an SCR with the 17 palette bytes
  // and the length of its packed planes. The game's readers judge the rest when it is chosen.
  return pcx ? bytes.size() > 128 && bytes[0] == 10 : bytes.size() > 17 + 2;
}

// Copies a PCX or SCR file in as it is: the name written, or empty with why.
std::string CopyPicture(const std::string& file, const std::string& ext, std::string& why) {
  const fs::path from = PathFromUtf8(file);
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    why = fs::exists(from, ec) ? "not a file" : "no such file";
    return {};
  }
  uintmax_t size = fs::file_size(from, ec);
  if (ec || size > MaxPictureBytes) {
    why = ec ? "cannot read it" : "too large for a picture the game reads";
    return {};
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  std::ifstream in(from, std::ios::binary);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    why = "cannot read it";
    return {};
  }
  if (!LooksLikePicture(bytes, ext == ".PCX")) {
    why = std::string(ext == ".PCX" ? "not a PCX" : "not an SCR") +
          " picture (the file is cut short or damaged)";
    return {};
  }
  std::string name = FreeName(DosNameFor(from, ext));
  if (name.empty()) {
    why = "no free name (it and its numbered names up to 99 are taken)";
    return {};
  }
  // Written under a temporary name and renamed once whole; the name is checked again just
  // before, so a file that appeared meanwhile is not replaced.
  const std::string part = "." + name + ".part";
  OsRemove(part, false);
  OsHandle h = OsCreateNew(part);
  bool ok = h != OsNoHandle;
  for (size_t done = 0; ok && done < bytes.size();) {
    int64_t n = OsWrite(h, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (h != OsNoHandle) ok = OsFlush(h) && OsClose(h) && ok;
  ok = ok && !Taken(name) && OsReplace(part, name);
  if (!ok) {
    OsRemove(part, false);
    why = "cannot write " + name + " into the picture folder";
    return {};
  }
  return name;
}
}  // namespace

std::vector<PutLine> PutFilesInPlayFolder(const std::vector<std::string>& files,
                                          PhotoConverter convert) {
  std::vector<PutLine> lines;
  std::vector<std::pair<size_t, std::string>> added;  // line, name written
  for (const std::string& file : files) {
    std::string ext = Upper(Utf8FromPath(PathFromUtf8(file).extension()));
    std::string name, why;
    if (ext == ".PCX" || ext == ".SCR") {
      name = CopyPicture(file, ext, why);
    } else if (!convert) {
      why = "this build of the game converts no photos; mirako-convert does";
    } else if (convert(file, why)) {
      name.swap(why);
    }
    if (name.empty()) {
      lines.push_back({false, file + ": " + why});
    } else {
      added.emplace_back(lines.size(), name);
      lines.push_back({true, file + ": put into the picture folder as " + name, name});
    }
  }
  for (const auto& [line, name] : added) {
    if (!PictureMenuLists(name)) {
      lines[line].Text += "; the picture menu lists only the first " + std::to_string(MaxPictures) +
                          " pictures by name, and not this one";
    }
  }
  return lines;
}
