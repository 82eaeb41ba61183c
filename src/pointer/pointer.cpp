// Placeholder: the mouse and pointer land with the platform work.
#include "pointer/pointer.hpp"

MouseState Mouse;
const uint8_t PointerShapes[3][16][16] = {};
uint16_t MouseReset() { return 0; }
void MouseSetRange(int16_t, int16_t, int16_t, int16_t) {}
void MouseSetPos(int16_t, int16_t) {}
void MouseRead(uint16_t& b, int16_t& x, int16_t& y) { b = 0, x = 0, y = 0; }
bool MouseButtonDown(uint16_t) { return false; }
void ShowPointer(int16_t, int16_t, uint16_t) {}
void HidePointer(int16_t, int16_t) {}
void MovePointer(int16_t, int16_t, int16_t, int16_t, uint16_t) {}
void FollowPointer() {}
void InitMouse() { Mouse.MousePresent = false; }
void ResetMouseState() { Mouse = MouseState{}; }
