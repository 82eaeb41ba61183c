// The saved puzzle, MIRAKO.SAV.
#pragma once
void SavePuzzle();
void LoadPuzzle();
