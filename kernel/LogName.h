// The debug log under a name of the program's choosing, for a second program that runs in the same folder as the
// first and must leave the first one's debug.log alone.
#pragma once

// A name the debug log may take: a file name of at most 63 characters, in no folder.
bool IsPlainLogName(const char* name);

// logOpen under `name` in the working folder; a name that is not plain opens "debug.log".
void logOpenAs(const char* name);
