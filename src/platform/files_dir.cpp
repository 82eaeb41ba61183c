// Directory search, path expansion, path splitting and attribute query.
#include "platform/files.hpp"

// Placeholder until the directory scan lands: no entries are found.
int16_t FindFirst(std::string_view, uint8_t, SearchRec& rec) {
  rec = SearchRec{};
  return 18;  // DOS "no more files"
}
int16_t FindNext(SearchRec&) { return 18; }
void FindClose(SearchRec&) {}
std::string FExpand(std::string_view path) { return std::string(path); }
void FSplit(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
  dir.clear();
  name = std::string(path);
  ext.clear();
}
int16_t GetFAttr(std::string_view, uint8_t& attr) {
  attr = 0;
  return 2;
}
