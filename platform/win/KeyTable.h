// The window and input layers only: how an SDL key becomes the virtual key and the keyboard scan code of a key message.
#pragma once
#include <span>

#include "platform/win/WinTypes.h"

namespace platform {
struct sKeyMapping {
  int sdlScancode;
  WORD vk;
  BYTE scan;      // PC set-1 scan code
  bool extended;  // the E0-prefixed keys (bit 24 of a key message's lParam)
};
// Null for keys the game has no virtual key for.
const sKeyMapping* FindKeyMapping(int sdlScancode);
// The whole table (the input layer derives its DIK codes from it).
std::span<const sKeyMapping> KeyMappings();
}  // namespace platform
