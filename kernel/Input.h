// The keyboard and mouse reader. It keeps the current and the previous key table and mouse state, so callers can
// tell a key just pressed from one held or just released; it posts no events itself.
#pragma once
#include "kernel/Types.h"
#include "platform/input/DirectInput.h"

// The states GetKeyState and GetMBState answer; NONE marks a device that is not read in a step.
enum eKeyState { KEY_STATE_UP = 0, KEY_STATE_PRESSED = 1, KEY_STATE_RELEASED = 2, KEY_STATE_HELD = 3, KEY_STATE_NONE = 4 };

class cInput {
 public:
  static void Init();
  static void Done();
  static void GetAll();
  static bool GetKeysTable();
  static const u8* GetKeys() { return Keys; }
  static const u8* GetPreKeys() { return PreKeys; }
  // Bit 0: down now, bit 1: down at the previous read (0 up, 1 pressed, 3 held, 2 released).
  static int GetKeyState(int key);
  static int GetMBState(int button);
  static bool GetMouseDXYZ(float* dx, float* dy, float* dz);
  static bool GetMouseXYZ(float* x, float* y, float* z);
  static bool GetMouseLimXYZ(float* x, float* y, float* z, float scale, float speed);
  static void SetCursor(HICON icon);
  static void SetCursorPos(float fx, float fy);

  static IDirectInput8* g_pDI;
  static IDirectInputDevice8* g_pKeyboard;
  static IDirectInputDevice8* g_pMouse;
  static bool isKeyboard, isMouse, isKeyData, isMouseData, NewMouseInfo;
  static u8 Keys[256];
  static u8 PreKeys[256];
  static DIMOUSESTATE2 dims2;
  static u8 mousebuttons[8];
  static HWND myHwnd;
  // Presses stay queued from read to read until a consumer takes them, so a slow frame that lets two reads pass
  // before the menu handles the first loses none. The queue keeps the newest TYPED_QUEUE_MAX; a longer backlog
  // (nobody taking, as in play) drops the oldest.
  static constexpr int TYPED_QUEUE_MAX = 256;
  // The batch being handled, in the order the presses came: consumers call NextTypedBatch, then compare
  // TypedSerial with the last batch they took, so each press is taken once however often they are asked.
  // OrderedTyping is set once the keyboard delivers presses, and text boxes then take their characters from here
  // instead of the key table.
  static platform::sTypedKey Typed[TYPED_QUEUE_MAX];
  static int TypedCount;
  static u32 TypedSerial;
  // Moves the presses queued since the last batch into Typed under a new serial; without new presses the current
  // batch stays, so every consumer of one key event sees the same batch.
  static void NextTypedBatch();
  // Adds presses to the queue, oldest first (the keyboard read does this).
  static void QueueTyped(const platform::sTypedKey* keys, int count);
  static int QueuedTypedCount();
  static bool OrderedTyping;
  // Keyboard reads so far. A batch belongs to the read in which it was formed: once another read has passed with
  // no new press, it empties, so a consumer that comes up later (a page just shown, the HUD after the menu) does
  // not act on presses that others already handled.
  static u32 KeyReads;

 private:
  static HWND GetHwnd();
  static bool GetMouseTable();
  static void SetUpKeyboard();
  static void SetUpMouse();
};
