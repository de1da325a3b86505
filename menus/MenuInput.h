// The front end's input step while the scene task stand-in runs the menu alone: one keyboard and one mouse reading
// per frame become key events, the menu pointer and the pointer's button state.
#pragma once

// Keys become key events; the mouse moves the menu pointer within the 800 x 600 virtual screen.
void ReadMenuInput();
