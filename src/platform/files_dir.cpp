// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Directory search, path expansion, path splitting and attribute query.
//
// The current directory is the root of drive C: "*.*" expands to "C:\*.*", and a search or query
// naming any other directory or drive finds nothing, so nothing outside the current directory is
// ever listed. Host names are shown as the 8.3 names a DOS search returns (dos_names.hpp).
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
// Printable ASCII, the usual case, is the same in both.
bool PrintableAscii(std::string_view host) {
  return std::all_of(host.begin(), host.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string HostToCp437(std::string_view host, bool& lossy) {
  lossy = false;
  if (PrintableAscii(host)) return std::string(host);
  std::string out;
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

// a to z, and code page 437's lower-case letters with an upper-case form in the code page.
char UpperOf(char c) {
  static const auto upper = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    constexpr uint8_t Lower[] = {0x81, 0x82, 0x84, 0x86, 0x87, 0x91, 0x94, 0xA4};
    constexpr uint8_t Upper[] = {0x9A, 0x90, 0x8E, 0x8F, 0x80, 0x92, 0x99, 0xA5};
    for (size_t k = 0; k < sizeof Lower; ++k) t[Lower[k]] = static_cast<char>(Upper[k]);
    return t;
  }();
  return upper[static_cast<unsigned char>(c)];
}

bool BadDosChar(char c) {
  static const auto bad = [] {
    std::array<bool, 256> t{};
    for (unsigned char b : std::string_view(" \"*+,/:;<=>?[\\]|")) t[b] = true;
    return t;
  }();
  return bad[static_cast<unsigned char>(c)];
}

// The upper-case name when it already fits 8.3, else empty.
std::string PlainDosName(std::string_view name) {
  if (name.empty() || name.front() == '.') return {};
  size_t dot = name.find('.');
  if (dot != std::string_view::npos &&
      (name.find('.', dot + 1) != std::string_view::npos || dot + 1 == name.size()))
    return {};
  size_t base = dot == std::string_view::npos ? name.size() : dot;
  size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
  if (base > 8 || ext > 3) return {};
  for (char c : name)
    if (BadDosChar(c)) return {};
  return DosUpper(name);
}

// Up to max characters of a part of a name as an alias takes them: dots and blanks left out,
// characters DOS does not take as "_", upper case.
std::string AliasPart(std::string_view s, size_t max) {
  std::string out;
  for (char c : s) {
    if (out.size() == max) break;
    if (c == '.' || c == ' ') continue;
    out += BadDosChar(c) ? Stand : UpperOf(c);
  }
  return out;
}

// Five characters of a hash of the whole host name (64-bit FNV-1a), in digits and letters. The
// aliases are stored in saved puzzles: this never changes.
std::string NameHash(std::string_view host) {
  uint64_t h = 14695981039346656037ull;
  for (char c : host) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h ^= h >> 32;
  constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char out[5];
  for (int k = 4; k >= 0; --k) {
    out[k] = Digits[h % 36];
    h /= 36;
  }
  return std::string(out, 5);
}

// The alias of a host name: the first two characters of its name part, a tilde, the hash, and
// the first three characters of its extension ("MY~K3F9Q.PCX"). It depends on this name alone,
// so adding, removing or renaming other files never changes what an alias stands for.
std::string HashedAlias(std::string_view host, std::string_view cp437) {
  size_t dot = cp437.find_last_of('.');
  bool hasExt = dot != std::string_view::npos && dot > 0 && cp437.find_first_not_of('.') < dot;
  std::string base = AliasPart(hasExt ? cp437.substr(0, dot) : cp437, 2);
  std::string ext = hasExt ? AliasPart(cp437.substr(dot + 1), 3) : "";
  if (base.empty()) base = std::string(1, Stand);
  std::string name = base + "~" + NameHash(host);
  if (!ext.empty()) name += "." + ext;
  return name;
}

// The DOS name of a host name on its own: upper case when it fits 8.3, else its alias.
std::string DosNameOf(const std::string& host, bool& plain) {
  bool lossy = false;
  std::string converted;
  std::string_view cp = host;
  if (!PrintableAscii(host)) {
    converted = HostToCp437(host, lossy);
    cp = converted;
  }
  std::string name = lossy ? std::string{} : PlainDosName(cp);
  plain = !name.empty();
  return plain ? name : HashedAlias(host, cp);
}

// One read of the current directory: each entry with the name it is listed by, and which entry
// each listed name opens.
constexpr int32_t Ambiguous = -1;
struct FolderEntry {
  std::string host, name;
};
struct Folder {
  std::vector<FolderEntry> entries;                 // in the order the system gave
  std::unordered_map<std::string, int32_t> byName;  // DOS name -> entry, or Ambiguous
  // Upper-case host name -> entry, or Ambiguous; made when first needed.
  mutable std::unordered_map<std::string, int32_t> byHost;
};

std::shared_ptr<const Folder> g_folder;  // the last read, which names are resolved against
size_t g_folderReads = 0;

std::string AsciiUpper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::shared_ptr<const Folder> ReadFolder() {
  ++g_folderReads;
  auto folder = std::make_shared<Folder>();
  std::vector<std::string> names;
  OsListDirectory(names);
  std::vector<FolderEntry>& entries = folder->entries;
  entries.resize(names.size());
  folder->byName.reserve(names.size());
  std::vector<uint32_t> crowded;  // entries that came to a name another entry has too
  for (size_t k = 0; k < names.size(); ++k) {
    FolderEntry& e = entries[k];
    e.host = std::move(names[k]);
    bool plain;
    e.name = DosNameOf(e.host, plain);
    auto [it, fresh] = folder->byName.emplace(e.name, static_cast<int32_t>(k));
    if (!fresh) {
      if (it->second != Ambiguous) crowded.push_back(static_cast<uint32_t>(it->second));
      it->second = Ambiguous;
      crowded.push_back(static_cast<uint32_t>(k));
    }
  }
  // Names that differ only in case, or a rare hash collision: the entry spelt exactly as the
  // name keeps it, the others are listed by their hashed alias. A name left to several entries
  // opens none of them, rather than a guess.
  for (uint32_t k : crowded)
    if (entries[k].host == entries[k].name)
      folder->byName[entries[k].name] = static_cast<int32_t>(k);
  for (uint32_t k : crowded) {
    FolderEntry& e = entries[k];
    if (e.host == e.name) continue;
    bool lossy;
    e.name = HashedAlias(e.host, HostToCp437(e.host, lossy));
    auto [it, fresh] = folder->byName.emplace(e.name, static_cast<int32_t>(k));
    if (!fresh && it->second != static_cast<int32_t>(k)) it->second = Ambiguous;
  }
  return folder;
}

// The entry a name opens in a folder: by its DOS name, else by its host name in any case.
// Ambiguous, or -2 when there is none.
int32_t Lookup(const Folder& folder, std::string_view dosName) {
  auto it = folder.byName.find(DosUpper(dosName));
  if (it != folder.byName.end()) return it->second;
  if (folder.byHost.empty() && !folder.entries.empty()) {
    folder.byHost.reserve(folder.entries.size());
    for (size_t k = 0; k < folder.entries.size(); ++k) {
      auto [h, fresh] =
          folder.byHost.emplace(AsciiUpper(folder.entries[k].host), static_cast<int32_t>(k));
      if (!fresh) h->second = Ambiguous;
    }
  }
  auto h = folder.byHost.find(AsciiUpper(dosName));
  return h == folder.byHost.end() ? -2 : h->second;
}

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

// A search in progress: the matching entries as a heap on their names, so that taking them in
// name order costs only as many steps as are taken (the picture menu takes at most 256 of a
// folder that may hold thousands).
struct Search {
  std::shared_ptr<const Folder> folder;
  std::vector<uint32_t> heap;
  std::string last;  // the name taken last: a name left to several entries is listed once
  bool started = false;
  uint32_t taken = 0;  // the entry returned last
  uint8_t want = 0;
};

struct Later {
  const std::vector<FolderEntry>* entries;
  bool operator()(uint32_t a, uint32_t b) const {
    const FolderEntry &x = (*entries)[a], &y = (*entries)[b];
    return x.name != y.name ? x.name > y.name : x.host > y.host;
  }
};
}  // namespace

std::string DosUpper(std::string_view cp437) {
  std::string u(cp437);
  for (char& c : u) c = UpperOf(c);
  return u;
}

std::vector<DosEntry> ReadDosDirectory() {
  std::vector<DosEntry> out;
  SearchRec rec;
  for (int16_t s = FindFirst("*.*", faAnyFile, rec); s == 0; s = FindNext(rec)) {
    const Search& search = *static_cast<const Search*>(rec.Entries);
    out.push_back({rec.Name, search.folder->entries[search.taken].host, rec.Attr, rec.Size});
  }
  FindClose(rec);
  return out;
}

size_t FolderReads() { return g_folderReads; }

void ForgetFolder() { g_folder.reset(); }

std::string ResolveDosName(std::string_view dosName) {
  if (!IsPlainFileName(dosName)) return {};
  // An entry spelt exactly so wins (the program's own MIRAKO.SAV, a host name given as is).
  std::string exact(dosName);
  if (OsStat(exact, false).Kind != OsKind::Missing) return exact;
  // The folder read last answers while it can: a name it does not know, or whose entry has
  // gone, reads the folder again. A name listed a moment ago opens without a read.
  bool fresh = !g_folder;
  if (fresh) g_folder = ReadFolder();
  for (;;) {
    int32_t k = Lookup(*g_folder, dosName);
    if (k >= 0) {
      const std::string& host = g_folder->entries[static_cast<size_t>(k)].host;
      if (fresh || OsStat(host, false).Kind != OsKind::Missing) return host;
    }
    if (fresh) return {};
    g_folder = ReadFolder();
    fresh = true;
  }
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
  bool everything = fcb.find_first_not_of('?') == std::string::npos;  // "*.*"
  auto* search = new Search;
  // A search sees the folder as it is now; names opened after it resolve against this read.
  g_folder = ReadFolder();
  search->folder = g_folder;
  search->want = attr;
  const std::vector<FolderEntry>& entries = g_folder->entries;
  for (size_t k = 0; k < entries.size(); ++k) {
    // Hidden entries only when asked for (the attribute comes from the name alone).
    if (entries[k].host.front() == '.' && !(attr & faHidden)) continue;
    if (everything || Matches(fcb, entries[k].name))
      search->heap.push_back(static_cast<uint32_t>(k));
  }
  std::make_heap(search->heap.begin(), search->heap.end(), Later{&entries});
  rec.Entries = search;
  return FindNext(rec);
}

int16_t FindNext(SearchRec& rec) {
  auto* search = static_cast<Search*>(rec.Entries);
  if (!search) return DosNoMoreFiles;
  const std::vector<FolderEntry>& entries = search->folder->entries;
  while (!search->heap.empty()) {
    std::pop_heap(search->heap.begin(), search->heap.end(), Later{&entries});
    uint32_t k = search->heap.back();
    const FolderEntry& e = entries[k];
    search->heap.pop_back();
    if (search->started && e.name == search->last) continue;
    search->started = true;
    search->last = e.name;
    // System and directory entries only when asked for, as DOS does; there is no label. Only
    // the entries taken are looked at.
    uint32_t size;
    uint8_t attr = AttrOf(e.host, size);
    if ((attr & (faSysFile | faDirectory) & ~search->want) != 0) continue;
    rec.Name = e.name;
    rec.Attr = attr;
    rec.Size = size;
    ++rec.Next;
    search->taken = k;
    return 0;
  }
  FindClose(rec);
  return DosNoMoreFiles;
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

std::string NumberedDosName(const std::string& name, int n) {
  if (n <= 1) return name;
  size_t dot = name.rfind('.');
  std::string stem = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
  std::string digits = std::to_string(n);
  return stem.substr(0, 8 - std::min<size_t>(8, digits.size())) + digits + ext;
}

bool IsDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (std::string_view d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (base == d) return true;
  if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
  std::string_view port = std::string_view(base).substr(3);
  // Digits 1-9 and the superscripts the system also takes for port numbers.
  return (port.size() == 1 && port[0] >= '1' && port[0] <= '9') || port == "\u00B9" ||
         port == "\u00B2" || port == "\u00B3";
}
