// Every name the game opens goes through one normaliser: '\' becomes '/', doubled separators are collapsed and
// trailing blanks trimmed; the result is then matched case-insensitively against the disk.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Pure text rule, no disk access.
std::string NormalizePath(std::string_view name);

// Normalises, then resolves each component case-insensitively against the disk (an exact match wins). A
// component that does not exist is kept as written, so the result also names files about to be created.
std::string ResolvePath(std::string_view name);

// Case-insensitive comparison of single-byte names (a-z only, as the data texts are Latin-1 bytes).
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform
