// Placeholder board model.
#include "puzzle/board.hpp"

GameState Game;
void DiscardBoard(int16_t) {}
void ResetGameState() { Game = GameState{}; Game.BoardEmpty = true; }
