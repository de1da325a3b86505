// The mission rules: captures, downloads and targets of the objectives, the objective markers and the dropped data
// pickups, on the server and, in client mode, on every machine.
//
// On a listen server both modes run on one set of records, so the client mode only keeps who stands where and drives
// the HUD: the captures, points, messages and done marks are the server's alone (a client-mode capture would also
// restart the capturer's time before the server's tick could see it).
#include <cstdint>
#include <cstring>

#include "game/Base.h"
#include "game/BaseOccupation.h"
#include "game/Missions.h"
#include "game/ModeRules.h"
#include "game/ServerMessages.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "physics/HumanControl.h"

namespace {
constexpr int END_OBJECTIVES = 0;
constexpr int DOWNLOAD_POINTS = 5;
constexpr float DOWNLOAD_RADIUS_SQ = 8.0f * 8.0f;
constexpr u32 PICKUP_LIFE_MS = 15000;
constexpr float PICKUP_REACH_SQ = 2.5f * 2.5f;
// Damage below this threshold is ignored: the objects that are not the current target cannot be hurt.
constexpr float INVULNERABLE_THRESHOLD = 10000.0f;

cNetworkSend* Send() { return cGameEngine::NetworkRecord(); }

int ObjectiveCount() {
  if (MissionObjectiveNumber < 0) return 0;
  return MissionObjectiveNumber < MAX_MISSION_OBJECTIVES ? MissionObjectiveNumber : MAX_MISSION_OBJECTIVES;
}
int Bounded(int count) { return count < 0 ? 0 : count < MAX_MISSION_OBJECTIVES ? count : MAX_MISSION_OBJECTIVES; }
u32 Ms(int ms) { return ms > 0 ? u32(ms) : 0; }
// A start time of 0 means none: a start in the very first millisecond is taken as 1.
u32 Stamp(u32 now) { return now ? now : 1; }

// The current objective of an ordered mission: the first one not done; null when all are done.
sMissionObjective* CurrentObjective() {
  for (int i = 0; i < ObjectiveCount(); ++i)
    if (!MissionObjectives[i].done) return &MissionObjectives[i];
  return nullptr;
}

// Every objective of an ordered mission is done: the attackers win, once.
void EndForAttackers() {
  if (cBase::GameOverFlag || ObjectiveCount() == 0) return;
  logWrite("---\tEnd of game: Objectives.");
  StopMatch();
  ServerSendGameOver(Send(), &ServerBroadcastMessage, END_OBJECTIVES, cBase::MissionTeam);
}

// The clock of an ordered mission is the current objective's: the HUD shows its limit, and the server ends the
// match for the defenders once it has passed since the match start.
void CurrentObjectiveClock(const sMissionObjective& current, bool clientMode) {
  if (clientMode)
    cBase::TimeLimit = Ms(current.timeLimit);
  else
    EndMissionAtTimeLimit(Ms(current.timeLimit));
}

bool OnBase(const sMissionObjective& o, const sBaseRecord* base, int type) {
  return !o.done && o.type == type && o.base == base;
}

// A soldier that may take data: built, with a control and health, not of the class that stays out.
bool InPlay(const sSoldierRecord* s) {
  return s->state == RECORD_BUILT && s->control && s->castClass != CAST_CLASS_FK && s->control->GetHealth() > 0.0f;
}
bool Within(const sSoldierRecord* s, const cVector& p, float radiusSq) {
  cVector at;
  if (!SoldierPosition(s, &at)) return false;
  const cVector d = p - at;
  return d.Dotproduct(d) <= radiusSq;
}

// --- bases

void InOwnBase(sSoldierRecord* s, sBaseRecord* base, sMissionObjective* objectives, int count, bool server) {
  for (int i = 0; i < count; ++i) {
    sMissionObjective& o = objectives[i];
    if (o.done || o.base != base) continue;
    if (o.type == OBJECTIVE_BASE && base->capturable) {
      s->baseEntryTime = cGameEngine::SimulatedTime;
    } else if (o.type == OBJECTIVE_DOWNLOAD && s->pickupCarried && server) {
      cBase::AddPlayerScore(s->playerSlot, DOWNLOAD_POINTS);
      cBase::AddTeamScore(s->team, DOWNLOAD_POINTS);
      SendObjectiveDone(&o);
      o.done = 1;
      EndCarrying(s);
    }
  }
}

void InEnemyBase(sSoldierRecord* s, sBaseRecord* base, sMissionObjective* objectives, int count, u32 now) {
  if (!base->capturable) return;
  for (int i = 0; i < count; ++i) {
    if (!OnBase(objectives[i], base, OBJECTIVE_BASE)) continue;
    if (now - s->baseEntryTime <= Ms(objectives[i].enemyOccupationTime)) continue;
    ScoreBaseNeutralised(s, base, now);
    return;
  }
}

// The candidate's team takes the neutral base; taken by the attackers it completes every open BASE objective of
// the base at once, while the capture itself scores once.
void CaptureNeutralBase(sSoldierRecord* candidate, sBaseRecord* base, sMissionObjective* objectives, int count,
                        u32 now) {
  if (!base->capturable || count == 0) return;
  if (candidate->team == cBase::MissionTeam) {
    for (int i = 0; i < count; ++i) {
      sMissionObjective& o = objectives[i];
      if (!OnBase(o, base, OBJECTIVE_BASE)) continue;
      SendObjectiveDone(&o);
      o.done = 1;
      if (o.oneTime) base->capturable = 0;
    }
  }
  ScoreBaseCaptured(candidate, base, now);
}

void BaseRules(sBaseRecord* base, sMissionObjective* objectives, int count, bool server) {
  if (!base || (!objectives && count > 0)) return;
  count = Bounded(count);
  const u32 now = cGameEngine::SimulatedTime;
  sNeutralStand stand;
  WalkBase(
      base, now, [](sSoldierRecord*) {},
      [&](sSoldierRecord* s) {
        if (base->team == s->team) {
          InOwnBase(s, base, objectives, count, server);
        } else if (base->team == TEAM_SPECTATOR) {
          stand.Note(s, base->capturable && IsGreyOccupationDone(s, base, objectives, count));
        } else if (server) {
          InEnemyBase(s, base, objectives, count, now);
        }
      });
  if (!server) stand.candidate = nullptr;
  stand.Settle(base, now,
               [&](sSoldierRecord* candidate) { CaptureNeutralBase(candidate, base, objectives, count, now); });
}

// --- mission objects and their markers

struct sMarkerLook {
  const char* prefix;  // of the object's name
  float x, y, z;       // offset from the object
  float width, height;
};
constexpr sMarkerLook MARKER_LOOKS[] = {
    {"transporter", 0.0f, 3.395f, 0.0f, 2.5f, 2.0f},
    {"notebook_station", -0.176f, 0.521f, 0.0f, 1.0f, 1.0f},
    {"notebook", -0.178f, 0.479f, 0.0f, 1.0f, 1.0f},
};
constexpr sMarkerLook OTHER_LOOK = {"", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};

const sMarkerLook& LookOf(const char* name) {
  if (name)
    for (const sMarkerLook& look : MARKER_LOOKS)
      if (std::strncmp(name, look.prefix, std::strlen(look.prefix)) == 0) return look;
  return OTHER_LOOK;
}

// The marker over the object, its width scaled by `fraction` (the health left, the download done).
void ShowObjectiveMarker(const sMissionObjectRecord* object, const cVector& p, float fraction) {
  cGameHud* hud = cBase::Hud;
  sMinimapObject* m = object->minimap;
  if (!hud || !m) return;
  if (!m->objectiveMarker) hud->CreateObjectiveMarker(m);
  const sMarkerLook& look = LookOf(object->name);
  hud->SetObjectiveMarkerPosition(m, p + cVector(look.x, look.y, look.z));
  hud->SetObjectiveMarkerScale(m, cVector(fraction * look.width, look.height, 1.0f));
  hud->ShowObjectiveMarker(m, true);
}

void ReleaseObjectiveMarker(const sMissionObjectRecord* object) {
  if (cBase::Hud && object->minimap && object->minimap->objectiveMarker)
    cBase::Hud->ReleaseObjectiveMarker(object->minimap);
}

float Fraction(u32 elapsed, u32 total) { return total ? float(elapsed) / float(total) : 1.0f; }

void TerminateRules(sMissionObjectRecord* object, sMissionObjective& o, const cVector& p, bool clientMode) {
  if (!object->control) return;
  const float health = object->control->GetHealth();
  if (!clientMode) {
    if (health > 0.0f) return;
    ServerSendMissionObjectDestroyed(Send(), &ServerBroadcastMessage, object);
    SendObjectiveDone(&o);
    o.done = 1;
    object->active = 0;
  } else if (health <= 0.0f) {
    ReleaseObjectiveMarker(object);
  } else if (health < 1.0f) {
    ShowObjectiveMarker(object, p, health);
  }
}

// An attacker within reach of the object, on foot, takes part in its download.
bool IsDownloader(const sSoldierRecord* s, const cVector& p) {
  return s->team == cBase::MissionTeam && !s->inVehicle && InPlay(s) && Within(s, p, DOWNLOAD_RADIUS_SQ);
}

void DownloadRules(sMissionObjectRecord* object, const sMissionObjective& o, const cVector& p, bool clientMode) {
  const u32 now = cGameEngine::SimulatedTime;
  const u32 time = Ms(o.downloadTime);
  u32& start = clientMode ? object->downloadStartLocal : object->downloadStartServer;
  bool running = false;  // someone without data downloads
  ForEachSoldier([&](sSoldierRecord* s) {
    if (!IsDownloader(s, p)) return;
    if (!s->pickupCarried) running = true;
    if (!start) {
      start = Stamp(now);
    } else if (clientMode) {
      if (s == cBase::LocalSoldier && !s->pickupCarried && cBase::Hud)
        cBase::Hud->SetDataLoadProgress(Fraction(now - start, time));
    } else if (now - start >= time && !s->pickupCarried) {
      s->pickupCarried = 1;
      ServerSendPickupTaken(Send(), &ServerBroadcastMessage, s->id);
    }
  });
  const bool passed = start && now - start >= time;
  if (!clientMode) {
    if (!running || passed) start = 0;
    return;
  }
  if (running && start && !passed) {
    ShowObjectiveMarker(object, p, Fraction(now - start, time));
    return;
  }
  start = 0;
  ReleaseObjectiveMarker(object);
}

void SetDamageMode(const sMissionObjectRecord* object, float maximum, float threshold) {
  if (object->control) object->control->SetDamageMode(maximum, threshold);
}

// --- pickups

void RemovePickup(sPickupMarker& marker) {
  ServerSendPickupRemoved(Send(), &ServerBroadcastMessage, marker.id);
  marker.id = -1;
  if (cBase::Hud && marker.minimap) cBase::Hud->ReleasePickupMarker(marker.minimap);
}
}  // namespace

void MissionBaseStep(sBaseRecord* base, bool clientMode) {
  if (!base) return;
  if (cBase::ObjectivesInOrder != 1) {
    BaseRules(base, MissionObjectives, ObjectiveCount(), !clientMode);
    return;
  }
  sMissionObjective* current = CurrentObjective();
  if (!current) {
    if (!clientMode) EndForAttackers();
    return;
  }
  BaseRules(base, current, 1, !clientMode);
  CurrentObjectiveClock(*current, clientMode);
}

void MissionBaseRules(sBaseRecord* base, sMissionObjective* objectives, int count) {
  BaseRules(base, objectives, count, true);
}

void MissionObjectStep(sMissionObjectRecord* object, bool clientMode) {
  if (!object) return;
  if (clientMode && cBase::Hud) cBase::Hud->SetDataLoadProgress(0.0f);
  const int count = ObjectiveCount();
  if (cBase::ObjectivesInOrder != 1) {
    if (!clientMode)
      for (int i = 0; i < count; ++i) {
        const sMissionObjective& o = MissionObjectives[i];
        if (!o.done && o.missionObjectId == object->id) SetDamageMode(object, o.missionObjectHealth, 0.0f);
      }
    MissionObjectRules(object, MissionObjectives, count, clientMode);
    return;
  }
  sMissionObjective* current = CurrentObjective();
  if (!clientMode) {
    // Only the current target can be damaged.
    for (int i = 0; i < count; ++i) {
      const sMissionObjective& o = MissionObjectives[i];
      if (!o.done && o.missionObjectId == object->id) SetDamageMode(object, 0.0f, INVULNERABLE_THRESHOLD);
    }
    if (current && current->missionObjectId == object->id)
      SetDamageMode(object, current->missionObjectHealth, 0.0f);
  }
  if (!current) {
    if (!clientMode) EndForAttackers();
    return;
  }
  MissionObjectRules(object, current, 1, clientMode);
  CurrentObjectiveClock(*current, clientMode);
}

void MissionObjectRules(sMissionObjectRecord* object, sMissionObjective* objectives, int count, bool clientMode) {
  if (!object || !object->active || !objectives) return;
  count = Bounded(count);
  const cVector p = object->matrix.GetTranslate();
  for (int i = 0; i < count; ++i) {
    sMissionObjective& o = objectives[i];
    if (o.missionObjectId != object->id) continue;
    if (o.type == OBJECTIVE_TERMINATE) {
      TerminateRules(object, o, p, clientMode);
      return;
    }
    if (o.type == OBJECTIVE_DOWNLOAD) DownloadRules(object, o, p, clientMode);
    // No rule completes a BLOWUP objective.
  }
}

void PickupRules() {
  const u32 now = cGameEngine::SimulatedTime;
  for (sPickupMarker& marker : cBase::PickupMarkers) {
    if (marker.id == -1) continue;
    if (now - marker.droppedAt > PICKUP_LIFE_MS) {
      RemovePickup(marker);
      continue;
    }
    const cVector at = marker.matrix.GetTranslate();
    sSoldierRecord* taker = FindSoldier([&](const sSoldierRecord* s) {
      return InPlay(s) && !s->pickupCarried && Within(s, at, PICKUP_REACH_SQ);
    });
    if (!taker) continue;
    // An attacker takes the data; a defender only takes it out of the game.
    if (taker->team == cBase::MissionTeam) {
      taker->pickupCarried = 1;
      ServerSendPickupTaken(Send(), &ServerBroadcastMessage, taker->id);
    }
    RemovePickup(marker);
  }
}

void DropPickup(sSoldierRecord* soldier) {
  const cHumanControl* human = soldier ? dynamic_cast<const cHumanControl*>(soldier->control) : nullptr;
  if (!human) return;  // nowhere to drop it
  for (sPickupMarker& marker : cBase::PickupMarkers) {
    if (marker.id != -1) continue;
    marker.id = soldier->id;
    human->GetMatrix(marker.matrix);
    marker.droppedAt = cGameEngine::SimulatedTime;
    cGameHud* hud = cBase::Hud;
    if (!hud || !marker.minimap) return;
    if (!marker.minimap->pickupMarker) hud->CreatePickupMarker(marker.minimap);
    hud->ShowPickupMarker(marker.minimap, true);
    hud->SetPickupMarkerPosition(marker.minimap, marker.matrix.GetTranslate());
    return;
  }
  // Every marker is in use: the data is lost.
}

void EndCarrying(sSoldierRecord* soldier) {
  if (!soldier) return;
  soldier->pickupCarried = 0;
  if (cBase::Hud && soldier->minimap && soldier->minimap->pickupMarker)
    cBase::Hud->ReleasePickupMarker(soldier->minimap);
}

void DeliveredDataSpent(const sMissionObjective& objective) {
  if (objective.type != OBJECTIVE_DOWNLOAD || !objective.base) return;
  const sBaseRecord* base = objective.base;
  EndCarrying(FindSoldier([base](const sSoldierRecord* s) {
    return s->pickupCarried && s->inBase == base && s->team == base->team;
  }));
}

void SendObjectiveDone(const sMissionObjective* objective) {
  if (objective) ServerSendObjectiveDone(Send(), &ServerBroadcastMessage, objective->index);
}

bool IsGreyOccupationDone(const sSoldierRecord* soldier, const sBaseRecord* base, const sMissionObjective* objectives,
                          int count) {
  if (!soldier || !base || !objectives) return false;
  count = Bounded(count);
  for (int i = 0; i < count; ++i)
    if (OnBase(objectives[i], base, OBJECTIVE_BASE))
      return cGameEngine::SimulatedTime - soldier->baseEntryTime > Ms(objectives[i].greyOccupationTime);
  return false;
}
