// The scene task on the real task engine with a recording display: the fixture of the scene task's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "effects/EffectFamilies.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "kernel/Events.h"
#include "kernel/Function.h"
#include "kernel/AiPlugin.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/NetworkSend.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/HumanView.h"
#include "menus/MenuSceneDriver.h"
#include "physics/ObjectControl.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tools/SoldierWriter.h"
#include "tools/WeaponWriter.h"
#include "world/BulletNodes.h"
#include "world/Quality.h"
#include "world/SceneTask.h"


// A control whose exit procedure the test can read.
class cExitControl : public cObjectControl {
 public:
  using cObjectControl::exitProc;
};

// Drives the scene task through its registered type and handler, as the engine does. The calls
// have an order: SetUp prepares the files and variables, a test writes its own assets, Start
// creates the task, and TearDown undoes it in reverse. Paths are relative to the working
// directory.
class SceneTaskTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
    StartDisplay();
    cVariables::SetPtr("System.Render", render.get());
    cTimer::LastTime = 1000;
    // The curves the menu cannot start without.
    cFunction line;
    const float samples[] = {0, 1};
    // One curve of two samples, 0 and 1, is saved under every name below; the loaders need a
    // readable file there.
    ASSERT_TRUE(line.Set(samples, 2, 0, 1, 0, 1));
    std::filesystem::create_directories("fv/menu");
    ASSERT_TRUE(line.Save("fv/menu/slide.fv"));
    ASSERT_TRUE(line.Save("fv/menu/menu_sinus.fv"));
    // Differs from the folder above only in case: a second folder on a case-sensitive file system,
    // the same one elsewhere, where the call accepts that it exists.
    std::filesystem::create_directories("fv/Menu");
    ASSERT_TRUE(line.Save("fv/Menu/flash.fv"));
    // ... and the HUD's screen-effect curves, which the view's HUD loads.
    std::filesystem::create_directories("fv/HudEffect");
    for (const char* name : {"fv/HudEffect/Villan.fv", "fv/HudEffect/Hangya.fv", "fv/HudEffect/Sotet.fv"})
      ASSERT_TRUE(line.Save(name));
    std::filesystem::create_directories("MenuDatas");
    // The cast test relies on u139: it is the loading text expected for the Brannoc cast.
    test::WriteFile("MenuDatas/English.lng", "u139 \"Loading the Ravonix forces\"\nu140 \"Loading\"\n");
    cGameEngine::Init();
  }
  void TearDown() override {
    // The task is null if a test never called Start. A null menu means that the test has already
    // sent the done event, so it is not sent twice.
    if (task) {
      if (task->GetMenu()) Stop();
      GameTaskType(GAME_TASK_SCENE).Free(task);
    }
    cGameEngine::Done();
    // The variable holds a raw pointer to the fixture's render, so it is cleared before the base
    // class tears down.
    cVariables::SetPtr("System.Render", nullptr);
    MenuActive = 0;
    RenderTest::TearDown();
  }
  void Start() {
    const sGameTaskType& type = GameTaskType(GAME_TASK_SCENE);
    task = static_cast<cSceneTask*>(type.Create());
    ASSERT_EQ(task, SceneTask);
    // The task must exist first: the mailbox delivers the init event to the handler at once, so
    // subscriptions and world are there when Start returns.
    mailbox = cGameEngine::GenerateNewMailbox(type.handler, SCENE_TASK_MAILBOX);
  }
  static void Stop() {
    // Calls the handler directly instead of queueing the event, so everything is released on
    // return.
    sEvent done{EV_SYS_DONE, 0, nullptr};
    GameTaskType(GAME_TASK_SCENE).handler(&done);
  }
  int Subscriptions(u32 id) const {
    // Counts instead of stopping at the first match, so a double subscription shows up as 2.
    int n = 0;
    for (u32 i = 0; i < cGameEngine::Event2MailboxNum; ++i)
      n += cGameEngine::Event2Mailbox[i].Task == u32(mailbox) && cGameEngine::Event2Mailbox[i].Id == id;
    return n;
  }
  static void WriteCast(const std::string& cast, const char* view) {
    const std::string folder = "CA/Casts/" + cast + "/" + view;
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(soldier::WriteView(folder, "CA\\Casts\\" + cast + "\\" + view, true, std::string(view) == "Fps",
                                   cast, soldier::DemoStates({"M4"})));
  }
  // A cast whose first-person arms the view can load: the view's soldier must have one.
  static sCastRecord* FpsCast() {
    // Static storage keeps the returned pointer valid after the call; all callers share the one
    // record.
    static char folder[] = "CA\\Casts\\Viewer\\Fps\\";  // as the cast reader stores it
    static sCastRecord cast{};
    cast.fpsFolder = folder;
    WriteCast("Viewer", "Fps");
    return &cast;
  }
  static void WriteWeapon(const std::string& name, bool bullets) {
    std::filesystem::create_directories("Weapons/" + name);
    ASSERT_TRUE(weapon::WriteWeapon("Weapons/" + name, "Weapons\\" + name, name, false, bullets,
                                    weapon::StateNames()));
  }

  // The shipped HUD description, so that the view's HUD has its pages.
  static void CopyHudFiles() {
    // Call it after SetUp, which makes the MenuDatas folder that copy_file needs.
    const std::string data = RAVX_DATA_DIR;
    for (const char* name : {"MenuDatas/hud.dat", "MenuDatas/hud_layers.inc"})
      std::filesystem::copy_file(data + "/" + name, name, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(data + "/Game/MenuDatas/Weapons.dat", "MenuDatas/Weapons.dat",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A game rules' request for the world object `record` with the model folder `path`.
  static sWorldRequest Request(int id, const char* path, void* record) {
    sWorldRequest r{};
    r.id = id;
    // A path longer than the field is cut and still terminated. The record is kept as a pointer
    // and must outlive the request.
    std::snprintf(r.path, sizeof r.path, "%s", path);
    r.record = record;
    return r;
  }
  // Bypasses the event queue. The integer travels in the data pointer, as with a key code such as
  // DIK_ESCAPE.
  void Handle(u32 id, intptr_t data = 0) {
    sEvent event{id, 0, reinterpret_cast<void*>(data)};
    task->HandleEvent(&event);
  }

  cSceneTask* task = nullptr;
  int mailbox = -1;
};
