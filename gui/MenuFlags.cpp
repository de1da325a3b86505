#include "gui/MenuFlags.h"

int MenuEditorMode = 0;
u8 SwallowNextKeyUp = 0;
cMenuPage* KeyCaptureHidePage = nullptr;
u32 KeyConflictTime = 0;
u32 KeyReservedTime = 0;
cMenuControll* ActiveGameMenu = nullptr;
cMenuPage* MenuEditorPage = nullptr;
cMenuPage* EditedMenuPage = nullptr;
s32 MouseButtonState = 0;
s32 MouseButtonIndex = 0;
