// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Seeding the play folder with the bundled pictures, the same on every system.
#include "hosts/sdl/play_folder.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

namespace {
std::string Folded(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool IsPictureName(const std::string& folded) {
  return folded.size() > 4 && (folded.ends_with(".pcx") || folded.ends_with(".scr"));
}
}  // namespace

bool EnterPlayFolder(const PlayFolder& where, std::string& why) {
  if (where.Folder.empty()) return true;
  fs::path folder = PathFromUtf8(where.Folder);
  std::error_code ec;
  fs::file_status link = fs::symlink_status(folder, ec);
  if (fs::is_symlink(link) && !fs::exists(folder, ec)) {
    why = "the picture folder " + where.Folder + " is a link to nothing";
    return false;
  }
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    why = "the picture folder " + where.Folder + " is not a folder";
    return false;
  }
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    why = "cannot make the picture folder " + where.Folder;
    return false;
  }
  fs::current_path(folder, ec);
  if (ec) {
    why = "cannot enter the picture folder " + where.Folder;
    return false;
  }
  return true;
}

SeedResult SeedPlayFolder(const fs::path& folder, const fs::path& bundled) {
  SeedResult result;
  std::error_code ec;
  std::set<std::string> present;  // names folded to lower case, as the game matches them
  bool pictures = false;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = Folded(Utf8FromPath(it->path().filename()));
    pictures = pictures || IsPictureName(name);
    present.insert(name);
  }
  if (ec) {
    result.Problems.push_back("cannot read the folder " + Utf8FromPath(folder));
    return result;
  }
  const fs::path mark = folder / SeededMark;
  if (pictures && fs::exists(mark, ec)) return result;

  std::vector<fs::path> offered;
  for (fs::directory_iterator it(bundled, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsPictureName(Folded(Utf8FromPath(it->path().filename()))) && it->is_regular_file(ec)) {
      offered.push_back(it->path());
    }
  }
  std::sort(offered.begin(), offered.end());
  for (const fs::path& from : offered) {
    const fs::path name = from.filename();
    if (present.count(Folded(Utf8FromPath(name)))) continue;
    // Under a temporary name first: an interrupted start never leaves half a picture.
    const fs::path part = folder / ("." + Utf8FromPath(name) + ".part");
    const fs::path to = folder / name;
    std::error_code copy, move;
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, copy);
    if (!copy && !fs::exists(to, ec)) fs::rename(part, to, move);
    if (copy || move) {
      result.Problems.push_back("could not copy " + Utf8FromPath(name) + " into " + Utf8FromPath(folder));
    } else {
      result.Copied.push_back(Utf8FromPath(name));
    }
    fs::remove(part, ec);
  }
  // An empty file: that it is there is all it says.
  if (result.Problems.empty() && !fs::exists(mark, ec)) std::ofstream(mark, std::ios::binary);
  return result;
}
