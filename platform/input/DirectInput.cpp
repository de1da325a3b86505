#include "platform/input/DirectInput.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <utility>

#include "platform/win/KeyTable.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Text.h"

namespace {

enum { KIND_KEYBOARD = 1, KIND_MOUSE = 2 };

// DIK codes are the PC set-1 make codes with bit 7 set for the 0xE0-prefixed keys: the window layer's key table
// gives them for every key with a virtual key. Here only the keys it has no virtual key for, and Pause, whose DIK
// code is not its message scan code.
constexpr std::pair<SDL_Scancode, BYTE> OwnDikPairs[] = {
    {SDL_SCANCODE_F13, 0x64},         {SDL_SCANCODE_F14, 0x65},         {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90},   {SDL_SCANCODE_STOP, 0x95},        {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_MUTE, 0xA0},        {SDL_SCANCODE_AUDIOMUTE, 0xA0},   {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},   {SDL_SCANCODE_AUDIOSTOP, 0xA4},   {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},    {SDL_SCANCODE_AC_HOME, 0xB2},     {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_SYSREQ, 0xB7},      {SDL_SCANCODE_PAUSE, 0xC5},       {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},       {SDL_SCANCODE_AC_SEARCH, 0xE5},   {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},  {SDL_SCANCODE_AC_STOP, 0xE8},     {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},     {SDL_SCANCODE_COMPUTER, 0xEB},    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

const std::array<BYTE, SDL_NUM_SCANCODES> DikTable = [] {
  std::array<BYTE, SDL_NUM_SCANCODES> table{};
  for (const platform::sKeyMapping& key : platform::KeyMappings())
    if (key.sdlScancode >= 0 && key.sdlScancode < SDL_NUM_SCANCODES)
      table[size_t(key.sdlScancode)] = BYTE(key.scan | (key.extended ? 0x80 : 0));
  for (const auto& [scancode, dik] : OwnDikPairs) table[scancode] = dik;
  return table;
}();

// SDL button number (1 left, 2 middle, 3 right, 4.. extra) -> DirectInput button index (0 left, 1 right, 2 middle).
constexpr int ButtonIndex[9] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};

// What the devices read, gathered from SDL's events as they arrive. Keys and buttons keep their live state, the
// state the last read reported and whether the live state changed since then, so that a tap between two reads is
// still seen once, as a buffered device would report it.
struct sInputState {
  BYTE keys[256];
  BYTE keysShown[256];
  bool keysChanged[256];
  LONG dx, dy, dz;
  BYTE buttons[8];
  BYTE buttonsShown[8];
  bool buttonsChanged[8];
  Uint32 focusWindow;  // SDL id of the window with the input focus, 0 for none
  // The character the window system's text input gave for the last press of each key (0: none, or outside
  // Latin-1); only keys whose press was followed by text have `typedSeen` set.
  BYTE typed[256];
  bool typedSeen[256];
  int lastDownDik;  // -1 before the first press
  // The presses and their text in arrival order, until the next keyboard read takes them.
  platform::sTypedKey typedKeys[platform::TYPED_KEYS_MAX];
  int typedCount;
};
sInputState State;
int Users = 0;
bool OwnEventsSubsystem = false;

platform::InputCaptureQuery Capture = nullptr;
void* CaptureUser = nullptr;

// A press taken by the overlay reaches the devices as a release, so nothing stays held under a dialog.
bool Captured(const SDL_Event& e) { return Capture && Capture(e, CaptureUser); }

void QueueTyped(int dik, int character) {
  if (State.typedCount >= platform::TYPED_KEYS_MAX) return;
  State.typedKeys[State.typedCount++] = {dik, character};
}

void SetLive(BYTE* live, bool* changed, int index, bool down) {
  const BYTE value = down ? 0x80 : 0;
  if (live[index] != value) changed[index] = true;
  live[index] = value;
}

// The states a read reports: a key whose live state came back to the reported one since the last read went through
// the other state in between, and reports that one now; the next read reports the live state.
void Report(const BYTE* live, BYTE* shown, bool* changed, int count) {
  for (int i = 0; i < count; ++i) {
    shown[i] = changed[i] && shown[i] == live[i] ? BYTE(live[i] ^ 0x80) : live[i];
    changed[i] = false;
  }
}

int Watch(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int scancode = e->key.keysym.scancode;
      if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) break;
      const BYTE dik = DikTable[scancode];
      if (dik) SetLive(State.keys, State.keysChanged, dik, e->type == SDL_KEYDOWN && !Captured(*e));
      if (dik && e->type == SDL_KEYDOWN && !e->key.repeat) {
        State.typedSeen[dik] = false;
        State.lastDownDik = dik;
      }
      if (dik && e->type == SDL_KEYDOWN && !Captured(*e)) QueueTyped(dik, 0);
      break;
    }
    case SDL_TEXTINPUT:
      // The text follows the key press it belongs to; a character outside Latin-1 gives none.
      if (State.lastDownDik > 0) {
        const std::string latin = platform::Utf8ToLatin1Dropping(e->text.text);
        State.typed[State.lastDownDik] = latin.size() == 1 ? BYTE(latin[0]) : 0;
        State.typedSeen[State.lastDownDik] = true;
      }
      {
        // The text belongs to the press just queued; text with no press waiting comes on its own.
        const std::string latin = platform::Utf8ToLatin1Dropping(e->text.text);
        for (size_t i = 0; i < latin.size(); ++i) {
          platform::sTypedKey* last = State.typedCount > 0 ? &State.typedKeys[State.typedCount - 1] : nullptr;
          if (i == 0 && last && last->character == 0 && last->dik != 0 && last->dik != DIK_BACK)
            last->character = BYTE(latin[i]);
          else
            QueueTyped(0, BYTE(latin[i]));
        }
      }
      break;
    case SDL_MOUSEMOTION:
      State.dx += e->motion.xrel;
      State.dy += e->motion.yrel;
      break;
    case SDL_MOUSEWHEEL: {
      if (Captured(*e)) break;
      const LONG notches = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
      State.dz += notches * WHEEL_DELTA;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e->button.button < 9 && ButtonIndex[e->button.button] >= 0)
        SetLive(State.buttons, State.buttonsChanged, ButtonIndex[e->button.button],
                e->type == SDL_MOUSEBUTTONDOWN && !Captured(*e));
      break;
    case SDL_WINDOWEVENT:
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) State.focusWindow = e->window.windowID;
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST && State.focusWindow == e->window.windowID)
        State.focusWindow = 0;
      break;
    default:
      break;
  }
  return 0;
}

// A foreground device bound to a window works only while that window has the focus.
bool InForeground(const IDirectInputDevice8& device) {
  if (!(device.flags & DISCL_FOREGROUND)) return true;
  SDL_Window* window = platform::SdlWindowOf(device.window);
  return !window || State.focusWindow == SDL_GetWindowID(window);
}

// The acquired exclusive mouse, whose window the system pointer may be held in, and the pages shown over the game.
const IDirectInputDevice8* ExclusiveMouse = nullptr;
bool PagesShown[platform::POINTER_PAGE_COUNT] = {};

int RelativeApplied = -1;  // the relative mode last asked of SDL, -1 before the first

// SDL's relative mode follows the capture rule; it is asked for only when the rule's answer changes, as a change
// warps the pointer (and a video driver without the mode refuses every time).
void UpdateRelativeMouse() {
  platform::sPointerCaptureFacts facts{};
  if (const IDirectInputDevice8* mouse = ExclusiveMouse) {
    facts.acquired = true;
    SDL_Window* window = platform::SdlWindowOf(mouse->window);
    facts.windowed = window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    facts.focused = !window || State.focusWindow == SDL_GetWindowID(window);
  }
  facts.menuShown = PagesShown[platform::POINTER_PAGE_MENU];
  facts.dialogShown = PagesShown[platform::POINTER_PAGE_DIALOG];
  const bool wanted = platform::CapturesPointer(facts);
  if (RelativeApplied == int(wanted)) return;
  RelativeApplied = int(wanted);
  SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
}

bool Exclusive(const IDirectInputDevice8& device) {
  return device.kind == KIND_MOUSE && (device.flags & DISCL_EXCLUSIVE);
}

void Lose(IDirectInputDevice8& device) {
  device.acquired = false;
  if (ExclusiveMouse != &device) return;
  ExclusiveMouse = nullptr;
  UpdateRelativeMouse();
}

}  // namespace

const sDIGuid GUID_SysKeyboard{KIND_KEYBOARD};
const sDIGuid GUID_SysMouse{KIND_MOUSE};
const DIDATAFORMAT c_dfDIKeyboard{KIND_KEYBOARD, 256};
const DIDATAFORMAT c_dfDIMouse2{KIND_MOUSE, sizeof(DIMOUSESTATE2)};

HRESULT DirectInput8Create(HINSTANCE, DWORD version, IDirectInput8** input) {
  if (!input || version != DIRECTINPUT_VERSION) return DIERR_INVALIDPARAM;
  *input = nullptr;
  if (Users == 0) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
      if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return DIERR_GENERIC;
      OwnEventsSubsystem = true;
    }
    std::memset(&State, 0, sizeof State);
    State.lastDownDik = -1;
    RelativeApplied = -1;
    if (SDL_Window* focus = SDL_GetKeyboardFocus()) State.focusWindow = SDL_GetWindowID(focus);
    SDL_AddEventWatch(Watch, nullptr);
  }
  ++Users;
  *input = new IDirectInput8;
  return DI_OK;
}

DWORD IDirectInput8::Release() {
  if (Users > 0 && --Users == 0) {
    SDL_DelEventWatch(Watch, nullptr);
    if (OwnEventsSubsystem) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    OwnEventsSubsystem = false;
  }
  delete this;
  return 0;
}

HRESULT IDirectInput8::CreateDevice(const sDIGuid& guid, IDirectInputDevice8** device) {
  if (!device) return DIERR_INVALIDPARAM;
  *device = nullptr;
  if (guid.kind != KIND_KEYBOARD && guid.kind != KIND_MOUSE) return DIERR_INVALIDPARAM;
  *device = new IDirectInputDevice8;
  (*device)->kind = guid.kind;
  return DI_OK;
}

HRESULT IDirectInputDevice8::SetDataFormat(const DIDATAFORMAT* dataFormat) {
  if (!dataFormat || dataFormat->kind != kind || acquired) return DIERR_INVALIDPARAM;
  format = dataFormat;
  return DI_OK;
}

HRESULT IDirectInputDevice8::SetCooperativeLevel(HWND hwnd, DWORD level) {
  const bool oneMode = !(level & DISCL_EXCLUSIVE) != !(level & DISCL_NONEXCLUSIVE);
  const bool oneScope = !(level & DISCL_FOREGROUND) != !(level & DISCL_BACKGROUND);
  if (!oneMode || !oneScope || acquired) return DIERR_INVALIDPARAM;
  window = hwnd;
  flags = level;
  return DI_OK;
}

HRESULT IDirectInputDevice8::SetProperty(DWORD property, DWORD) {
  return property == DIPROP_BUFFERSIZE && !acquired ? DI_OK : DIERR_INVALIDPARAM;
}

HRESULT IDirectInputDevice8::Acquire() {
  if (!format) return DIERR_INVALIDPARAM;
  if (!InForeground(*this)) return DIERR_OTHERAPPHASPRIO;
  if (acquired) return DI_OK;
  acquired = true;
  // Movement and taps before the acquisition are not ours.
  if (kind == KIND_MOUSE) {
    State.dx = State.dy = State.dz = 0;
    std::memset(State.buttonsChanged, 0, sizeof State.buttonsChanged);
  }
  if (kind == KIND_KEYBOARD) std::memset(State.keysChanged, 0, sizeof State.keysChanged);
  if (Exclusive(*this)) {
    ExclusiveMouse = this;
    UpdateRelativeMouse();
  }
  return DI_OK;
}

HRESULT IDirectInputDevice8::Unacquire() {
  Lose(*this);
  return DI_OK;
}

HRESULT IDirectInputDevice8::GetDeviceState(DWORD size, void* data) {
  if (!data || !format || size != format->stateSize) return DIERR_INVALIDPARAM;
  if (!acquired) return DIERR_NOTACQUIRED;
  if (!InForeground(*this)) {
    Lose(*this);
    return DIERR_INPUTLOST;
  }
  if (kind == KIND_KEYBOARD) {
    Report(State.keys, State.keysShown, State.keysChanged, 256);
    std::memcpy(data, State.keysShown, sizeof State.keysShown);
    return DI_OK;
  }
  if (ExclusiveMouse == this) UpdateRelativeMouse();  // the focus may have come back since the last read
  Report(State.buttons, State.buttonsShown, State.buttonsChanged, 8);
  DIMOUSESTATE2 mouse{State.dx, State.dy, State.dz, {}};
  std::memcpy(mouse.rgbButtons, State.buttonsShown, sizeof mouse.rgbButtons);
  State.dx = State.dy = State.dz = 0;
  std::memcpy(data, &mouse, sizeof mouse);
  return DI_OK;
}

DWORD IDirectInputDevice8::Release() {
  Lose(*this);
  delete this;
  return 0;
}

namespace {
// The US layout by DIK code: unshifted and shifted character (0: none; the keypad digits give nothing with Shift).
struct sUsKey {
  BYTE dik;
  char plain, shifted;
};
constexpr sUsKey UsKeys[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},  {0x06, '5', '%'}, {0x07, '6', '^'},
    {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},  {0x0C, '-', '_'}, {0x0D, '=', '+'},
    {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'}, {0x13, 'r', 'R'},  {0x14, 't', 'T'}, {0x15, 'y', 'Y'},
    {0x16, 'u', 'U'}, {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'},  {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'},  {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},
    {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'}, {0x34, '.', '>'},  {0x35, '/', '?'}, {0x39, ' ', ' '},
    {0x47, '7', 0},   {0x48, '8', 0},   {0x49, '9', 0},   {0x4B, '4', 0},    {0x4C, '5', 0},   {0x4D, '6', 0},
    {0x4F, '1', 0},   {0x50, '2', 0},   {0x51, '3', 0},   {0x52, '0', 0},
};
}  // namespace

namespace platform {

int TranslateScanCode(int dik, bool shift) {
  if (dik <= 0 || dik > 255) return 0;
  if (dik == DIK_BACK) return 8;
  if (State.typedSeen[dik]) return State.typed[dik];
  return UsLayoutCharacter(dik, shift);
}

int TakeTypedKeys(sTypedKey* out, int max) {
  const int n = State.typedCount < max ? State.typedCount : (max > 0 ? max : 0);
  for (int i = 0; i < n; ++i) out[i] = State.typedKeys[i];
  State.typedCount = 0;
  return n;
}

int UsLayoutCharacter(int dik, bool shift) {
  for (const sUsKey& key : UsKeys)
    if (key.dik == dik) return BYTE(shift ? key.shifted : key.plain);
  return 0;
}

bool CapturesPointer(const sPointerCaptureFacts& facts) {
  if (!facts.acquired) return false;
  if (!facts.windowed) return true;
  return facts.focused && !facts.menuShown && !facts.dialogShown;
}

bool PointerCaptured() { return RelativeApplied == 1; }

void SetPointerPageShown(ePointerPage page, bool shown) {
  if (page < 0 || page >= POINTER_PAGE_COUNT || PagesShown[page] == shown) return;
  PagesShown[page] = shown;
  UpdateRelativeMouse();
}

void SetInputCapture(InputCaptureQuery query, void* user) {
  Capture = query;
  CaptureUser = user;
}

BYTE DikFromScancode(int scancode) {
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? DikTable[size_t(scancode)] : 0;
}

void WarpCursor(HWND window, int x, int y) {
  if (SDL_Window* w = SdlWindowOf(window)) SDL_WarpMouseInWindow(w, x, y);
}

bool ClientSize(HWND window, int* width, int* height) {
  SDL_Window* w = SdlWindowOf(window);
  if (!w) return false;
  SDL_GetWindowSize(w, width, height);
  return true;
}

}  // namespace platform
