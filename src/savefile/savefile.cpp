// Placeholder.
#include "savefile/savefile.hpp"

void SavePuzzle() {}
void LoadPuzzle() {}
