// Message boxes go through one hook: production shows an SDL box (stderr when there is no display); tests install
// a hook that records caption, text and flags and chooses the answer.
#pragma once
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Text and caption are the game's single-byte (Latin-1) texts; the layer converts them at the edge.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

namespace platform {
using MessageBoxHook = std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
// Installs a hook (an empty one restores the production box); returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
}  // namespace platform
