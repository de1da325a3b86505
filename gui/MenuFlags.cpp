/*
 * Defines the menu state that pages and higher layers share, zero or null at start-up, so early
 * readers find everything off and no page.
 */
#include "gui/MenuFlags.h"

int MenuEditorMode = 0;
u8 SwallowNextKeyUp = 0;
u8 ChatInputActive = 0;
cMenuPage* KeyCaptureHidePage = nullptr;
u32 KeyConflictTime = 0;
u32 KeyReservedTime = 0;
cVector MinimapPan{0, 0, 0};
float MinimapGridSpacingX = 0;
float MinimapGridSpacingZ = 0;
float MinimapSpanX = 0;
float MinimapSpanY = 0;
cMenuControll* ActiveGameMenu = nullptr;
cMenuPage* CurrentMenuPage = nullptr;
cMenuPage* MenuEditorPage = nullptr;
cMenuPage* EditedMenuPage = nullptr;
