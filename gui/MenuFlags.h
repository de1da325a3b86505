// Plain flags that the menu pages read and higher layers write.
#pragma once
#include "kernel/Types.h"

// Set only by the menu editor: while not 0 keys do not reach the elements; while 1 the arrow keys move the
// editor's selected element.
extern int MenuEditorMode;
// Drop the next key release: set by a key-name box that captured a key and by the front end, cleared by the scene
// task. While set, Up and Down do not move a page's focus.
extern u8 SwallowNextKeyUp;
