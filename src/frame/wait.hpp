// Waits for one key or one mouse click and discards it.
#pragma once
void WaitKeyOrClick();
