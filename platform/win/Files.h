// File removal with the Win32 name. The name goes through the path rule first, so it is matched on disk without
// regard to case like every other name the game opens.
#pragma once
#include "platform/win/WinTypes.h"

// Removes one file (never a folder); FALSE when it does not exist or cannot be removed.
BOOL DeleteFile(LPCSTR name);
