// Placeholder.
#include "menus/picturemenu.hpp"

PictureListState PictureList;
void PictureMenu(MenuKeyPair&) {}
void ScanPictures() {}
void ListDirectory(std::string&, std::string*, std::string*, int16_t& count) { count = 0; }
void ResetPictureListState() {
  PictureList.SearchPattern.clear();
  PictureList.PictureCount = 0;
}
