// Stands in for the scene task until it is built: the front-end menu alone, drawn in menu-only frames, with the
// keyboard and mouse read here as the player-control task will read them. When the scene task registers itself,
// it drives the menu through cMenuSceneDriver and this stand-in goes.
#include "Graphics_Engine/Render.h"
#include "gui/Image.h"
#include "gui/LayerManager.h"
#include "gui/MenuFlags.h"
#include "gui/MenuUtils.h"
#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/MenuInput.h"
#include "menus/MenuSceneDriver.h"

namespace {

constexpr sColor EMPTY_FRAME_COLOR = {0x10, 0x20, 0x40, 0xFF};
cMenuSceneDriver* Driver = nullptr;
u32 MenuFrames = 0;

void DrawMenuFrame() {
  auto* render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (!render || !Driver->GetMenu()) return;
  cLayerManager::BeginFrame();
  // The colour of the frames shown before anything draws, so the menu-only frames look the same where the pages
  // leave the screen empty.
  if (render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, EMPTY_FRAME_COLOR, 1.0f, 0) != CR_OK) return;
  Driver->HandleEvent(sEvent{EV_SYS_FRAME, 0, nullptr});
  render->EndFrame();
  render->ShowFrame();
  // The engine's screenshot of a given frame, counted in menu frames as the empty frames count theirs.
  const s32 shotAt = cVariables::GetInt("Debug.ScreenShotAtFrame");
  if (shotAt > 0 && ++MenuFrames == u32(shotAt)) {
    char name[32];
    if (NextScreenshotName(name, sizeof name) && render->CreateScreenshot(name)) logWrite("---\tScreenshot: %s", name);
  }
}

void FrontEndTaskHandler(sEvent* event) {
  if (!Driver) return;
  if (event->id == EV_SYS_FRAME) {
    ReadMenuInput();
    DrawMenuFrame();
    return;
  }
  // The GUI layers live as long as the scene task that draws them.
  if (event->id == EV_SYS_INIT) cLayerManager::Init();
  Driver->HandleEvent(*event);
  if (event->id == EV_SYS_DONE) {
    cLayerManager::Done();
    cGameEngine::StopTask();
  }
}

void* CreateTask() {
  MenuFrames = 0;
  Driver = new cMenuSceneDriver;
  return Driver;
}

void FreeTask(void* object) {
  delete static_cast<cMenuSceneDriver*>(object);
  Driver = nullptr;
}

const bool Registered = [] {
  RegisterGameTask(GAME_TASK_SCENE, {FrontEndTaskHandler, CreateTask, FreeTask});
  return true;
}();

}  // namespace
