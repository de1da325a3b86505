// The per-update pass of the in-level sounds and the event ring it drains. The ring has no read index: every update
// walks all entries in index order and plays what is pending, so entries left over from a level are played or
// dropped by the first update of the next one.
#include <cstdlib>

#include "Graphics_Engine/SoundNotify.h"
#include "game/Base.h"
#include "kernel/GameEngine.h"
#include "physics/PhBase.h"
#include "physics/Weapon.h"
#include "sound/SoldierPosition.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {
constexpr u32 DUPLICATE_MS = 100;
// Compared with a squared distance, like NEAR_HIT_SQ below, whose 0.2 stands for about 0.45 units.
constexpr float NEAR_BLAST_SQ = 1.0f;  // missiles and grenades: one blast covers a metre
constexpr float NEAR_HIT_SQ = 0.2f;
constexpr float NORMALISE_LIMIT = 1e-10f;
constexpr int FK_CLASS = 8, GORRAN_CLASS = 9;
constexpr u32 EVALUATION_MS = 8000, SHOT_WINDOW_MS = 10000, HIT_WINDOW_MS = 5000, DAMAGE_WINDOW_MS = 10000;
constexpr u32 FADE_MS = 2000;
constexpr float FADE_RATE = 0.0005f;  // 1 / FADE_MS
constexpr float DAMAGE_DECAY = 0.999f;
constexpr float ACTION_SCORE = 20.0f;

// For these kinds the ring owns a heap-allocated cSoundNotify. QueueEvent deletes it when it
// overwrites a pending entry, and DrainEvents deletes it after playing.
bool IsCue(int kind) { return kind == SOUND_EVENT_STEP_CUE || kind == SOUND_EVENT_RELOAD_CUE; }
// QueueEvent casts the posted pointer to cCollision on the strength of this list, so a kind may be
// added only if its posters really pass that type.
bool CopiesRecord(int kind) {
  return kind == SOUND_EVENT_FIRE || kind == SOUND_EVENT_IMPACT || kind == SOUND_EVENT_COLLISION ||
         kind == SOUND_EVENT_HIT_EXPLOSION || kind == SOUND_EVENT_SHOT;
}
bool IsBlast(int weaponKind) {
  return weaponKind == WEAPON_MISSILE || weaponKind == WEAPON_HOMING_MISSILE || weaponKind == WEAPON_GRANADE;
}

// Scaled by 1 / length, or by 0 when the length is negligible.
cVector Normalised(const cVector& v) {
  const float length = v.Len();
  return v * (length < NORMALISE_LIMIT ? 0.0f : 1.0f / length);
}

// A camera component without a pointer reads as 0, so the listener can be built before all nine
// are connected.
float CameraValue(float* const* camera, int i) { return camera[i] ? *camera[i] : 0.0f; }

void Store(float* to, const cVector& v) {
  to[0] = v.x;
  to[1] = v.y;
  to[2] = v.z;
}

// Sorting moves the entries, so each one carries the index of the soldier slot it was made from.
struct sDistanceEntry {
  float distance;
  int slot;
  bool inUse;
};

// Compares instead of returning the difference, because a difference of 0.4 converted to int would
// be 0 and make unequal distances look equal.
int CompareDistances(const void* a, const void* b) {
  const float x = static_cast<const sDistanceEntry*>(a)->distance, y = static_cast<const sDistanceEntry*>(b)->distance;
  return x > y ? 1 : x < y ? -1 : 0;
}
}  // namespace

// Takes the next ring entry even when it is still pending, so a burst longer than the ring loses
// its oldest events. For collision and action kinds the pointer later serves only as a non-null
// test, since playback uses the copies. A null pointer still uses up an entry, which DrainEvents
// then discards.
bool cSoundEffects::QueueEvent(void* data, int kind) {
  sSoundEvent& entry = Events[EventWrite];
  // An overwritten cue would otherwise never go back to its pool.
  if (entry.pending && IsCue(entry.kind) && entry.source) delete static_cast<cSoundNotify*>(entry.source);
  entry.source = data;
  entry.pending = 1;
  entry.kind = kind;
  entry.time = cGameEngine::GetSimulatedTime();
  entry.valid = 1;
  if (data && CopiesRecord(kind)) entry.record = *static_cast<const cCollision*>(data);
  // The poster reuses its request record: the ring keeps its own copy.
  if (data && kind == SOUND_EVENT_PLAYER_ACTION) entry.action = *static_cast<const sPlayerActionSound*>(data);
  EventWrite = (EventWrite + 1) % SOUND_EVENTS;
  return true;
}

// Looks at the other valid entries in the whole ring, both those already played and those still
// waiting. With two equal events in entries 0 and 1, entry 0 finds entry 1 and is marked invalid;
// entry 1 then finds no valid match and plays. Without that marking both would be dropped.
bool cSoundEffects::DuplicateEvent(int index) const {
  const sSoundEvent& entry = Events[index];
  const cCollision& r = entry.record;
  const float nearSq = IsBlast(r.kind) ? NEAR_BLAST_SQ : NEAR_HIT_SQ;
  for (int j = 0; j < SOUND_EVENTS; ++j) {
    const sSoundEvent& other = Events[j];
    if (j == index || !other.valid || other.kind != entry.kind) continue;
    const cCollision& o = other.record;
    // The window runs from the other event's queue time to this update: one queued at 900 still
    // counts at 999 but no longer at 1000.
    if (o.id != r.id || o.kind != r.kind || UpdateTime >= other.time + DUPLICATE_MS) continue;
    // Launch records carry no target: two launches of one shooter and weapon kind make one fire sound.
    if (entry.kind == SOUND_EVENT_FIRE) return true;
    if (o.otherId == r.otherId && (o.position - r.position).SqrLen() < nearSq) return true;
  }
  return false;
}

void cSoundEffects::DrainEvents() {
  for (int i = 0; i < SOUND_EVENTS; ++i) {
    sSoundEvent& entry = Events[i];
    if (!entry.pending) continue;
    // An event queued without data has nothing to play. Clearing valid also keeps its stale record
    // from matching in DuplicateEvent.
    if (!entry.source) {
      entry.valid = 0;
      entry.pending = 0;
      continue;
    }
    switch (entry.kind) {
      case SOUND_EVENT_FIRE:
      case SOUND_EVENT_IMPACT:
        if (DuplicateEvent(i))
          entry.valid = 0;
        else if (entry.kind == SOUND_EVENT_FIRE)
          PlayFire(entry.record);
        else
          PlayImpact(entry.record);
        break;
      case SOUND_EVENT_STEP_CUE:
      case SOUND_EVENT_RELOAD_CUE: {
        cSoundNotify* cue = static_cast<cSoundNotify*>(entry.source);
        if (entry.kind == SOUND_EVENT_STEP_CUE)
          PlayFootstep(cue);
        else
          PlayReloadStage(cue);
        delete cue;
        // The cue has been deleted, so the entry must not keep a pointer to it.
        entry.source = nullptr;
        break;
      }
      case SOUND_EVENT_PLAYER_ACTION: PlayJump(entry.action); break;
      case SOUND_EVENT_COLLISION: PlayCollision(entry.record); break;
      case SOUND_EVENT_HIT_EXPLOSION: PlayHitExplosion(entry.record); break;
      default: break;  // shots, and kinds nobody queues
    }
    // Only pending is cleared. The entry stays valid, so that the same shot or impact arriving in
    // a later update within the window is still recognised.
    entry.pending = 0;
  }
}

void cSoundEffects::Update() {
  // While this returns early the ring is not drained, and queued events wait or get overwritten.
  if (!LevelSoundActive || !MusicRunning) return;
  // 1.
  LastUpdateTime = UpdateTime;
  // One time stamp serves the duplicate window and the music evaluation of the whole pass. The
  // listener is refreshed next, because the attenuation and distance sorting further down depend
  // on it.
  UpdateTime = cGameEngine::GetSimulatedTime();
  // 2.
  Listener = cVector(CameraValue(Camera, 0), CameraValue(Camera, 1), CameraValue(Camera, 2));
  const cVector forward(CameraValue(Camera, 3), CameraValue(Camera, 4), CameraValue(Camera, 5));
  const cVector up(CameraValue(Camera, 6), CameraValue(Camera, 7), CameraValue(Camera, 8));
  Store(ListenerState.position, Listener);
  Store(ListenerState.velocity, cVector(0, 0, 0));
  Store(ListenerState.forward, Normalised(forward));
  Store(ListenerState.up, Normalised(up));
  // 3., 4.
  UpdateEnvironment();
  PlaceEnvironmentSounds();
  // 5.
  PreviousLocalSoldierId = LocalSoldierId;
  const sSoldierRecord* local = *cBase::GetLocalSoldier();
  LocalSoldierId = local ? local->objectNumber : -1;
  // 6.-13.
  DrainEvents();
  UpdateSoldiers();
  UpdateVehicles();
  UpdateHKs();
  UpdateEnvironmentSounds();
  UpdateMovingSounds();
  UpdateImpactSounds();
  UpdateDynamicMusic();
  // 14.
  cSoundManager::SetListenerAttributes(&ListenerState);
  // Comes last, after the listener and every channel have received their positions for this pass.
  cSoundManager::Sound3DUpdate();
}

// Sorts the slots nearest first, so that the limited number of audible soldiers goes to the
// closest ones. The distances use the positions stored by the previous update, as the slots are
// only moved further down.
void cSoundEffects::UpdateSoldiers() {
  sDistanceEntry order[SOUND_SOLDIER_SLOTS];
  for (int i = 0; i < SOUND_SOLDIER_SLOTS; ++i) {
    const sSoldierSound& slot = Soldiers[i];
    // Free slots get distance 0 and sort to the front, but the loop skips them before they can
    // count as audible.
    order[i] = {slot.inUse ? (slot.position - Listener).Len() : 0.0f, i, slot.inUse != 0};
  }
  std::qsort(order, SOUND_SOLDIER_SLOTS, sizeof order[0], CompareDistances);
  int audible = 0;
  for (const sDistanceEntry& e : order) {
    if (!e.inUse) continue;
    sSoldierSound& slot = Soldiers[e.slot];
    // Both limits must hold. With humanlen 50 and maxhuman 2, soldiers at 10, 30 and 40 leave the
    // third inaudible although it is in range.
    slot.audible = e.distance < Defines.humanlen && audible < Defines.maxhuman;
    if (slot.audible) ++audible;
    if (slot.soldierId == LocalSoldierId) {
      UpdateHealthLoop(e.slot);
      UpdateWheeze(e.slot);
    }
    const sSoldierRecord* soldier = slot.soldier;
    if (soldier && soldier->castClass == FK_CLASS) {
      if (!slot.fkStarted) StartFKLoops(slot.soldierId);
      UpdateFKLoops(slot.soldierId);
    } else if (soldier && soldier->castClass == GORRAN_CLASS) {
      if (!slot.gorranStarted) StartGorranLoops(slot.soldierId);
      UpdateGorranLoops(slot.soldierId);
    }
    slot.previousPosition = slot.position;
    if (soldier) SoldierWorldPosition(soldier->control, slot.position);
    // The arrays may be null for a slot without loaded definitions. Only 3D samples that are still
    // playing are moved.
    for (int d = 0; slot.defs && slot.samples && slot.channels && d < slot.count; ++d) {
      if (!slot.defs[d].hw3d || !cSoundManager::IsSamplePlaying(slot.samples[d], slot.channels[d])) continue;
      cSoundManager::SetChannelAttributesEx(slot.channels[d], slot.position);
      SetChannelOcclusion(slot.channels[d], slot.position);
    }
  }
}

void cSoundEffects::UpdateMovingSounds() {
  const u32 now = cGameEngine::GetSimulatedTime();
  for (sMovingSound& m : MovingSounds) {
    if (!m.inUse || !m.key) continue;
    m.previousTime = m.time;
    m.time = now;
    const cVector position = m.key->GetTranslate();
    // The menu mutes the channel but leaves it running, and the position is still tracked, so no
    // false jump in velocity appears when the menu closes.
    cSoundManager::SetVolume(m.channel, MenuShown() ? 0 : Attenuate(m.def, position));
    // Two updates in the same millisecond have no velocity to tell.
    const u32 elapsed = m.time - m.previousTime;
    // Units per second from a step in milliseconds: 0.5 units in 50 ms gives 0.5 * 1000 / 50 = 10.
    const cVector velocity = elapsed ? (position - m.lastPosition) * (1000.0f / float(elapsed)) : cVector(0, 0, 0);
    cSoundManager::SetChannelAttributesEx2(m.channel, position, velocity);
    SetChannelOcclusion(m.channel, position);
    m.lastPosition = position;
  }
}

void cSoundEffects::UpdateImpactSounds() {
  // The impacts do not move, but the listener does, so occlusion is worked out again for each one
  // still playing.
  for (const sImpactSound& impact : ImpactSounds) {
    if (!cSoundManager::IsSamplePlaying(impact.sample, impact.channel)) continue;
    cSoundManager::SetChannelAttributesEx(impact.channel, impact.position);
    SetChannelOcclusion(impact.channel, impact.position);
  }
}

// Both states start as calm (1), so a first evaluation that finds calm begins no fade.
void cSoundEffects::ResetDynamicMusic() {
  Intensity = sMusicIntensity{};
  Intensity.state = Intensity.previousState = 1;
}

// Chooses between calm (1) and action (2) once more than EVALUATION_MS has passed since the last
// choice. A change starts a crossfade, which the lower half of the method advances on every update
// in between.
void cSoundEffects::UpdateDynamicMusic() {
  sMusicIntensity& m = Intensity;
  const u32 now = cGameEngine::GetSimulatedTime();
  const int calm = FindMusic(SOUND_TYPE_MUSIC), action = FindMusic(SOUND_TYPE_MUSICACTION);
  if (UpdateTime > m.lastEvaluation + EVALUATION_MS) {
    // Five shots, two hits and 6 damage score 5 + 10 + 6 = 21, which is action; exactly 20 stays
    // calm. The score is taken before the expired counts below are cleared, so they still weigh in
    // this once.
    const float score = float(m.shots) + 5.0f * float(m.hits) + m.damage;
    if (now > m.shotStart + SHOT_WINDOW_MS) m.shots = 0, m.shotStart = 0;
    if (now > m.hitStart + HIT_WINDOW_MS) m.hits = 0, m.hitStart = 0;
    if (now > m.damageStart + DAMAGE_WINDOW_MS) m.damage *= DAMAGE_DECAY, m.damageStart = 0;
    m.state = score > ACTION_SCORE ? 2 : 1;
    m.lastEvaluation = UpdateTime;
    if (m.state == m.previousState) {
      m.fadeEnd = 0;
    } else {
      m.previousState = m.state;
      // Without an action record the action side fades towards silence.
      m.targetVolume = action >= 0 ? Volumes.music * Music[action].def.volume / 255 : 0;
      m.fadeToAction = m.state == 2;
      m.fadeEnd = UpdateTime + FADE_MS;
    }
  }
  // An end time of 0 means no fade is running and always takes this exit.
  if (UpdateTime >= m.fadeEnd) {
    m.fadeEnd = 0;
    return;
  }
  // Falls from 1 towards 0. After 500 ms of a fade to action, 1500 ms remain and r is 0.75: an
  // action target of 100 is then at 25, and a calm volume of 80 is at 60.
  const float r = float(m.fadeEnd - UpdateTime) * FADE_RATE;
  if (action >= 0) {
    const int v = int(r * float(m.targetVolume));
    cSoundManager::SetVolume(Music[action].channel, m.fadeToAction ? m.targetVolume - v : v);
  }
  if (calm >= 0) {
    const int t = Volumes.music * Music[calm].def.volume / 255;
    const int w = int(r * float(t));
    cSoundManager::SetVolume(Music[calm].channel, m.fadeToAction ? w : t - w);
  }
}

int cSoundEffects::PlayPositioned(int sample, sSoundDef& def, const cVector& position, bool occlusion,
                                  int priority) {
  return PlayAt(sample, def, position, position, occlusion, priority);
}

// hearAt decides only the loudness, position is where the channel is placed. Returns -1 when the
// menu is shown, the sound is inaudible or no channel is free, and callers such as
// PlayHKExplosions act on that.
int cSoundEffects::PlayAt(int sample, sSoundDef& def, const cVector& hearAt, const cVector& position, bool occlusion,
                          int priority) {
  if (MenuShown()) return -1;
  const int volume = Attenuate(def, hearAt);
  if (volume <= 0) return -1;
  Store(def.position, position);
  // Started paused, so that nothing is heard before volume, position, occlusion and priority are
  // set; the last step releases it.
  const int channel = cSoundManager::PlaySampleEx(sample, true);
  if (channel < 0) return -1;
  cSoundManager::SetVolume(channel, volume);
  cSoundManager::SetChannelAttributesEx(channel, position);
  if (occlusion) SetChannelOcclusion(channel, position);
  if (priority >= 0) cSoundManager::SetPriority(channel, priority);
  cSoundManager::SetPaused(channel, false);
  return channel;
}

signed char cSoundEffects::StreamCallback(FSOUND_STREAM*, void*, int, int) { return 0; }
