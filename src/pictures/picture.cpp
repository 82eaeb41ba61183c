// Placeholder.
#include "pictures/picture.hpp"

PictureState Picture;
void LoadScrPicture() {}
void LoadPcxPicture() {}
void LoadCurrentPicture() {}
void ResetPictureState() { Picture = PictureState{}; }
