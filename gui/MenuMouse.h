// The pointer as the player-control task publishes it every 2 ms, read by the menu elements. The task lives above
// the GUI, so the GUI defines these and the task writes them.
#pragma once

// The pointer as a fraction of the screen, 0..1 on each axis, 0.5 at the start; the HUD centres it again when it
// changes mode.
extern float MousePointerX;
extern float MousePointerY;
// The pointer on the menu plane.
extern float MenuMouseX;
extern float MenuMouseY;
// The accumulated wheel movement; elements compare it with the total they saw the frame before.
extern float MouseWheel;
// The state (0 up, 1 pressed, 2 released, 3 held) of the first of left, right, middle that is not up, and that
// button's index (0, 1, 2), which keeps its last value while all buttons are up.
extern int MouseButtonState;
extern int MouseButtonIndex;
// Counts the reads that saw a button go down. The pointer is read several times a frame and the pages only once, so
// a click that began and ended between two frames shows only here.
extern unsigned MousePressSerial;

// The button states a frame hands its pages, oldest first, into `states`; their number is returned. A press the
// reads saw since `*seen` that the frame's state no longer shows (released or up) is handed on as pressed, then
// released.
int FrameButtonStates(unsigned* seen, int states[2]);
