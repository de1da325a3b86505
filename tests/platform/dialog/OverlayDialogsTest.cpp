// The overlay on the GL device (llvmpipe): pictures with and without dialogs, the device's state after the overlay,
// and the delivery of a click and of typed keys.
#include <gtest/gtest.h>

#include "platform/dialog/OverlayDialogs.h"
#include "platform/input/DirectInput.h"
#include "tests/platform/d3d8/GlTestWindow.h"
#include "tests/platform/dialog/DialogTestCommon.h"
#include "tests/platform/dialog/FramebufferPicture.h"

using namespace platform::dialog;

namespace {

constexpr int W = 320, H = 240;
constexpr int PushId = 15, Edit = 14;
// Its address serves as the module handle under which the template is registered.
char Module;

// The member order follows the vertex format set in Frame: transformed position with rhw, then the
// diffuse colour, then one pair of texture coordinates. The struct's size is also the stride of
// the draw call.
struct sVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

// Joins a real GL device, the overlay and one dialog that stays hidden until a test shows it. Each
// Present refreshes the picture member through the overlay's hook, so a test calls Frame first and
// then reads the picture.
class OverlayDialogs : public ::testing::Test {
 protected:
  OverlayDialogs() : window(W, H) {}

  void SetUp() override {
    // The backend has to be chosen before Direct3DCreate8, since that call creates the object the
    // device comes from.
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    ASSERT_NE(window.Handle(), nullptr);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    device = test::CreateTestDevice(d3d, window.Handle(), W, H);
    ASSERT_NE(device, nullptr);
    texture = test::MakeArgbTexture(device, 2, 2, {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x40FFFFFF});
    sDialogTemplate t;
    t.caption = "Overlay";
    t.cx = 100;
    t.cy = 60;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.controls = {{PushId, eControlKind::Button, "Push", {10, 10, 40, 14}},
                  {Edit, eControlKind::Edit, "", {10, 30, 80, 12}, ES_AUTOHSCROLL}};
    RegisterDialogTemplate(&Module, 127, t);
    test::Recording = &recorder;
    dialog = CreateDialogParam(&Module, MAKEINTRESOURCE(127), nullptr, test::RecordingProc, 0);
    // This place leaves game pixels on every side of the dialog and room above it for the title
    // bar, so drawing outside its area would show up.
    SetWindowPos(dialog, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The lambda captures nothing because the hook passes the fixture through a separate user
    // pointer, set just below.
    overlay.afterDraw = [](int w, int h, void* user) {
      static_cast<OverlayDialogs*>(user)->picture = test::FramebufferPicture(w, h);
    };
    overlay.afterDrawUser = this;
  }
  void TearDown() override {
    DestroyWindow(dialog);
    test::Recording = nullptr;
    ClearDialogTemplates();
    // The texture goes before its device and the device before the interface that made it. The
    // checks allow for a SetUp that stopped halfway.
    if (texture) texture->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  // A game frame: a blended, textured quad over a clear; returns the device's own back buffer.
  std::vector<uint32_t> Frame() {
    // The states the quad needs are set again in each frame. What the overlay might disturb are
    // the device's and GL's other states, which this frame relies on without setting them.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0);
    device->BeginScene();
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const sVertex v[4] = {{20, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                          {300, 20, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                          {20, 220, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                          {300, 220, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(sVertex));
    device->EndScene();
    // The back buffer is read before Present, so it holds the game's drawing alone; the picture
    // taken by the hook also has the dialogs.
    std::vector<uint32_t> back = test::ReadBackBuffer(device, W, H);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return back;
  }

  void Push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
    MSG msg;
    // PM_NOREMOVE pumps the SDL events but takes no window message off the queue, so a command
    // waiting for the dialog is still there for DeliverMessages.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the pump hands the event to the watches
  }
  SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    const Uint32 id = SDL_GetWindowID(platform::SdlWindowOf(window.Handle()));
    // Motion and button data share storage in SDL_Event, so only the part that belongs to the type
    // may be filled. The window id ties the event to the game's window.
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = id;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  void Click(POINT at) {
    // A frame follows each event, so the overlay meets the move, the press and the release in
    // separate frames, as with a real mouse.
    Push(Mouse(SDL_MOUSEMOTION, at.x, at.y));
    Frame();
    Push(Mouse(SDL_MOUSEBUTTONDOWN, at.x, at.y));
    Frame();
    Push(Mouse(SDL_MOUSEBUTTONUP, at.x, at.y));
    Frame();
  }
  POINT CentreOf(int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Dialog coordinates and window pixels coincide here, so the centre can be used as a mouse
    // position without conversion.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  test::cGlTestWindow window;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  cOverlayDialogs overlay;
  test::sRecorder recorder;
  HWND dialog = nullptr;
  std::vector<uint32_t> picture;  // the window's framebuffer, read inside the present hook
};

TEST_F(OverlayDialogs, DialogCoversOnlyItsRectangleAndTheDeviceStateSurvives) {
  // Both references are taken while the dialog is still hidden: the device's back buffer and the
  // window's picture.
  const std::vector<uint32_t> backA = Frame();
  const std::vector<uint32_t> plain = picture;
  ASSERT_EQ(plain.size(), size_t(W * H));
  ShowWindow(dialog, SW_SHOW);
  Frame();
  const std::vector<uint32_t> covered = picture;
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 60);
  // The dialog's top is 60, so this gives 20 rows above the client area that count as inside.
  const int bars = r.top - 40;  // the title bar lies above the client area: at most 20 pixels
  int outside = 0, inside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = size_t(y) * W + size_t(x);
      const bool in = x >= r.left && x < r.right && y >= r.top - bars && y < r.bottom;
      if (!in) outside += covered[i] != plain[i];
      if (in) inside += covered[i] != plain[i];
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, (r.right - r.left) * (r.bottom - r.top) / 2);
  const std::vector<uint32_t> backC = Frame();  // drawn after the overlay changed GL state
  // If the overlay left some GL state changed, the same drawing commands would give a different
  // back buffer here than in the first frame.
  EXPECT_EQ(test::CompareImages("overlay_next_frame", backC, backA, W, H, 0), 0);
  test::WritePpm("overlay.ppm", covered, W, H);
}

TEST_F(OverlayDialogs, ModalRunDrawsTheLastGamePictureUnderTheDialogs) {
  ShowWindow(dialog, SW_SHOW);
  Frame();
  ShowWindow(dialog, SW_HIDE);
  Frame();
  const std::vector<uint32_t> plain = picture;
  ShowWindow(dialog, SW_SHOW);
  Frame();
  // Carries data between the hook, which cannot capture, and the test.
  struct sRun {
    int frames = 0;
    RECT modal{};
  } run;
  overlay.onModalFrame = [](sDialog& d, void* user) {
    auto* r = static_cast<sRun*>(user);
    r->modal = d.rect;
    // No script is queued, so the hook itself ends the run. By the third frame the modal dialog
    // has been drawn, and 7 shows up as the result of DialogBoxParam.
    if (++r->frames == 3) EndDialog(d.window, 7);
  };
  overlay.onModalFrameUser = &run;
  EXPECT_EQ(DialogBoxParam(&Module, MAKEINTRESOURCE(127), dialog, test::RecordingProc, 0), 7);
  // The hook's user pointer refers to a local variable, so the hook is removed before later frames
  // could use it.
  overlay.onModalFrame = nullptr;
  ASSERT_EQ(picture.size(), plain.size());
  RECT owner;
  GetWindowRect(dialog, &owner);
  int outside = 0, inside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = size_t(y) * W + size_t(x);
      bool in = false;
      // Pixels of either dialog count as inside, with 40 rows above each client area allowed for
      // the title bar. Anything else has to match the last game picture, although no game frame is
      // drawn during the modal run.
      for (const RECT& r : {owner, run.modal}) in = in || (x >= r.left && x < r.right && y >= r.top - 40 && y < r.bottom);
      (in ? inside : outside) += picture[i] != plain[i];
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

TEST_F(OverlayDialogs, ClickReachesTheProcedureThroughTheLoopWhileTheGameSeesTheButtonUp) {
  IDirectInput8* input = nullptr;
  ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input), DI_OK);
  IDirectInputDevice8 *mouse = nullptr, *keyboard = nullptr;
  input->CreateDevice(GUID_SysMouse, &mouse);
  input->CreateDevice(GUID_SysKeyboard, &keyboard);
  mouse->SetDataFormat(&c_dfDIMouse2);
  keyboard->SetDataFormat(&c_dfDIKeyboard);
  for (IDirectInputDevice8* d : {mouse, keyboard}) {
    d->SetCooperativeLevel(window.Handle(), DISCL_BACKGROUND | DISCL_NONEXCLUSIVE);
    ASSERT_EQ(d->Acquire(), DI_OK);
  }
  ShowWindow(dialog, SW_SHOW);
  Frame();
  // Messages from creating and showing the dialog are delivered and dropped, so the single command
  // counted later can only come from the click.
  DeliverMessages();
  recorder.messages.clear();

  const POINT button = CentreOf(PushId);
  Push(Mouse(SDL_MOUSEMOTION, button.x, button.y));
  Frame();
  Push(Mouse(SDL_MOUSEBUTTONDOWN, button.x, button.y));
  DIMOUSESTATE2 state{};
  // The mouse is read before the next frame is drawn, so the press has to be withheld from the
  // game as soon as the event arrives.
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[0], 0) << "the game sees the button up over a dialog";
  Frame();
  Push(Mouse(SDL_MOUSEBUTTONUP, button.x, button.y));
  Frame();
  EXPECT_TRUE(recorder.Of(WM_COMMAND).empty()) << "never from inside the frame";
  // The frames have only queued the command. The procedure runs here, outside Present, where it
  // may destroy windows or open a modal dialog.
  DeliverMessages();
  const auto commands = recorder.Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MAKEWPARAM(PushId, BN_CLICKED));

  Push(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));  // away from the dialog the game has the button
  mouse->GetDeviceState(sizeof state, &state);
  // DirectInput marks a pressed button by the high bit of its byte.
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  Push(Mouse(SDL_MOUSEBUTTONUP, 5, 5));

  // Keys: the game has them until an edit box holds the keyboard.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(platform::SdlWindowOf(window.Handle()));
  key.key.keysym.scancode = SDL_SCANCODE_A;
  key.key.keysym.sym = SDLK_a;
  BYTE keys[256];
  Push(key);
  keyboard->GetDeviceState(sizeof keys, keys);
  EXPECT_EQ(keys[0x1E], 0x80);  // DIK_A
  key.type = SDL_KEYUP;
  Push(key);
  // Clicking the edit box gives it the keyboard; the same key press that reached the game above is
  // then kept from it.
  Click(CentreOf(Edit));
  Frame();
  key.type = SDL_KEYDOWN;
  Push(key);
  keyboard->GetDeviceState(sizeof keys, keys);
  EXPECT_EQ(keys[0x1E], 0) << "the edit box holds the keyboard";
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = key.key.windowID;
  std::strcpy(text.text.text, "a\xE2\x82\xAC\xC3\xA9");  // a, the euro sign (outside Latin-1: dropped), e acute
  Push(text);
  Frame();
  DeliverMessages();
  char typed[16];
  GetDlgItemText(dialog, Edit, typed, sizeof typed);
  // The two UTF-8 bytes C3 A9 arrive as the single Latin-1 byte E9, because the control keeps one
  // byte per character.
  EXPECT_STREQ(typed, "a\xE9");
  key.type = SDL_KEYUP;
  Push(key);
  // Enter in the edit box presses the default button (IDOK in a dialog without one).
  recorder.messages.clear();
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  key.key.keysym.sym = SDLK_RETURN;
  Push(key);
  Frame();
  key.type = SDL_KEYUP;
  Push(key);
  Frame();
  DeliverMessages();
  ASSERT_EQ(recorder.Of(WM_COMMAND).size(), 1u);
  // The template has no default button, so IDOK is sent although no control has that id. Being
  // below 100, it does not make RecordingProc end the dialog.
  EXPECT_EQ(recorder.Of(WM_COMMAND)[0].wParam, MAKEWPARAM(IDOK, BN_CLICKED));

  keyboard->Release();
  mouse->Release();
  input->Release();
}

}  // namespace
