// Whole game files through the file manager, for the readers that need all bytes at once (images, videos).
#pragma once
#include <string>

// False when the file is not there; `bytes` then stays empty. Files above `limit` bytes are refused.
bool ReadGameFile(const char* name, std::string& bytes, int limit = 256 << 20);
bool GameFileExists(const char* name);
