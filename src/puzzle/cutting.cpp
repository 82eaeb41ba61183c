// Placeholder.
#include "puzzle/cutting.hpp"

void NewGame() {}
bool CutPicture() { return false; }
void ShowShuffleNotice() {}
void ShufflePieces() {}
void DrawBoard() {}
void DrawCursorFrame(int, int) {}
