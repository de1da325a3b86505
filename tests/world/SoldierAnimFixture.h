// The soldier animation on the recording device: a cast "Test" written by the demo soldier's generator (with the
// states each case wants missing left out of its library), its template controller, one instance on a clone of the
// model, a soldier record with an M4, a grenade and a half-automatic pistol on a control that counts its shooting
// calls, the game rules' pending calls and the posted sound notifies. The clock is cTimer::LastTime.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/SoundNotify.h"
#include "game/GameRecords.h"
#include "game/PendingRules.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tools/SoldierWriter.h"
#include "world/SoldierAnimController.h"
#include "world/SoldierAnimStates.h"

namespace test {

// A car body (owning its control) with the steering value; SteeredCar.cpp.
cPhObject* MakeSteeredCar(float steering);

// A control whose weapons the test sets and whose shooting calls it counts.
class cCountingControl : public cObjectControl {
 public:
  cWeapon* Give(int slot, bool secondary = false) {
    cWeapon*& w = secondary ? secondaryWeapons[slot] : primaryWeapons[slot];
    w = new cWeapon;
    w->magazineSize = 30;
    w->bullets = 30;
    w->spare = 90;
    w->maximum = 200;
    w->lastState = WEAPON_FIRED;
    return w;
  }
  WeaponStates StartShootPrimary() override {
    ++primaryStarts;
    return WEAPON_FIRED;
  }
  WeaponStates StartShootSecondary() override {
    ++secondaryStarts;
    return WEAPON_FIRED;
  }
  void StopShootPrimary() override { ++primaryStops; }
  void StopShootSecondary() override { ++secondaryStops; }
  int primaryStarts = 0, secondaryStarts = 0, primaryStops = 0, secondaryStops = 0;
};

inline std::vector<std::string>& RulesCalls() {
  static std::vector<std::string> calls;
  return calls;
}

class SoldierAnimTest : public RenderTest {
 protected:
  static constexpr const char* MODEL = "CA\\Casts\\Test\\Tps\\model.sca";
  static constexpr const char* LIB = "CA\\Casts\\Test\\Tps\\anim.lib";

  void SetUp() override {
    RenderTest::SetUp();
    cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
    StartDisplay();
    cAnimManager::Init();
    cGameEngine::Init();
    mailbox = cGameEngine::GenerateNewMailbox(Subscriber, 200);
    cTimer::LastTime = 1000;
    RulesCalls().clear();
    PendingRulesProbe = [](const char* op, intptr_t value) {
      const std::string name = op;
      RulesCalls().push_back(name == "QueueReload" ? name : name + " " + std::to_string(value));
    };
    m4 = {1, const_cast<char*>("M4"), WEAPON_TYPE_AUTOMATE, 0, 0, 0.1f, 0, nullptr};
    grenade = {2, const_cast<char*>("GRENADE"), WEAPON_TYPE_GRENADE, 0, 0, 0, 1, nullptr};
    pistol = {3, const_cast<char*>("DESERTEAGLE"), WEAPON_TYPE_HALFAUTOMATE, 0, 0, 0, 2, nullptr};
    record = sSoldierRecord{};
    record.id = 7;
    record.stance = SOLDIER_WALK;
    record.secondWeapon = -1;
    for (sWeaponPair& p : record.weapons) p = {-1, nullptr};
    record.weapons[0] = {0, &m4};
    record.weapons[1] = {1, &pistol};
    record.weapons[2] = {2, &grenade};
    record.control = &control;
    primary = control.Give(0);
    secondary = control.Give(0, true);
    pistolWeapon = control.Give(1);
    grenades = control.Give(2);
    grenades->magazineSize = 1;
    grenades->bullets = 1;
    grenades->spare = 2;
    control.SelectWeapon(0);
  }
  void TearDown() override {
    ctl.Detach();
    tpl.Detach();
    if (instance) {
      instance->Release();
      delete instance;
    }
    if (source) source->SetSkinController(nullptr);
    cObjectFactory::ClearCache();
    PendingRulesProbe = nullptr;
    Posted();
    cGameEngine::Done();
    cAnimManager::Done();
    RenderTest::TearDown();
  }

  // Writes the cast (its library without the `missing` states, its cast file with `castText`) and binds the
  // template and the instance.
  void Build(const std::set<std::string>& missing = {}, const std::string& castText = "cCast { Name Test }") {
    std::vector<soldier::sAnimSpec> anims;
    for (const soldier::sAnimSpec& a : soldier::DemoStates({"M4", "DESERTEAGLE", "GRENADE"}))
      if (!missing.count(a.state)) anims.push_back(a);
    std::filesystem::create_directories("CA/Casts/Test/Tps");
    ASSERT_TRUE(soldier::WriteView("CA/Casts/Test/Tps", "CA\\Casts\\Test\\Tps", true, false, "Test", anims));
    WriteFile("CA/Casts/Test.dat", castText);
    source = static_cast<cPrimitive*>(cObjectFactory::Precache(MODEL));
    ASSERT_NE(source, nullptr);
    tpl.AttachTemplate(source);
    tpl.LoadCast(LIB, "Test");
    instance = static_cast<cPrimitive*>(cObjectFactory::CreateObject(MODEL));
    ASSERT_NE(instance, nullptr);
    ctl.AttachModel(instance);
  }

  // One frame of the scene task: the owner's values, the animation, the model update, the shot origins.
  void Frame(bool authoritative = true, bool instant = false, u32 ms = 20) {
    ctl.SetYaw(yaw);
    ctl.SetAimPitch(pitch);
    ctl.SetVelocity(velocity);
    ctl.SetMoving(velocity.Len() > 0);
    ctl.SetInput(input);
    ctl.SetOwnerId(99);
    ctl.Animate(&record, authoritative, false, instant);
    cTimer::LastTime += ms;
    instance->Update();
    ctl.SpawnShot(&record);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Moves along the input's direction at `v` metres a second.
  void Move(float forward, float sideways, float v) {
    input.forward = forward;
    input.sideways = sideways;
    velocity = cVector(v, 0, 0);
  }
  int Playing(int channel) { return ctl.GetAnimation().GetAnim(channel); }

  static void Subscriber(sEvent* event) {
    if (event->id != EV_SYS_INIT) return;
    cGameEngine::SubscribeToEvent(EV_SFX_ANIM_NOTIFY);
    cGameEngine::SubscribeToEvent(EV_SFX_ANIM_NOTIFY_EX);
  }
  // The notifies posted since the last call as {event, kind}; the records go back to their pool.
  std::vector<std::pair<u32, int>> Posted() {
    std::vector<std::pair<u32, int>> out;
    if (mailbox < 0) return out;
    cMailbox& box = cGameEngine::Mailbox[mailbox];
    while (sEvent* e = box.GetEvent()) {
      if (e->id != EV_SFX_ANIM_NOTIFY && e->id != EV_SFX_ANIM_NOTIFY_EX) continue;
      auto* n = static_cast<cSoundNotify*>(e->data);
      lastNotify = *n;
      out.emplace_back(e->id, n->subKind);
      delete n;
    }
    return out;
  }

  int mailbox = -1;
  cSoldierAnimController tpl, ctl;
  cPrimitive* source = nullptr;
  cPrimitive* instance = nullptr;
  sWeaponRecord m4{}, grenade{}, pistol{};
  sSoldierRecord record{};
  cCountingControl control;
  cWeapon *primary = nullptr, *secondary = nullptr, *pistolWeapon = nullptr, *grenades = nullptr;
  float yaw = 0, pitch = 0;
  cVector velocity{0, 0, 0};
  sSoldierInput input;
  cSoundNotify lastNotify{};
};

}  // namespace test
