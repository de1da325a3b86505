#include "menus/MenuFrame.h"

#include "Graphics_Engine/Render.h"
#include "gui/Image.h"
#include "gui/LayerManager.h"
#include "gui/MenuUtils.h"
#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/MenuSceneDriver.h"

namespace {
constexpr sColor EMPTY_FRAME_COLOR = {0x10, 0x20, 0x40, 0xFF};
}  // namespace

void DrawMenuOnlyFrame(cMenuSceneDriver& driver) {
  static u32 MenuFrames = 0;
  auto* render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (!render || !driver.GetMenu()) return;
  cLayerManager::BeginFrame();
  // The colour of the frames shown before anything draws, so the menu-only frames look the same where the pages
  // leave the screen empty.
  if (render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, EMPTY_FRAME_COLOR, 1.0f, 0) != CR_OK) return;
  driver.HandleEvent(sEvent{EV_SYS_FRAME, 0, nullptr});
  render->EndFrame();
  render->ShowFrame();
  const s32 shotAt = cVariables::GetInt("Debug.ScreenShotAtFrame");
  if (shotAt > 0 && ++MenuFrames == u32(shotAt)) {
    char name[32];
    if (NextScreenshotName(name, sizeof name) && render->CreateScreenshot(name)) logWrite("---\tScreenshot: %s", name);
  }
}
