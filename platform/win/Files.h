// File removal with the Win32 name. The name goes through the path rule first, so it is matched on disk without
// regard to case like every other name the game opens.
#pragma once
#include "platform/win/WinTypes.h"

// Removes one file (never a folder); FALSE when it does not exist or cannot be removed.
BOOL DeleteFile(LPCSTR name);

// The process's current folder into `buffer` (size `length`, terminator included); the length written, or the size
// the buffer would need when it is too small (nothing written then), or 0 on failure.
DWORD GetCurrentDirectory(DWORD length, LPSTR buffer);
// FALSE when the folder does not exist or cannot be entered.
BOOL SetCurrentDirectory(LPCSTR name);
#define GetCurrentDirectoryA GetCurrentDirectory
#define SetCurrentDirectoryA SetCurrentDirectory
