// The main-menu loop: runs the menu bar until a puzzle can be played.
#pragma once
void MainMenuLoop();
