// The local player's frame rules: the choice made on the equipment screen becomes a respawn request at the moment
// the game mode allows it, and the screen comes back once the player's soldier is gone.
#include "game/LocalRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "game/CastClasses.h"
#include "game/GameGlobals.h"
#include "game/Missions.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "physics/HKControl.h"
#include "physics/HumanControl.h"
#include "physics/PhHK.h"
#include "physics/PhTurretCar.h"
#include "physics/Weapon.h"

namespace {

constexpr int HUD_PLAYING = 0;
constexpr int HUD_EQUIPMENT = 1;
constexpr int HUD_SCOREBOARD = 4;
// The server answers a request it cannot honour with silence (a base without points or lost in the meantime, the
// end of a match, a spawn too soon after the last); the slot's request flag, cleared only by a new soldier, would
// keep the player out for the rest of the match.
constexpr u32 RESPAWN_GIVE_UP_MS = 5000;
constexpr int CAST_CLASS_HK_CALLER = 5;  // "VarkonHeavy"
constexpr float HK_CALL_REACH_SQ = 120.0f * 120.0f;
// The single player's cast by the respawn team: the server takes a soldier only with a cast of its team's side.
constexpr const char* SINGLE_PLAYER_CASTS[] = {"Infiltrator", "Brannoc"};  // by team, red then green

struct sRequestWatch {
  int slot = -1;  // the slot whose request is watched, -1 none
  u32 since = 0;  // simulated ms
};
sRequestWatch Watch;
bool HkCallAvailable = false;  // what the HUD's Call-HK indicator shows

sPlayerSlot* LocalSlot() {
  return LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS ? &cBase::PlayerSlots[LocalPlayerSlot] : nullptr;
}

// A player in the game without a soldier and without a request on its way.
bool LocalSlotWaiting() {
  const sPlayerSlot* slot = LocalSlot();
  return slot && slot->name[0] && !slot->soldier && !slot->respawnRequested;
}

// A request this machine makes is watched from the frame it leaves; one found set otherwise, from the frame it is
// found.
void WatchRequest() { Watch = {LocalPlayerSlot, cGameEngine::GetSimulatedTime()}; }

void GiveUpStaleRequest() {
  sPlayerSlot* slot = LocalSlot();
  if (!slot || slot->soldier || !slot->respawnRequested) {
    Watch.slot = -1;
    return;
  }
  const u32 now = cGameEngine::GetSimulatedTime();
  if (Watch.slot != LocalPlayerSlot) {
    WatchRequest();
    return;
  }
  if (now - Watch.since < RESPAWN_GIVE_UP_MS) return;
  logWrite("---\tRespawn request of slot %d unanswered, given up.", LocalPlayerSlot);
  slot->respawnRequested = 0;
  Watch.slot = -1;
}

int HudMode() { return cBase::Hud ? cBase::Hud->GetMode() : HUD_PLAYING; }
void SetHudMode(int mode) {
  if (cBase::Hud) cBase::Hud->SetMode(mode);
}

void Reopen() {
  if (LocalPlayerDeployed != 1 || !LocalSlotWaiting()) return;
  LocalPlayerDeployed = 0;
  if (cBase::Hud) cBase::Hud->ShowEquipmentScreen(1);
}

// No soldier, no view of one: the scope, zoom and vision of the last life go.
void ResetView() {
  ReloadViewActive = 0;
  HudVisionFlag = 0;
  ZoomMode = 0;
  VisionModeOn = 0;
  ViewZoom = TargetZoom = 1.0f;
}

void Put(sWeaponIdPair* pairs, int index, const char* weapon) {
  if (const sWeaponRecord* w = cBase::FindWeaponByName(weapon)) pairs[index] = {index, w->id};
}

// The weapons of the equipment choice; false when neither of the two chosen weapons exists, so that the cast's
// own weapons apply.
bool ChosenWeapons(sWeaponIdPair* pairs) {
  for (int i = 0; i < WEAPON_PAIRS; ++i) pairs[i] = {-1, 0};
  Put(pairs, 0, ChosenPrimaryWeapon);
  int second = 1;
  if (ChosenTeam == TEAM_GREEN) {
    Put(pairs, 1, "DESERTEAGLE");
    Put(pairs, 2, ChosenSecondaryWeapon);
    second = 2;
    if (std::strcmp(ChosenCast, "Scout") == 0) Put(pairs, 3, "PROXY");
    if (std::strcmp(ChosenCast, "Supply") == 0) {
      Put(pairs, 3, "MEDKIT");
      Put(pairs, 4, "AMMOPACK");
    }
  } else {
    Put(pairs, 1, std::strcmp(ChosenCast, "VarkonS") == 0 ? "T_AMMO" : ChosenSecondaryWeapon);
  }
  return pairs[0].slot >= 0 || pairs[second].slot >= 0;
}

// The choice is consumed either way; after a cast that is not found the slot still waits, so the next frame's
// Reopen brings the screen back.
bool RequestChosenRespawn(sBaseRecord* base) {
  const sCastRecord* cast = cBase::FindCastByName(ChosenCast);
  if (cast) {
    sWeaponIdPair pairs[WEAPON_PAIRS];
    const bool chosen = ChosenWeapons(pairs);
    cBase::Respawn(LocalSlot(), base, cast->id, ChosenTeam, chosen ? pairs : nullptr);
    WatchRequest();
  } else {
    logWrite("***\tIllegal cast name: %s !", ChosenCast);
  }
  RespawnChoiceActive = 0;
  LocalPlayerDeployed = 1;
  return cast != nullptr;
}

// Back to play from any screen but the scoreboard.
void BackToPlay() {
  const int mode = HudMode();
  if (mode != HUD_PLAYING && mode != HUD_SCOREBOARD) SetHudMode(HUD_PLAYING);
}

// The request waits for a respawn wave and a base clicked on the map; answers whether a cast was found for it.
bool BaseChoiceStep() {
  if (!RespawnChoiceActive) return false;
  if (cBase::LocalSoldier) {
    BackToPlay();  // a choice made while the soldier lives only closes the screen
    return false;
  }
  ResetView();
  if (!LocalSlotWaiting()) return false;
  if (HudMode() == HUD_PLAYING) SetHudMode(HUD_EQUIPMENT);
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) {
    if (!b->minimap || !b->minimap->clickMark) continue;
    if (!RespawnWaveNotice || HudMode() == HUD_SCOREBOARD) return false;  // the mark stays for the wave
    SetHudMode(HUD_PLAYING);
    b->minimap->clickMark = 0;
    return RequestChosenRespawn(b);
  }
  return false;
}

bool WalksOnFoot(const char* castName) {
  const int cls = CastClassOf(castName);
  return cls != CAST_CLASS_FK && cls != CAST_CLASS_GORRAN;
}

void MissionStepsOnClient() {
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) MissionBaseStep(b, true);
  for (sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next) MissionObjectStep(o, true);
}

}  // namespace

void AutoDeploy();

void DominationLocalRules() {
  GiveUpStaleRequest();
  Reopen();
  AutoDeploy();
  BaseChoiceStep();
  UpdateCallHkIndicator();
  UpdateLocalHudState();
}

void MissionLocalRules() {
  GiveUpStaleRequest();
  Reopen();
  AutoDeploy();
  if (BaseChoiceStep()) {
    if (cBase::Hud) cBase::Hud->StopObjectiveBlinks();
    RebuildMissionTitles();
  }
  UpdateCallHkIndicator();
  UpdateLocalHudState();
  MissionStepsOnClient();
}

// Runs without a player at the keys ("Debug.AutoDeploy" 1, for test matches): a waiting local player takes the
// first walking cast of its team's side (of the smaller team while it has none), or the cast that
// "Debug.AutoDeployCast" names, on that cast's side whatever team it stood in, with the cast's own weapons, as if it
// had confirmed that on the equipment screen; where the mode has bases, the HUD chooses the team's main base for the
// next respawn wave. Not before the world is ready: the server takes its own client's requests only from then on,
// and one sent earlier went unanswered.
void AutoDeploy() {
  if (RespawnChoiceActive || cBase::GameOverFlag || !cBase::WorldReady || !LocalSlotWaiting()) return;
  if (cVariables::GetInt("Debug.AutoDeploy") <= 0) return;
  int team = LocalSlot()->team;
  if (team != TEAM_RED && team != TEAM_GREEN) {
    int players[2] = {0, 0};
    for (const sPlayerSlot& p : cBase::PlayerSlots)
      if (p.name[0] && (p.team == TEAM_RED || p.team == TEAM_GREEN)) ++players[p.team];
    team = players[TEAM_GREEN] < players[TEAM_RED] ? TEAM_GREEN : TEAM_RED;
  }
  const int side = team == TEAM_GREEN ? 1 : 0;
  const char* wanted = cVariables::GetString("Debug.AutoDeployCast");
  const bool named = wanted && wanted[0];
  for (const sCastRecord* c = cBase::Casts; c; c = c->next) {
    if (!c->name) continue;
    if (named ? std::strcmp(c->name, wanted) != 0 : c->side != side || !WalksOnFoot(c->name)) continue;
    if (named) team = c->side == 1 ? TEAM_GREEN : TEAM_RED;
    ChosenTeam = team;
    CopyTextField(ChosenCast, c->name);
    ChosenPrimaryWeapon[0] = ChosenSecondaryWeapon[0] = 0;
    RespawnChoiceActive = 1;
    for (sBaseRecord* b = cBase::Bases; b && cBase::Hud; b = b->next)
      if (b->team == team && !b->capturable && b->minimap) {
        cBase::Hud->ChooseSpawnBase(b->minimap);
        break;
      }
    return;
  }
  static std::string missing;
  if (named && missing != wanted) {
    missing = wanted;
    logWrite("***\tDebug.AutoDeployCast: no cast named %s.", wanted);
  }
}

void TdmLocalRules() {
  GiveUpStaleRequest();
  Reopen();
  AutoDeploy();
  if (RespawnChoiceActive) {
    if (cBase::LocalSoldier) {
      BackToPlay();
    } else {
      ResetView();
      // No base and no wave: the server picks the point, and the request goes out in the first frame allowed.
      if (LocalSlotWaiting()) {
        if (HudMode() == HUD_PLAYING) SetHudMode(HUD_EQUIPMENT);
        if (HudMode() != HUD_SCOREBOARD) {
          SetHudMode(HUD_PLAYING);
          RequestChosenRespawn(nullptr);
        }
      }
    }
  }
  UpdateTdmHudState();
  UpdateCallHkIndicator();
}

void SinglePlayerLocalRules() {
  GiveUpStaleRequest();
  // The first soldier waits for the key that ends the loading page: the host's spawn starts the match clock and
  // lets the bots in, and the player would meet both unseen.
  if (LocalSlotWaiting() && !cBase::LocalSoldier && !LoadingScreenUp) {
    ResetView();
    const int count = std::clamp(RespawnHierarchyNumber, 0, MAX_RESPAWN_HIERARCHY);
    for (int i = 0; i < count; ++i) {
      sBaseRecord* base = cBase::FindBaseById(RespawnHierarchy[i]);
      if (!base || base->team != RespawnPolicyTeam) continue;
      // The cast of the respawn team's side: the server refuses a soldier of the other side.
      const char* castName = SINGLE_PLAYER_CASTS[RespawnPolicyTeam == TEAM_GREEN ? 1 : 0];
      if (const sCastRecord* cast = cBase::FindCastByName(castName)) {
        sWeaponIdPair pairs[WEAPON_PAIRS];
        for (sWeaponIdPair& p : pairs) p = {-1, 0};
        if (RespawnPolicyTeam == TEAM_GREEN) Put(pairs, 0, "MINIGUN");
        ChosenTeam = RespawnPolicyTeam;
        LocalSlot()->team = RespawnPolicyTeam;
        cBase::Respawn(LocalSlot(), base, cast->id, RespawnPolicyTeam, pairs[0].slot >= 0 ? pairs : nullptr);
        WatchRequest();
      } else {
        logWrite("***\tIllegal cast name: %s !", castName);
      }
      if (cBase::Hud) cBase::Hud->SelectCast("Infiltrator");
      RespawnChoiceActive = 0;
      LocalPlayerDeployed = 1;
      BackToPlay();
      if (cBase::Hud) cBase::Hud->StopObjectiveBlinks();
      RebuildMissionTitles();
      break;
    }
  }
  UpdateCallHkIndicator();
  UpdateLocalHudState();
}

namespace {
// Where the turret body of the soldier's vehicle points its gun (its -z axis, as every vehicle body faces), in the
// measure of the soldier's yaw (degrees, 0 along +z, growing towards -x); 0 without a turret.
float TurretHeading(const sSoldierRecord* s) {
  const cPhObject* body = s->inVehicle && s->vehicle ? s->vehicle->physObject : nullptr;
  const auto* car = body ? dynamic_cast<const cPhTurretCar*>(body) : nullptr;
  const cPhCar* turret = car ? car->Turret() : nullptr;
  if (!turret) return 0;
  const cVector gun = -turret->axis[2];
  return std::atan2(-gun.x, gun.z) * 57.29578f;
}
}  // namespace

void TraceLocalSoldier() {
  static u32 last = 0;
  const int period = cVariables::GetInt("Debug.TraceLocalSoldierMs");
  const sSoldierRecord* s = cBase::LocalSoldier;
  const auto* human = s ? dynamic_cast<const cHumanControl*>(s->control) : nullptr;
  if (period <= 0 || !human) return;
  const u32 now = cGameEngine::GetSimulatedTime();
  if (now - last < u32(period)) return;
  last = now;
  cMatrix m;
  human->GetMatrix(m);
  const cVector p = m.GetTranslate();
  const cWeapon* primary = human->GetPrimary();
  logWrite("---\tLocal soldier: %.2f %.2f %.2f yaw %.1f vehicle %d hk call %d mode %d hud %d bullets %d seat %d "
           "turret %.1f",
           p.x, p.y, p.z, human->GetYaw() * 57.29578f, s->inVehicle && s->vehicle ? s->vehicle->id : -1,
           HkCallAvailable ? 1 : 0, int(s->operationMode), HudMode(), primary ? int(primary->bullets) : -1,
           human->GetVehicleControl() ? human->GetSeat() : -1, TurretHeading(s));
  for (const sHkRecord* hk = cBase::Hks; hk; hk = hk->next)
    if (hk->state == RECORD_BUILT && hk->control) {
      const cVector at = hk->control->GetLocation();
      const cHKControl* hkControl = dynamic_cast<const cHKControl*>(hk->control);
      const cPhHK* body = hkControl ? hkControl->GetHK() : nullptr;
      const cVector to = body ? body->destination : at;
      logWrite("---\tHK %d: %.1f %.1f %.1f to %.1f %.1f", hk->id, at.x, at.y, at.z, to.x, to.z);
    }
}

void UpdateCallHkIndicator() {
  if (!cBase::Hud) return;
  bool available = false;
  const sSoldierRecord* s = cBase::LocalSoldier;
  const auto* human = s && s->castClass == CAST_CLASS_HK_CALLER ? dynamic_cast<cHumanControl*>(s->control) : nullptr;
  if (human) {
    cMatrix m;
    human->GetMatrix(m);
    const cVector p = m.GetTranslate();
    for (const sHkRecord* hk = cBase::Hks; hk && !available; hk = hk->next) {
      if (hk->state != RECORD_BUILT || !hk->alive || !hk->control) continue;
      const cVector at = hk->control->GetLocation();
      const float dx = at.x - p.x, dz = at.z - p.z;
      available = dx * dx + dz * dz < HK_CALL_REACH_SQ;
    }
  }
  HkCallAvailable = available;
  cBase::Hud->SetCallHKAvailable(available);
}
