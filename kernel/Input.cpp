#include "kernel/Input.h"

#include <cstring>

#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "platform/win/Window.h"

IDirectInput8* cInput::g_pDI = nullptr;
IDirectInputDevice8* cInput::g_pKeyboard = nullptr;
IDirectInputDevice8* cInput::g_pMouse = nullptr;
bool cInput::isKeyboard = false;
bool cInput::isMouse = false;
bool cInput::isKeyData = false;
bool cInput::isMouseData = false;
bool cInput::NewMouseInfo = false;
u8 cInput::Keys[256];
u8 cInput::PreKeys[256];
DIMOUSESTATE2 cInput::dims2;
u8 cInput::mousebuttons[8];
HWND cInput::myHwnd = nullptr;
platform::sTypedKey cInput::Typed[cInput::TYPED_QUEUE_MAX];
int cInput::TypedCount = 0;
u32 cInput::TypedSerial = 0;
bool cInput::OrderedTyping = false;
u32 cInput::KeyReads = 0;

namespace {
// The stick-like reading's two accumulators and the limited reading's three.
float StickX = 0, StickY = 0;
float Lim[3] = {0.5f, 0.5f, 0.5f};

// A lost device is asked again only this often per read, so a window that never regains the focus cannot hold
// the main loop.
constexpr int MAX_REACQUIRE = 8;


[[noreturn]] void SetUpFailed(const char* line) {
  logWrite("%s", line);
  FatalError("tehen");
}

// The presses read but not yet moved into a batch, oldest first.
platform::sTypedKey Queued[cInput::TYPED_QUEUE_MAX];
int QueuedCount = 0;
bool QueueOverflowLogged = false;  // one line per backlog, not one per dropped press
u32 BatchRead = 0;                 // the read count when the current batch was formed

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

// The game window the renderer publishes.
HWND cInput::GetHwnd() { return static_cast<HWND>(cVariables::GetPtr("System.HWND")); }

void cInput::Init() {
  std::memset(Keys, 0, sizeof Keys);
  std::memset(PreKeys, 0, sizeof PreKeys);
  std::memset(&dims2, 0, sizeof dims2);
  std::memset(mousebuttons, 0, sizeof mousebuttons);
  isKeyboard = isMouse = isKeyData = isMouseData = NewMouseInfo = false;
  StickX = StickY = 0;
  Lim[0] = Lim[1] = Lim[2] = 0.5f;
  myHwnd = GetHwnd();
  if (DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &g_pDI) != DI_OK) SetUpFailed("***\tUnable Create DirectInput8");
  SetUpKeyboard();
  SetUpMouse();
}

void cInput::SetUpKeyboard() {
  if (g_pDI->CreateDevice(GUID_SysKeyboard, &g_pKeyboard) != DI_OK)
    SetUpFailed("*** Unable to create DI_Keyboard device");
  if (g_pKeyboard->SetDataFormat(&c_dfDIKeyboard) != DI_OK) SetUpFailed("***\tKeyboard SetDataFormat failed");
  if (g_pKeyboard->SetCooperativeLevel(myHwnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND) != DI_OK) {
    // The shared keyboard is acquired by the first read that fails.
    const HRESULT hr = g_pKeyboard->SetCooperativeLevel(myHwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    if (hr == DI_OK) return;
    logWrite("***\tKeyboard->SetCooperativeLevel failed! 0x%x %d", unsigned(hr), int(hr));
    FatalError("tehen");
  }
  if (g_pKeyboard->SetProperty(DIPROP_BUFFERSIZE, 32) != DI_OK) SetUpFailed("***\tcreation of Keyboard device failed");
  isKeyboard = true;
  g_pKeyboard->Acquire();
}

void cInput::SetUpMouse() {
  if (g_pDI->CreateDevice(GUID_SysMouse, &g_pMouse) != DI_OK) SetUpFailed("***\tcreation of Mouse Device failed");
  if (g_pMouse->SetDataFormat(&c_dfDIMouse2) != DI_OK) SetUpFailed("***\tMouse->SetDataFormat failed");
  if (g_pMouse->SetCooperativeLevel(myHwnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND) != DI_OK)
    SetUpFailed("***\tMouse->SetCooperativeLevele failed");
  if (g_pMouse->SetProperty(DIPROP_BUFFERSIZE, 32) != DI_OK) SetUpFailed("***\tMouse->SetProperty failed");
  g_pMouse->Acquire();
  isMouse = true;
}

void cInput::Done() {
  if (g_pKeyboard) g_pKeyboard->Unacquire();
  if (g_pMouse) g_pMouse->Unacquire();
  if (g_pMouse) g_pMouse->Release();
  if (g_pKeyboard) g_pKeyboard->Release();
  if (g_pDI) g_pDI->Release();
  g_pMouse = g_pKeyboard = nullptr;
  g_pDI = nullptr;
  isKeyboard = isMouse = false;
  OrderedTyping = false;
  TypedCount = 0;
  QueuedCount = 0;
  QueueOverflowLogged = false;
  BatchRead = KeyReads;
}

void cInput::QueueTyped(const platform::sTypedKey* keys, int count) {
  if (!keys || count <= 0) return;
  if (count > TYPED_QUEUE_MAX) {
    keys += count - TYPED_QUEUE_MAX;
    count = TYPED_QUEUE_MAX;
  }
  const int drop = QueuedCount + count - TYPED_QUEUE_MAX;
  if (drop > 0) {
    if (!QueueOverflowLogged) logWrite("Typed keys not taken: the oldest are dropped");
    QueueOverflowLogged = true;
    std::memmove(Queued, Queued + drop, sizeof Queued[0] * size_t(QueuedCount - drop));
    QueuedCount -= drop;
  }
  std::memcpy(Queued + QueuedCount, keys, sizeof Queued[0] * size_t(count));
  QueuedCount += count;
}

int cInput::QueuedTypedCount() { return QueuedCount; }

void cInput::NextTypedBatch() {
  if (QueuedCount == 0) {
    if (BatchRead != KeyReads && TypedCount > 0) {
      TypedCount = 0;
      ++TypedSerial;
    }
    BatchRead = KeyReads;
    return;
  }
  BatchRead = KeyReads;
  std::memcpy(Typed, Queued, sizeof Queued[0] * size_t(QueuedCount));
  TypedCount = QueuedCount;
  QueuedCount = 0;
  QueueOverflowLogged = false;
  ++TypedSerial;
}

bool cInput::GetKeysTable() {
  if (!g_pKeyboard) return false;
  std::memcpy(PreKeys, Keys, sizeof Keys);
  std::memset(Keys, 0, sizeof Keys);
  platform::sTypedKey read[platform::TYPED_KEYS_MAX];
  QueueTyped(read, platform::TakeTypedKeys(read, platform::TYPED_KEYS_MAX));
  ++KeyReads;
  OrderedTyping = true;
  if (g_pKeyboard->GetDeviceState(sizeof Keys, Keys) == DI_OK) return true;
  // No key counts as held across a lost focus.
  std::memset(Keys, 0, sizeof Keys);
  std::memset(PreKeys, 0, sizeof PreKeys);
  if (g_pKeyboard->Acquire() != DI_OK) return false;
  g_pKeyboard->GetDeviceState(sizeof Keys, Keys);
  return true;
}

bool cInput::GetMouseTable() {
  if (!g_pMouse) return false;
  std::memcpy(mousebuttons, dims2.rgbButtons, sizeof mousebuttons);
  std::memset(&dims2, 0, sizeof dims2);
  if (g_pMouse->GetDeviceState(sizeof dims2, &dims2) == DI_OK) {
    NewMouseInfo = true;
    return true;
  }
  for (int i = 0; i < MAX_REACQUIRE && g_pMouse->Acquire() == DIERR_INPUTLOST; ++i) {
  }
  return false;
}

void cInput::GetAll() {
  if (g_pKeyboard) isKeyData = GetKeysTable();
  if (g_pMouse) isMouseData = GetMouseTable();
}

int cInput::GetKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  return ((Keys[key] & 0x80) ? 1 : 0) | ((PreKeys[key] & 0x80) ? 2 : 0);
}

int cInput::GetMBState(int button) {
  if (button < 0 || button > 7) return 0;
  return (dims2.rgbButtons[button] ? 1 : 0) | (mousebuttons[button] ? 2 : 0);
}

bool cInput::GetMouseDXYZ(float* dx, float* dy, float* dz) {
  if (isMouse) isMouseData = GetMouseTable();
  if (isMouseData) {
    *dx = float(dims2.lX) * 0.001f;
    *dy = float(dims2.lY) * 0.001f;
    *dz = float(dims2.lZ) * 0.001f;
  }
  const bool fresh = isMouseData && NewMouseInfo;
  NewMouseInfo = false;
  return fresh;
}

bool cInput::GetMouseXYZ(float* x, float* y, float* z) {
  *x = *y = *z = 0;
  if (isMouseData) {
    StickX = float(double(StickX) * 0.998003992015968 + double(dims2.lX) * 0.001);
    StickY += float(dims2.lY) * 0.001f;
    // Limited before the outputs are taken, so the reading itself never leaves its range.
    StickX = Clamp(StickX, -1.0f, 1.0f);
    StickY = Clamp(StickY, -0.25f, 1.0f);
    *x = -StickX;
    if (StickY > 0)
      *y = StickY;
    else
      *z = StickY * -4.0f;
  }
  return isMouseData;
}

bool cInput::GetMouseLimXYZ(float* x, float* y, float* z, float scale, float speed) {
  if (isMouseData) {
    const LONG counts[3] = {dims2.lX, dims2.lY, dims2.lZ};
    float* out[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      Lim[i] = Clamp(Lim[i] + float(counts[i]) * speed * 0.001f, 0.0f, 1.0f);
      *out[i] = Lim[i] * scale;
    }
  }
  return isMouseData;
}

// The system cursor comes back, in the shape of the given resource (the arrow without one).
void cInput::SetCursor(HICON icon) {
  ShowCursor(TRUE);
  const int resource = platform::ResourceIdOf(icon);
  ::SetCursor(LoadCursor(nullptr, resource ? MAKEINTRESOURCE(resource) : IDC_ARROW));
}

// The fractions are of the game window's client area, and the cursor goes there in client coordinates (the same
// place in full screen, and the right one in a window).
void cInput::SetCursorPos(float fx, float fy) {
  int width = 0, height = 0;
  if (!platform::ClientSize(myHwnd, &width, &height)) return;
  platform::WarpCursor(myHwnd, int(float(width) * fx), int(float(height) * fy));
}
