// ReadPcx on arbitrary files. Besides the sanitizers' checks: nothing may reach page 1.
#include "fuzz_support.hpp"
#include "pictures/pcx.hpp"
#include "platform/ega.hpp"
#include "platform/files.hpp"
#include "platform/graphics.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile file("FUZZ.PCX", data, size);
  GraphReset();  // display memory cleared too
  FilesReset();
  ReadPcx("FUZZ");
  if (!FuzzPlanesClearOutside(Ega.Planes, 0, 0x8000)) __builtin_trap();
  return 0;
}
