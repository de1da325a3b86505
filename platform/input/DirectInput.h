// The keyboard and mouse as the game reads them: immediate device states in DirectInput 8's shape, fed by SDL.
// The keyboard state is a 256-byte table indexed by DIK scan code, bit 7 set while a key is down; the mouse state
// holds the x, y and wheel movement since the last read (wheel 120 a notch) and eight button bytes. A key or button
// that went down and up again since the last read reads as down once and as up at the next read. A device bound
// to a window in the foreground mode fails its reads while that window lacks the input focus. The exclusive mouse
// is SDL's relative mouse mode (hidden, captured cursor) while acquired: in full screen always, in a window only
// while the game is played there (see CapturesPointer).
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/WinTypes.h"

typedef LONG HRESULT;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DIERR_GENERIC = HRESULT(0x80004005);
constexpr HRESULT DIERR_INVALIDPARAM = HRESULT(0x80070057);
constexpr HRESULT DIERR_NOTACQUIRED = HRESULT(0x8007000C);
constexpr HRESULT DIERR_INPUTLOST = HRESULT(0x8007001E);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = HRESULT(0x80070005);

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

constexpr DWORD DIPROP_BUFFERSIZE = 1;

struct DIMOUSESTATE2 {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[8];
};

// Devices and data formats are told apart by kind.
struct sDIGuid {
  int kind;
};
extern const sDIGuid GUID_SysKeyboard;
extern const sDIGuid GUID_SysMouse;

struct DIDATAFORMAT {
  int kind;
  DWORD stateSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;

class IDirectInputDevice8 {
 public:
  HRESULT SetDataFormat(const DIDATAFORMAT* format);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetProperty(DWORD property, DWORD value);
  HRESULT Acquire();
  HRESULT Unacquire();
  HRESULT GetDeviceState(DWORD size, void* data);
  DWORD Release();

  int kind = 0;
  const DIDATAFORMAT* format = nullptr;
  HWND window = nullptr;
  DWORD flags = 0;
  bool acquired = false;
};

class IDirectInput8 {
 public:
  HRESULT CreateDevice(const sDIGuid& guid, IDirectInputDevice8** device);
  DWORD Release();
};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, IDirectInput8** input);

// DIK scan codes the game names.
constexpr BYTE DIK_ESCAPE = 0x01;
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_GRAVE = 0x29;
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_LMENU = 0x38;
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_SYSRQ = 0xB7;
constexpr BYTE DIK_RMENU = 0xB8;
constexpr BYTE DIK_PAUSE = 0xC5;
constexpr BYTE DIK_HOME = 0xC7;
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;

union SDL_Event;
namespace platform {
// A layer over the game picture (the dialog overlay) that takes the pointer or the keyboard installs a query; for
// each button, wheel or key event it answers true, the devices keep those buttons, the wheel and the keys up.
using InputCaptureQuery = bool (*)(const SDL_Event& event, void* user);
void SetInputCapture(InputCaptureQuery query, void* user);  // null removes it
// Whether the acquired exclusive mouse holds the system pointer. In full screen (or without a window) it does; in
// a window only while that window has the focus and neither a menu page nor a dialog is shown, so the desktop
// pointer is free whenever the game is not being played.
struct sPointerCaptureFacts {
  bool acquired, windowed, focused, menuShown, dialogShown;
};
bool CapturesPointer(const sPointerCaptureFacts& facts);
// The pages that need the pointer free in a window say when they show: the game's menus and the dialog overlay.
enum ePointerPage { POINTER_PAGE_MENU, POINTER_PAGE_DIALOG, POINTER_PAGE_COUNT };
void SetPointerPageShown(ePointerPage page, bool shown);
// Whether the layer holds the system pointer now (it asked the window system for the relative mode).
bool PointerCaptured();
// The DIK scan code of an SDL scancode, 0 for a key without one.
BYTE DikFromScancode(int scancode);
// The Latin-1 character a press of the DIK key gives: the one the window system's text input delivered for its last
// press (none for a character outside Latin-1), else the US layout with or without Shift; Backspace gives 8, a key
// without a character 0.
int TranslateScanCode(int dik, bool shift);
// The character of the DIK key on a US keyboard: letters, digits, punctuation, space and the keypad digits.
int UsLayoutCharacter(int dik, bool shift);
// A key press (first press or key repeat) in the order the window system gave it, with the character its text input
// typed for it (0: none; dik 0: text with no press before it, as from an input method).
struct sTypedKey {
  int dik;
  int character;
};
constexpr int TYPED_KEYS_MAX = 64;
// Hands out the presses since the last call, oldest first, at most `max`; a burst beyond the queue's 64 is dropped.
int TakeTypedKeys(sTypedKey* out, int max);
// Moves the cursor to client coordinates of the window.
void WarpCursor(HWND window, int x, int y);
// The window's client size; false without a window.
bool ClientSize(HWND window, int* width, int* height);
}  // namespace platform
