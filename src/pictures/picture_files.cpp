// Placeholder.
#include "pictures/picture_files.hpp"

const uint8_t StandardEgaPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
void PlanarFromIndices(const uint8_t*, PlanarPicture&) {}
void IndicesFromPlanar(const PlanarPicture&, uint8_t*) {}
std::vector<uint8_t> EncodePcx(const PlanarPicture&) { return {}; }
std::vector<uint8_t> EncodeScrRaw(const PlanarPicture&) { return {}; }
std::vector<uint8_t> EncodeScrCompressed(const PlanarPicture&) { return {}; }
