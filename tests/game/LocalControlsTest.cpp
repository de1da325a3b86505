// The local controls: the combined state of a binding pair, and the actions the key and mouse steps drive.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhHuman.h"
#include "tests/game/LocalControlsFixture.h"
#include "tests/physics/SoldierFixtures.h"

namespace {

using test::Key;
using Posts = std::vector<std::pair<u32, intptr_t>>;
using Calls = std::vector<std::string>;

constexpr int W = 17, A = 30, UP = 200, DEL = 211, SPACE = 57, E = 18, R = 19, V = 47, RBRACKET = 27, I = 23;
constexpr int MOUSE_LEFT = 256, NONE = KEY_STATE_NONE;

class LocalControls : public test::cLocalControlsTest {};

// The HUD's keys, recorded.
class cKeysHud final : public cGameHud {
 public:
  sMinimapObject* AddMinimapObject(int, bool, int, bool, const cVector&) override { return nullptr; }
  void RemoveMinimapObject(sMinimapObject*) override {}
  void PrintMessage(const char*) override {}
  void ToggleMissionInfo() override { calls.push_back("mission info"); }
  void OpenChatToAll() override { calls.push_back("chat all"); }
  void OpenChatToTeam() override { calls.push_back("chat team"); }
  Calls calls;
};

TEST_F(LocalControls, BindingStateCombinesPrimaryAndSecondaryPerStep) {
  const struct {
    const char* what;
    bool keyStep;  // else the mouse step
    s32 primary, secondary;
    int primaryState, secondaryState;  // of the key or button bound
    int expected;
  } table[] = {
      {"primary pressed wins", true, W, UP, 1, 0, 1},
      {"primary held wins", true, W, UP, 3, 2, 3},
      {"secondary held", true, W, UP, 0, 3, 3},
      {"primary release hidden by a bound secondary", true, W, UP, 2, 0, 0},
      {"secondary released", true, W, UP, 0, 2, 2},
      {"primary release shown with no secondary", true, W, 0, 2, 0, 2},
      {"mouse secondary is not read in the key step", true, W, MOUSE_LEFT, 2, 3, 2},
      {"key primary is not read in the mouse step", false, W, MOUSE_LEFT, 3, 1, 1},
      {"... nor its release", false, W, MOUSE_LEFT, 3, 2, NONE},
      {"... and an up secondary reads none", false, W, MOUSE_LEFT, 3, 0, NONE},
      {"mouse primary held", false, MOUSE_LEFT, W, 3, 0, 3},
      {"mouse primary released, key secondary unread", false, MOUSE_LEFT, W, 2, 3, 2},
      {"mouse primary in the key step", true, MOUSE_LEFT, W, 3, 1, 1},
      {"both unbound", true, 0, 0, 3, 3, NONE},
      {"negative value", true, -5, 0, 3, 3, NONE},
      {"259", false, 259, 0, 3, 3, NONE},
      {"a million", true, 1000000, 0, 3, 3, NONE},
      {"negative secondary", true, W, -5, 2, 3, 2},
  };
  for (const auto& row : table) {
    ResetShared();
    BindingMouseState[0] = BindingMouseState[1] = BindingMouseState[2] = NONE;
    BindingKeyboardState = row.keyStep ? KEY_STATE_UP : NONE;
    const auto set = [&](s32 value, int state) {
      if (value > 0 && value < 256) Key(value, state);
      if (value == MOUSE_LEFT && !row.keyStep) BindingMouseState[0] = state;
    };
    set(row.primary, row.primaryState);
    set(row.secondary, row.secondaryState);
    EXPECT_EQ(GetBindingState(&row.primary, &row.secondary), row.expected) << row.what;
  }
  EXPECT_EQ(GetBindingState(nullptr, nullptr), NONE);
}

TEST_F(LocalControls, FireBySeatClassAndAmmunition) {
  const struct {
    const char* what;
    int bullets, spare;
    bool seated;
    bool hkMode;
    std::vector<int> presses;  // the fire button's state in successive mouse steps
    std::vector<int> primaryFire;
    int clicks;    // empty-weapon clicks
    int hkCalls;   // HK calls, each a click here as no HK is in reach
  } table[] = {
      {"loaded on foot", 10, 30, false, false, {1, 3, 3, 2, 1}, {1, 1, 1, 0, 1}, 0, 0},
      {"empty on foot clicks once per press", 0, 0, false, false, {1, 3, 2, 1, 3}, {0, 0, 0, 0, 0}, 2, 0},
      {"seated", 0, 0, true, false, {1, 3, 2, NONE}, {1, 1, 0, 0}, 0, 0},
      {"class 5 calling the HK", 10, 30, false, true, {1, 3, 3, 2, 1}, {0, 0, 0, 0, 0}, 0, 2},
  };
  for (const auto& row : table) {
    TearDown();
    SetUp();
    test::sEventRecorder events({EV_SFX_EMPTY_WEAPON, EV_SFX_CALL_HK_CLICK});
    PhysicsEngine = world.get();
    Armed(local)->Arm(0, row.bullets, row.spare);
    Armed(local)->SelectWeapon(0);
    local->inVehicle = row.seated;
    if (row.hkMode) {
      local->castClass = 5;
      local->operationMode = OPERATION_MODE_CALL_HK;
    }
    std::vector<int> fire;
    for (const int state : row.presses) {
      MouseStep(state);
      fire.push_back(local->primaryFire);
      EXPECT_EQ(local->secondaryFire, 0) << row.what;
    }
    EXPECT_EQ(fire, row.primaryFire) << row.what;
    int clicks = 0, calls = 0;
    for (const auto& [id, data] : events.Posted()) {
      clicks += id == EV_SFX_EMPTY_WEAPON && data == 7;
      calls += id == EV_SFX_CALL_HK_CLICK;
    }
    EXPECT_EQ(clicks, row.clicks) << row.what;
    EXPECT_EQ(calls, row.hkCalls) << row.what;
  }
}

TEST_F(LocalControls, AltFireOnAnEmptySecondaryClicksOnceThenFiresWhileHeld) {
  test::sEventRecorder events({EV_SFX_EMPTY_WEAPON});
  Armed(local)->ArmSecondary(0, 0, 0);
  Armed(local)->SelectWeapon(0);
  const struct {
    int state;
    int secondaryFire;
  } steps[] = {{1, 0}, {3, 1}, {3, 1}, {2, 0}, {1, 0}};
  for (const auto& s : steps) {
    MouseStep(0, s.state);
    EXPECT_EQ(local->secondaryFire, s.secondaryFire);
  }
  EXPECT_EQ(events.Posted(), (Posts{{EV_SFX_EMPTY_WEAPON, 7}, {EV_SFX_EMPTY_WEAPON, 7}}));
  // The primary trigger holds the secondary back.
  MouseStep(1, 3);
  EXPECT_EQ(local->primaryFire, 1);
  EXPECT_EQ(local->secondaryFire, 0);
}

TEST_F(LocalControls, KeyAndMouseBindingsOfOnePairAddUpInOneKeyStep) {
  test::SetBinding("Forward", W, MOUSE_LEFT);
  const float before = Human()->GetForwardInput();
  Key(W, 3);
  LocalKeyStep();
  EXPECT_FLOAT_EQ(Human()->GetForwardInput() - before, 10) << "W alone, handed over at once";
  MouseStep(3);
  EXPECT_FLOAT_EQ(MoveForwardInput, 10) << "the button alone, gathered until the next key step";
  const float mid = Human()->GetForwardInput();
  LocalKeyStep();
  EXPECT_FLOAT_EQ(Human()->GetForwardInput() - mid, 20);
  EXPECT_EQ(MoveForwardInput, 0);
  Key(A, 3);
  Key(W, 0);
  LocalKeyStep();
  EXPECT_FLOAT_EQ(Human()->GetSidewaysInput(), 1);
}

TEST_F(LocalControls, NothingActsWhileInputIsElsewhereAndGatheredMovementWaits) {
  test::SetBinding("Forward", W, MOUSE_LEFT);
  const struct {
    const char* what;
    int chat, menu, hudMode;
  } table[] = {{"chat open", 1, 0, 0}, {"menu active", 0, 1, 0}, {"HUD in another mode", 0, 0, 2}};
  for (const auto& row : table) {
    ResetShared();
    HudMode = 0;
    MouseStep(3);
    ASSERT_FLOAT_EQ(MoveForwardInput, 10);
    local->primaryFire = 0;
    FireArmed = 1;
    ChatInputActive = u8(row.chat);
    MenuActive = row.menu;
    HudMode = row.hudMode;
    const float before = Human()->GetForwardInput();
    Key(W, 3);
    LocalKeyStep();
    MouseStep(1);
    EXPECT_EQ(Human()->GetForwardInput(), before) << row.what;
    EXPECT_EQ(local->primaryFire, 0) << row.what;
    EXPECT_FLOAT_EQ(MoveForwardInput, 10) << row.what;
    ChatInputActive = 0;
    MenuActive = 0;
    HudMode = 0;
    Key(W, 0);
    LocalKeyStep();
    EXPECT_FLOAT_EQ(Human()->GetForwardInput() - before, 10) << row.what << ": handed over at the next key step";
  }
}

TEST_F(LocalControls, UseOnlyWhenFreeToActAndOncePerPress) {
  Vehicle(5, "Car", cVector(2, 0, 0));
  local->reloading = 1;
  Key(E, 1);
  LocalKeyStep();
  EXPECT_EQ(SentIds(), std::vector<int>{}) << "reloading";
  local->reloading = 0;
  Key(E, 3);
  LocalKeyStep();
  EXPECT_EQ(SentIds(), std::vector<int>{}) << "the press was spent";
  Key(E, 2);
  LocalKeyStep();
  Key(E, 1);
  LocalKeyStep();
  EXPECT_EQ(SentIds(), std::vector<int>{MSG_CL_ENTER_VEHICLE});
}

TEST_F(LocalControls, SpaceJumpsOnFootAndBrakesWhenSeated) {
  test::sEventRecorder events({EV_SFX_PLAYER_ACTION});
  Key(SPACE, 1);
  LocalKeyStep();
  ASSERT_EQ(events.Posted().size(), 1u);
  sVehicleRecord* v = Vehicle(5, "Car", cVector(2, 0, 0));
  ApplyVehicleEnter(10, 5, CAR_DRIVER);
  ASSERT_TRUE(Human()->HasParent());
  Key(SPACE, 2);
  LocalKeyStep();
  Key(SPACE, 1);
  LocalKeyStep();
  EXPECT_EQ(Car(v)->handbrakeKey, 1);
  EXPECT_TRUE(events.Posted().empty());
  Key(SPACE, 2);
  LocalKeyStep();
  EXPECT_EQ(Car(v)->handbrakeKey, 0);
}

TEST_F(LocalControls, CameraTogglesOnlyInAVehicle) {
  Key(V, 1);
  LocalKeyStep();
  EXPECT_EQ(VehicleCameraMode, 0);
  Vehicle(5, "Car", cVector(2, 0, 0));
  ApplyVehicleEnter(10, 5, CAR_PASSANGER1);
  ASSERT_EQ(VehicleCameraMode, 1) << "a passenger starts behind the vehicle";
  const int cases[][2] = {{2, 1}, {1, 0}, {3, 0}, {2, 0}, {1, 1}};  // state of V, camera after
  for (const auto& c : cases) {
    Key(V, c[0]);
    LocalKeyStep();
    EXPECT_EQ(VehicleCameraMode, c[1]);
    EXPECT_EQ(local->viewState, c[1]);
  }
}

// The driver's mouse steers, and the wheel stays where the mouse put it while no steering key is held; a steering
// key takes the wheel over, and once it is let go the wheel centres. Centred by the car every step as the keys'
// steering is, a mouse's turn was gone within a frame and the mouse did not steer.
TEST_F(LocalControls, TheDriversMouseHoldsTheSteeringUntilAKeySteers) {
  float sensitivity = 1.0f;
  cBase::MouseSensitivity = &sensitivity;
  sVehicleRecord* v = Vehicle(5, "Car", cVector(2, 0, 0));
  ApplyVehicleEnter(10, 5, CAR_DRIVER);
  ASSERT_EQ(Car(v)->GetPassanger(CAR_DRIVER), Human());
  cCarControl* car = Car(v);
  // At a standstill: the keys steer at 2 a second up to 0.8, and the wheel centres at 1 a second.
  test::WriteCurve("kormany_szog.fv", 0, 1, {1, 1});
  test::WriteCurve("kormany_sebesseg.fv", 0, 2, {1, 1});
  test::WriteCurve("kormany_limit.fv", 0, 0.8f, {1, 1});
  test::WriteCurve("kormany_visszahuzas.fv", 0, 1, {1, 1});
  car->ReloadFunctions();
  v->physObject->id |= PH_ID_NETMAIN;  // the car steps on the driver's machine
  // Key steps with A held or not, each followed by a step of the car.
  const auto run = [&](int steps, bool held) {
    for (int i = 0; i < steps; ++i) {
      Key(A, held ? (i == 0 ? 1 : 3) : (i == 0 ? 2 : 0));
      LocalKeyStep();
      car->PostEvent(0.01f);
    }
  };
  local->factor = 1.0f;  // no scope slows the look
  LocalMouseStep(0.3f, 0, 0, 0, 0, 0);
  run(50, false);
  EXPECT_FLOAT_EQ(car->steering, 0.3f) << "the mouse's steering did not hold";
  run(20, true);
  EXPECT_NEAR(std::fabs(car->steering - 0.3f), 20 * 0.02f, 1e-4f) << "A did not steer on from the mouse's lock";
  run(100, false);
  EXPECT_EQ(car->steering, 0.0f);
  cBase::MouseSensitivity = nullptr;
}

// The soldier's pitch grows upwards (the aim pose raises the gun and the eye with it): a pull of the mouse towards
// the player lowers it, a push raises it, and the inverted mouse swaps the two. With the sign turned, a push looked
// down once the aim pose raised the gun for a positive pitch.
TEST_F(LocalControls, APullLowersThePitchUnlessTheMouseIsInverted) {
  float sensitivity = 1.0f;
  int inverted = 0;
  cBase::MouseSensitivity = &sensitivity;
  cBase::InvertMouse = &inverted;
  local->factor = 1.0f;
  const struct {
    int invert;
    float y, sign;
  } cases[] = {{0, 0.1f, -1}, {0, -0.1f, 1}, {1, 0.1f, 1}, {1, -0.1f, -1}};
  for (const auto& c : cases) {
    inverted = c.invert;
    Human()->SetPitch(0);
    LocalMouseStep(0, c.y, 0, 0, 0, 0);
    EXPECT_NEAR(Human()->GetPitch(), c.sign * 0.1f, 1e-5f) << c.invert << " " << c.y;
  }
  cBase::InvertMouse = nullptr;
  cBase::MouseSensitivity = nullptr;
}

TEST_F(LocalControls, ReloadPerPressAndOneAutomaticReload) {
  const struct {
    const char* what;
    int bullets, magazine, spare;
    bool grenade;
    int pressR;
    std::vector<int> sent;
  } table[] = {
      {"R with room in the magazine", 10, 30, 30, false, 1, {MSG_CL_RELOAD}},
      {"R with a full magazine", 30, 30, 30, false, 1, {}},
      {"R without spare bullets", 10, 30, 0, false, 1, {}},
      {"an empty magazine reloads by itself", 0, 30, 30, false, 0, {MSG_CL_RELOAD}},
      {"... but not a grenade", 0, 30, 30, true, 0, {}},
  };
  for (const auto& row : table) {
    TearDown();
    SetUp();
    Armed(local)->Arm(0, row.bullets, row.spare);
    Armed(local)->SelectWeapon(0);
    Armed(local)->GetPrimary()->magazineSize = row.magazine;
    if (row.grenade) local->weapons[0].weapon = &grenade;
    Key(R, row.pressR);
    LocalKeyStep();
    LocalKeyStep();
    EXPECT_EQ(SentIds(), row.sent) << row.what;
  }
  EXPECT_EQ(AutoReloadSent, 0);
  Armed(local)->GetPrimary()->bullets = 0;
  local->weapons[0].weapon = &rifle;
  LocalKeyStep();
  EXPECT_EQ(AutoReloadSent, 1);
  EndScopeView(10);
  ResetScopeView(10);
  EXPECT_EQ(AutoReloadSent, 0) << "a finished weapon change lets it go again";
}

TEST_F(LocalControls, DigitKeysSelectWeaponSlotsSwappedForTheGreenSideOutsideSinglePlayer) {
  const struct {
    int team, mode, key, entry;
  } table[] = {
      {TEAM_RED, GAME_MODE_DOMINATION, 2, 0},   {TEAM_RED, GAME_MODE_DOMINATION, 3, 1},
      {TEAM_GREEN, GAME_MODE_DOMINATION, 2, 1}, {TEAM_GREEN, GAME_MODE_DOMINATION, 3, 0},
      {TEAM_GREEN, GAME_MODE_SINGLEPLAYER, 2, 0},
  };
  for (const auto& row : table) {
    local->team = row.team;
    cBase::CurrentGameMode = row.mode;
    local->pendingWeapon = -1;
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    Key(row.key, 1);
    LocalKeyStep();
    EXPECT_EQ(local->pendingWeapon, row.entry) << row.team << " " << row.mode << " " << row.key;
  }
  Key(2, 0);
  Key(DEL, 1);
  LocalKeyStep();
  EXPECT_EQ(SentIds(), std::vector<int>{MSG_CL_SUICIDE});
}

TEST_F(LocalControls, Class5SwitchesBetweenWeaponsAndTheHkCall) {
  test::sEventRecorder events({EV_SFX_OPERATION_MODE});
  local->castClass = 5;
  local->primaryFire = 1;
  const struct {
    int key;
    int mode;
  } steps[] = {{RBRACKET, 1}, {RBRACKET, 0}, {3, 1}, {2, 0}};
  for (const auto& s : steps) {
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    LocalKeyStep();
    Key(s.key, 1);
    LocalKeyStep();
    EXPECT_EQ(local->operationMode, s.mode);
  }
  EXPECT_EQ(local->primaryFire, 0);
  EXPECT_EQ(events.Posted().size(), 4u);
}

TEST_F(LocalControls, HudKeysActOnFreshPressesUnlessARespawnIsBeingChosen) {
  cKeysHud keys;
  cBase::AttachHud(&keys);
  for (const int code : {I, 34, 20}) Key(code, 1);
  RespawnChoiceActive = 1;
  LocalKeyStep();
  EXPECT_EQ(keys.calls, Calls{});
  RespawnChoiceActive = 0;
  LocalKeyStep();
  EXPECT_EQ(keys.calls, (Calls{"mission info", "chat all", "chat team"}));
  for (const int code : {I, 34, 20}) Key(code, 3);
  LocalKeyStep();
  EXPECT_EQ(keys.calls.size(), 3u) << "held keys do nothing more";
  cBase::AttachHud(&hud);
}

TEST_F(LocalControls, APendingWeaponChoiceGoesOutOnTheFirstFrameMoreThan400MsLater) {
  UpdateLocalControls();  // without a view of the local player it does nothing
  cGameEngine::SimulatedTime = 1000;
  local->currentWeapon = 0;
  Key(3, 1);
  LocalKeyStep();
  ASSERT_EQ(local->pendingWeapon, 1);
  const struct {
    u32 time;
    std::vector<int> sent;
  } frames[] = {{1200, {}}, {1400, {}}, {1401, {MSG_CL_WEAPON_SELECT}}, {1500, {}}};
  for (const auto& f : frames) {
    cGameEngine::SimulatedTime = f.time;
    SendDuePendingWeapon();
    EXPECT_EQ(SentIds(), f.sent) << f.time;
  }
  cGameEngine::SimulatedTime = 0;
}

// The whole round of a choice: sent once, echoed back by the server as a change, and the change runs to its end
// without the choice going out again. A choice made during the change waits for its end.
TEST_F(LocalControls, AChoiceIsSentOnceAndTheChangeItStartsRunsToItsEnd) {
  test::sEventRecorder events({EV_GAME_CHANGE_WEAPON});
  cGameEngine::SimulatedTime = 1000;
  Key(3, 1);
  LocalKeyStep();
  cGameEngine::SimulatedTime = 1401;
  SendDuePendingWeapon();
  ASSERT_EQ(SentIds(), std::vector<int>{MSG_CL_WEAPON_SELECT});
  EXPECT_EQ(local->pendingWeapon, -1);

  cBase::QueueWeaponSelect(local, 1);  // the server's echo
  EXPECT_EQ(local->secondWeapon, 1);
  EXPECT_EQ(local->pendingWeapon, -1) << "a change is not an unsent choice";
  EXPECT_EQ(events.Posted().size(), 1u);
  // The holster and the draw take their time; the frames meanwhile send nothing.
  for (u32 t = 1500; t <= 3000; t += 100) {
    cGameEngine::SimulatedTime = t;
    SendDuePendingWeapon();
    RunSoldierActions(local);
    EXPECT_EQ(SentIds(), std::vector<int>{}) << t;
  }

  // A choice of the weapon being put away, made during the change, waits for the change to end: against the weapon
  // still in hand it would look like no change at all.
  std::memset(cInput::Keys, 0, sizeof cInput::Keys);
  Key(2, 1);
  LocalKeyStep();
  ASSERT_EQ(local->pendingWeapon, 0);
  cGameEngine::SimulatedTime = 3500;
  SendDuePendingWeapon();
  EXPECT_EQ(SentIds(), std::vector<int>{});
  EXPECT_EQ(local->pendingWeapon, 0);

  // The scene's animation ends the change with the new weapon in hand; the held choice goes out then, once.
  local->currentWeapon = 1;
  local->secondWeapon = -1;
  SendDuePendingWeapon();
  EXPECT_EQ(SentIds(), std::vector<int>{MSG_CL_WEAPON_SELECT});
  SendDuePendingWeapon();
  EXPECT_EQ(SentIds(), std::vector<int>{});
  cBase::QueueWeaponSelect(local, 0);
  EXPECT_EQ(local->secondWeapon, 0);
  EXPECT_EQ(events.Posted().size(), 1u);
  cGameEngine::SimulatedTime = 0;
}

// Stance and jump on a real soldier body standing on flat ground.
class LocalStance : public test::cLocalControlsTest {
 protected:
  void SetUp() override {
    test::cLocalControlsTest::SetUp();
    barracks = std::make_unique<test::sBarracks>();
    body = barracks->Soldier(1, cVector(0, 0, 0));
    barracks->Steps(20);
    trooper = sSoldierRecord{};
    trooper.state = RECORD_BUILT;
    trooper.pendingWeapon = trooper.secondWeapon = trooper.currentWeapon = -1;
    trooper.control = body->Human();
    cBase::LocalSoldier = &trooper;
    cBase::AutoRun = &autoRun;
  }
  void TearDown() override {
    cBase::LocalSoldier = nullptr;
    barracks.reset();
    test::cLocalControlsTest::TearDown();
  }
  cHumanControl* Body() { return body->Human(); }
  // One press and release of a key, with the record following the body as the client tick makes it.
  void Press(int code) {
    trooper.stance = Body()->GetMoveMode();
    Key(code, 1);
    LocalKeyStep();
    Key(code, 2);
    LocalKeyStep();
    Key(code, 0);
    trooper.stance = Body()->GetMoveMode();
  }
  std::unique_ptr<test::sBarracks> barracks;
  cPhHuman* body = nullptr;
  sSoldierRecord trooper{};
};

TEST_F(LocalStance, CrouchCyclesByClass) {
  constexpr int ALT = 56;
  const struct {
    int castClass;
    int from;
    std::vector<int> after;  // stance after each Crouch press
  } table[] = {
      {0, STANCE_WALK, {2, 3, 2, 0}},  // prone comes back through crouch and stands up
      {4, STANCE_WALK, {0}},           {5, STANCE_WALK, {0}},  {9, STANCE_WALK, {0}},
      {1, STANCE_WALK, {2, 0}},        {6, STANCE_WALK, {2, 0}}, {7, STANCE_WALK, {2, 0}},
  };
  for (const auto& row : table) {
    trooper.castClass = row.castClass;
    CrouchFromProne = 0;
    Body()->SetStance(row.from);
    std::vector<int> seen;
    for (size_t i = 0; i < row.after.size(); ++i) {
      Press(ALT);
      seen.push_back(Body()->GetMoveMode());
    }
    EXPECT_EQ(seen, row.after) << "class " << row.castClass;
  }
  // Jump stands up from crouch and goes from prone to crouch.
  trooper.castClass = 0;
  Body()->SetStance(STANCE_LIE);
  Press(SPACE);
  EXPECT_EQ(Body()->GetMoveMode(), STANCE_CROUCH);
  EXPECT_EQ(CrouchFromProne, 1);
  Press(SPACE);
  EXPECT_EQ(Body()->GetMoveMode(), STANCE_WALK);
}

TEST_F(LocalStance, WalkKeyReversesAutoRun) {
  constexpr int SHIFT = 42;
  for (const int run : {1, 0}) {
    autoRun = run;
    Body()->SetStance(run ? STANCE_RUN : STANCE_WALK);
    trooper.stance = Body()->GetMoveMode();
    Key(SHIFT, 1);
    LocalKeyStep();
    EXPECT_EQ(Body()->GetMoveMode(), run ? STANCE_WALK : STANCE_RUN) << "AutoRun " << run;
    trooper.stance = Body()->GetMoveMode();
    Key(SHIFT, 2);
    LocalKeyStep();
    EXPECT_EQ(Body()->GetMoveMode(), run ? STANCE_RUN : STANCE_WALK) << "AutoRun " << run;
  }
}

}  // namespace
