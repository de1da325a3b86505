/*
 * Works from cheap to costly: empty and dot names, then length, then single bytes, with the first
 * failed test ending the check.
 */
#include "gui/ProfileName.h"

#include <cstring>

bool IsProfileFileName(const char* name) {
  if (!name || !*name || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return false;
  const size_t n = strnlen(name, PROFILE_NAME_MAX + 1);
  if (n > size_t(PROFILE_NAME_MAX)) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}
