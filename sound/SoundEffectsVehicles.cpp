// The sounds of vehicles and HK machines: each vehicle's "Vehicle.dat" and every HK machine's "hk.dat" loaded when
// the game makes the object, the engine loops started once within range and then only re-levelled, re-pitched and
// moved (with their Doppler velocity) from the machine's state through the definitions' curves, and the one-shots:
// use, release, a vehicle's destruction, car collisions and an HK machine's destruction.
#include <cmath>
#include <string>
#include <utility>

#include "game/GameRecords.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "physics/CarControl.h"
#include "physics/ObjectControl.h"
#include "physics/PhBase.h"
#include "physics/PhCar.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {
// Vehicle and HK keys are the low four bits of an id, 0 to 15, so id 35 has key 3. Objects alive
// together in one table need different low bits to be told apart.
constexpr u32 KEY_MASK = 0xF;
constexpr float VEHICLE_RANGE_SQ = 10000.0f;  // 100 m
// Above this engine speed UpdateVehicles treats the engine as running even when the control does
// not say so.
constexpr float RUNNING_RPM = 1000.0f;
constexpr float VOLUME_UNIT = 0.003921569f;  // 1/255 in single precision
constexpr float TELEPORT_DISTANCE = 100.0f;
constexpr float SAME_COLLISION = 1.0f;
// The two weights add up to 1, as do those for the frequency below, so a steady input is
// reproduced unchanged.
constexpr float HK_NEW = 0.05f, HK_OLD = 0.95f;
constexpr float FREQUENCY_NEW = 0.9f, FREQUENCY_OLD = 0.1f;
constexpr int HK_ENTRIES_LIMIT = 256;
constexpr int VEHICLE_ENTRIES_LIMIT = 1024;

bool Playing(int sample, int channel) { return cSoundManager::IsSamplePlaying(sample, channel); }
cVector DefPosition(const sSoundDef& def) { return cVector(def.position[0], def.position[1], def.position[2]); }
void StoreDefPosition(sSoundDef& def, const cVector& v) {
  def.position[0] = v.x;
  def.position[1] = v.y;
  def.position[2] = v.z;
}

// The wheels a car's averages walk: its wheel count, when finite and not negative, and never more than it has.
int CountedWheels(const sCarInfo& car) {
  const float n = car.wheelCount ? *car.wheelCount : 0.0f;
  // A NaN or infinite count must not reach the conversion to int, which is undefined for values
  // that do not fit.
  if (!std::isfinite(n) || n <= 0) return 0;
  // The upper limit is tested as a float before the conversion for the same reason. A fraction is
  // cut off, so 3.7 counts as 3.
  return n >= float(CAR_MAX_WHEELS) ? CAR_MAX_WHEELS : int(n);
}

// A car without a position is taken to be at the origin.
cVector CarPosition(const sCarInfo* car) { return car && car->position ? *car->position : cVector(0, 0, 0); }

// The velocity between two recorded positions; none when no time passed between them.
cVector Velocity(const cVector& now, const cVector& before, u32 elapsed) {
  return elapsed ? (now - before) * (1000.0f / float(elapsed)) : cVector(0, 0, 0);
}

// Counts the entries a definition file can make and opens it again for reading: the size to allocate (at least 1,
// at most `limit`), or -1 (logged) when the file cannot be opened.
int CountAndReopen(cSoundDefParser& reader, const std::string& path, int limit) {
  // The file is read twice: counting consumes it, so it is closed and opened again at the start.
  // After a result other than -1 the reader is open, and the caller must close it on every path.
  reader.SetBinMode(false);
  const int size = reader.Open(path.c_str()) ? reader.CountFiles() : 0;
  reader.Close();
  if (!reader.Open(path.c_str())) {
    logWrite("***\tVehiclesound %s not found!", path.c_str());
    return -1;
  }
  return size < 1 ? 1 : size > limit ? limit : size;
}

// Releases what both slot types have in common. The pointers are left as they are, so the caller
// has to reset the slot afterwards. A slot that never had arrays is fine, as deleting null does
// nothing.
template <typename Slot>
void FreeDefinitionArrays(Slot& s, int loaded) {
  // Only the first `loaded` entries have a sample and curves; the arrays may be longer.
  for (int i = 0; s.samples && i < loaded; ++i) {
    cSoundManager::UnLoadSample(s.samples[i]);
    s.volCurves[i].Free();
    s.freqCurves[i].Free();
  }
  delete[] s.defs;
  delete[] s.samples;
  delete[] s.channels;
  delete[] s.freqCurves;
  delete[] s.volCurves;
}

template <typename Slot>
void AllocateDefinitionArrays(Slot& s, int size) {
  s.defs = new sSoundDef[size];
  s.samples = new int[size];
  s.channels = new int[size];
  s.freqCurves = new cSoundCurve[size];
  s.volCurves = new cSoundCurve[size];
  // Marks every entry as having no sample and no channel, including those the file never fills.
  for (int i = 0; i < size; ++i) s.samples[i] = s.channels[i] = -1;
}
}  // namespace

int cSoundEffects::VehicleKey(const sVehicleRecord* vehicle) {
  // The cast gives null for physics objects that are not cars, and these get the key -1.
  const cPhCar* car = vehicle ? dynamic_cast<const cPhCar*>(vehicle->physObject) : nullptr;
  return car ? int(car->info.id & KEY_MASK) : -1;
}

// Converted to unsigned first, so the key is never negative. PlayHKDestruction masks a record's id
// in the same way, which is how a blast finds its machine.
int cSoundEffects::HKKey(const sHkRecord& hk) { return int(u32(hk.objectNumber) & KEY_MASK); }

// --- curve sources

float cSoundEffects::CurveSourceValue(const sCarInfo& car, u8 source) {
  const int wheels = CountedWheels(car);
  float contacts[CAR_MAX_WHEELS] = {}, rolls[CAR_MAX_WHEELS] = {};
  cVector slides[CAR_MAX_WHEELS];
  // Missing wheel pointers read as 0, and wheels beyond the counted ones are left out of the
  // averages.
  for (int i = 0; i < wheels; ++i) {
    contacts[i] = car.load[i] ? *car.load[i] : 0.0f;
    rolls[i] = car.rollSpeed[i] ? *car.rollSpeed[i] : 0.0f;
    slides[i] = car.slideVelocity[i] ? *car.slideVelocity[i] : cVector(0, 0, 0);
  }
  switch (source) {
    case CURVE_RPM: return car.engineOmega ? RadiansToRpm(*car.engineOmega) : 0.0f;
    case CURVE_TORQUE: return car.engineTorque ? *car.engineTorque : 0.0f;
    case CURVE_ROLL: return WheelAverage(rolls, contacts, wheels);
    case CURVE_SLIDE: return WheelVectorAverage(slides, contacts, wheels);
    case CURVE_WHEELDAMAGE: return car.control ? MeanOfFour(car.control->damageDisplay) : 0.0f;
    // Sources that the car state cannot supply, CURVE_FORCE among them, read as 0.
    // UpdateEngineSounds leaves that one out, and PlayCarCollision feeds its curve with the
    // impulse instead.
    default: return 0.0f;
  }
}

// --- vehicles

void cSoundEffects::LoadVehicle(const sVehicleRecord* vehicle) {
  // Everything that can refuse the vehicle is checked before the slot is touched, so an early
  // return leaves no half-filled slot behind.
  cPhCar* car = vehicle ? dynamic_cast<cPhCar*>(vehicle->physObject) : nullptr;
  if (!car || !vehicle->name) return;
  // The name becomes part of a path, so it has to pass as a plain folder name first.
  if (!SafeFolderName(vehicle->name)) {
    logWrite("***\tVehiclesound name refused: '%.63s'", vehicle->name);
    return;
  }
  char name[SOUND_VEHICLE_NAME_SIZE];
  CopyTextField(name, vehicle->name);
  const std::string path = Path("Sound/Vehicles/") + name + "/Vehicle.dat";
  cSoundDefParser& reader = Readers[SOUND_READER_VEHICLE];
  const int size = CountAndReopen(reader, path, VEHICLE_ENTRIES_LIMIT);
  if (size < 0) return;
  const int free = FreeVehicleSlot();
  if (free < 0) {
    // CountAndReopen left the file open, so this exit has to close it.
    reader.Close();
    return;
  }
  sVehicleSound& v = Vehicles[free];
  v = sVehicleSound{};
  AllocateDefinitionArrays(v, size);
  // Only vehicles keep two past positions per entry. They are therefore allocated and freed
  // outside the helpers shared with the HK machines.
  v.lastPositions = new cVector[size];
  v.olderPositions = new cVector[size];
  const sCarInfo* info = &car->info;
  // Without an engine speed there is nothing to drive the loops, and UpdateVehicles never starts
  // them for this slot.
  v.engineless = !info->engineOmega;
  int kept = 0;
  sSoundDef def;
  while (reader.SoundLoader(&def, RateFolder, &Volumes)) {
    // A definition with random files becomes one entry per file, so three files make three entries
    // with the same settings. Without random files its own filename makes one entry.
    const int files = def.randomfiles > 0 ? def.randomfiles : 1;
    for (int i = 0; i < files; ++i) {
      if (kept >= size) {
        logWrite("***\tToo many sounds in %s, one dropped!", path.c_str());
        break;
      }
      sSoundDef& entry = v.defs[kept];
      entry = def;
      entry.definition = -1;
      if (def.randomfiles > 0) CopyTextField(entry.filename, def.randomfilename[i]);
      // On failure kept does not advance, and the next sound overwrites this entry. The loaded
      // entries stay contiguous from 0, which the release code relies on.
      if (!LoadEntrySample(entry, entry.filename, &v.samples[kept])) continue;
      v.volCurves[kept].Load(entry.fvfile_vol);
      v.freqCurves[kept].Load(entry.fvfile_freq);
      ++kept;
    }
  }
  reader.Close();
  reader.SetCount(kept);
  // The slot only borrows the car state and the vehicle record, so ReleaseVehicle must run before
  // either of them goes away.
  v.car = info;
  v.count = kept;
  v.inUse = 1;
  v.key = VehicleKey(vehicle);
  v.vehicle = vehicle;
}

void cSoundEffects::ReleaseVehicle(int key) {
  // An unknown key, including one already released, is ignored.
  const int slot = FindVehicleSlot(key);
  if (slot < 0) return;
  sVehicleSound& v = Vehicles[slot];
  FreeDefinitionArrays(v, v.count);
  delete[] v.lastPositions;
  delete[] v.olderPositions;
  // Nothing of the released vehicle stays reachable: its car state and record may go with it.
  v = sVehicleSound{};
}

void cSoundEffects::ReleaseVehicles() {
  for (const sVehicleSound& v : Vehicles)
    if (v.inUse) ReleaseVehicle(v.key);
}

// Called on every pass while the engine runs; engineOn makes sure the loops start only once.
void cSoundEffects::StartEngineSounds(int key) {
  if (!LevelSoundActive) return;
  const int slot = FindVehicleSlot(key);
  if (slot < 0 || Vehicles[slot].engineOn) return;
  sVehicleSound& v = Vehicles[slot];
  v.engineOn = 1;
  for (int d = 0; d < v.count; ++d) {
    const sSoundDef& def = v.defs[d];
    if (!def.attachtocar) continue;
    // The mode belongs to the sample, so it is set before the sample is played.
    cSoundManager::SetSampleLoopMode(v.samples[d], SOUND_LOOP_NORMAL);
    const int channel = cSoundManager::PlaySampleEx(v.samples[d], true);
    v.channels[d] = channel;
    // The failed channel stays recorded, and engineOn remains set, so this entry is not tried
    // again until the engine has stopped.
    if (channel < 0) continue;
    cSoundManager::SetChannelAttributesEx(channel, DefPosition(def));
    cSoundManager::SetVolume(channel, def.volume);
    // The loop begins silent. UpdateEngineSounds, called later in the same pass, gives it the
    // level for the car's state and distance.
    cSoundManager::SetVolume(channel, 0);
    cSoundManager::SetPaused(channel, false);
  }
}

void cSoundEffects::StopEngineSounds(int key) {
  if (!LevelSoundActive) return;
  const int slot = FindVehicleSlot(key);
  if (slot < 0 || !Vehicles[slot].engineOn) return;
  sVehicleSound& v = Vehicles[slot];
  v.engineOn = 0;
  for (int d = 0; d < v.count; ++d)
    if (v.defs[d].attachtocar) cSoundManager::StopSample(v.channels[d]);
}

// Sets volume, pitch, position and velocity of each attached loop. The volume is the distance
// attenuation times a factor from the entry's curve, and the menu brings it to 0 without stopping
// the loop.
void cSoundEffects::UpdateEngineSounds(int slot) {
  if (!LevelSoundActive || slot < 0 || slot >= SOUND_VEHICLE_SLOTS) return;
  sVehicleSound& v = Vehicles[slot];
  if (!v.inUse || !v.car) return;
  const sCarInfo& car = *v.car;
  const float rpm = CurveSourceValue(car, CURVE_RPM);
  const cVector position = CarPosition(&car);
  v.previousTime = v.time;
  v.time = cGameEngine::GetSimulatedTime();
  for (int d = 0; d < v.count; ++d) {
    sSoundDef& def = v.defs[d];
    if (!def.attachtocar) continue;
    const int channel = v.channels[d];
    // CURVE_FORCE lies inside the range of car-driven sources but depends on a collision, so it is
    // taken out by hand.
    const bool driven = def.vol_fv >= CURVE_RPM && def.vol_fv <= CURVE_WHEELDAMAGE && def.vol_fv != CURVE_FORCE;
    // A definition volume of 200 and a curve value of 128 give 200 * 128 / 255 = 100. With an
    // attenuation of 150 the channel then gets 150 * 100 / 255 = 58.
    const int factor = driven ? int(float(def.volume) * float(int(v.volCurves[d].Value(
                                                            CurveSourceValue(car, def.vol_fv)))) * VOLUME_UNIT)
                              : 0;
    int frequency = 0;
    // For engine speed the curve value is an offset added to the default frequency; for the other
    // sources it is the frequency itself.
    if (def.freq_fv == CURVE_RPM)
      frequency = int(v.freqCurves[d].Value(rpm)) + def.defaultfreq;
    else if (def.freq_fv >= CURVE_TORQUE && def.freq_fv <= CURVE_WHEELDAMAGE && def.freq_fv != CURVE_FORCE)
      frequency = int(v.freqCurves[d].Value(CurveSourceValue(car, def.freq_fv)));
    frequency = int(float(frequency) * RateFactor);
    if (def.vol_fv != CURVE_FORCE) {
      StoreDefPosition(def, v.lastPositions[d]);
      const int base = MenuShown() ? 0 : Attenuate(def, position);
      cSoundManager::SetVolume(channel, base * factor / 255);
      if (def.freq_fv != CURVE_NONE) cSoundManager::SetFrequency(channel, frequency);
    }
    // A jump of more than 100 between updates is a teleport, not a speed.
    if ((v.lastPositions[d] - v.olderPositions[d]).Len() > TELEPORT_DISTANCE) v.olderPositions[d] = v.lastPositions[d];
    const cVector velocity = Velocity(v.lastPositions[d], v.olderPositions[d], v.time - v.previousTime);
    cSoundManager::SetChannelAttributesEx2(channel, position, velocity);
    SetChannelOcclusion(channel, position);
    // The two recorded positions move on only after the velocity was taken from them, so the
    // velocity trails the current position by one update.
    v.olderPositions[d] = v.lastPositions[d];
    v.lastPositions[d] = position;
  }
}

void cSoundEffects::PlayVehicleDeath(int key) {
  if (!LevelSoundActive) return;
  const int slot = FindVehicleSlot(key);
  // deathPlayed limits the sound to once per destruction; UpdateVehicles clears it when the
  // vehicle is near and whole again.
  if (slot < 0 || Vehicles[slot].deathPlayed || MenuShown()) return;
  sVehicleSound& v = Vehicles[slot];
  int d = PickVehicleSound(slot, SOUND_TYPE_VEHICLEDEATH);
  if (d < 0) d = FindVehicleSound(slot, SOUND_TYPE_VEHICLEDEATH);
  const cVector position = CarPosition(v.car);
  if (d < 0 || Attenuate(v.defs[d], position) <= 0) return;  // tried again by a later pass
  // Set before playing, so a failure to get a channel is not retried.
  v.deathPlayed = 1;
  const int channel = PlayPositioned(v.samples[d], v.defs[d], position, false);
  if (channel >= 0) v.channels[d] = channel;
}

// Decides for each vehicle whether its loops should run, from distance, engine and damage, and
// only then updates them. The start and stop calls do nothing when the state already fits, so they
// can be repeated on every pass.
void cSoundEffects::UpdateVehicles() {
  for (int i = 0; i < SOUND_VEHICLE_SLOTS; ++i) {
    sVehicleSound& v = Vehicles[i];
    if (!v.inUse || !v.car) continue;
    // Compares squares to avoid the root. Exactly 100 m still counts as near.
    const bool near = (CarPosition(v.car) - Listener).SqrLen() <= VEHICLE_RANGE_SQ;
    if (v.engineless) {
      // Here the flag only records nearness; no loop is started for it.
      v.engineOn = near;
      continue;
    }
    const bool destroyed = v.vehicle && v.vehicle->state == 0;
    const cCarControl* control = v.car->control;
    v.engineRunning = (control && control->IsEngineRunning()) || CurveSourceValue(*v.car, CURVE_RPM) > RUNNING_RPM;
    if (near) {
      // A vehicle destroyed out of range has not played its death sound yet, so it is heard when
      // the listener first comes near the wreck.
      if (destroyed)
        PlayVehicleDeath(v.key);
      else
        v.deathPlayed = 0;
      // A wreck's loops would only be started to be stopped again below.
      if (v.engineRunning && !destroyed)
        StartEngineSounds(v.key);
      else
        StopEngineSounds(v.key);
    } else {
      StopEngineSounds(v.key);
    }
    if (destroyed) {
      v.engineRunning = 0;
      StopEngineSounds(v.key);
      // Keeps the update below from touching the channels of a wreck.
      v.engineOn = 0;
    }
    if (v.engineOn) UpdateEngineSounds(i);
  }
}

// A one-shot of the vehicle at its position, without occlusion.
void cSoundEffects::PlayVehicleOneShot(int key, u8 type) {
  if (!LevelSoundActive) return;
  const int slot = FindVehicleSlot(key);
  if (slot < 0 || !Vehicles[slot].car) return;
  sVehicleSound& v = Vehicles[slot];
  const int d = FindVehicleSound(slot, type);
  if (d < 0) return;
  const int channel = PlayPositioned(v.samples[d], v.defs[d], CarPosition(v.car), false);
  // When nothing was played, the entry keeps its earlier channel.
  if (channel >= 0) v.channels[d] = channel;
}

void cSoundEffects::PlayUse(intptr_t key) { PlayVehicleOneShot(int(key), SOUND_TYPE_USE); }
void cSoundEffects::PlayRelease(intptr_t key) { PlayVehicleOneShot(int(key), SOUND_TYPE_RELEASE); }

void cSoundEffects::PlayCarCollision(const cCollision& record) {
  if (!LevelSoundActive) return;
  const cVector previous = LastCarCollision;
  // Stored before the test, so each contact is compared with the one just before it. Contacts at
  // 0, 0.8 and 1.6 along a scrape make one sound, as each step is shorter than SAME_COLLISION.
  LastCarCollision = record.position;
  if ((record.position - previous).Len() < SAME_COLLISION) return;
  const float strength = record.impulse.Len();
  const int slot = FindVehicleSlot(int(record.id & KEY_MASK));
  // Must give a negative result for a slot of -1, because the slot is used as an index right after
  // this check.
  const int d = FindVehicleCollisionSound(record.otherId, slot);
  if (d < 0) return;
  sVehicleSound& v = Vehicles[slot];
  // Impacts weaker than the start of the curve are silent. Written as a negated comparison, the
  // test also rejects a NaN strength. A sound still playing is not restarted.
  if (!(v.volCurves[d].GetXMin() <= strength) || Playing(v.samples[d], v.channels[d])) return;
  const int channel = cSoundManager::PlaySampleEx(v.samples[d], true);
  v.channels[d] = channel;
  if (channel < 0) return;
  const int curve = int(v.volCurves[d].Value(strength));
  const int base = MenuShown() ? 0 : Attenuate(v.defs[d], record.position);
  cSoundManager::SetVolume(channel, base * curve / 255);
  cSoundManager::SetChannelAttributesEx(channel, record.position);
  cSoundManager::SetPaused(channel, false);
}

// --- HK machines

void cSoundEffects::LoadHK(const sHkRecord* hk) {
  // Follows LoadVehicle, with two differences: every machine reads the same file, and each
  // definition makes a single entry without expanding random files.
  if (!hk) return;
  const std::string path = Path("Sound/Vehicles/HK/hk.dat");
  cSoundDefParser& reader = Readers[SOUND_READER_HK];
  const int size = CountAndReopen(reader, path, HK_ENTRIES_LIMIT);
  if (size < 0) return;
  const int free = FreeHKSlot();
  if (free < 0) {
    reader.Close();
    return;
  }
  sHKSound& h = HKs[free];
  h = sHKSound{};
  AllocateDefinitionArrays(h, size);
  int kept = 0;
  sSoundDef def;
  while (reader.SoundLoader(&def, RateFolder, &Volumes)) {
    if (kept >= size) {
      logWrite("***\tToo many sounds in %s, one dropped!", path.c_str());
      continue;
    }
    sSoundDef& entry = h.defs[kept];
    entry = def;
    entry.definition = -1;
    if (!LoadEntrySample(entry, entry.filename, &h.samples[kept])) continue;
    h.volCurves[kept].Load(entry.fvfile_vol);
    h.freqCurves[kept].Load(entry.fvfile_freq);
    ++kept;
  }
  reader.Close();
  reader.SetCount(kept);
  h.count = kept;
  // The control is borrowed; UpdateHKs reads position and activity through it until ReleaseHK
  // resets the slot.
  h.control = hk->control;
  h.inUse = 1;
  h.key = HKKey(*hk);
}

void cSoundEffects::ReleaseHK(int key) {
  const int slot = FindHKSlot(key);
  if (slot < 0) return;
  sHKSound& h = HKs[slot];
  FreeDefinitionArrays(h, h.count);
  h = sHKSound{};
}

void cSoundEffects::ReleaseHKs() {
  for (const sHKSound& h : HKs)
    if (h.inUse) ReleaseHK(h.key);
}

void cSoundEffects::StopHKChannels(sHKSound& h, bool engineOnly) {
  // Cleared even when only the engine entries are stopped, which lets StartHKSounds act again on a
  // later pass.
  h.soundsOn = 0;
  for (int d = 0; d < h.count; ++d)
    if (!engineOnly || h.defs[d].type == SOUND_TYPE_HK) cSoundManager::StopSample(h.channels[d]);
}

void cSoundEffects::StartHKSounds(int key) {
  if (!LevelSoundActive) return;
  const int slot = FindHKSlot(key);
  // A silenced machine stays quiet until its control reports active again.
  if (slot < 0 || HKs[slot].soundsOn || HKs[slot].silenced) return;
  sHKSound& h = HKs[slot];
  for (int d = 0; d < h.count; ++d) {
    sSoundDef& def = h.defs[d];
    if (def.type == SOUND_TYPE_HK_EXPLOSION) continue;
    // Heard at the definition's own place from "hk.dat"; the update of the same pass moves it.
    const int volume = MenuShown() ? 0 : Attenuate(def, DefPosition(def));
    if (!volume) continue;
    const int channel = cSoundManager::PlaySampleEx(h.samples[d], true);
    h.channels[d] = channel;
    if (channel < 0) continue;
    cSoundManager::SetChannelAttributesEx(channel, DefPosition(def));
    cSoundManager::SetVolume(channel, def.volume);
    cSoundManager::SetPaused(channel, false);
    // Set only once a channel has really started, so a machine for which nothing could be played
    // is tried again on the next pass.
    h.soundsOn = 1;
  }
}

void cSoundEffects::UpdateHKSounds(int key) {
  if (!LevelSoundActive) return;
  const int slot = FindHKSlot(key);
  if (slot < 0) return;
  sHKSound& h = HKs[slot];
  // UpdateHKs has already stored both positions and both times for this pass; this method only
  // reads them.
  const u32 elapsed = h.time - h.previousTime;
  const cVector velocity = Velocity(h.position, h.previousPosition, elapsed);
  for (int d = 0; d < h.count; ++d) {
    const sSoundDef& def = h.defs[d];
    const int channel = h.channels[d];
    if (!Playing(h.samples[d], channel)) continue;
    // Each step moves a twentieth of the way: a speed of 20 with a smoothed value of 10 gives
    // 10.5.
    h.smoothedSpeed = velocity.Len() * HK_NEW + h.smoothedSpeed * HK_OLD;
    // 255 leaves the attenuated volume unchanged for entries without acceleration curves.
    int curve = 255;
    if (def.vol_fv == CURVE_ACCELERATION && def.freq_fv == CURVE_ACCELERATION) {
      curve = int(h.volCurves[d].Value(h.smoothedSpeed));
      const int frequency = int(float(int(h.freqCurves[d].Value(h.smoothedSpeed))) * RateFactor);
      // Follows the new value closely: 22000 after 20000 gives 19800 + 2000 = 21800.
      h.smoothedFrequency = float(frequency) * FREQUENCY_NEW + h.smoothedFrequency * FREQUENCY_OLD;
      cSoundManager::SetFrequency(channel, int(h.smoothedFrequency));
    }
    const int base = MenuShown() ? 0 : Attenuate(def, h.position);
    cSoundManager::SetVolume(channel, base * curve / 255);
    cSoundManager::SetChannelAttributesEx2(channel, h.position, velocity);
    SetChannelOcclusion(channel, h.position);
  }
}

void cSoundEffects::StopHKSounds(int key) {
  const int slot = FindHKSlot(key);
  if (LevelSoundActive && slot >= 0 && HKs[slot].soundsOn) StopHKChannels(HKs[slot], false);
}

void cSoundEffects::StopHKEngine(int key) {
  const int slot = FindHKSlot(key);
  if (LevelSoundActive && slot >= 0 && HKs[slot].soundsOn) StopHKChannels(HKs[slot], true);
}

// Gives the limited number of audible machines to the nearest ones, then starts, stops and updates
// them. The sort uses the positions from the previous pass, as they are refreshed inside the loop.
void cSoundEffects::UpdateHKs() {
  struct sNear {
    float distance;
    int slot;
  } order[SOUND_HK_SLOTS];
  for (int i = 0; i < SOUND_HK_SLOTS; ++i) order[i] = {(HKs[i].position - Listener).Len(), i};
  // Nearest first; the slot order breaks ties, so the pass does not depend on the sort.
  for (int i = 1; i < SOUND_HK_SLOTS; ++i)
    for (int j = i; j > 0 && order[j].distance < order[j - 1].distance; --j) std::swap(order[j], order[j - 1]);
  const u32 now = cGameEngine::GetSimulatedTime();
  int heard = 0;
  for (const sNear& n : order) {
    sHKSound& h = HKs[n.slot];
    if (!h.inUse) continue;
    if (h.control) {
      // The old position and time are saved before the new ones overwrite them; UpdateHKSounds
      // needs both pairs for the velocity.
      h.previousPosition = h.position;
      cVector direction;
      h.control->GetLocatorWorld(0, h.position, direction);
      h.previousTime = h.time;
      h.time = now;
      if (h.control->GetActive()) h.silenced = 0;
    }
    // With maxhk 1, a second machine in range is stopped, or not started, until it becomes the
    // nearest.
    if (n.distance < Defines.hklen && heard < Defines.maxhk && !h.silenced) {
      ++heard;
      StartHKSounds(h.key);
    } else if (h.soundsOn) {
      StopHKChannels(h, false);
    }
    if (h.soundsOn) UpdateHKSounds(h.key);
  }
}

// Also returns true when the machine has no entry of this type.
bool cSoundEffects::PlayHKExplosions(sHKSound& h, u8 type, const cVector& position) {
  for (int d = 0; d < h.count; ++d) {
    if (h.defs[d].type != type) continue;
    const int channel = PlayPositioned(h.samples[d], h.defs[d], position, true);
    if (channel < 0) return false;  // the menu or silence: nothing more of this blast
    h.channels[d] = channel;
  }
  return true;
}

void cSoundEffects::PlayHKDestruction(const cCollision& record) {
  const int slot = FindHKSlot(int(record.id & KEY_MASK));
  if (!LevelSoundActive || slot < 0) return;
  sHKSound& h = HKs[slot];
  if (record.kind == PH_COLL_HK_KILLED) {
    // The engine is stopped only after the explosions have started. When one could not be played,
    // the engine entries are left running.
    if (PlayHKExplosions(h, SOUND_TYPE_HK_EXPLOSION, record.position) && h.soundsOn) StopHKChannels(h, true);
    return;
  }
  if (record.kind != PH_COLL_HK_CRASH) return;
  // Set so that UpdateHKs does not start the loops again for a machine that has crashed.
  h.silenced = 1;
  // Must come before the explosion, since stopping all channels afterwards would cut the blast off
  // as well.
  if (h.soundsOn) StopHKChannels(h, false);
  PlayHKExplosions(h, SOUND_TYPE_HK_EXPLOSION2, record.position);
}

// --- level load

void cSoundEffects::ClearObjectSlots() {
  // Whatever a level left behind is released, so that clearing the slots loses no arrays.
  ReleaseSoldiers();
  for (sSoldierSound& s : Soldiers) s = sSoldierSound{};
  ReleaseVehicles();
  ReleaseHKs();
  // Keeps the last impact of the previous level from silencing the first one of the new level.
  LastCarCollision = cVector(0, 0, 0);
}
