// The scene task on the real task engine: its subscriptions and timer binding, the menu, Init and Done (a restart
// leaves a clean world and an empty model cache), the character slots with corpse reuse, the shot statistics, and
// the casts and weapon models loaded from files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/world/SceneTaskFixture.h"

namespace {

// An AI plug-in that counts its draw calls.
class cDrawCountingAi : public cAIPlugin {
 public:
  // Empty because the plug-in lives on the test's stack and must not be deleted through this call.
  void Release() override {}
  void Draw() override { ++draws; }
  int draws = 0;
};

// Start alone must leave the menu up, rendering off and the menu timer bound but not yet running.
TEST_F(SceneTaskTest, InitSubscribesBindsTheTimerAndBuildsTheMenu) {
  Start();
  // The ids in the order the task subscribes to them; the menu timer is bound after the first 42.
  const u32 expected[] = {
      0x00010006, 0x00010007, 0x01000009, 0x01000008, 0x0100000a, 0x0100000c, 0x0100000f, 0x0002000f, 0x00020019,
      0x00020011, 0x00020014, 0x00020015, 0x0002000e, 0x04000002, 0x04000001, 0x00100011, 0x00100002, 0x00100003,
      0x0010000e, 0x0010000f, 0x10000015, 0x10000016, 0x10000005, 0x10000007, 0x1000000d, 0x1000000f, 0x10000019,
      0x1000001b, 0x10000009, 0x1000000b, 0x10000002, 0x10000003, 0x1000001d, 0x1000001e, 0x08000002, 0x08000009,
      0x08000007, 0x0800000a, 0x08000006, 0x0800000b, 0x0800000c, 0x0800000e, 0x1000001f, 0x10000020, 0x10000021,
      0x00020012, 0x0002001a, 0x00100012};
  // Fatal on purpose: the loop below indexes the expected list by the task's count, which would
  // read past its end if the task had more events.
  ASSERT_EQ(cSceneTask::SubscribedEventCount, int(std::size(expected)));
  // The first 42 ids end with 0x0800000e; the last six, from 0x1000001f on, are subscribed after
  // the timer is bound.
  EXPECT_EQ(cSceneTask::EventsBeforeTimer, 42);
  for (int i = 0; i < cSceneTask::SubscribedEventCount; ++i) {
    EXPECT_EQ(cSceneTask::SubscribedEvents[i], expected[i]) << i;
    // Exactly one entry per id: with none the event would not arrive, with two the mailbox would
    // be listed twice for it.
    EXPECT_EQ(Subscriptions(expected[i]), 1) << std::hex << expected[i];
  }
  const sTimerSlot& timer = cGameEngine::Timer.Slots[SCENE_MENU_TIMER_SLOT];
  EXPECT_EQ(timer.Id, EV_MENU_TIMER);
  EXPECT_EQ(timer.Task, u16(mailbox));
  EXPECT_FALSE(cGameEngine::RunningTimer(SCENE_MENU_TIMER_SLOT));
  EXPECT_NE(task->GetMenu(), nullptr);
  EXPECT_EQ(MenuActive, 1);
  EXPECT_EQ(cVariables::GetInt("EnableRender"), 0);
  EXPECT_EQ(task->gammaPending, 1);
  EXPECT_EQ(CurrentHumanView, task->GetView());
}

TEST_F(SceneTaskTest, EffectFamiliesStartWithTheirPoolSizesInOrder) {
  // Static so that the lambda can use it without a capture; only a lambda without captures
  // converts to a plain function pointer.
  static std::string Families;
  EffectsProbe = [](const char* op, intptr_t value) {
    // Calls with a negative value are left out, so the text holds just the starts, in call order.
    if (value >= 0) Families += std::string(op) + " " + std::to_string(value) + ", ";
  };
  Start();
  // Removed before Done below, so that the teardown calls do not reach the recorded text.
  EffectsProbe = nullptr;
  // The pool sizes are fixed, but FKSmokeWorld receives the address of the task's physics member,
  // so that part is built at run time.
  EXPECT_EQ(Families,
            "MissileSmoke 50, Cases 64, MuzzleFire 64, MuzzleFireLight 64, BulletHit 64, Explosion 64, "
            "EMPExplosion 32, Dust 0, Glow 64, FKEngine 0, CarSmoke 32, HKVolumeLight 6, FiredBullet 16000, "
            "Effects 0, FKSmoke 0, FKSmokeWorld " + std::to_string(intptr_t(&task->physics)) + ", ");
  EXPECT_TRUE(task->firedBullet.IsReady());
  task->Done();
  // Done must shut down both the family the task holds as a member and the global ones.
  EXPECT_FALSE(task->firedBullet.IsReady());
  EXPECT_FALSE(MissileSmoke.IsReady());
  // Builds the world again so that TearDown finds an initialised task.
  task->Init();
}

// The fixture writes no camera file, so Start takes the fallback: it logs the failure and still
// provides a usable camera.
TEST_F(SceneTaskTest, MissingCameraFileGivesTheDefaultCamera) {
  Start();
  EXPECT_TRUE(Logged("***\tCan't load the camera 'Autoexec\\Camera.dat': the default camera is used."));
  ASSERT_NE(task->GetCamera(), nullptr);
  EXPECT_STREQ(task->GetCamera()->GetName(), "Camera");
  EXPECT_EQ(cVariables::GetFloat("Camera.FovMUL"), 1.0f);
}

// Fills the world with a bit of everything (cached templates, clones, a bullet, a used vehicle
// slot), then checks what Done removes and separately what Init sets up.
TEST_F(SceneTaskTest, DoneThenInitLeavesAFreshWorldAndAnEmptyCache) {
  WriteCast("Hunter", "Tps");
  WriteCast("Hunter", "Fps");
  WriteWeapon("M4", true);
  Start();
  // With an id other than -1 the bullets model is loaded too, which gives the check for
  // bullets.sca after Done something to prove.
  task->LoadWeaponModel("M4", "M4", 2);
  task->PrecacheCast("Hunter");
  sWeaponRecord m4{1, const_cast<char*>("M4"), 0, 0, 0, 0, 0, nullptr};
  sSoldierRecord record{};
  record.weapons[0] = {0, &m4};
  sScenePlayer* slot = task->FindFreeScenePlayer();
  ASSERT_NE(slot, nullptr);
  slot->record = &record;
  // The mixed slashes matter: the cached template is looked up by this exact folder text with
  // model.sca appended, and the instance is cloned from that template.
  task->AttachCastModel("CA\\Casts/Hunter/Tps\\", "soldier", slot, 4);
  ASSERT_NE(slot->model, nullptr);
  cWeapon gun;
  unsigned long node = 0;
  // Puts a live bullet into the world; after the restart both the active and the free list must be
  // empty.
  ASSERT_NE(OnBulletFired(gun, node), nullptr);
  // A taken vehicle slot without a body: Done has to cope with it, and Init must give it back as
  // id -1.
  task->vehicles[3].id = 9;
  // Start leaves this at 0, so it is raised here to make Done's reset visible.
  cVariables::CreateAVar("EnableRender", 1);

  // The checks before Init are needed on their own, because Init allocates the tables again and
  // would hide a pointer that Done left behind.
  task->Done();
  EXPECT_EQ(ScenePlayers, nullptr);
  EXPECT_EQ(task->vehicles, nullptr);
  EXPECT_EQ(cObjectFactory::FindCached("CA\\Casts/Hunter/Tps\\model.sca"), nullptr);
  EXPECT_EQ(cObjectFactory::FindCached("Weapons\\M4\\model.sca"), nullptr);
  EXPECT_EQ(cObjectFactory::FindCached("Weapons\\M4\\bullets.sca"), nullptr);
  // A clone refers to its template, so clones must go before the cache is emptied. The log is
  // searched for the word that would report a template still in use.
  EXPECT_EQ(Log().find("Refcount"), std::string::npos) << "no clone outlived Done";
  EXPECT_EQ(task->casts, nullptr);
  EXPECT_EQ(task->weaponModels, nullptr);
  EXPECT_EQ(cVariables::GetInt("EnableRender"), 0);

  task->Init();
  ASSERT_NE(ScenePlayers, nullptr);
  // Covers the whole table, so the slot that held the soldier is checked along with those that
  // were never used.
  for (int i = 0; i < SCENE_PLAYERS; ++i) {
    EXPECT_EQ(ScenePlayers[i].id, -1);
    EXPECT_EQ(ScenePlayers[i].control, nullptr);
    EXPECT_EQ(ScenePlayers[i].model, nullptr);
  }
  for (int i = 0; i < SCENE_VEHICLES; ++i) EXPECT_EQ(task->vehicles[i].id, -1);
  for (int i = 0; i < SCENE_HKS; ++i) EXPECT_EQ(task->hks[i].id, -1);
  for (int i = 0; i < SCENE_MISSION_OBJECTS; ++i) EXPECT_EQ(task->missionObjects[i].id, -1);
  EXPECT_EQ(ActiveBullets(), nullptr);
  EXPECT_EQ(FreeBullets(), nullptr);
  EXPECT_EQ(cVariables::GetInt("EnableRender"), 0);

  // The done event also frees the menu; TearDown sees the null menu and does not send the event
  // again.
  Stop();
  EXPECT_EQ(task->GetMenu(), nullptr);
  EXPECT_EQ(ScenePlayers, nullptr);
}

// A slot is in one of three states: taken, free (id -1, no record, no control), or a corpse, which
// has lost id and record but still has a control. The search prefers free slots and recycles a
// corpse only when none is left.
TEST_F(SceneTaskTest, FreeSlotsBeforeCorpsesAndReleaseWithoutAModel) {
  Start();
  sSoldierRecord living{};
  // Ids 100 to 163 and a record in every slot leave nothing to hand out.
  for (int i = 0; i < SCENE_PLAYERS; ++i) {
    ScenePlayers[i].id = 100 + i;
    ScenePlayers[i].record = &living;
  }
  EXPECT_EQ(task->FindFreeScenePlayer(), nullptr) << "64 living soldiers";

  cExitControl corpse;
  // The exit procedure carries the slot as its argument, so a control that outlives the slot's
  // reuse would report to the wrong soldier.
  corpse.SetExitProc(reinterpret_cast<void*>(&cSceneTask::ScenePlayerExit), &ScenePlayers[10]);
  corpse.SetActive(true);
  sScenePlayer& dead = ScenePlayers[10];
  dead.id = -1;
  dead.record = nullptr;
  // Registers the address of the slot's pointer with the control, which fills it in at once, as
  // the next check shows.
  corpse.AttachPointer(reinterpret_cast<void**>(&dead.control));
  ASSERT_EQ(dead.control, &corpse);
  // The free slot lies behind the corpse in the table (20 after 10), so a search that simply took
  // the first slot without a soldier would return the wrong one.
  sScenePlayer& free = ScenePlayers[20];
  free.id = -1;
  free.record = nullptr;
  EXPECT_EQ(task->FindFreeScenePlayer(), &free) << "a free slot goes before a corpse";
  // The id alone marks slot 20 as taken, although its record is still null; only the corpse
  // remains.
  free.id = 55;
  EXPECT_EQ(task->FindFreeScenePlayer(), &dead);
  // Reuse cuts both directions: the slot forgets the control, and the control is switched off and
  // loses its exit procedure, so it cannot call back into the slot's next owner.
  EXPECT_EQ(dead.control, nullptr);
  EXPECT_FALSE(corpse.GetActive());
  EXPECT_EQ(corpse.exitProc, nullptr);

  // A slot without a model is only reset; its weapon pointers and statistics stay.
  sScenePlayer& slot = ScenePlayers[30];
  // Just a recognisable non-null address; it points to no weapon model and must not be followed.
  auto* marker = reinterpret_cast<sWeaponModel*>(&slot);
  slot.weapons[2] = marker;
  // Key 7, three shots fired, one hit.
  slot.statistics[0] = {7, 3, 1};
  slot.request.gameId = 77;
  slot.spare = 5;
  cSceneTask::ReleaseScenePlayer(&slot);
  EXPECT_EQ(slot.id, -1);
  EXPECT_EQ(slot.record, nullptr);
  EXPECT_EQ(slot.request.gameId, 0u);
  EXPECT_EQ(slot.spare, 0);
  EXPECT_EQ(slot.weapons[2], marker);
  EXPECT_EQ(slot.statistics[0].fired, 3);
  // The false pointer has to go before the world's teardown would treat it as a weapon model. The
  // records are cleared as well, because they point to a local of this test.
  slot.weapons[2] = nullptr;
  for (int i = 0; i < SCENE_PLAYERS; ++i) ScenePlayers[i].record = nullptr;
}

TEST_F(SceneTaskTest, StatisticsFillNineKeysAndRefuseATenth) {
  // Both counters follow the same rules for keys, so one body checks each of them, and that the
  // other counter stays 0.
  for (const bool hit : {false, true}) {
    sScenePlayer slot;
    const auto count = hit ? StatShotHit : StatShotFired;
    // Keys 10 to 18 fill the nine entries in order; counting 12 once more then raises entry 2 to 2
    // instead of taking a new entry.
    for (int key = 0; key < SCENE_WEAPONS; ++key) count(&slot, 10 + key);
    count(&slot, 12);
    for (int i = 0; i < SCENE_WEAPONS; ++i) {
      EXPECT_EQ(slot.statistics[i].key, 10 + i);
      EXPECT_EQ(hit ? slot.statistics[i].hits : slot.statistics[i].fired, i == 2 ? 2 : 1);
      EXPECT_EQ(hit ? slot.statistics[i].fired : slot.statistics[i].hits, 0);
    }
    // With the table full a new key is logged and dropped; no existing entry is overwritten.
    count(&slot, 99);
    EXPECT_TRUE(Logged(hit ? "!!!!\tBULLETHIT ERROR" : "!!!!\tBULLETFIRED ERROR"));
    for (int i = 0; i < SCENE_WEAPONS; ++i) EXPECT_NE(slot.statistics[i].key, 99);
    // A shot without a slot must be ignored, not followed through the null pointer.
    count(nullptr, 1);
  }
  // A new key goes after the last used entry, past a gap.
  sScenePlayer slot;
  // Entries 0 to 2 are still empty (-1), yet key 6 lands in entry 4, after the used entry 3.
  slot.statistics[3].key = 5;
  StatShotFired(&slot, 6);
  EXPECT_EQ(slot.statistics[4].key, 6);
  EXPECT_EQ(slot.statistics[0].key, -1);
}

TEST_F(SceneTaskTest, CastsLoadSceaAfterLodAndLogWhatIsMissing) {
  WriteCast("Hunter", "Tps");
  Start();
  // No files exist for this cast. Its loading text comes from the language file, not from the
  // cast's name as for Hunter below.
  task->PrecacheCast("Brannoc");
  EXPECT_STREQ(task->GetLoadingText(), "Loading the Ravonix forces");
  const std::string log = Log();
  const size_t fps = log.find("***\tCan't precache the 'Brannoc' cast fps model!");
  const size_t tps = log.find("***\tCan't precache the 'Brannoc' cast tps model!");
  // Both messages must be found before their positions are compared, since npos is a number too
  // and could satisfy the comparison.
  ASSERT_NE(fps, std::string::npos);
  ASSERT_NE(tps, std::string::npos);
  EXPECT_LT(fps, tps);
  // A failed load must not leave a node behind in the list.
  EXPECT_EQ(task->casts, nullptr);

  task->PrecacheCast("Hunter");
  EXPECT_STREQ(task->GetLoadingText(), "Loading Hunter...");
  ASSERT_NE(task->casts, nullptr);
  EXPECT_EQ(task->casts->next, nullptr) << "one node: the first-person model is missing";
  EXPECT_NE(cObjectFactory::FindCached("CA\\Casts/Hunter/Tps\\model.sca"), nullptr);
  EXPECT_GT(task->casts->controller->GetAnimation().GetAnimNum(), 0u);
}

TEST_F(SceneTaskTest, AttachedCastModelIsOutOfSightAndMakesWeaponInstancesOnNeed) {
  WriteCast("Hunter", "Tps");
  WriteWeapon("M4", true);
  WriteWeapon("GRENADE", true);
  Start();
  task->PrecacheCast("Hunter");
  // The bullets file was written, so the null bullets model below results from the id -1 and not
  // from a missing file.
  ASSERT_NE(task->LoadWeaponModel("M4", "M4", -1), nullptr);
  EXPECT_EQ(task->FindWeaponModel(-1)->bulletsModel, nullptr);
  EXPECT_EQ(cObjectFactory::FindCached("Weapons\\M4\\bullets.sca"), nullptr) << "id -1 loads no bullets.sca";
  // The first name selects the folder, the second appears in the loading text.
  sWeaponModel* grenade = task->LoadWeaponModel("GRENADE", "Grenade", 4);
  ASSERT_NE(grenade, nullptr);
  EXPECT_STREQ(task->GetLoadingText(), "Loading Grenade...");
  EXPECT_NE(grenade->bulletsModel, nullptr);
  EXPECT_EQ(task->FindWeaponModel(4), grenade);
  EXPECT_EQ(task->weaponModels, grenade) << "newest first";
  EXPECT_EQ(task->LoadWeaponModel("Missing", "Missing", 5), nullptr);
  EXPECT_EQ(task->FindWeaponModel(5), nullptr);

  sWeaponRecord m4{1, const_cast<char*>("M4"), 0, 0, 0, 0, 0, nullptr};
  sWeaponRecord nade{2, const_cast<char*>("GRENADE"), 0, 0, 0, 0, 0, nullptr};
  sSoldierRecord record{};
  // An unused pair needs key -1: zero initialisation would leave key 0, which is the key of the M4
  // set next.
  for (sWeaponPair& p : record.weapons) p = {-1, nullptr};
  record.weapons[0] = {0, &m4};
  record.weapons[3] = {3, &nade};
  record.secondWeapon = -1;
  sScenePlayer* slot = task->FindFreeScenePlayer();
  ASSERT_NE(slot, nullptr);
  slot->record = &record;
  // Non-default values in all three fields show that attaching resets the keys to -1 but leaves
  // the counts alone.
  for (sShotStatistics& s : slot->statistics) s = {3, 4, 5};
  // Both clocks get the same value, so the creation time is 4321 whichever of them the task reads.
  cTimer::LastTime = 4321;
  cGameEngine::SimulatedTime = 4321;
  task->AttachCastModel("CA\\Casts/Hunter/Tps\\", "soldier", slot, 17);
  ASSERT_NE(slot->model, nullptr);
  EXPECT_EQ(slot->id, 17);
  EXPECT_EQ(slot->model->GetCloned(), cObjectFactory::FindCached("CA\\Casts/Hunter/Tps\\model.sca"));
  EXPECT_GT(slot->controller.GetAnimation().GetAnimNum(), 0u) << "the instance found the cast's template";
  EXPECT_EQ(slot->position.x, SCENE_OUT_OF_SIGHT);
  EXPECT_EQ(slot->model->matrix.GetTranslate().y, SCENE_OUT_OF_SIGHT);
  EXPECT_EQ(slot->created, 4321u);
  // The record names weapons for slots 0 and 3, yet every pointer is null: attaching makes no
  // weapon instances.
  for (int i = 0; i < SCENE_WEAPONS; ++i) {
    EXPECT_EQ(slot->statistics[i].key, -1);
    EXPECT_EQ(slot->statistics[i].fired, 4) << "counts are not touched";
    EXPECT_EQ(slot->weapons[i], nullptr) << i << ": made when taken in hand";
  }
  // Asking for the held model creates the instance for this index. It has no bullets model because
  // its template, loaded with id -1, has none.
  record.currentWeapon = 0;
  ASSERT_NE(task->HeldWeaponModel(*slot), nullptr);
  ASSERT_NE(slot->weapons[0]->model, nullptr);
  EXPECT_EQ(slot->weapons[0]->controller.GetAnimation().GetAnim(0), WEAPON_IDLE) << "the M4's states copied";
  EXPECT_EQ(slot->weapons[0]->bulletsModel, nullptr);

  slot->record = nullptr;
  cSceneTask::ReleaseScenePlayer(slot);
  EXPECT_EQ(slot->model, nullptr);
}

// Names from game data are turned into file paths, so absolute paths, drive letters and steps to a
// parent folder are refused before a file is opened.
TEST_F(SceneTaskTest, NamesThatBecomePathsAreChecked) {
  WriteCast("Hunter", "Tps");
  Start();
  // The parent step is refused with either separator and also on its own; ordinary relative paths
  // pass with either separator.
  const struct {
    const char* view;
    bool accepted;
  } cases[] = {{"", false},        {"/abs", false},           {"C:x", false},
               {"a/../b", false},  {"a\\..\\b", false},       {"..", false},
               {"Casts/Hunter/Tps", true}, {"Casts\\Hunter\\Tps", true}};
  for (const auto& c : cases) {
    sScenePlayer* slot = task->FindFreeScenePlayer();
    ASSERT_NE(slot, nullptr);
    task->AttachCastModel((std::string("CA\\") + c.view + "\\").c_str(), "soldier", slot, 3);
    EXPECT_EQ(slot->model != nullptr, c.accepted) << c.view;
    // A refused path leaves the slot with id -1, so it can be handed out again; an accepted one
    // takes the slot under id 3.
    EXPECT_EQ(slot->id, c.accepted ? 3 : -1) << c.view;
  }
  // Cast and weapon names are single folder names, so even "a/b" is refused here, while the view
  // paths above may contain separators.
  for (const char* bad : {"", "../x", "a/b", "C:"}) {
    task->PrecacheCast(bad);
    EXPECT_EQ(task->casts, nullptr) << bad;
    EXPECT_EQ(task->LoadWeaponModel(bad, "x", -1), nullptr) << bad;
    // This call returns an instance even when it fails, only without a model; the caller still has
    // to release it.
    sWeaponModel* instance = task->LoadVehicleWeapon(bad);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->model, nullptr) << bad;
    cSceneTask::ReleaseWeaponModel(instance);
  }
}

TEST_F(SceneTaskTest, QualityIsClampedIntoTheTables) {
  // The valid range is 0 to 3: -1 becomes 0 and 7 becomes 3.
  const struct {
    int value, clamped;
  } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {7, 3}};
  for (const auto& c : cases) {
    cVariables::CreateAVar("Graphics.EffectQuality", c.value);
    EXPECT_EQ(QualityVariable("Graphics.EffectQuality"), c.clamped) << c.value;
  }
  Start();
  // The menu applies the profile's settings at start; a restart reads what the settings file gave.
  task->Done();
  cVariables::CreateAVar("Graphics.EffectQuality", 7);
  cVariables::CreateAVar("Graphics.GraphicsQuality", -1);
  task->Init();
  // Quality 7 and -1 would index outside the tables; these values come from the entries at the
  // clamped ends, 3 and 0.
  EXPECT_EQ(task->objectShadowBudget, 1);
  EXPECT_EQ(task->vehicleShadowBudget, 1);
  EXPECT_EQ(task->distanceFactor, 1.0f);
}

// Release looks the slot up by key, returns its id, and gives -1 without touching the slot when
// there is no body or no such key.
TEST_F(SceneTaskTest, VehicleSlotRelease) {
  Start();
  sSceneVehicle& slot = task->vehicles[5];
  slot.id = 42;
  slot.key = 8;
  EXPECT_EQ(task->ReleaseVehicleSlot(8), -1) << "no body";
  EXPECT_EQ(slot.id, 42);
  EXPECT_EQ(task->ReleaseVehicleSlot(99), -1) << "no such key";
  WriteWeapon("M2_360", false);
  slot.body = cObjectFactory::CreateObject("Weapons\\M2_360\\model.sca");
  slot.wheelCount = 2;
  // Everything allocated here passes to the slot: the test deletes none of it.
  slot.wheels = new sSceneWheel[2];
  // Only the first of the two wheels gets a model, so the release also meets a wheel that was
  // never given one.
  slot.wheels[0].model = cObjectFactory::CreateObject("Weapons\\M2_360\\model.sca");
  // The elements of both pointer arrays stay unset, so a release may free the arrays but must not
  // follow their entries.
  slot.car.wheelMatrices = new cMatrix*[SCENE_CAR_WHEEL_POINTERS];
  slot.car.axleMatrices = new cMatrix*[SCENE_CAR_AXLE_POINTERS];
  slot.weapon = task->LoadVehicleWeapon("M2_360");
  ASSERT_NE(slot.weapon->model, nullptr);
  EXPECT_EQ(task->FindVehicleSlotByKey(8), &slot);
  EXPECT_EQ(task->FindVehicleSlot(42), &slot);
  EXPECT_EQ(task->ReleaseVehicleSlot(8), 42);
  EXPECT_EQ(slot.id, -1);
  EXPECT_EQ(slot.key, -1);
  EXPECT_EQ(slot.body, nullptr);
  EXPECT_EQ(slot.wheels, nullptr);
  EXPECT_EQ(slot.weapon, nullptr);
  // The search starts at the front and finds slot 0, not the slot 5 that was just released.
  EXPECT_EQ(task->FindFreeVehicleSlot(), &task->vehicles[0]);
}

// The view owns the HUD from Init to Done: built from its description in the team-choice mode, with the view's
// map scale, and handed to the game rules, which let go of it before it is freed.
TEST_F(SceneTaskTest, TheViewBuildsTheHudAndHandsItToTheGameRules) {
  // The files must be in place before the HUD is first requested, because it reads its description
  // when it is built.
  CopyHudFiles();
  Start();
  cHumanView* view = task->GetView();
  ASSERT_NE(view, nullptr);
  cHud* hud = view->GetHud();
  ASSERT_NE(hud, nullptr);
  EXPECT_NE(hud->Pages[HUD_PAGE_MINIMAP], nullptr) << "the description was read";
  EXPECT_EQ(HudMode, 1);
  // The cast gives the address of the base part, which is what the game rules hold.
  EXPECT_EQ(cBase::Hud, static_cast<cGameHud*>(hud));
  EXPECT_EQ(MinimapWorldSizeX, 512.0f);
  EXPECT_EQ(MinimapWorldSizeZ, 512.0f);
  EXPECT_EQ(MinimapGridSpacingX, 50.0f);
  EXPECT_EQ(MinimapGridSpacingZ, 50.0f);

  task->Done();
  EXPECT_EQ(cBase::Hud, nullptr);
  EXPECT_EQ(CurrentHumanView, nullptr);
  task->Init();
  ASSERT_NE(task->GetView(), nullptr);
  // The first menu frame is drawn without it: the HUD is built at the first need.
  EXPECT_EQ(task->GetView()->HudIfBuilt(), nullptr);
  EXPECT_EQ(cBase::Hud, nullptr);
  cHud* built = task->GetView()->GetHud();
  EXPECT_EQ(cBase::Hud, static_cast<cGameHud*>(built));

  // The map-zoom key steps through 3, 5, 7, 1.
  float steps[5] = {};
  // The starting target counts as the first value, so four key steps are enough to show the wrap
  // from 1 back to 3.
  steps[0] = task->GetView()->GetMapZoomTarget();
  for (int i = 1; i < 5; ++i) {
    task->GetView()->CycleMapZoom();
    steps[i] = task->GetView()->GetMapZoomTarget();
  }
  EXPECT_EQ(std::vector<float>(steps, steps + 5), (std::vector<float>{3, 5, 7, 1, 3}));
}

// While the menu is down the HUD has the keys: Escape in play stops the local soldier and opens the equipment
// screen, Print Screen asks the next drawn frame for a screenshot.
TEST_F(SceneTaskTest, KeysGoToTheHudWhileTheMenuIsDown) {
  CopyHudFiles();
  Start();
  cHud* hud = task->GetView()->GetHud();
  sSoldierRecord soldier{};
  cBase::LocalSoldier = &soldier;
  struct sCase {
    int menuActive, session, hudMode;
    bool stops;
  };
  // The first case meets all three conditions: menu down, session running, HUD mode 0. Each of the
  // others breaks exactly one, and the soldier must keep firing and moving.
  const sCase cases[] = {{0, 1, 0, true}, {1, 1, 0, false}, {0, 0, 0, false}, {0, 1, 1, false}};
  for (const sCase& c : cases) {
    // Set again for every case, since a case that stops the soldier leaves these at zero.
    soldier.primaryFire = soldier.secondaryFire = 1;
    MoveForwardInput = MoveSideInput = 1.0f;
    MenuActive = c.menuActive;
    SessionStarted = u8(c.session);
    hud->SetMode(c.hudMode);
    Handle(EV_INPUT_KEY_UP, DIK_ESCAPE);
    EXPECT_EQ(soldier.primaryFire == 0 && soldier.secondaryFire == 0 && MoveForwardInput == 0 &&
                  MoveSideInput == 0,
              c.stops)
        << c.menuActive << c.session << c.hudMode;
  }
  // Points to a local, so it is cleared before the test ends; it also sets up the check that
  // stopping without a soldier leaves the movement input at 1.
  cBase::LocalSoldier = nullptr;
  MoveForwardInput = 1.0f;
  cBase::StopLocalFiring();
  EXPECT_EQ(MoveForwardInput, 1.0f) << "without a local soldier nothing changes";

  // The game rules' scene state brings back the team choice.
  hud->SetMode(0);
  Handle(EV_MENU_SCENE_STATE);
  EXPECT_EQ(HudMode, 1);

  MenuActive = 0;
  Handle(EV_INPUT_KEY_UP, DIK_SYSRQ);
  EXPECT_EQ(task->screenshotRequest, 1);
  MenuActive = 1;
  task->screenshotRequest = 0;
  Handle(EV_INPUT_KEY_UP, DIK_SYSRQ);
  EXPECT_EQ(task->screenshotRequest, 0) << "the menu has the keys";
  // These are globals that outlive the fixture and would carry over into the next test.
  SessionStarted = 0;
  MoveForwardInput = MoveSideInput = 0;
}

// A drawn session frame: the menu while it is up, otherwise the AI plug-in's drawing and the HUD pass; the
// screenshot asked for is written and the request cleared.
TEST_F(SceneTaskTest, SessionFramesDrawTheHudAndTheAiWhenTheMenuIsDown) {
  CopyHudFiles();
  Start();
  cHud* hud = task->GetView()->GetHud();
  cDrawCountingAi ai;
  AiPlugin = &ai;
  cNetworkSend send{false, true, nullptr};
  cVariables::SetPtr("Network.Send", &send);
  *task->enableRender = 1;

  // A distinct time for each step lets the HUD's last update time tell which frames really updated
  // it.
  cGameEngine::SimulatedTime = 5000;
  MenuActive = 1;
  Handle(EV_SYS_FRAME);
  EXPECT_EQ(ai.draws, 0);
  EXPECT_NE(hud->LastUpdateTime, 5000u);

  MenuActive = 0;
  Handle(EV_SYS_FRAME);
  EXPECT_EQ(ai.draws, 1);
  EXPECT_EQ(hud->LastUpdateTime, 5000u);

  // The screenshot frame runs at 6000 while the HUD stays at 5000, so the picture is taken without
  // it. The request is cleared in the same frame, so one key press gives one picture.
  task->screenshotRequest = 1;
  cGameEngine::SimulatedTime = 6000;
  Handle(EV_SYS_FRAME);
  EXPECT_EQ(task->screenshotRequest, 0);
  EXPECT_TRUE(Log().find("---\tScreenshot: ") != std::string::npos);
  EXPECT_EQ(hud->LastUpdateTime, 5000u) << "no HUD on the screenshot";

  // No session: the menu-only frame.
  send.ClientActive = false;
  cGameEngine::SimulatedTime = 7000;
  Handle(EV_SYS_FRAME);
  // One more draw than after the first session frame, although two frames have run since.
  EXPECT_EQ(ai.draws, 2);
  EXPECT_EQ(hud->LastUpdateTime, 5000u);

  // Both pointers refer to locals of this test and must be gone before the task is torn down.
  AiPlugin = nullptr;
  cVariables::SetPtr("Network.Send", nullptr);
}

TEST(LocalSight, OnlySlotsOfTheTableAreInSight) {
  // Marks both ends of the 32 slots, so that an index check that is off by one at either side
  // shows up.
  cBase::LocalSight[0] = cBase::LocalSight[31] = 1;
  // Slot 1 is valid but not in sight; -1, 32 and 1000 lie outside the table and must give false
  // without being read.
  const std::pair<int, bool> cases[] = {{-1, false}, {0, true}, {1, false}, {31, true}, {32, false}, {1000, false}};
  for (const auto& [slot, seen] : cases) EXPECT_EQ(cBase::IsPlayerInSight(slot), seen) << slot;
  cBase::LocalSight[0] = cBase::LocalSight[31] = 0;
}

}  // namespace
