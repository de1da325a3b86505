// The glow setup dialog in the game's picture: with its switch on, Init opens it on the overlay over the renderer's
// frame on the GL device, a drag on one of its track bars reaches the procedure through the message loop after the
// frame and rewrites the definition file, and the next Init reads the new value.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Graphics_Engine/Render.h"
#include "effects/Glow.h"
#include "kernel/FileManager.h"
#include "kernel/Variables.h"
#include "platform/dialog/DialogModel.h"
#include "platform/dialog/OverlayDialogs.h"
#include "platform/win/SdlWindow.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/common/TestCommon.h"
#include "tests/platform/d3d8/GlTestWindow.h"
#include "tests/platform/dialog/FramebufferPicture.h"

namespace {

constexpr int W = 640, H = 480;
constexpr int GLOW_DIALOG = 143, LIFESPAN_BAR = 1110, LIFESPAN_LABEL = 1109;
char Module;

class GlowSetupGl : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartGlDisplay();
    cVariables::SetPtr("System.Render", render.get());
    cVariables::SetPtr("Global_WIN32_hInstance", &Module);
    cVariables::CreateAVar("Graphics.Effects", 0);  // the dialog is what is looked at
    cVariables::CreateAVar("Effects.GlowSetup", 1);
    test::WriteFile("Particles/Glow.dat", "Glow_Missile\n{\n\tParticleSize 2\n\tLifespan 0.5\n}\n");
    overlay.afterDraw = [](int w, int h, void* user) {
      static_cast<GlowSetupGl*>(user)->picture = test::FramebufferPicture(w, h);
    };
    overlay.afterDrawUser = this;
  }
  void TearDown() override {
    glow.Done();
    RenderTest::TearDown();
  }

  // One frame of the game: a clear in the scene's colour, then the present that draws the overlay.
  void Frame() {
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x30, 0x38, 0x48, 0xFF}, 1.0f, 0), CR_OK);
    render->EndFrame();
    render->ShowFrame();
  }
  // The program's message loop between two ticks.
  static void Loop() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  void Push(Uint32 type, POINT at) {
    SDL_Event e{};
    e.type = type;
    const Uint32 id = SDL_GetWindowID(platform::SdlWindowOf(render->GetHwnd()));
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = id;
      e.motion.x = at.x;
      e.motion.y = at.y;
      e.motion.state = down ? SDL_BUTTON_LMASK : 0;
    } else {
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = at.x;
      e.button.y = at.y;
      down = type == SDL_MOUSEBUTTONDOWN;
    }
    SDL_PushEvent(&e);
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the pump hands the event to the overlay
  }
  static platform::dialog::sDialog* GlowDialog() {
    for (platform::dialog::sDialog* d : platform::dialog::Dialogs())
      if (d->templateId == GLOW_DIALOG) return d;
    return nullptr;
  }

  platform::dialog::cOverlayDialogs overlay;
  cGlow glow;
  std::vector<uint32_t> picture;
  bool down = false;
};

TEST_F(GlowSetupGl, DragOnTheOverlayRewritesTheFileTheNextInitReads) {
  Frame();
  const std::vector<uint32_t> plain = picture;
  ASSERT_EQ(plain.size(), size_t(W * H));

  glow.Init(64);
  platform::dialog::sDialog* dialog = GlowDialog();
  ASSERT_NE(dialog, nullptr) << "the switch opens dialog 143";
  Loop();
  Frame();
  const RECT r = dialog->rect;
  int inside = 0, outside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool in = x >= r.left && x < r.right && y >= r.top - 24 && y < r.bottom;
      const size_t i = size_t(y) * W + size_t(x);
      (in ? inside : outside) += picture[i] != plain[i];
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, (r.right - r.left) * (r.bottom - r.top) / 2);
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/GlowSetup.ppm", picture, W, H);

  // Lifespan 0.50 stands at 50 of 1..100; a drag to the bar's right end sets about 1.00.
  platform::dialog::sControl* bar = platform::dialog::ControlOf(dialog->window, LIFESPAN_BAR);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->pos, 50);
  RECT onScreen;
  GetWindowRect(bar->window, &onScreen);
  // The pointer enters the game's window (else the desktop's pointer stands in for it between events), goes down on
  // the bar's middle and then near its right end, and comes up there. Between events the overlay reads the button
  // from the window system, which injected events do not change, so each press moves the thumb to where it lands.
  SDL_Event enter{};
  enter.type = SDL_WINDOWEVENT;
  enter.window.event = SDL_WINDOWEVENT_ENTER;
  enter.window.windowID = SDL_GetWindowID(platform::SdlWindowOf(render->GetHwnd()));
  SDL_PushEvent(&enter);
  const int y = (onScreen.top + onScreen.bottom) / 2;
  const POINT mid{(onScreen.left + onScreen.right) / 2, y}, end{onScreen.right - 3, y};
  Push(SDL_MOUSEMOTION, mid);
  Frame();
  Push(SDL_MOUSEBUTTONDOWN, mid);
  Frame();
  Push(SDL_MOUSEMOTION, end);
  Push(SDL_MOUSEBUTTONDOWN, end);
  Frame();
  Push(SDL_MOUSEBUTTONUP, end);
  Frame();
  EXPECT_FLOAT_EQ(glow.lifespan[0], 0.5f) << "nothing from inside the frame";
  Loop();
  const float moved = glow.lifespan[0];
  EXPECT_GT(moved, 0.9f);
  EXPECT_EQ(bar->pos, int(moved * 100.0f + 0.5f));
  char label[64], line[64];
  GetDlgItemText(dialog->window, LIFESPAN_LABEL, label, sizeof label);
  EXPECT_EQ(label, "Lifespan: " + std::to_string(bar->pos / 100) + "." +
                       std::string(bar->pos % 100 < 10 ? "0" : "") + std::to_string(bar->pos % 100));
  std::snprintf(line, sizeof line, "\tLifespan\t\t%.2f\n", double(moved));
  EXPECT_NE(test::ReadFile("Particles/Glow.dat").find(std::string("Glow_Missile\n{\n\tParticleSize\t\t2.00\n"
                                                                  "\tParticleSizeScale\t0.00\n") + line),
            std::string::npos);

  glow.Done();
  EXPECT_EQ(GlowDialog(), nullptr);
  cVariables::FindAVar("Effects.GlowSetup")->SetInt(0);
  glow.Init(64);
  EXPECT_NEAR(glow.lifespan[0], moved, 0.005f) << "the next Init reads the rewritten file";
  EXPECT_EQ(GlowDialog(), nullptr);
}

}  // namespace
