// Writing the front end's two records, and the path of a profile.
#pragma once
#include <string>

#include "menus/MenuRecords.h"

// "profiles\<name>.pro".
std::string ProfilePath(const char* name);
// Writes the 312 bytes of "GameSettings.dat"; false, with the log line of a failed save, when that fails.
bool SaveSettingsFile(const sGameSettings& settings);
// Writes the 648 bytes of a profile. A path that is not "profiles\<name>.pro" with a usable name is refused and
// logged as a failed save.
bool SaveProfileFile(const char* path, const sProfile& profile);
// True when a usable "profiles\<name>.pro" path names a file that opens for reading.
bool ProfileFileExists(const char* path);
