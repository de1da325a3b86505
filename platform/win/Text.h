// Data texts are single-byte Latin-1; they become UTF-8 only here, at the edge to the system.
#pragma once
#include <string>
#include <string_view>

namespace platform {
std::string Latin1ToUtf8(std::string_view text);
// Characters outside Latin-1 become '?'.
std::string Utf8ToLatin1(std::string_view text);
// Characters outside Latin-1 are left out (typed text, where a '?' the user did not type would be wrong).
std::string Utf8ToLatin1Dropping(std::string_view text);
}  // namespace platform
