// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Seeding the play folder with the bundled pictures, the same on every system.
#include "hosts/sdl/play_folder.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <system_error>

#include "platform/files.hpp"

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

// The whole file, no larger than any picture: false when it cannot be read to its end.
bool ReadBundled(const fs::path& from, std::string& bytes) {
  constexpr uintmax_t MaxBytes = 1 << 20;
  std::error_code ec;
  uintmax_t size = fs::file_size(from, ec);
  if (ec || size > MaxBytes) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  std::ifstream in(from, std::ios::binary);
  return in.read(bytes.data(), static_cast<std::streamsize>(size)) && in.peek() == EOF;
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

SeedResult SeedPlayFolder(const fs::path& bundled) {
  SeedResult result;
  std::error_code ec;
  std::set<std::string> present;  // names folded to lower case, as the game matches them
  bool pictures = false;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = Folded(Utf8FromPath(it->path().filename()));
    pictures = pictures || IsPictureName(name);
    present.insert(name);
  }
  const std::string folder = Utf8FromPath(fs::current_path(ec));
  if (ec) {
    result.Problems.push_back("cannot read the folder " + folder);
    return result;
  }
  if (pictures && present.count(Folded(SeededMark))) return result;

  std::vector<fs::path> offered;
  for (fs::directory_iterator it(bundled, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsPictureName(Folded(Utf8FromPath(it->path().filename()))) && it->is_regular_file(ec)) {
      offered.push_back(it->path());
    }
  }
  std::sort(offered.begin(), offered.end());
  for (const fs::path& from : offered) {
    const std::string name = Utf8FromPath(from.filename());
    if (present.count(Folded(name))) continue;
    std::string bytes;
    NewFile put = ReadBundled(from, bytes) ? WriteNewFile(name, bytes) : NewFile::Failed;
    if (put == NewFile::Written) result.Copied.push_back(name);
    // Exists: another start put it there meanwhile, which is as good.
    if (put == NewFile::Failed) {
      result.Problems.push_back("could not copy " + name + " into " + folder);
    }
  }
  // An empty file: that it is there is all it says. Written only once every picture is.
  if (result.Problems.empty() && WriteNewFile(SeededMark, "") == NewFile::Failed) {
    result.Problems.push_back("could not mark " + folder + " as filled");
  }
  return result;
}
