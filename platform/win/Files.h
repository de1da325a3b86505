// File removal, the folder search and the user name with their Win32 names. Names go through the path rule first,
// so they are matched on disk without regard to case like every other name the game opens.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
// The name of the user running the program, at most *size - 1 characters and the closing zero; *size becomes the
// length written with the zero. FALSE (and "") when no name is known or the buffer is empty.
BOOL GetUserNameA(char* buffer, DWORD* size);
// Makes one folder; FALSE when it cannot be made or already exists.
BOOL CreateDirectoryA(LPCSTR name, void* security);

namespace platform {
// The regular files of a folder whose names end in `extension` (".pro"), compared without regard to case, in
// ascending order of name without regard to case: the stand-in for a "*.pro" search. Empty when the folder is
// missing.
std::vector<std::string> FindFilesByExtension(std::string_view folder, std::string_view extension);

// A file written by replacement: the bytes go to "<path>.tmp" beside it, which is flushed to the disk and renamed over
// the old file only when every step succeeded. A crash, a kill or a full disk leaves the old file or the new one,
// whole, never a cut one. A path that is a symbolic link replaces the file it names.
struct sReplacement {
  std::FILE* temp = nullptr;
  std::string path;      // the file replaced
  std::string tempPath;  // the temporary file beside it
};
// Opens the temporary file; false (errno set) when it cannot be made.
bool BeginReplace(const std::string& path, sReplacement* out);
// Flushes, syncs, closes and renames; on any failure the temporary file goes, the old file stays, and the reason
// (the system's text) is in `error` and its number in errno. The replacement is closed either way.
bool FinishReplace(sReplacement* r, std::string* error);
// Drops the temporary file; the old file stays.
void AbortReplace(sReplacement* r);
// The whole of a small file written by replacement.
bool ReplaceFileWhole(const std::string& path, const void* bytes, size_t size, std::string* error);
}  // namespace platform
