// The one check a profile name passes before it becomes part of a path: profiles are read, saved, listed and
// deleted as "profiles\<name>.pro", and the name comes from typing, the command line or a file.
#pragma once

// Longest name whose "<name>.pro" still fits a file name on the disk.
constexpr int PROFILE_NAME_MAX = 251;

// True for a plain file name: not empty, not "." or "..", no '/', '\\', ':' or control character, at most
// PROFILE_NAME_MAX characters.
bool IsProfileFileName(const char* name);
