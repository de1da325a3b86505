// File access the crash report needs while the process is dying: plain descriptors and fixed buffers, no
// allocation, so it can run inside the signal handler.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// The program's own file (absolute); false when it does not fit.
bool ProgramPath(char* path, size_t size);

// Creates the file anew for writing; -1 on failure.
int CrashFileCreate(const char* path);
bool CrashFileWrite(int file, const char* text, size_t length);
bool CrashFileWrite(int file, const char* text);
// Adds the text at the end of the file (made when missing) and closes it again: a log line that needs no memory.
bool CrashFileAppend(const char* path, const char* text, size_t length);
// Opens the file (made when missing, emptied when asked) for writes that always land at its end; -1 on failure.
// Each CrashFileWrite goes straight to the system, so what was written survives a crash of the process.
int CrashFileOpenAppend(const char* path, bool empty);
// Closes without waiting for the disk.
void CrashFileRelease(int file);
// The open file no longer has a name (it was deleted, or its folder was).
bool CrashFileUnlinked(int file);
// Flushes to the disk (the report must survive what comes next) and closes; false when the data did not all reach
// the disk (a full disk shows here).
bool CrashFileClose(int file);
void CrashFileRemove(const char* path);
// Makes the folder and those above it (private to the user); true when it exists afterwards.
bool CrashFolderCreate(const char* path);

// The last size-1 bytes of a file, terminated; returns the length read (0 when the file cannot be read).
size_t CrashFileReadTail(const char* path, char* text, size_t size);

// The file's last-write time in local time as a DOS date (high word) and time (low word); false when the file
// cannot be read. Times before 1980 give 1980-01-01 00:00.
bool FileDosDateTime(const char* path, uint32_t* dosDateTime);

}  // namespace platform
