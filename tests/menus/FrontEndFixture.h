// The front-end controller over the real menu description, language file and GUI, with the sound manager on the
// recording kit device, in a fresh folder; the posted events are caught by a recording task.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Graphics_Engine/Render.h"
#include "gui/Label.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Timer.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"
#include "platform/d3d8/RecordingDevice.h"
#include "platform/win/Clock.h"
#include "platform/win/Registry.h"
#include "tests/sound/SoundManagerFixture.h"

namespace test {

class cFrontEndTest : public cSoundManagerTest {
 protected:
  void SetUp() override {
    cSoundManagerTest::SetUp();
    ResetPointer();
    platform::UseManualClock(1000);
    std::filesystem::create_directories("fv/menu");
    cFunction line;
    const float samples[] = {0, 1};
    ASSERT_TRUE(line.Set(samples, 2, 0, 1, 0, 1));
    ASSERT_TRUE(line.Save("fv/menu/slide.fv"));
    ASSERT_TRUE(line.Save("fv/menu/menu_sinus.fv"));
    std::filesystem::create_directories("fv/Menu");
    ASSERT_TRUE(line.Save("fv/Menu/flash.fv"));
    const std::string data = RAVX_DATA_DIR;
    std::filesystem::create_directories("MenuDatas");
    for (const char* name : {"MenuDatas/menu.dat", "MenuDatas/menu_main.inc"})
      std::filesystem::copy_file(data + "/" + name, name);
    std::filesystem::copy_file(data + "/Language/MenuDatas/English.lng", "MenuDatas/English.lng");
    WriteFile("MenuDatas/SceneDatas.dat", SCENES);
    cGameEngine::Init();
    // The engine's time starts at this test's clock, not where the last test's clock stopped.
    cTimer::Restart();
    cGameEngine::InitTime();
    recorder = cGameEngine::GenerateNewMailbox(Subscriber, 400);
    for (const cVar* v = cVariables::First; v; v = v->next)
      if (v->name) variablesBefore.emplace(v->name, sKeptVar{v->ivalue, v->fvalue, v->text != nullptr, v->text ? v->text : "", v->extra});
  }
  void TearDown() override {
    if (menu) menu->Done();
    menu.reset();
    if (render) {
      render->Done();
      render.reset();
      cRender::TempRender = nullptr;
      cWinProcList::Done();
      platform::SetRegistryFile("");
      platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
      platform::ShutdownWindows();
      cVariables::SetPtr("System.Render", nullptr);
    }
    cGameEngine::Done();
    platform::UseSystemClock();
    RestoreVariables();
    ResetPointer();
    cSoundManagerTest::TearDown();
  }
  // The variables outlive the test: each one it changed gets its value back, and the bindings it wrote or made up
  // go (a later test reads every binding there is). Other variables it made stay, as code may hold pointers into them.
  void RestoreVariables() {
    std::vector<std::string> made;
    for (cVar* v = cVariables::First; v; v = v->next) {
      if (!v->name) continue;
      const auto kept = variablesBefore.find(v->name);
      if (kept == variablesBefore.end()) {
        if (std::strncmp(v->name, "Controls.", 9) == 0) made.push_back(v->name);
        continue;
      }
      const sKeptVar& was = kept->second;
      const bool same = v->ivalue == was.ivalue && v->fvalue == was.fvalue && v->extra == was.extra &&
                        (v->text != nullptr) == was.hasText && (!v->text || was.text == v->text);
      if (same) continue;
      if (was.hasText) {
        v->SetString(was.text.c_str());
      } else {
        v->SetInt(was.ivalue);
      }
      v->ivalue = was.ivalue;
      v->fvalue = was.fvalue;
      v->extra = was.extra;
    }
    for (const std::string& name : made) cVariables::UnregisterAVar(name.c_str());
  }
  // The pointer at rest in the middle, no button or wheel moved: one test's pointer left over a button would
  // give the next test's pages focus and blur events ahead of the events it waits for.
  static void ResetPointer() {
    MousePointerX = MousePointerY = 0.5f;
    MenuMouseX = MenuMouseY = 0;
    MouseWheel = 0;
    MouseButtonState = 0;
    MouseButtonIndex = 0;
    MousePressSerial = 0;
  }
  static void Subscriber(sEvent* event) {
    if (event->id != EV_SYS_INIT) return;
    for (u32 id : {EV_SFX_MASTER_VOLUME, EV_SFX_MUSIC_VOLUME, EV_SFX_EFFECT_VOLUME, EV_SFX_EAX, EV_MENU_ENTER,
                   EV_MENU_START_GAME, EV_MENU_LOADING_SCREEN, EV_MENU_RETURN, EV_NET_STOP, EV_NET_LOGOUT,
                   EV_MENU_LEAVE, EV_MENU_CLICK, EV_NET_START_SESSION, EV_NET_SET_USER_INFO, EV_NET_LOGIN,
                   EV_NET_DEDICATED_LOGIN, EV_NET_SEARCH_LAN, EV_NET_SEARCH_INTERNET, EV_NET_CLOSE_SESSION,
                   EV_MENU_CONTROLS_APPLIED, EV_MENU_OPTIONS_APPLIED, EV_MENU_VIDEO_APPLIED, EV_MENU_SOUND_APPLIED,
                   EV_SFX_TARGET_LOCK, EV_SFX_TARGET_UNLOCK})
      cGameEngine::SubscribeToEvent(id);
    // The HUD's voices and indicator sounds.
    for (u32 id : {EV_SFX_FAST_MESSAGE, EV_SFX_GAME_MESSAGE, EV_SFX_HEALTH_STATION, EV_SFX_AMMO_STATION, EV_SFX_CALL_HK})
      cGameEngine::SubscribeToEvent(id);
  }
  // The events posted since the last call, in order.
  std::vector<std::pair<u32, void*>> Posted() {
    std::vector<std::pair<u32, void*>> out;
    cMailbox& box = cGameEngine::Mailbox[recorder];
    while (sEvent* e = box.GetEvent()) out.emplace_back(e->id, e->data);
    return out;
  }
  static bool Has(const std::vector<std::pair<u32, void*>>& events, u32 id) {
    for (const auto& e : events)
      if (e.first == id) return true;
    return false;
  }
  // The real renderer on the recording device, for the layers' pictures and the out-of-turn frames.
  void StartRender() {
    platform::ResetRecordingSetup();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    platform::SetRegistryFile(dir->File("registry.txt"));
    cWinProcList::Init();
    render = std::make_unique<cRender>();
    render->Init();
    ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "test", false), CR_OK);
    ASSERT_EQ(cVariables::GetPtr("System.Render"), render.get());
  }
  void StartMenu() {
    menu = std::make_unique<cGameMenu>();
    menu->Init("MenuDatas\\menu.dat");
  }
  cMenuObject* Element(int slot, const char* name) const {
    sMenuNode* node = menu->Pages[slot]->FindByName(name);
    return node ? node->element : nullptr;
  }
  std::string Caption(int slot, const char* name) const {
    auto* label = dynamic_cast<cLabel*>(Element(slot, name));
    return label ? label->GetCaption() : "<no label>";
  }
  bool Enabled(int slot, const char* name) const { return Element(slot, name)->IsEnabled(); }
  std::string Text(const char* key) const { return menu->Text(key); }

  static constexpr const char* SCENES =
      "Alpha alpha S \"m.tga\" \"Load\\a.tga\" \"Little\\a.tga\" 4 5 15 1 dA d1 d2 d3 d4 1 100 50\n"
      "Beta beta M m.tga Load\\b.tga Little\\b.tga 1 2 3 0 dB e1 e2 e3 e4 0 0 0\n"
      "Gamma gamma L m.tga Load\\c.tga Little\\c.tga 0 0 10 1 dC f1 f2 f3 f4 0 0 0\n";

  std::unique_ptr<cRender> render;
  std::unique_ptr<cGameMenu> menu;
  int recorder = 0;
  struct sKeptVar {
    s32 ivalue;
    float fvalue;
    bool hasText;
    std::string text;
    s32 extra;
  };
  std::map<std::string, sKeptVar> variablesBefore;  // the variables there were before the test, with their values
};

}  // namespace test
