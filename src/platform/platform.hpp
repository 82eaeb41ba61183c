// Resets every platform service to its power-on state (one process can run many games).
#pragma once
void PlatformReset();
