// Directory search, path expansion, path splitting and attribute query.
//
// The current directory is the root of drive C: "*.*" expands to "C:\*.*", and a search or query
// naming any other directory or drive finds nothing, so nothing outside the current directory is
// ever listed or opened. Host names are shown as the 8.3 names a DOS search returns
// (dos_names.hpp).
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/dos_names.hpp"
#include "platform/files.hpp"
#include "platform/os.hpp"

namespace {
constexpr int16_t DosFileNotFound = 2;
constexpr int16_t DosPathNotFound = 3;
constexpr int16_t DosNoMoreFiles = 18;
constexpr size_t MaxPath = 79;
constexpr char Stand = '_';  // stands for a character a DOS name cannot hold

// Unicode code point -> code page 437 byte, for bytes 80h to FFh.
const std::map<uint32_t, uint8_t>& HighTable() {
  static const std::map<uint32_t, uint8_t> table = [] {
    std::map<uint32_t, uint8_t> t;
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string u = Utf8FromCp437(std::string(1, static_cast<char>(b)));
      uint32_t cp = 0;
      auto c0 = static_cast<unsigned char>(u[0]);
      if (u.size() == 2) cp = (c0 & 0x1Fu) << 6 | (static_cast<unsigned char>(u[1]) & 0x3Fu);
      if (u.size() == 3)
        cp = (c0 & 0x0Fu) << 12 | (static_cast<unsigned char>(u[1]) & 0x3Fu) << 6 |
             (static_cast<unsigned char>(u[2]) & 0x3Fu);
      t.emplace(cp, static_cast<uint8_t>(b));
    }
    return t;
  }();
  return table;
}

// Decodes one strict UTF-8 sequence at s[i]; false for anything malformed.
bool DecodeUtf8(std::string_view s, size_t& i, uint32_t& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t len;
  uint32_t min;
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1Fu, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0Fu, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07u, min = 0x10000;
  } else {
    return false;
  }
  if (i + len > s.size()) return false;
  for (size_t k = 1; k < len; ++k) {
    auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return false;
    cp = cp << 6 | (d & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

// The host name in code page 437; lossy when a byte or character had to be replaced.
std::string HostToCp437(std::string_view host, bool& lossy) {
  std::string out;
  lossy = false;
  size_t i = 0;
  while (i < host.size()) {
    uint32_t cp;
    if (!DecodeUtf8(host, i, cp)) {
      ++i;
      out += Stand;
      lossy = true;
    } else if (cp < 0x20 || cp == 0x7F) {
      out += Stand;
      lossy = true;
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      auto it = HighTable().find(cp);
      if (it == HighTable().end()) {
        out += Stand;
        lossy = true;
      } else {
        out += static_cast<char>(it->second);
      }
    }
  }
  return out;
}

bool BadDosChar(char c) {
  return c == ' ' || std::string_view("\"*+,/:;<=>?[\\]|").find(c) != std::string_view::npos;
}

// The upper-case name when it already fits 8.3, else empty.
std::string PlainDosName(const std::string& name) {
  if (name.empty() || name.front() == '.') return {};
  size_t dot = name.find('.');
  if (dot != std::string::npos &&
      (name.find('.', dot + 1) != std::string::npos || dot + 1 == name.size()))
    return {};
  size_t base = dot == std::string::npos ? name.size() : dot;
  size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
  if (base > 8 || ext > 3) return {};
  for (char c : name)
    if (BadDosChar(c)) return {};
  return DosUpper(name);
}

std::string AliasPart(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '.' || c == ' ') continue;
    out += BadDosChar(c) ? Stand : c;
  }
  return DosUpper(out);
}

struct HostEntry {
  std::string host, cp437;
  bool lossy;
};

uint8_t AttrOf(const std::string& host, uint32_t& size) {
  size = 0;
  uint8_t attr = faArchive;
  OsInfo info = OsStat(host, true);
  if (info.Kind == OsKind::Missing) info = OsStat(host, false);
  if (info.Kind != OsKind::Missing) {
    if (info.Kind == OsKind::Directory) attr = faDirectory;
    if (info.ReadOnly) attr |= faReadOnly;
    if (info.Kind == OsKind::Regular)
      size = info.Size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.Size);
  }
  if (!host.empty() && host.front() == '.') attr |= faHidden;
  return attr;
}

// An 8.3 name in its eleven-character form, name and extension padded with blanks; a "*" fills
// the rest of its part with "?".
std::string Fcb(std::string_view name, bool pattern) {
  std::string out(11, ' ');
  size_t dot = name.find('.');
  std::string_view parts[2] = {name.substr(0, dot), dot == std::string_view::npos
                                                        ? std::string_view{}
                                                        : name.substr(dot + 1)};
  const size_t width[2] = {8, 3}, start[2] = {0, 8};
  for (int p = 0; p < 2; ++p) {
    for (size_t k = 0; k < parts[p].size() && k < width[p]; ++k) {
      if (pattern && parts[p][k] == '*') {
        for (size_t j = k; j < width[p]; ++j) out[start[p] + j] = '?';
        break;
      }
      out[start[p] + k] = parts[p][k];
    }
  }
  return out;
}

bool Matches(const std::string& fcbPattern, const std::string& name) {
  std::string f = Fcb(name, false);
  for (size_t k = 0; k < 11; ++k)
    if (fcbPattern[k] != '?' && fcbPattern[k] != f[k]) return false;
  return true;
}

// Splits off the directory part (through the last "\" or ":"); true when it names the root of
// drive C, the only directory there is.
bool SplitRoot(std::string_view path, std::string_view& file) {
  size_t cut = path.find_last_of("\\:");
  std::string_view dir =
      cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1);
  file = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::string d = DosUpper(dir);
  return d.empty() || d == "\\" || d == "C:" || d == "C:\\";
}

struct Search {
  std::vector<DosEntry> found;
};

void FillRec(SearchRec& rec, const DosEntry& e) {
  rec.Name = e.Name;
  rec.Attr = e.Attr;
  rec.Size = e.Size;
}
}  // namespace

std::string DosUpper(std::string_view cp437) {
  // Code page 437's lower-case letters with an upper-case form in the code page.
  static constexpr uint8_t Lower[] = {0x81, 0x82, 0x84, 0x86, 0x87, 0x91, 0x94, 0xA4};
  static constexpr uint8_t UpperOf[] = {0x9A, 0x90, 0x8E, 0x8F, 0x80, 0x92, 0x99, 0xA5};
  std::string u(cp437);
  for (char& c : u) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') {
      c = static_cast<char>(b - 'a' + 'A');
    } else {
      for (size_t k = 0; k < sizeof Lower; ++k)
        if (b == Lower[k]) c = static_cast<char>(UpperOf[k]);
    }
  }
  return u;
}

std::vector<DosEntry> ReadDosDirectory() {
  std::vector<std::string> names;
  OsListDirectory(names);
  std::vector<HostEntry> hosts;
  hosts.reserve(names.size());
  for (std::string& n : names) {
    HostEntry h{std::move(n), {}, false};
    h.cp437 = HostToCp437(h.host, h.lossy);
    hosts.push_back(std::move(h));
  }
  // Host byte order makes the names the same on every file system, whatever order it keeps.
  std::sort(hosts.begin(), hosts.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host < b.host; });

  std::vector<DosEntry> out(hosts.size());
  std::set<std::string> used;
  std::vector<size_t> aliased;
  // Names that fit 8.3 are taken first; an entry spelt exactly so beats one that differs in case.
  std::map<std::string, size_t> claim;
  for (size_t k = 0; k < hosts.size(); ++k) {
    std::string plain = hosts[k].lossy ? std::string{} : PlainDosName(hosts[k].cp437);
    if (plain.empty()) {
      aliased.push_back(k);
      continue;
    }
    auto it = claim.find(plain);
    if (it == claim.end()) {
      claim.emplace(plain, k);
    } else if (hosts[k].host == plain && hosts[it->second].host != plain) {
      aliased.push_back(it->second);
      it->second = k;
    } else {
      aliased.push_back(k);
    }
  }
  for (auto& [name, k] : claim) {
    out[k].Name = name;
    used.insert(name);
  }
  std::sort(aliased.begin(), aliased.end());
  std::map<std::string, size_t> nextNumber;
  for (size_t k : aliased) {
    const std::string& n = hosts[k].cp437;
    size_t dot = n.find_last_of('.');
    bool hasExt = dot != std::string::npos && dot > 0 && n.find_first_not_of('.') < dot;
    std::string base = AliasPart(hasExt ? std::string_view(n).substr(0, dot) : std::string_view(n));
    std::string ext = hasExt ? AliasPart(std::string_view(n).substr(dot + 1)).substr(0, 3) : "";
    if (base.empty()) base = std::string(1, Stand);
    // Numbers go on from the last one given to the same prefix, so a folder of many
    // IMG_2020....PCX costs one try a name, not one per earlier name. Terminates: at most
    // hosts.size() names are taken.
    size_t& next = nextNumber[base.substr(0, 6) + '.' + ext];
    if (next == 0) next = 1;
    for (size_t& number = next;; ++number) {
      std::string tail = "~" + std::to_string(number);
      std::string name = base.substr(0, 8 - std::min<size_t>(tail.size(), 7)) + tail;
      if (!ext.empty()) name += "." + ext;
      if (used.insert(name).second) {
        out[k].Name = name;
        ++number;
        break;
      }
    }
  }
  for (size_t k = 0; k < hosts.size(); ++k) {
    out[k].Host = hosts[k].host;
    out[k].Attr = AttrOf(hosts[k].host, out[k].Size);
  }
  std::sort(out.begin(), out.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.Name < b.Name; });
  return out;
}

int16_t FindFirst(std::string_view pattern, uint8_t attr, SearchRec& rec) {
  FindClose(rec);
  rec.Name.clear();
  rec.Attr = 0;
  rec.Size = 0;
  rec.Pattern = std::string(pattern);
  rec.Want = attr;
  rec.Next = 0;
  std::string_view file;
  if (!SplitRoot(pattern, file)) return DosPathNotFound;
  if (file.empty()) return DosNoMoreFiles;
  std::string fcb = Fcb(DosUpper(file), true);
  auto* search = new Search;
  // Hidden, system and directory entries only when asked for, as DOS does; there is no label.
  const uint8_t special = faHidden | faSysFile | faDirectory;
  for (DosEntry& e : ReadDosDirectory()) {
    if ((e.Attr & special & ~attr) != 0) continue;
    if (Matches(fcb, e.Name)) search->found.push_back(std::move(e));
  }
  rec.Entries = search;
  return FindNext(rec);
}

int16_t FindNext(SearchRec& rec) {
  auto* search = static_cast<Search*>(rec.Entries);
  if (!search) return DosNoMoreFiles;
  if (rec.Next >= search->found.size()) {
    FindClose(rec);
    return DosNoMoreFiles;
  }
  FillRec(rec, search->found[rec.Next++]);
  return 0;
}

void FindClose(SearchRec& rec) {
  delete static_cast<Search*>(rec.Entries);
  rec.Entries = nullptr;
}

std::string FExpand(std::string_view path) {
  std::string p = DosUpper(path);
  std::replace(p.begin(), p.end(), '/', '\\');
  std::string drive = "C:";
  if (p.size() >= 2 && p[1] == ':') {
    drive = p.substr(0, 2);
    p.erase(0, 2);
  }
  // Every drive's current directory is its root.
  std::vector<std::string> parts;
  size_t start = 0;
  bool trailing = !p.empty() && p.back() == '\\';
  while (start <= p.size()) {
    size_t end = p.find('\\', start);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = drive + "\\";
  for (size_t k = 0; k < parts.size(); ++k) {
    out += parts[k];
    if (k + 1 < parts.size() || trailing) out += '\\';
  }
  if (out.size() > MaxPath) out.resize(MaxPath);
  return out;
}

void FSplit(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
  size_t cut = path.find_last_of("\\:");
  size_t fileStart = cut == std::string_view::npos ? 0 : cut + 1;
  std::string_view file = path.substr(fileStart);
  size_t dot = file.find_last_of('.');
  dir = std::string(path.substr(0, fileStart)).substr(0, 67);
  name = std::string(file.substr(0, dot)).substr(0, 8);
  ext = dot == std::string_view::npos ? std::string{} : std::string(file.substr(dot)).substr(0, 4);
}

int16_t GetFAttr(std::string_view path, uint8_t& attr) {
  attr = 0;
  std::string_view file;
  if (!SplitRoot(path, file) || file.empty()) return DosPathNotFound;
  if (file.find_first_of("*?") != std::string_view::npos) return DosFileNotFound;
  std::string host = ResolveDosName(file);
  if (host.empty()) return DosFileNotFound;
  uint32_t size;
  attr = AttrOf(host, size);
  return 0;
}
