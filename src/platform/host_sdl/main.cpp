// mirako: the game in a window. It takes no arguments and reads no configuration.
#include <exception>

#include "frame/frame.hpp"
#include "platform/host_sdl/sdl_host.hpp"
#include "platform/program.hpp"

int main(int, char**) {
  int code = 0;
  {
    SdlHost sdl;
    SetHost(&sdl);
    try {
      RunMirako();
    } catch (const ProgramHalt& h) {
      code = h.code;
    }
    SetHost(nullptr);
  }
  return code;
}
