// Plain flags that the menu pages read and higher layers write.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "gui/MenuMouse.h"  // MouseButtonState, MouseButtonIndex

class cMenuPage;
class cMenuControll;

// Set only by the menu editor: while not 0 keys do not reach the elements; while 1 the arrow keys move the
// editor's selected element.
extern int MenuEditorMode;
// Drop the next key release: set by a key-name box that captured a key and by the front end, cleared by the scene
// task. While set, Up and Down do not move a page's focus.
extern u8 SwallowNextKeyUp;
// The HUD's chat line is open: the team-command pop-up ignores keys meanwhile.
extern u8 ChatInputActive;
// The page a capturing key-name box hides (the front end's cursor page); null for none.
extern cMenuPage* KeyCaptureHidePage;
// Simulated ms of the last refused binding: a key in use, or a reserved or unlisted key; the front end shows a
// warning and clears them.
extern u32 KeyConflictTime;
extern u32 KeyReservedTime;
// The minimap lattice, written by the HUD: the pan offset, cell sizes and the two view extents the map shows.
extern cVector MinimapPan;
extern float MinimapGridSpacingX;
extern float MinimapGridSpacingZ;
extern float MinimapSpanX;
extern float MinimapSpanY;
// The front end's controller, its menu editor page and the page the editor works on; null while there is none.
extern cMenuControll* ActiveGameMenu;
// The page the front-end menu shows (the editor's default page to edit).
extern cMenuPage* CurrentMenuPage;
extern cMenuPage* MenuEditorPage;
extern cMenuPage* EditedMenuPage;
