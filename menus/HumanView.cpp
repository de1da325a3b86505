/*
 * Works out the local player's camera each frame and hands the HUD the numbers it shows. Update
 * publishes scores and ammunition, picks one camera (free, gunner, first person, chase, orbit or
 * the one for the dead) and writes it to cameraVars, which the constructor attached to the camera
 * object. Between frames KickFromShot and ShakeFromImpact change the kick and shake angles; the
 * first person and gunner cameras apply them and IntegrateKickShake lets them die down.
 * AttachScenePlayer has to supply a model with a head bone before the living soldier's views work.
 */
#include "menus/HumanView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Graphics_Engine/Bone.h"
#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "kernel/CommandLine.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Random.h"
#include "kernel/ServerRole.h"
#include "kernel/Variables.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "physics/Collision.h"
#include "physics/HumanControl.h"
#include "physics/ObjectControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/Weapon.h"
#include "world/HudFrameData.h"
#include "world/SceneTask.h"

cHumanView* CurrentHumanView = nullptr;

namespace {
constexpr const char* HUD_FILE = "MenuDatas\\hud.dat";
// The view's map shows the level's collision box once it is known; until then a 512 by 512 world around the
// origin. A grid line every 50 units.
constexpr float MAP_WORLD_HALF = 256.0f;
constexpr float MAP_GRID_SPACING = 50.0f;
constexpr int HUD_MODE_TEAM_CHOICE = 1;
constexpr int HUD_MODE_SCORE_BOARD = 4;
constexpr const char* HEAD_ROTATION[3] = {"Head_Rotate_X", "Head_Rotate_Y", "Head_Rotate_Z"};
constexpr const char* HEAD_POSITION[3] = {"Head_Pos_X", "Head_Pos_Y", "Head_Pos_Z"};
constexpr float STEP = 0.001f;          // the kick and shake run in 1 ms steps
constexpr float MAX_INTEGRATION = 1.0f;  // and over at most a second a frame
// IntegrateKickShake multiplies the time left by 0.5, the inverse of this value, to get a share of
// 0..1; the two must change together.
constexpr float EXCITED = 2.0f;          // seconds an oscillation runs once excited
constexpr float FLASH_THRESHOLD = 0.05f;
// How far short of a wall the cameras stop: the chase camera, and the eye, which stays farther off than the near
// plane's corners reach.
constexpr float CHASE_MARGIN = 0.1f;
constexpr float EYE_MARGIN = 0.2f;

// A draw of the shared generator: -1..1 and 0..1.
float SignedDraw() { return float(RandomDraw()) * 2.0f / 32767.0f - 1.0f; }
float UnitDraw() { return float(RandomDraw()) / 32767.0f; }

// What a launched weapon does to the view, by weapon code.
enum eKick { KICK_NONE, SHAKE_RIFLE, KICK_SNIPER, KICK_PISTOL, KICK_ROCKET, SHAKE_HEAVY, KICK_GRENADE };
struct sKickCode {
  int code;
  eKick effect;
};
constexpr sKickCode KICKS[] = {
    {0, SHAKE_RIFLE},  {1, SHAKE_RIFLE},  {2, SHAKE_RIFLE},   {4, SHAKE_RIFLE},   {5, SHAKE_RIFLE},
    {6, SHAKE_RIFLE},  {9, SHAKE_RIFLE},  {10, SHAKE_RIFLE},  {11, SHAKE_RIFLE},  {12, SHAKE_RIFLE},
    {13, SHAKE_RIFLE}, {16, SHAKE_RIFLE}, {3, KICK_SNIPER},   {14, KICK_PISTOL},  {7, KICK_ROCKET},
    {8, KICK_ROCKET},  {15, KICK_ROCKET}, {17, KICK_ROCKET},  {101, KICK_ROCKET}, {18, SHAKE_HEAVY},
    {102, KICK_GRENADE}, {110, KICK_GRENADE}};

eKick KickOf(int code) {
  for (const sKickCode& k : KICKS)
    if (k.code == code) return k.effect;
  return KICK_NONE;
}

cVector HorizontalUnit(const cVector& v) { return ~cVector(v.x, 0, v.z); }

// The rotation about the unit axis by the angle (radians), as a whole matrix so that a concatenation turns the
// translation gathered so far as well.
cMatrix AxisTurn(const cVector& axis, float radians) {
  cMatrix m;
  m.Ident();
  m.RotateByAxis(axis, radians);
  return m;
}

constexpr int GUN_PIVOT_LOCATOR = 1;
constexpr int GUN_EYE_LOCATOR = 2;
constexpr int VEHICLE_GUN_MOUNT_LOCATOR = 9;
constexpr float GUNNER_SPREAD = 0.4875f;
constexpr float ORBIT_DISTANCE = 3.0f;
// The orbit views look from beside or ahead of the model: the axis row and its sign, by mode 2..5.
struct sOrbit {
  int row;
  float sign;
};
// Indexed by mode - 2: mode 2 looks from the negative side of row 1, mode 5 from the positive side
// of row 0.
constexpr sOrbit ORBITS[] = {{1, -1.0f}, {1, 1.0f}, {0, -1.0f}, {0, 1.0f}};

cObjectControl* VehicleControl(const sSceneVehicle& vehicle) {
  const sVehicleRecord* record = vehicle.record;
  return record && record->physObject ? record->physObject->GetControl() : nullptr;
}

cPrimitive* GunModel(const sSceneVehicle& vehicle) {
  return vehicle.weapon ? dynamic_cast<cPrimitive*>(vehicle.weapon->model) : nullptr;
}

// The heading of a direction about the up axis, in degrees (0 along +z, 90 along +x).
float HeadingOf(const cVector& v) { return std::atan2(v.x, v.z) * 57.29578f; }

// "Debug.LogView" n > 0: every n ms of game time the local soldier's place, the camera's heading and the heading
// he walks along are logged, so that a run of the program can tell whether walking follows the view.
void LogView(u32 now, const cHumanControl& human, const cMatrix& camera) {
  static u32 last = 0;
  const s32 period = cVariables::GetInt("Debug.LogView");
  if (period <= 0 || (now - last < u32(period) && now >= last)) return;
  last = now;
  cMatrix body;
  human.GetMatrix(body);
  const cVector at = body.GetTranslate();
  const cVector eye = camera.GetTranslate();
  logWrite("---\tView: position %.3f %.3f %.3f view %.2f walk %.2f camera %.2f %.2f %.2f", at.x, at.y, at.z,
           HeadingOf(camera.Row(0)), HeadingOf(body.Row(2)), eye.x, eye.y, eye.z);
}
}  // namespace

cHumanView::cHumanView(cObject* camera_) : camera(camera_) {
  if (camera) camera->AttachController(&cameraVars);
  mapZoom = mapZoomTarget = 3.0f;
  lastUpdateTime = 0;
  ResetHudNameTags();
  for (sHudTarget& t : HudTargets) t = sHudTarget{};
  HudTargetCount = 0;
  // Comes before BuildHud on purpose, as BuildHud saves the minimap world and puts it back after
  // loading the HUD's file.
  SetMinimapWorld(-MAP_WORLD_HALF, -MAP_WORLD_HALF, MAP_WORLD_HALF, MAP_WORLD_HALF);
  MinimapGridSpacingX = MinimapGridSpacingZ = MAP_GRID_SPACING;
  CurrentHumanView = this;
  // A session from the command line logs in while the first frames are drawn: its HUD must be there for it.
  if (CommandLineSession) BuildHud();
  localSoldier = cBase::GetLocalSoldier();
  sway = 0.1f;
  lastHealth = 1.0f;
  hitFlash = 0;
  // The view keeps pointers to the variables, so CameraFromHead sees a changed value at its next
  // call; it takes a null pointer as 0.
  for (int i = 0; i < 3; ++i) {
    cVariables::GetFloatPointer(HEAD_ROTATION[i], &headRotation[i]);
    cVariables::GetFloatPointer(HEAD_POSITION[i], &headPosition[i]);
  }
  cVariables::GetIntPointer("Graphics.ShowFpsView", &showFpsView);
  cVariables::GetIntPointer("GamePlay.FragLimit", &fragLimit);
  eyeValid = 0;
  chaseReset = 1;
}

cHumanView::~cHumanView() {
  // The game rules let go of the HUD before it goes, so nothing reaches a freed HUD through them.
  if (hud) {
    if (cBase::Hud == hud) cBase::AttachHud(nullptr);
    hud->Done();
    delete hud;
    hud = nullptr;
  }
  if (CurrentHumanView == this) CurrentHumanView = nullptr;
  localSoldier = nullptr;
  AttachScenePlayer(nullptr);
  // cameraVars is a member of the view, so the camera has to let go of it before the view's memory
  // is freed.
  if (camera) camera->DetachController(&cameraVars);
}

void cHumanView::BuildHud() {
  if (hud) return;
  // The HUD's file sets a minimap world of its own; the one the view (or a level since) set holds.
  const float world[4] = {MinimapWorldMinX, MinimapWorldMinZ, MinimapWorldSizeX, MinimapWorldSizeZ};
  const float spacing[2] = {MinimapGridSpacingX, MinimapGridSpacingZ};
  hud = new cHud;
  hud->Init(HUD_FILE);
  MinimapWorldMinX = world[0];
  MinimapWorldMinZ = world[1];
  MinimapWorldSizeX = world[2];
  MinimapWorldSizeZ = world[3];
  MinimapGridSpacingX = spacing[0];
  MinimapGridSpacingZ = spacing[1];
  hud->SetMode(HUD_MODE_TEAM_CHOICE);
  cBase::AttachHud(hud);
}

// A slot is attached by first detaching the old one through a call with null, so changing players
// lets go of the former model. Null on its own only detaches.
void cHumanView::AttachScenePlayer(sScenePlayer* slot) {
  if (!slot) {
    if (fpsModel) {
      // Controller and model let go of each other while both still exist; after Release the model
      // may be gone. Release returning true makes this view the one to delete it.
      fpsController.Detach();
      fpsModel->DetachController(&fpsController);
      if (fpsModel->Release()) delete fpsModel;
    }
    fpsModel = nullptr;
    headBone = nullptr;
    scenePlayer = nullptr;
    return;
  }
  AttachScenePlayer(nullptr);
  scenePlayer = slot;
  const sCastRecord* cast = slot->record ? slot->record->cast : nullptr;
  // The cast record keeps its view folders as the cast file reader made them: "CA\<folder>\".
  const std::string path = std::string(cast && cast->fpsFolder ? cast->fpsFolder : "") + "model.sca";
  fpsModel = cObjectFactory::CreateObject(path.c_str());
  auto* model = dynamic_cast<cPrimitive*>(fpsModel);
  if (model) {
    model->directDraw = 1;  // drawn by the view after the scene, never in the scene's own pass
    fpsController.Reset();
    fpsController.AttachModel(model);
    headBone = model->SearchBoneLocalName("head");
  }
  if (!headBone) {
    // A model that could not be made has no head either: both end here.
    logWrite("***\tFPS view headbone not found!");
    FatalError("***\tFPS view headbone not found!");
  }
  localSoldier = cBase::GetLocalSoldier();
  sway = 0.1f;
  lastHealth = 1.0f;
  hitFlash = 0;
}

// Scales the kicks and bounds the angles: the limit of 0.3 times this is 0.0675 radians for team 0
// and 0.225 for the others. Without a soldier it is 0, which clamps the angles to 0.
float cHumanView::RecoilFactor() const {
  const sSoldierRecord* soldier = localSoldier ? *localSoldier : nullptr;
  if (!soldier) return 0;
  return soldier->team != 0 ? 0.75f : 0.225f;
}

void cHumanView::ShakeFromImpact(const cCollision& hit) {
  // The eye is only as good as the last first person or gunner frame; with eyeValid at 0 a
  // distance from it would mean nothing.
  if (!eyeValid) return;
  const cVector d = eye - hit.position;
  const float d2 = d.Dotproduct(d);
  const float g = RecoilFactor();
  switch (hit.kind) {
    case 1:
    case 2:
    case 4:
    case 8:
      // Squared distances are compared, so 400 means a reach of 20 units. The push fades linearly:
      // half strength at 10 units, nothing at 20.
      if (d2 < 400.0f) shakeAngle += (1.0f - std::sqrt(d2) * 0.05f) * SignedDraw();
      shakeTime = EXCITED;
      break;
    case 3:
      // otherId counts players from 1, so the slot is one less, and what the local player caused
      // himself adds nothing here. With the squared distance the push fades slowly near the eye:
      // 0.75 of its strength is left at 5 of the 10 units.
      if (int(hit.otherId) - 1 != LocalPlayerSlot && d2 < 100.0f) shakeAngle += (1.0f - d2 * 0.01f) * SignedDraw() * 0.03f;
      shakeTime = EXCITED;
      break;
    default:
      return;
  }
  shakeAngle = std::clamp(shakeAngle, -0.3f * g, 0.3f * g);
}

void cHumanView::KickFromShot(const cCollision& launch) {
  if (!eyeValid || int(launch.otherId) - 1 != LocalPlayerSlot) return;
  const float g = RecoilFactor();
  // gk and gs measure the room left: 1 times g at rest, half that at an angle of 0.025 and 0 from
  // 0.05 on. Rapid fire therefore adds less and less instead of building up.
  const float gk = std::max(0.0f, (0.05f - std::fabs(kickAngle)) * 20.0f) * g;
  const float gs = std::max(0.0f, (0.05f - std::fabs(shakeAngle)) * 20.0f) * g;
  switch (KickOf(launch.subtype)) {
    case SHAKE_RIFLE:
      shakeAngle += (0.05f + 0.05f * SignedDraw()) * 0.3f * gs;
      shakeTime = EXCITED;
      break;
    case KICK_SNIPER:
      kickAngle += gk * 2.0f / 3.0f * (0.05f + 0.05f * UnitDraw());
      kickTime = EXCITED;
      break;
    case KICK_PISTOL:
      kickAngle += gk * (0.05f + 0.05f * UnitDraw());
      kickTime = EXCITED;
      break;
    case KICK_ROCKET:
      kickAngle += gk * 0.15f;
      kickTime = EXCITED;
      break;
    case SHAKE_HEAVY:
      shakeAngle += gs * 0.15f;
      shakeTime = EXCITED;
      break;
    case KICK_GRENADE:
      kickAngle += gk * 0.5f * 0.15f;
      kickTime = EXCITED;
      break;
    case KICK_NONE:
      break;
  }
  kickAngle = std::clamp(kickAngle, -0.3f * g, 0.3f * g);
  shakeAngle = std::clamp(shakeAngle, -0.3f * g, 0.3f * g);
}

// Runs the damped swings in fixed 1 ms steps, so their course does not depend on the frame rate.
// Update calls it after the camera is written: a frame shows the present angles and prepares the
// next ones.
void cHumanView::IntegrateKickShake(float dt) {
  // A frame of 16 ms takes 16 steps; a stall of 5 seconds is cut to 1000.
  if (dt > 0) {
    // Counted in whole steps so that rounding never adds or drops one.
    const int steps = int(std::min(dt, MAX_INTEGRATION) / STEP + 0.5f);
    for (int i = 0; i < steps; ++i) {
      if (kickTime > 0) {
        // The cube keeps the sign of the angle, so the pull is back toward 0, weak near the middle
        // and steep farther out.
        kickSpeed -= kickAngle * kickAngle * kickAngle * 0.035f;
        kickAngle += kickSpeed;
        kickSpeed *= 0.97f;
        // The factor is 1 right after excitation and sinks toward 0 as the time runs out, so the
        // swing ends near 0 and the hard reset below makes no jump.
        kickAngle *= std::pow(kickTime * 0.5f, 0.1f);
        kickTime -= STEP;
      } else {
        kickAngle = 0;
      }
      if (shakeTime > 0) {
        const float sign = shakeAngle > 0 ? 1.0f : shakeAngle < 0 ? -1.0f : 0.0f;
        shakeSpeed -= shakeAngle * shakeAngle * sign * 0.035f;
        shakeAngle += shakeSpeed;
        shakeSpeed *= 0.97f;
        shakeAngle *= std::pow(shakeTime * 0.5f, 0.1f);
        shakeTime -= STEP;
      } else {
        shakeAngle = 0;
      }
    }
  }
  // The chase camera starts afresh at its target after a frame seen from the head or a gun.
  chaseReset = 1;
}

void cHumanView::ShowScores() {
  if (NoViewer) return;  // the score pages' lookups cost a headless server for nothing
  Hud()->SetRedTeamValue(cBase::GetTeamScore(TEAM_RED));
  Hud()->SetGreenTeamValue(cBase::GetTeamScore(TEAM_GREEN));
  const bool slot = LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS;
  Hud()->ShowFrags(fragLimit ? *fragLimit : 0, slot ? cBase::PlayerSlots[LocalPlayerSlot].score : 0);
  // The clock shows the last second of a wait as 00:00, the moment the wave comes.
  const float respawn = float(cBase::GetRespawnTimeLeft()) * 0.001f;
  // With 4.2 seconds left the clock gets 4, as 3.2 is rounded up; at 1 second or less it gets 0.
  Hud()->SetTimeToJoin(std::max(0, int(std::ceil(respawn - 1.0f))));
}

void cHumanView::UpdateMapZoom(float dt) {
  // Each frame covers dt * 10 of the remaining way: a fifth at 20 ms, the whole of it at 100 ms. A
  // longer step would overshoot, so the zoom jumps to the target.
  if (dt <= 0.1f)
    mapZoom += dt * 10.0f * (mapZoomTarget - mapZoom);
  else
    mapZoom = mapZoomTarget;
  if (!MinimapWholeMap) MinimapZoom = mapZoom;
}

void cHumanView::CheckDamage(float health) {
  // Losses up to the threshold leave lastHealth alone and so add up: from 1.0 to 0.97 nothing
  // shows, at 0.94 the sum of 0.06 sets off a flash.
  if (lastHealth > health && lastHealth - health > FLASH_THRESHOLD) {
    // A new hit adds to what is left of the last flash (the HUD lets it fade), never beyond a full flash. The
    // flash's curve falls steeply: a hit starts high on it to be seen at all, and a heavier one higher still.
    const float damage = std::clamp((lastHealth - health) * 4.0f, 0.0f, 1.0f);
    hitFlash = std::min(1.0f, std::max(0.0f, Hud()->RedFlash) + 0.7f + 0.3f * damage);
    cGameEngine::AddEvent(EV_SFX_DAMAGE, nullptr);
    const bool green = LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS &&
                       cBase::PlayerSlots[LocalPlayerSlot].team == 1;
    if (green)
      Hud()->StartRedFlash(hitFlash);
    else
      Hud()->StartWhiteFlash(hitFlash);
    lastHealth = health;
  }
  HudHealth = health;
}

// Fills the figures for the HUD. In a vehicle only damage and heat are written, and the ammunition
// figures keep their last values.
void cHumanView::PublishCounts(const cObjectControl* soldier, const cObjectControl* vehicle) {
  if (inVehicle) {
    HudCarDamage = vehicle ? vehicle->GetHealth() : 0.0f;
    const cWeapon* w = vehicle ? vehicle->GetPrimary() : nullptr;
    HudWeaponHeat = 0;
    // Heat is a percentage of overheatShots: 5 of 20 gives 25. Zero shots is ruled out first, as
    // it would divide by zero.
    if (w && w->coolTime != 0 && w->overheatShots > 0)
      HudWeaponHeat = int(std::clamp(w->heat / float(w->overheatShots) * 100.0f, 0.0f, 100.0f));
    return;
  }
  int clips = 0;
  HudAmmo = HudMagazineSize = HudSecondaryAmmo = 0;
  if (const cWeapon* w = soldier ? soldier->GetPrimary() : nullptr) {
    // With magazines HudAmmo is what is loaded and clips counts the full magazines in reserve: 95
    // spare rounds at 30 each give 3. Without them loaded and spare rounds are shown as one sum.
    if (w->magazineSize != 0) {
      HudMagazineSize = w->magazineSize;
      HudAmmo = w->bullets;
      clips = w->spare / w->magazineSize;
    } else {
      HudMagazineSize = w->maximum;
      HudAmmo = w->spare + w->bullets;
    }
  }
  if (const cWeapon* w = soldier ? soldier->GetSecondary() : nullptr) {
    if (w->magazineSize != 0) {
      HudSecondaryAmmo = w->bullets;
      clips = std::max(clips, w->spare / w->magazineSize);
    } else {
      HudSecondaryAmmo = w->spare + w->bullets;
    }
  }
  HudClips = clips;
  // On foot this precedes each ChaseCamera call and resets it, so the camera's lag builds up only
  // in a vehicle, where the method has already returned.
  chaseReset = 1;
}

// Row 0 is the view direction, row 1 up and row 3 the place. Row 2 is not written and keeps its
// former content.
void cHumanView::WriteCamera(const cVector& forward, const cVector& up, const cVector& at) {
  cameraVars.matrix.SetRow(0, forward);
  cameraVars.matrix.SetRow(1, up);
  cameraVars.matrix.SetRow(3, at);
}

void cHumanView::CameraFromHead() {
  auto value = [](const float* v) { return v ? *v : 0.0f; };
  cMatrix m;
  m.Ident();
  m.Rotate(value(headRotation[0]), value(headRotation[1]), value(headRotation[2]));
  m.Translate(cVector(value(headPosition[0]), value(headPosition[1]), value(headPosition[2])));
  cameraVars.matrix = m;
}

// Turns the camera, from where it stands, toward the body of the player who killed the local one.
// LocalKiller counts from 1, with 0 or less meaning no killer; on each early return the view stays
// as it was.
void cHumanView::DeathCamera() {
  const int k = cBase::LocalKiller;
  const sPlayerSlot* slot = k > 0 ? cBase::FindPlayerSlotById(k - 1) : nullptr;
  const cPhObject* body = slot && slot->soldier && slot->soldier->control ? slot->soldier->control->GetBody() : nullptr;
  if (!body) return;
  const cVector at = cameraVars.matrix.GetTranslate();
  const cVector to = body->position - at;
  const float length = to.Len();
  if (!std::isfinite(length) || length < 0.01f) return;
  const cVector forward = to * (1.0f / length);
  // Straight above or below the view keeps its last direction: the world's up has no part across it there.
  const cVector up = cVector(0, 1, 0) - forward * forward.y;
  if (up.Len() < 0.01f) return;
  WriteCamera(forward, ~up, at);
}

// Turns v about a by t radians, leaving the part along a unchanged. The axis must have unit
// length, or that part is measured wrongly.
cVector cHumanView::Rodrigues(const cVector& v, const cVector& a, float t) {
  const cVector across = v - a * v.Dotproduct(a);
  return v + across * (std::cos(t) - 1.0f) + (a % across) * std::sin(t);
}

void cHumanView::FirstPersonCamera(const cMatrix& m) {
  eye = m.GetTranslate();
  eyeValid = 1;
  cVector up = ~m.Row(1), forward = ~m.Row(2);
  const cVector axis = forward % up;
  if (kickTime > 0) {
    // Forward and up turn by the same angle about the sideways axis and so stay at right angles.
    forward = Rodrigues(forward, axis, kickAngle);
    up = Rodrigues(up, axis, kickAngle);
  }
  if (shakeTime > 0) up = Rodrigues(up, forward, -shakeAngle);
  WriteCamera(forward, up, eye);
}

bool cHumanView::GunnerCamera(const sSceneVehicle& vehicle) {
  cObjectControl* control = VehicleControl(vehicle);
  cPrimitive* gun = GunModel(vehicle);
  if (!control || !gun) return false;
  HudSpread = GUNNER_SPREAD;
  if (ZoomMode == 0) Hud()->UpdateCrosshair(1);
  float upDown = 0, leftRight = 0;
  control->GetAimPrimary(upDown, leftRight);
  cVector pivot, eyePoint, mount(0, 0, 0), direction(0, 0, 0);
  gun->GetLocator(GUN_PIVOT_LOCATOR, &pivot, &direction);
  gun->GetLocator(GUN_EYE_LOCATOR, &eyePoint, &direction);
  eyePoint.z = -eyePoint.z;
  control->GetLocator(VEHICLE_GUN_MOUNT_LOCATOR, mount, direction);
  cMatrix frame = vehicle.matrix;
  frame.Translate(control->GetWeightPoint());
  GunnerCamera(pivot, eyePoint, mount, upDown, leftRight + vehicle.record->weaponHeading, frame);
  return true;
}

void cHumanView::GunnerCamera(const cVector& pivot, const cVector& eyePoint, const cVector& mount, float upDown,
                              float leftRight, const cMatrix& frame) {
  cMatrix g;
  g.Yrotate(90.0f);
  // The pivot is moved to the origin, so that the pitch swings the eye around it, and moved back
  // two steps on. Heading, mount and vehicle frame follow in that order; exchanging steps would
  // turn the eye about another point.
  g.Translate(eyePoint - pivot);
  g.Concat(AxisTurn(cVector(-1, 0, 0), upDown));
  g.Translate(pivot);
  cMatrix h = AxisTurn(cVector(0, 1, 0), leftRight);
  h.Translate(mount);
  h.Concat(frame);
  g.Concat(h);

  cVector x, y, z, scale;
  g.Extract(x, y, z, scale);
  eye = g.GetTranslate();
  eyeValid = 1;
  if (kickTime > 0) {
    // Here x is the view direction and z the sideways axis, so the kick turns about z and the
    // shake about x.
    x = Rodrigues(x, z, kickAngle);
    y = Rodrigues(y, z, kickAngle);
  }
  if (shakeTime > 0) y = Rodrigues(y, x, -shakeAngle);
  g.Construct(x, y, z, scale);
  WriteCamera(g.Row(0), g.Row(1), eye);
}

void cHumanView::OrbitCamera(int mode) {
  chaseReset = 1;
  if (mode < 2 || mode > 5 || !fpsModel) return;
  auto* model = dynamic_cast<cPrimitive*>(fpsModel);
  if (!model) return;
  const cMatrix& m = model->matrix;
  cVector q = m.GetTranslate() + m.Row(0) * 0.085f + m.Row(1) * 0.094f;
  q.y -= 0.35f;
  const sOrbit& orbit = ORBITS[mode - 2];
  const cVector at = q + HorizontalUnit(m.Row(orbit.row) * orbit.sign) * ORBIT_DISTANCE;
  WriteCamera(~(q - at), cVector(0, 1, 0), at);
}

void cHumanView::ChaseCamera(const cMatrix& m, float dt, float distance, float up) {
  const cVector head = m.GetTranslate();
  const cVector n = ~m.Row(2);
  // For a level look this points 6 back for every 1.5 up. At a distance of 6.25 that is about 6.06
  // behind the head and 1.52 above it; a look upward lowers the camera, a look downward raises it.
  cVector offset = ~cVector(n.x * -6.0f, 1.5f - n.y * 1.5f, n.z * -6.0f);
  offset = offset * distance;
  offset.y += up;
  const cVector target = head + offset;
  if (chaseReset) {
    chaseReset = 0;
    chaseVelocity.Set(0, 0, 0);
    chaseAcceleration.Set(0, 0, 0);
    chasePreviousTarget = target;
  }
  if (dt > 0) {
    // Pushing against the target's movement makes the camera fall behind when the target moves
    // off.
    chaseAcceleration = chaseAcceleration - (target - chasePreviousTarget) * 0.5f;
    chaseAcceleration = chaseAcceleration - chaseVelocity * (dt * 3.1f);
    // Written per millisecond so that this decay does not depend on the frame rate: after one
    // second about 12 percent is left.
    chaseAcceleration = chaseAcceleration * std::pow(0.9978700280189514f, dt * 999.99994f);
    chaseVelocity = chaseVelocity + chaseAcceleration * dt;
    float s = chaseVelocity.Len();
    // Split into direction and length s so that the speed can be capped at 2.5; a length close to
    // 0 is not divided by.
    chaseVelocity = s < 1e-10f ? cVector(0, 0, 0) : chaseVelocity * (1.0f / s);
    if (s > 2.5f) {
      const float along = chaseAcceleration.Dotproduct(chaseVelocity);
      if (along > 0) chaseAcceleration = chaseAcceleration - chaseVelocity * along;
      s = 2.5f;
    }
    chaseVelocity = chaseVelocity * s;
  }
  chasePreviousTarget = target;
  // chaseVelocity is used as an offset from the target, not summed into a position, so the camera
  // strays at most 2.5 units from it before PullIn.
  const cVector at = PullIn(head, target + chaseVelocity, CHASE_MARGIN);
  // The camera looks down at the head from its place above and behind: a level look left a low vehicle below
  // the picture.
  const cVector forward = head - at;
  if (!(forward.Len() > 1e-3f)) {
    WriteCamera(HorizontalUnit(m.Row(2)), cVector(0, 1, 0), at);
    return;
  }
  const cVector look = ~forward;
  const cVector side = cVector(0, 1, 0) % look;
  // Straight above the head the world's up has no part across the view: the level heading stands in.
  if (!(side.Len() > 1e-3f)) {
    WriteCamera(HorizontalUnit(m.Row(2)), cVector(0, 1, 0), at);
    return;
  }
  WriteCamera(look, ~(look % ~side), at);
}

// The ray reaches margin beyond the goal and the result steps back by margin: a wall 3 units away
// with a margin of 0.2 stops the camera at 2.8. Without physics, or with both points in one place,
// the goal is returned as it is.
cVector cHumanView::PullIn(const cVector& from, const cVector& to, float margin) const {
  const cVector d = to - from;
  const float length = d.Len();
  if (!physics || !(length > 1e-10f)) return to;
  const cVector unit = d * (1.0f / length);
  cVector point = from;
  physics->GetNearestPoint(point, unit * (length + margin), 1.0f);
  return point - unit * margin;
}

void cHumanView::KeepEyeInside(const cHumanControl& human) {
  cMatrix body;
  human.GetMatrix(body);
  // The ray starts on the body's axis at the eye's own height, so the eye is drawn in level, not
  // up or down.
  const cVector centre(body.GetTranslate().x, eye.y, body.GetTranslate().z);
  eye = PullIn(centre, eye, EYE_MARGIN);
  cameraVars.matrix.SetTranslate(eye);
}

// Gives the arms model this frame's place and motion. The setters come before Animate, which works
// from them, and the model's Update comes last, so that HeadMatrix reads the head bone in the new
// pose.
void cHumanView::BodyToController(sSoldierRecord* soldier) {
  auto* human = dynamic_cast<cHumanControl*>(soldier->control);
  if (!human) return;
  cMatrix body;
  body.Ident();
  body.Yrotate(-90.0f);
  cMatrix control;
  human->GetMatrix(control);
  body.Concat(control);
  if (scenePlayer && scenePlayer->model)
    if (const cBone* spine = scenePlayer->model->SearchBoneLocalName("spinebone2")) {
      cMatrix lift;
      lift.Ident();
      lift.SetTranslate(spine->GetWorldMatrix().GetTranslate());
      lift.Concat(body);
      body = lift;
    }
  fpsController.SetBodyMatrix(body);
  fpsController.SetAimPitch(human->GetPitchRatio());
  fpsController.SetYaw(human->GetYaw());
  fpsController.SetVelocity(human->GetVelocity());
  fpsController.SetMoving(human->IsMoving());
  fpsController.Animate(soldier, false, true, false);
  fpsModel->Update();
}

cMatrix cHumanView::HeadMatrix() const {
  cMatrix m = headBone ? headBone->GetWorldMatrix() : cMatrix{};
  if (!headBone) m.Ident();
  if (auto* model = dynamic_cast<cPrimitive*>(fpsModel)) m.Concat(model->matrix);
  return m;
}

void cHumanView::Update(sSceneVehicle* vehicle) {
  const u32 now = cGameEngine::GetSimulatedTime();
  // lastUpdateTime starts at 0, so the first dt spans the whole game time so far; MAX_INTEGRATION
  // and the jump in UpdateMapZoom absorb that.
  const float dt = float(now - lastUpdateTime) * 0.001f;
  lastUpdateTime = now;
  ShowScores();
  if (physics && physics->levelBox.valid)
    SetMinimapWorld(physics->levelBox.min.x, physics->levelBox.min.z, physics->levelBox.max.x, physics->levelBox.max.z);

  // No first person or gunner camera ran in the last frame: old swings are cleared so that they do
  // not carry on in a new view.
  if (!eyeValid) {
    eye.Set(0, 0, 0);
    shakeAngle = shakeSpeed = kickAngle = kickSpeed = shakeTime = kickTime = 0;
  }
  eyeValid = 0;

  sSoldierRecord* soldier = localSoldier ? *localSoldier : nullptr;
  if (!soldier || !soldier->control || !fpsModel) {
    lastHealth = 1.0f;
    hitFlash = 0;
    // The soldier's record may go before his last hit's health came through: the dead show none.
    if (!soldier || !soldier->control) HudHealth = 0;
    if (hud) {
      Hud()->StartRedFlash(0);
      Hud()->SetNoiseLevel(0, 1);
    }
    // onBody is set once a soldier's view has been completed. Before that there is no death to
    // show, and the camera comes from the variables.
    if (onBody)
      DeathCamera();
    else
      CameraFromHead();
    chaseReset = 1;
    return;
  }
  Hud()->SetNoiseLevel(VisionModeOn ? 0.1f : 0.0f, 1);
  HudVisionFlag = VisionModeOn ? 1 : 0;

  const cObjectControl* vehicleControl =
      soldier->vehicle && soldier->vehicle->physObject ? soldier->vehicle->physObject->GetControl() : nullptr;
  PublishCounts(soldier->control, vehicleControl);

  if (freeCamera) {
    WriteCamera(freeCameraMatrix.Row(0), freeCameraMatrix.Row(1), freeCameraMatrix.GetTranslate());
    chaseReset = 1;
    return;
  }
  const bool gunner = vehicle && soldier->stance == SOLDIER_GUNNER && vehicle->record && vehicle->weapon &&
                      vehicle->weapon->model;
  if (vehicleCamera == 0 && gunner && GunnerCamera(*vehicle)) {
    IntegrateKickShake(dt);
  } else if (vehicleCamera == 0) {
    if (inVehicle && soldier->stance != SOLDIER_GUNNER) {
      Hud()->UpdateCrosshair(0);
    } else if (auto* human = dynamic_cast<cHumanControl*>(soldier->control)) {
      const float moving = std::clamp(human->GetVelocity().Len() * 10000.0f, 0.0f, 1.0f);
      // Keeps 95 percent and adds up to 5 percent while moving, so sway settles between 0.6 and 1
      // on the move and fades to 0 at rest. HudSpread thus runs from 0.3 to 1.05.
      sway = std::clamp(sway * 0.95f + (std::sin(float(now) * 0.01f) * 0.2f + 0.8f) * moving * 0.05f, 0.0f, 1.0f);
      HudSpread = sway * 0.75f + 0.3f;
      if (ZoomMode == 0) Hud()->UpdateCrosshair(1);
    }
    BodyToController(soldier);
    FirstPersonCamera(HeadMatrix());
    // The head bone may reach past the body (lying, leaning over a wall): the eye stays on the body's side.
    if (const auto* human = dynamic_cast<const cHumanControl*>(soldier->control); human && !inVehicle)
      KeepEyeInside(*human);
    IntegrateKickShake(dt);
  } else if (vehicleCamera == 1) {
    Hud()->UpdateCrosshair(0);
    BodyToController(soldier);
    const sVehicleRecord* record = soldier->vehicle;
    ChaseCamera(HeadMatrix(), dt, record ? record->cameraDistance : 6.25f, record ? record->cameraUp : 0.0f);
  } else {
    OrbitCamera(vehicleCamera);
  }
  if (const auto* human = dynamic_cast<const cHumanControl*>(soldier->control)) LogView(now, *human, cameraVars.matrix);
  onBody = 1;
  UpdateMapZoom(dt);

  const sVehicleRecord* seat = soldier->inVehicle ? soldier->vehicle : nullptr;
  // One bit a seat: a value of 5 protects seats 0 and 2. The range test keeps the shift within 32
  // bits.
  const bool protectedSeat = seat && soldier->seat >= 0 && soldier->seat < 32 && (seat->protectedSeats >> soldier->seat & 1);
  CheckDamage(protectedSeat ? HudHealth : soldier->control->GetHealth());
}

bool cHumanView::ArmsInView() const {
  const sSoldierRecord* soldier = localSoldier ? *localSoldier : nullptr;
  return fpsModel && soldier && soldier->control && !inVehicle && vehicleCamera == 0 && showFpsView && *showFpsView;
}

void cHumanView::DrawWeapon() {
  if (!ArmsInView()) return;
  auto* render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (!render) return;
  // Holds for the arms and the weapon only and is set to 0 at the end, so no return may come
  // between.
  render->SetProjectionMatrix(0.09f);
  fpsModel->Draw(nullptr);
  const sSoldierRecord* soldier = localSoldier ? *localSoldier : nullptr;
  if (scenePlayer && soldier) {
    const int current = soldier->currentWeapon;
    const bool carries = current >= 0 && current < SCENE_WEAPONS && soldier->weapons[current].weapon;
    if (carries && scenePlayer->weapons[current] && scenePlayer->weapons[current]->model) {
      cMatrix at = fpsController.GetWeaponMatrix();
      scenePlayer->weapons[current]->model->Draw(&at);
    }
  }
  render->SetProjectionMatrix(0.0f);
}

void cHumanView::DrawGameImages() { Hud()->DrawGameImages(); }

void cHumanView::SetMuzzleLocator(float x, float y, float z, float dx, float dy, float dz) {
  // The position comes first in the parameters, but sWeaponPoint takes the direction first.
  fpsController.muzzle = sWeaponPoint{cVector(dx, dy, dz), cVector(x, y, z)};
}

void cHumanView::SetCaseEjectLocator(float x, float y, float z, float dx, float dy, float dz) {
  fpsController.caseEject = sWeaponPoint{cVector(dx, dy, dz), cVector(x, y, z)};
}

void cHumanView::GetMuzzlePoint(cVector& position, cVector& direction) { fpsController.GetMuzzlePoint(position, direction); }

void cHumanView::GetCaseEjectPoint(cVector& position, cVector& direction) {
  fpsController.GetCaseEjectPoint(position, direction);
}

void cHumanView::StartReload() {
  if (fpsModel && localSoldier) fpsController.StartReload(*localSoldier, true);
}

void cHumanView::StartWeaponChange() {
  if (fpsModel && localSoldier) fpsController.StartWeaponChange(*localSoldier);
}

// Gives the slot whose view the camera takes, or -1 for the outside cameras and when there is no
// soldier.
int cHumanView::GetViewedSlot() const {
  const bool soldier = localSoldier && *localSoldier;
  return soldier && vehicleCamera == 0 ? LocalPlayerSlot : -1;
}

void cHumanView::UpdateHud() { Hud()->Update(); }

void cHumanView::OnKeyDown() {
  if (hud) hud->OnKeyDown();
}

void cHumanView::OnKeyUp() {
  if (hud) hud->OnKeyUp();
}

void cHumanView::ShowEquipmentScreen(int reset) { Hud()->ShowEquipmentScreen(reset); }

void cHumanView::ResumePlay() { Hud()->ResumePlay(); }
void cHumanView::PrepareEquipmentScreen() { Hud()->PrepareEquipmentScreen(); }
void cHumanView::OnMapFrameClick() { Hud()->OnMapFrameClick(); }
void cHumanView::ShowHitDirection(float angle, int team) { Hud()->ShowHitDirection(angle, team); }
void cHumanView::UpdateFactionTexts() { Hud()->UpdateFactionTexts(); }

void cHumanView::UpdateNextMap() {
  if (hud && hud->IsNextMapDue()) Hud()->StartNextMap(1);
}

void cHumanView::ShowScoreBoard() { Hud()->SetMode(HUD_MODE_SCORE_BOARD); }

void cHumanView::ShowTeamSelection() {
  if (hud) hud->SetMode(HUD_MODE_TEAM_CHOICE);
}

void cHumanView::CycleMapZoom() {
  mapZoomTarget += 2.0f;
  // The target runs 3, 5, 7, 1 and then 3 again. These whole numbers are exact in a float, so the
  // comparison holds.
  if (mapZoomTarget == 9.0f) mapZoomTarget = 1.0f;
}
