// Placeholder.
#include "puzzle/play.hpp"

#include "platform/keyboard.hpp"

PlayState Play;
void PlayLoop() {
  for (;;) ReadKey();
}
void CheckSolved() {}
void ResetPlayState() { Play = PlayState{0, -1, -1, 255}; }
