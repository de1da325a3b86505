// The soldier animation controller against the real animation controller over generated libraries, on the
// simulated clock: the body and aim channels, the seats, the weapon handling of the hands channel, the shot origins
// and sound notifies, the point queries and the cast's zone file.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Graphics_Engine/Bone.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "tests/world/SoldierAnimFixture.h"

namespace {

using test::SoldierAnimTest;

constexpr int IDLE = 0, RIGHT_STEP = 4, LEFT_STEP = 5, JUMP = 38, SIT = 39, PASSENGER = 41, UPDOWN = 31;
constexpr int M4 = 82, GRENADE = 334, PISTOL = 280;

// ---- body ----

TEST_F(SoldierAnimTest, TurnOfMoreThanTwoDegreesPlaysOneStepThenIdle) {
  Build();
  const struct {
    float turn;
    int step;
  } cases[] = {{-0.05f, RIGHT_STEP}, {0.05f, LEFT_STEP}, {0.03f, IDLE}, {-0.03f, IDLE}};
  for (const auto& c : cases) {
    yaw = 0;
    Frames(40);
    ASSERT_EQ(Playing(0), IDLE);
    yaw = c.turn;
    Frame();
    EXPECT_EQ(Playing(0), c.step) << c.turn;
    Frames(40);  // the step (0.5 s) plays out once
    EXPECT_EQ(Playing(0), IDLE) << c.turn;
    EXPECT_EQ(ctl.GetBodyState(), IDLE);
  }
}

// The step of a turn on the spot moves the legs alone. The first-person eye rides the head bone of the same
// skeleton: a step that turned the hips swung the view 20 degrees past the new heading and back at every respawn
// (the controller starts from heading 0) and after every turn of the mouse.
TEST_F(SoldierAnimTest, ATurnStepLeavesTheHeadOnTheHeading) {
  Build();
  const auto heading = [this](const char* bone) {
    const cVector ahead = ctl.FindBone(bone)->GetWorldMatrix().Row(2);
    return std::atan2(ahead.x, ahead.z) * 57.29578f;
  };
  for (const float turn : {-0.6f, 0.6f}) {
    yaw = 0;
    Frames(40);
    const float head = heading("head"), spine = heading("spinebone2");
    yaw = turn;
    bool stepped = false;
    float thigh = 0;
    for (int i = 0; i < 30; ++i) {
      Frame();
      stepped = stepped || Playing(0) == RIGHT_STEP || Playing(0) == LEFT_STEP;
      EXPECT_NEAR(std::remainder(heading("head") - head, 360.0f), 0.0f, 0.5f) << turn << " frame " << i;
      EXPECT_NEAR(std::remainder(heading("spinebone2") - spine, 360.0f), 0.0f, 0.5f) << turn << " frame " << i;
      thigh = std::max(thigh, std::fabs(std::remainder(heading("LeftThigh") - head, 360.0f)));
    }
    EXPECT_TRUE(stepped) << turn;
    EXPECT_GT(thigh, 5.0f) << turn << ": the legs step";
  }
}

TEST_F(SoldierAnimTest, MovesPickTheirStateByStanceAndDirection) {
  Build();
  const struct {
    int stance;
    float forward, sideways, speed;
    u8 jump;
    int state;
  } cases[] = {
      {SOLDIER_WALK, 1, 0, 1.4f, 0, 6},      {SOLDIER_WALK, 0, 1, 1.4f, 0, 12},  {SOLDIER_WALK, -1, -1, 1.4f, 0, 11},
      {SOLDIER_RUN, 1, 0, 5, 0, 14},         {SOLDIER_RUN, -1, 0, 5, 0, 17},     {SOLDIER_RUN, 0, -1, 5, 0, 21},
      {SOLDIER_CROUCH, 1, 1, 1, 0, 27},      {SOLDIER_CROUCH, 0, 0, 0, 0, 22},   {SOLDIER_CROUCH, -1, 0, 1, 0, 24},
      {SOLDIER_LIE, 0, -1, 0.5f, 0, 37},     {SOLDIER_LIE, 0, 0, 0, 0, 33},      {SOLDIER_LIE, 1, 0, 0.5f, 0, 34},
      {SOLDIER_WALK, 0, 0, 0, 1, JUMP},
  };
  for (const auto& c : cases) {
    record.stance = c.stance;
    Move(c.forward, c.sideways, c.speed);
    input.jump = c.jump;
    Frames(60);  // the smoothed direction settles
    EXPECT_EQ(ctl.GetBodyState(), c.state) << c.stance << " " << c.forward << " " << c.sideways;
    input.jump = 0;
    Move(0, 0, 0);
    record.stance = SOLDIER_WALK;
    Frames(60);
  }
}

TEST_F(SoldierAnimTest, BlendTimesAreShortLongOrImmediate) {
  Build();
  const auto& body = ctl.GetAnimation().GetChannel(0);
  Frames(5);
  Move(1, 0, 1.4f);
  Frames(30);  // walking: a short blend from idle
  ASSERT_EQ(ctl.GetBodyState(), 6);
  EXPECT_EQ(body.blendEnd - body.start, 145u);
  record.stance = SOLDIER_CROUCH;
  Frame();  // walking to crouching moves: the long blend
  EXPECT_EQ(body.blendEnd - body.start, 150u);
  EXPECT_TRUE(body.blending);

  record.stance = SOLDIER_DRIVER;
  Frames(5);
  record.stance = SOLDIER_WALK;
  Frame();  // just out of the seat: immediate
  EXPECT_FALSE(body.blending);
  record.stance = SOLDIER_CROUCH;
  Frame(true, true);  // instant
  EXPECT_FALSE(body.blending);
  Move(0, 0, 0);
  Frames(2);  // the move dies away: crouching idle, blended again
  EXPECT_EQ(ctl.GetBodyState(), 22);
  EXPECT_TRUE(body.blending);
}

TEST_F(SoldierAnimTest, AimPhaseFollowsThePitchOutsideTheSeats) {
  Build();
  const struct {
    int stance;
    float pitch, phase;
    int aim;
  } cases[] = {{SOLDIER_WALK, 1, 0, UPDOWN},     {SOLDIER_WALK, -1, 1, UPDOWN},        {SOLDIER_RUN, 0.5f, 0.25f, UPDOWN},
               {SOLDIER_LIE, -0.5f, 0.75f, 32},  {SOLDIER_WALK, -7, 1, UPDOWN},        {SOLDIER_DRIVER, 1, 0.5f, UPDOWN},
               {SOLDIER_PASSENGER, -1, 0.5f, UPDOWN}};
  for (const auto& c : cases) {
    record.stance = c.stance;
    pitch = c.pitch;
    Frame();
    EXPECT_FLOAT_EQ(ctl.GetAnimation().GetChannel(1).phase, c.phase) << c.stance << " " << c.pitch;
    EXPECT_EQ(ctl.GetAimState(), c.aim);
  }
}

TEST_F(SoldierAnimTest, SeatsPlayTheirStates) {
  Build();
  record.stance = SOLDIER_DRIVER;
  Frame();
  EXPECT_EQ(Playing(0), SIT);
  EXPECT_EQ(Playing(2), SIT);
  EXPECT_FLOAT_EQ(ctl.GetAnimation().GetChannel(2).phase, 0.5f);  // no vehicle: the wheel straight
  std::unique_ptr<cPhObject> car(test::MakeSteeredCar(-0.6f));
  sVehicleRecord driven{};
  driven.physObject = car.get();
  record.vehicle = &driven;
  Frame();
  EXPECT_FLOAT_EQ(ctl.GetAnimation().GetChannel(2).phase, 0.2f);  // hands on the wheel: (steer + 1) / 2
  record.vehicle = nullptr;
  record.stance = SOLDIER_PASSENGER;
  Frame();
  EXPECT_EQ(Playing(0), PASSENGER);
  EXPECT_EQ(Playing(2), PASSENGER);

  // The gunner on the vehicles' gun: its idle, up-down and hands, and its turns.
  sWeaponRecord gun{9, const_cast<char*>("M2_360"), 0, 0, 0, 0, 0, nullptr};
  sVehicleRecord vehicle{};
  vehicle.weapon = &gun;
  record.vehicle = &vehicle;
  record.inVehicle = 1;
  record.stance = SOLDIER_GUNNER;
  Frame();
  EXPECT_EQ(ctl.GetBodyState(), 47);
  EXPECT_EQ(ctl.GetAimState(), 48);
  EXPECT_EQ(ctl.GetHandState(), 49);
  // A turn starts when the gun's idle has played out (it restarts whenever it ends).
  auto turnTo = [this](float y) {
    yaw = y;
    for (int f = 0; f < 40; ++f) {
      Frame();
      if (ctl.GetBodyState() != 47) return ctl.GetBodyState();
    }
    return ctl.GetBodyState();
  };
  EXPECT_EQ(turnTo(-0.1f), 50);
  Frames(40);
  EXPECT_EQ(turnTo(0.1f), 51);
  Frames(40);
  EXPECT_EQ(turnTo(0.11f), 47);  // within 2 degrees: no turn
}

TEST_F(SoldierAnimTest, PassengerWithoutItsAnimationLogsOnceAndGoesOn) {
  Build({"PASSENGER"});
  Frames(3);
  record.stance = SOLDIER_PASSENGER;
  Frames(10);
  EXPECT_EQ(Playing(0), IDLE);  // channel 0 keeps what it played
  EXPECT_EQ(ctl.GetBodyState(), PASSENGER);
  const std::string log = test::ReadFile("debug.log");
  const std::string line = "***\tNO PASSENGER ANIMATION FILE.";
  ASSERT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line), log.rfind(line));
}

// ---- weapon handling ----

TEST_F(SoldierAnimTest, ReloadAndChangeWaitForTheFireAnimationToPlayOut) {
  Build();
  for (const bool change : {false, true}) {
    record.primaryFire = 1;
    Frame();
    ASSERT_EQ(ctl.GetFireState(), 1);
    ASSERT_EQ(Playing(2), M4 + 3);
    if (change) {
      record.secondWeapon = 1;
      ctl.StartWeaponChange(&record);
    } else {
      ctl.StartReload(&record);
    }
    Frame();
    EXPECT_EQ(Playing(2), M4 + 3) << change;  // still firing, now to its end
    Frames(20);
    EXPECT_EQ(ctl.GetFireState(), 0);
    EXPECT_EQ(record.primaryFire, 0);
    Frame();
    EXPECT_EQ(Playing(2), M4 + (change ? 5 : 6)) << change;  // holster or reload
    Frames(100);
  }
  EXPECT_EQ(record.currentWeapon, 1);  // the change drew the pistol
  EXPECT_EQ(record.secondWeapon, -1);
  EXPECT_EQ(control.GetSelectedSlot(), 1);
  EXPECT_EQ(ctl.GetHandState(), PISTOL);
}

TEST_F(SoldierAnimTest, CrouchingAndLyingCarryTheRunningActionAtItsPhase) {
  Build();
  enum { RELOAD, HOLSTER, DRAW };
  const struct {
    int action, from, to, state;
  } cases[] = {
      {RELOAD, SOLDIER_CROUCH, SOLDIER_LIE, M4 + 15},  {RELOAD, SOLDIER_LIE, SOLDIER_CROUCH, M4 + 6},
      {HOLSTER, SOLDIER_CROUCH, SOLDIER_LIE, M4 + 14}, {HOLSTER, SOLDIER_LIE, SOLDIER_CROUCH, M4 + 5},
      {DRAW, SOLDIER_CROUCH, SOLDIER_LIE, PISTOL + 13}, {DRAW, SOLDIER_LIE, SOLDIER_CROUCH, PISTOL + 4},
  };
  const auto& hands = ctl.GetAnimation().GetChannel(2);
  for (const auto& c : cases) {
    record.stance = c.from;
    record.currentWeapon = 0;
    control.SelectWeapon(0);
    Frames(10);
    if (c.action == RELOAD) {
      ctl.StartReload(&record);
      Frames(30);  // half of the 12-frame reload
    } else {
      record.secondWeapon = 1;
      ctl.StartWeaponChange(&record);
      Frames(c.action == HOLSTER ? 14 : 36);  // into the 6-frame holster, or the draw after it
    }
    const float before = hands.position;
    ASSERT_GT(before, 1.0f) << c.action;
    record.stance = c.to;
    Frame();
    EXPECT_EQ(Playing(2), c.state) << c.action << " " << c.from;
    EXPECT_NEAR(hands.position, before, 1.0f) << c.action;  // same phase: the variants have the same frames
    Frames(100);
    EXPECT_EQ(record.reloading, 0);
    EXPECT_EQ(record.secondWeapon, -1);
  }
}

TEST_F(SoldierAnimTest, GrenadeThrowQueuesTheNextStepAndNotifiesReadiness) {
  Build();
  record.currentWeapon = 2;
  control.SelectWeapon(2);
  Frames(3);
  record.primaryFire = 1;
  Frame();
  ASSERT_EQ(Playing(2), GRENADE + 3);
  EXPECT_EQ(test::RulesCalls(), std::vector<std::string>{"QueueReload"});  // spare grenades left
  int readyCleared = -1, readySet = -1;
  for (int f = 0; f < 60; ++f) {
    const u8 was = record.weaponReady;
    Frame();
    if (was && !record.weaponReady && readyCleared < 0) readyCleared = f;
    if (!was && record.weaponReady && readySet < 0) readySet = f;
  }
  EXPECT_GE(readyCleared, 0);  // notify 10: the throw
  EXPECT_GT(readySet, readyCleared);  // notify 11: the next one shown

  // None left: back to the first entry.
  test::RulesCalls().clear();
  grenades->spare = 0;
  ctl.StartReload(&record);  // clears the queued action
  Frames(80);
  test::RulesCalls().clear();
  record.primaryFire = 1;
  grenades->bullets = 1;
  Frame();
  EXPECT_EQ(test::RulesCalls(), std::vector<std::string>{"QueueWeaponSelect 0"});
}

TEST_F(SoldierAnimTest, HalfAutomaticFiresOncePerPressAutomaticEveryFrame) {
  Build();
  record.primaryFire = 1;
  Frames(10);
  EXPECT_EQ(control.primaryStarts, 10);  // the M4 loops
  record.primaryFire = 0;
  Frames(30);
  control.primaryStarts = 0;
  record.currentWeapon = 1;
  control.SelectWeapon(1);
  Frames(3);
  record.primaryFire = 1;
  Frames(10);
  EXPECT_EQ(control.primaryStarts, 1);
  EXPECT_EQ(record.primaryFire, 0);  // the press is used up
}

TEST_F(SoldierAnimTest, BlockedRuleForLocalRemoteAndFollowingControllers) {
  Build();
  const struct {
    bool authoritative, remote;
    float cooldown;
    WeaponStates last;
    int recorded;
    bool fires;
  } cases[] = {
      {true, false, 0, WEAPON_FIRED, 0, true},      {true, false, 0.1f, WEAPON_FIRED, 0, false},
      {true, true, 0.1f, WEAPON_FIRED, 0, true},    {true, true, 0, WEAPON_NOT_READY, 0, false},
      {false, false, 0.1f, WEAPON_FIRED, 0, true},  {false, false, 0, WEAPON_FIRED, 1, false},
  };
  for (const auto& c : cases) {
    record.remote = c.remote;
    primary->cooldown = c.cooldown;
    primary->lastState = c.last;
    primary->trigger = c.remote ? 1 : 0;  // a remote soldier's trigger follows its weapon
    record.primaryBlocked = c.recorded;
    record.primaryFire = 1;
    Frame(c.authoritative);
    EXPECT_EQ(ctl.GetFireState() == 1, c.fires) << c.authoritative << c.remote << c.cooldown << c.last;
    if (c.authoritative) {
      EXPECT_EQ(record.primaryBlocked, c.fires ? 0 : 1);
    }
    primary->trigger = 0;
    record.primaryFire = 0;
    Frames(30);
  }
}

TEST_F(SoldierAnimTest, SeatEndsARunningReloadWithTheRefillRule) {
  Build();
  // The local soldier: the reload takes the scope away and the seat gives it back.
  cBase::LocalSoldier = &record;
  const struct {
    int size, bullets, spare, bulletsAfter, spareAfter;
  } cases[] = {{0, 5, 20, 25, 0}, {30, 30, 90, 30, 90}, {30, 4, 90, 30, 60}, {30, 4, 10, 10, 0}};
  for (const auto& c : cases) {
    primary->magazineSize = c.size;
    primary->bullets = c.bullets;
    primary->spare = c.spare;
    secondary->spare = 0;
    record.stance = SOLDIER_WALK;
    Frames(3);
    ZoomMode = 2;
    ctl.StartReload(&record);
    Frames(5);
    ASSERT_EQ(Playing(2), M4 + 6);
    EXPECT_EQ(ReloadViewActive, 1);
    EXPECT_EQ(ZoomMode, 0);
    record.stance = SOLDIER_PASSENGER;
    Frame();
    EXPECT_EQ(record.reloading, 0);
    EXPECT_EQ(primary->bullets, c.bulletsAfter) << c.size << " " << c.bullets;
    EXPECT_EQ(primary->spare, c.spareAfter) << c.size << " " << c.bullets;
    EXPECT_EQ(ReloadViewActive, 0);
    EXPECT_EQ(ZoomMode, 2);
  }
  cBase::LocalSoldier = nullptr;
  ZoomMode = 0;
}

// ---- shots and notifies ----

TEST_F(SoldierAnimTest, ShotLocatorsSwapAxesAndConvergeWhenAimingDown) {
  Build();
  cPhObject body;
  control.Set(&body);
  ctl.primaryStand = {cVector(0, 0, -1), cVector(0.1f, 0.2f, 0.3f)};
  ctl.secondaryStand = {cVector(0, 0, -1), cVector(-0.1f, 0.2f, 0.3f)};
  Frame();
  const cMatrix m = ctl.FindBone("right_wrist")->GetWorldMatrix();
  cVector p = ctl.primaryStand.position, d = ctl.primaryStand.direction;
  p.Rotate(m);
  d.Rotate_w0(m);
  cVector lp, ld;
  control.GetLocator(0, lp, ld);
  EXPECT_NEAR(lp.x, -p.z, 1e-5f);
  EXPECT_NEAR(lp.y, p.y, 1e-5f);
  EXPECT_NEAR(lp.z, p.x, 1e-5f);
  EXPECT_NEAR(ld.x, -d.z, 1e-5f);
  EXPECT_NEAR(ld.z, d.x, 1e-5f);

  const float c = 0.1f;  // the M4's convergence
  control.SetDualFire(true);
  const struct {
    float pitch, turn;
  } cases[] = {{-1, c}, {-3, c}, {0, 0}, {0.7f, 0}, {-0.5f, c / 2}};
  for (const auto& k : cases) {
    pitch = k.pitch;
    Frame();
    cVector d0, d1, unused;
    control.GetLocator(0, unused, d0);
    control.GetLocator(1, unused, d1);
    // Model-space y rotation by t shows in the physics frame as the same turn about its y.
    const float a0 = std::atan2(d0.z, -d0.x) - std::atan2(ld.z, -ld.x);
    const float a1 = std::atan2(d1.z, -d1.x) - std::atan2(ld.z, -ld.x);
    EXPECT_NEAR(std::fabs(a0), k.turn, 1e-4f) << k.pitch;
    EXPECT_NEAR(a1, -a0, 1e-4f) << k.pitch;
  }
}

TEST_F(SoldierAnimTest, InAVehicleOnlyThePrimaryStartsOrStops) {
  Build();
  record.inVehicle = 1;
  record.primaryFire = 1;
  record.secondaryFire = 1;
  ctl.SpawnShot(&record);
  record.primaryFire = 0;
  ctl.SpawnShot(&record);
  EXPECT_EQ(control.primaryStarts, 1);
  EXPECT_EQ(control.primaryStops, 1);
  EXPECT_EQ(control.secondaryStarts + control.secondaryStops, 0);
}

TEST_F(SoldierAnimTest, FootstepsAndReloadPhasesPostSoundNotifies) {
  Build();
  Posted();
  Move(1, 0, 1.4f);
  Frames(80);
  auto events = Posted();
  int footsteps = 0;
  for (const auto& e : events) footsteps += e.first == EV_SFX_ANIM_NOTIFY;
  EXPECT_GE(footsteps, 2);
  EXPECT_EQ(lastNotify.owner, 99);
  EXPECT_FLOAT_EQ(lastNotify.y, 0.0f);
  Move(0, 0, 0);
  Frames(40);
  Posted();
  ctl.StartReload(&record);
  Frames(80);
  std::vector<int> kinds;
  for (const auto& e : Posted())
    if (e.first == EV_SFX_ANIM_NOTIFY_EX) kinds.push_back(e.second);
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 4}));  // notifies 4 to 8
}

// ---- queries ----

TEST_F(SoldierAnimTest, PointQueriesGoThroughTheWeaponBoneAndTheBody) {
  Build();
  cMatrix body;
  body.Ident();
  body.SetTranslate(cVector(10, 0, 5));
  ctl.SetBodyMatrix(body);
  ctl.muzzle = {cVector(0, 0, -1), cVector(0, 0, -0.5f)};
  ctl.secondaryLie = {cVector(0, 1, 0), cVector(1, 2, 3)};
  Frame();
  cMatrix w = ctl.FindBone("right_wrist")->GetWorldMatrix();
  w.Concat(body);
  cVector pos, dir, expected = ctl.muzzle.position;
  expected.Rotate(w);
  ctl.GetMuzzlePoint(pos, dir);
  EXPECT_NEAR((pos - expected).Len(), 0, 1e-5f);
  EXPECT_EQ(ctl.lastMuzzle.position, ctl.muzzle.position);

  // Secondary fire after lying takes the secondary lying pair.
  record.stance = SOLDIER_LIE;
  Frames(5);
  record.secondaryFire = 1;
  Frame();
  ASSERT_EQ(ctl.GetFireState(), 2);
  ctl.GetMuzzlePoint(pos, dir);
  EXPECT_EQ(ctl.lastMuzzle.position, ctl.secondaryLie.position);

  EXPECT_EQ(ctl.GetPosition(), cVector(10, 0, 5));
}

// The drawn weapon and its shot points agree: a point of the weapon model drawn through the weapon matrix lies where
// the controller puts the same point read as a shot point (x negated), so the muzzle shows where shots and the flash
// leave, ahead of the hand (a weapon drawn back to front showed its muzzle behind the hand, hidden in the arms).
TEST_F(SoldierAnimTest, TheDrawnWeaponsMuzzleIsWhereTheShotsLeave) {
  Build();
  cMatrix body;
  body.Ident();
  body.Yrotate(-90.0f);
  body.SetTranslate(cVector(10, 1, 5));
  ctl.SetBodyMatrix(body);
  Frame();
  const cMatrix drawn = ctl.GetWeaponMatrix();
  for (const cVector& local : {cVector(0, 0, 0.45f), cVector(0.03f, 0.02f, 0.05f), cVector(-0.2f, 0.1f, -0.3f)}) {
    cVector shown = local;
    shown.Rotate(drawn);
    ctl.muzzle = {cVector(0, 0, 1), cVector(-local.x, local.y, local.z)};
    cVector pos, dir;
    ctl.GetMuzzlePoint(pos, dir);
    EXPECT_NEAR((pos - shown).Len(), 0, 1e-4f) << local.x << " " << local.y << " " << local.z;
  }
}

// Seen from behind in the chase view, the soldier held his gun on the screen's left. The body as the scene poses it
// (a quarter turn, so that it faces +z along the walk); the renderer's frame is left-handed, so the soldier's right
// shows at +x from behind, as the first-person arms hold the gun to the right of the eye.
TEST_F(SoldierAnimTest, TheGunIsHeldInTheRightHandOnTheRightSide) {
  Build();
  cMatrix body;
  body.Ident();
  body.Yrotate(-90.0f);
  ctl.SetBodyMatrix(body);
  Frames(5);
  const struct {
    const char* bone;
    float side;
  } bones[] = {{"right_wrist", 1}, {"RightForearm", 1}, {"RightArm", 1}, {"RightThigh", 1},
               {"LeftForearm", -1}, {"LeftArm", -1}, {"LeftThigh", -1}};
  for (const auto& b : bones) {
    cVector at = ctl.FindBone(b.bone)->GetWorldMatrix().GetTranslate();
    at.Rotate(body);
    EXPECT_GT(at.x * b.side, 0.05f) << b.bone;
  }
  ctl.muzzle = {cVector(0, 0, 1), cVector(0, 0, 0.45f)};
  cVector muzzle, direction;
  ctl.GetMuzzlePoint(muzzle, direction);
  cVector wrist = ctl.FindBone("right_wrist")->GetWorldMatrix().GetTranslate();
  wrist.Rotate(body);
  EXPECT_GT(muzzle.x, 0.05f) << "the gun";
  EXPECT_GT(muzzle.z, wrist.z + 0.2f) << "the gun points ahead";
}

TEST_F(SoldierAnimTest, ModelWithoutWeaponBoneLeavesOutputsAlone) {
  test::WriteFile("plain.sca", soldier::ModelText("Plain", false));
  std::string text = test::ReadFile("plain.sca");
  for (size_t at; (at = text.find("right_wrist")) != std::string::npos;) text.replace(at, 11, "left_wrist");
  test::WriteFile("plain.sca", text);
  auto* model = static_cast<cPrimitive*>(cObjectFactory::Precache("plain.sca"));
  ASSERT_NE(model, nullptr);
  cSoldierAnimController c;
  c.AttachTemplate(model);
  cVector pos(1, 2, 3), dir(4, 5, 6);
  c.GetMuzzlePoint(pos, dir);
  c.GetCaseEjectPoint(pos, dir);
  EXPECT_EQ(pos, cVector(1, 2, 3));
  EXPECT_EQ(dir, cVector(4, 5, 6));
  cMatrix identity;
  identity.Ident();
  const cMatrix g = c.GetWeaponMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g.m[i], identity.m[i]);
  c.Detach();
  model->SetSkinController(nullptr);
}

// ---- zones ----

TEST_F(SoldierAnimTest, ZoneFilesAreBounded) {
  const struct {
    const char* text;
    float head, legs;
    const char* logged;
  } cases[] = {
      {"cCast { ZonesNumber 2 cZones { head 2.5 legs 0.5 } }", 2.5f, 0.5f, nullptr},
      {"cCast { ZonesNumber 300 cZones { head 2.5 legs 0.5 } }", 1, 1, "***\tZonesNumber out of range: 300"},
      {"cCast { ZonesNumber -1 cZones { head 2.5 } }", 1, 1, "ZonesNumber out of range: -1"},
      {"cCast { ZonesNumber 1 cZones { head 2.5 legs 0.5 body 3 } }", 2.5f, 1, "***\tZones beyond ZonesNumber skipped"},
      {"cCast { ZonesNumber 2 cZones { head 1000000000000000000000000000000000000000000000000 legs 0.5 } }", 1, 0.5f,
       "***\tZone factor not finite: head"},
      {"cCast { cZones { head 2.5 } }", 1, 1, nullptr},
      {"cCast { ZonesNumber 2 cZones { head 2.5 legs", 2.5f, 1, nullptr},
      {"cCast { ZonesNumber 1 cZones { "
       "headxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 4 } }",
       1, 1, nullptr},
  };
  Build();
  for (const auto& c : cases) {
    test::WriteFile("CA/Casts/Test.dat", c.text);
    cSoldierAnimController t;
    t.AttachTemplate(source);
    t.LoadCast(LIB, "Test");
    EXPECT_FLOAT_EQ(source->SearchBone("Soldier|head")->zoneFactor, c.head) << c.text;
    EXPECT_FLOAT_EQ(source->SearchBone("Soldier|LeftCalf")->zoneFactor, c.legs) << c.text;
    EXPECT_FLOAT_EQ(source->SearchBone("spinebone2")->zoneFactor, 1.0f) << c.text;  // typed, not named
    EXPECT_FLOAT_EQ(source->SearchBone("hands")->zoneFactor, 0.0f) << c.text;       // untyped
    if (c.logged) {
      EXPECT_NE(test::ReadFile("debug.log").find(c.logged), std::string::npos) << c.text;
    }
    source->DetachController(&t.GetAnimation());
    t.Detach();
    source->SetSkinController(nullptr);
  }
  std::filesystem::remove("CA/Casts/Test.dat");
  cSoldierAnimController t;
  t.AttachTemplate(source);
  t.LoadCast(LIB, "Test");
  EXPECT_NE(test::ReadFile("debug.log").find("***\tCast file not found! Ca/Casts/Test.dat"), std::string::npos);
  source->DetachController(&t.GetAnimation());
  t.Detach();
  source->SetSkinController(nullptr);
}

// ---- the demo soldier ----

TEST_F(SoldierAnimTest, WalkingMovesTheLegsAndLeavesTheUpperBodyToTheOtherChannels) {
  Build();
  Frames(3);
  const cBone* thigh = ctl.FindBone("LeftThigh");
  const cBone* head = ctl.FindBone("head");
  ASSERT_NE(thigh, nullptr);
  std::vector<float> angles;
  Move(1, 0, 1.4f);
  for (int f = 0; f < 50; ++f) {
    Frame();
    // The third-person model faces +x: a stride swings the thigh's up axis in the x-y plane.
    const cMatrix m = thigh->GetWorldMatrix();
    angles.push_back(std::atan2(m.m[4], m.m[5]));
  }
  const auto [lo, hi] = std::minmax_element(angles.begin(), angles.end());
  EXPECT_GT(*hi - *lo, 0.5f);  // the thigh swings
  const auto& masks = ctl.GetAnimation();
  const int spine2 = instance->FindSkeletonBone("spinebone2");
  const int hands = instance->FindSkeletonBone("hands");
  const int wrist = instance->FindSkeletonBone("right_wrist");
  EXPECT_EQ(masks.GetChannel(0).mask[spine2], 0);
  EXPECT_EQ(masks.GetChannel(0).mask[instance->FindSkeletonBone("Soldier|head")], 0);
  EXPECT_EQ(masks.GetChannel(0).mask[wrist], 0);
  EXPECT_EQ(masks.GetChannel(0).mask[instance->FindSkeletonBone("Soldier|LeftThigh")], 1);
  EXPECT_EQ(masks.GetChannel(1).mask[spine2], 1);
  EXPECT_EQ(masks.GetChannel(1).mask[hands], 0);
  EXPECT_EQ(masks.GetChannel(1).mask[wrist], 0);
  EXPECT_EQ(masks.GetChannel(2).mask[wrist], 1);
  (void)head;
}

}  // namespace

namespace {

TEST_F(SoldierAnimTest, FrozenCorpseKeepsItsPoseUntilAnimatedAgain) {
  Build();
  Move(1, 0, 1.4f);
  Frames(20);
  const cBone* thigh = ctl.FindBone("LeftThigh");
  ctl.Freeze();
  const cMatrix held = thigh->GetWorldMatrix();
  for (int f = 0; f < 10; ++f) {
    cTimer::LastTime += 20;
    instance->Update();
    ctl.Freeze();
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(thigh->GetWorldMatrix().m[i], held.m[i]);
  Frames(10);
  bool moved = false;
  for (int i = 0; i < 16; ++i) moved = moved || thigh->GetWorldMatrix().m[i] != held.m[i];
  EXPECT_TRUE(moved);
}

}  // namespace

namespace {

// Seen in play: drivers sat with their thighs along the car's floor behind them, and crouching soldiers leaned back.
// The model faces +x: a seated or crouched soldier's knees come ahead of his hips, his feet below or behind his
// knees, and his head stays over them.
TEST_F(SoldierAnimTest, SeatsAndCrouchBendTheKneesForward) {
  Build();
  const auto at = [this](const char* bone) { return ctl.FindBone(bone)->GetWorldMatrix().GetTranslate(); };
  record.stance = SOLDIER_WALK;
  Frames(30);
  const float standingHead = at("head").y;
  const struct {
    int stance;
    float headDrop;  // at least
  } cases[] = {{SOLDIER_DRIVER, 0.3f}, {SOLDIER_PASSENGER, 0.3f}, {SOLDIER_CROUCH, 0.2f}};
  for (const auto& c : cases) {
    record.stance = c.stance;
    Frames(30);
    for (const char* side : {"Left", "Right"}) {
      const cVector hip = at((std::string(side) + "Thigh").c_str()), knee = at((std::string(side) + "Calf").c_str());
      EXPECT_GT(knee.x - hip.x, 0.3f) << c.stance << " " << side;
    }
    EXPECT_GT(at("head").x, at("LeftThigh").x - 0.05f) << c.stance;
    EXPECT_LT(at("head").y, standingHead - c.headDrop) << c.stance;
  }
}

}  // namespace

namespace {

float Degrees(float radians) { return radians * 57.29578f; }
float ElevationDegrees(const cVector& d) { return Degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))); }

// The shot points as the game reads them from a weapon model: the shots leave along the gun's +z.
void HoldAGun(cSoldierAnimController& c) {
  c.primaryStand = {cVector(0, 0, 1), cVector(0, 0.05f, 0.45f)};
  c.secondaryStand = {cVector(0, 0, 1), cVector(0, 0.03f, 0.45f)};
}

// The pitch ratio is the control's pitch over its 72 degree reach, upwards positive. Aimed up, the shots left
// downwards (a bot aiming 30 degrees up at an HK hit the floor) and reached only 40 degrees either way.
TEST_F(SoldierAnimTest, ShotsLeaveAtThePitchTheSoldierAims) {
  Build();
  cPhObject body;
  control.Set(&body);
  HoldAGun(ctl);
  for (float ratio : {-1.0f, -0.5f, -0.2f, 0.0f, 0.3f, 0.42f, 0.75f, 1.0f}) {
    pitch = ratio;
    Frames(10);
    cVector at, d;
    control.GetLocator(0, at, d);
    EXPECT_NEAR(ElevationDegrees(d), ratio * 72.0f, 1.5f) << ratio;
    EXPECT_NEAR(Degrees(std::atan2(d.x, d.z)), 0, 1) << ratio;  // straight ahead: the body's +z
  }
}

// The throw launches the grenade along the hand at the "Fire" notify. The hand pointed back over the shoulder
// there: every grenade flew 45 degrees up behind the thrower. It leaves along the view, 30 degrees above the aim.
TEST_F(SoldierAnimTest, AGrenadeLeavesForwardAndAboveTheAim) {
  Build();
  cPhObject body;
  control.Set(&body);
  HoldAGun(ctl);
  record.currentWeapon = 2;
  control.SelectWeapon(2);
  for (float ratio : {0.0f, -0.3f, 0.4f}) {
    pitch = ratio;
    ctl.StartReload(&record);  // a grenade in hand again
    Frames(80);
    grenades->bullets = 1;
    grenades->spare = 2;
    record.primaryFire = 1;
    bool thrown = false;
    for (int f = 0; f < 60 && !thrown; ++f) {
      const u8 ready = record.weaponReady;
      Frame();
      if (!ready || record.weaponReady) continue;  // the throw clears readiness
      thrown = true;
      cVector at, d;
      control.GetLocator(0, at, d);
      EXPECT_NEAR(Degrees(std::atan2(d.x, d.z)), 0, 5) << ratio;
      EXPECT_NEAR(ElevationDegrees(d), ratio * 72.0f + 30.0f, 6) << ratio;
      EXPECT_GT(at.z, 0.2f) << ratio;  // from the hand ahead of the body, not behind the head
    }
    EXPECT_TRUE(thrown) << ratio;
  }
}

}  // namespace
