// The level's music, its environment sounds and the ambient sounds of its EAX environments.
//
// Music streams lie outside the rate folders: a definition's token begins with "Sound/", and the stream path is its
// name without the rate folder and that "Sound/" (the same file for every rate).
#include <cctype>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Random.h"
#include "kernel/TextField.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {
// Loads, starts, stops and updates the level's three kinds of background sound. Music entries hold
// streams and are reached by type; environment and ambient entries hold samples in tables
// allocated per level, whose lengths are kept in their readers. Loading comes first and sets those
// counts, and the play, update and unload methods then walk them. Environment sounds need regular
// calls to UpdateEnvironmentSounds, which follows the listener and the simulated time, while
// ambient sounds are started silent with a time stamp for their fade.
constexpr size_t MUSIC_PATH_SKIP = 14;  // the rate folder (8) and "Sound/" (6)
constexpr int WINNER_DRAW = 2;
constexpr u32 SHOT_WINDOW_MS = 10000, HIT_WINDOW_MS = 5000, DAMAGE_WINDOW_MS = 10000;
constexpr float DAMAGE_DECAY = 0.999f, ACTION_SCORE = 20.0f;

// Both numbers must be set for a sound to repeat at random times; one alone leaves it in the group
// that plays by distance.
bool IsRandomTime(const sSoundDef& def) { return def.rndtime[0] != 0 && def.rndtime[1] != 0; }

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // The loop ends at the shorter name, and the two are equal only if both ended there: "cave" and
  // "caves" differ.
  return *a == *b;
}
}  // namespace

int OpenMusicStream(const char* name, int loop) {
  // A name of exactly 14 characters is refused too, as nothing would remain of it; the test also
  // keeps the pointer below inside the string.
  if (std::strlen(name) <= MUSIC_PATH_SKIP) {
    logWrite("***\tMusic file name too short, no stream: '%s'", name);
    return -1;
  }
  const int stream = cSoundManager::LoadStream(name + MUSIC_PATH_SKIP);
  // A negative loop value leaves the stream's mode untouched, 0 turns looping off and a positive
  // value turns it on.
  if (stream >= 0 && loop >= 0) cSoundManager::SetStreamLoopMode(stream, loop ? SOUND_LOOP_NORMAL : SOUND_LOOP_OFF);
  return stream;
}

namespace {
// The definition's stream name: its file, or one of its random files drawn with the run-time generator.
const char* MusicFileOf(const sSoundDef& def) {
  if (def.randomfiles <= 0) return def.filename;
  // The file is drawn once, when the stream is opened, so the choice holds until the level's music
  // is loaded again.
  return def.randomfilename[CrtRand() % def.randomfiles];
}
}  // namespace

// --- music

void cSoundEffects::LoadMusic(const char* path) {
  cSoundDefParser& reader = Readers[SOUND_READER_MUSIC];
  reader.SetBinMode(false);
  MusicCount = 0;
  int read = 0;
  sSoundDef def;
  if (reader.Open(path)) {
    while (reader.SoundLoader(&def, RateFolder, &Volumes)) {
      ++read;
      // Dynamic music is counted as read but takes no entry, so it cannot use up room in the fixed
      // table.
      if (def.type == SOUND_TYPE_DYNAMICMUSIC) continue;
      if (MusicCount >= SOUND_MUSIC_ENTRIES) {
        logWrite("***\tToo many music definitions in %s, one dropped!", path);
        continue;
      }
      sMusicEntry& entry = Music[MusicCount++];
      entry.def = def;
      entry.channel = -1;
      entry.playing = 0;
      // A stream that fails to open leaves the entry in place with a negative stream, and
      // PlayMusic passes over it.
      entry.stream = OpenMusicStream(MusicFileOf(def), def.loop);
    }
  }
  reader.Close();
  // The reader keeps the number of definitions read, which can exceed the entries kept; MusicCount
  // is the one to use for the table.
  reader.SetCount(read);
  logWrite("---\tLevel music: %d of %d definitions from %s", MusicCount, read, path);
}

void cSoundEffects::UnloadMusic() {
  for (int i = 0; i < MusicCount; ++i) {
    cSoundManager::UnLoadStream(Music[i].stream);
    Music[i].stream = -1;
    Music[i].playing = 0;
  }
  MusicCount = 0;
}

void cSoundEffects::PlayMusic(u8 type, int volume) {
  if (!LevelSoundActive) return;
  const int index = FindMusic(type);
  if (index < 0) return;
  // The current index moves even when the entry has no stream, so previous and current describe
  // what was asked for and not what is heard.
  PreviousMusic = CurrentMusic;
  CurrentMusic = index;
  sMusicEntry& entry = Music[index];
  if (entry.stream < 0) return;
  const int channel = cSoundManager::PlayStream(entry.stream, true);
  // Three volumes are combined in integer steps, each cut to a whole number: music 128 and
  // definition 200 give 100, and a requested volume of 128 then gives 50.
  cSoundManager::SetVolume(channel, volume * (Volumes.music * entry.def.volume / 255) / 255);
  cSoundManager::SetPriority(channel, 255);
  cSoundManager::SetPaused(channel, false);
  entry.playing = 1;
  entry.channel = channel;
}

void cSoundEffects::StopMusic(u8 type) {
  const int index = FindMusic(type);
  // An entry not marked as playing is left alone, so calling this twice does no harm.
  if (index < 0 || !Music[index].playing) return;
  cSoundManager::StopStream(Music[index].stream);
  Music[index].playing = 0;
}

// Closes the round: the running music, effects, soldiers and machines are stopped before the
// closing piece begins. The effects volume stays 0 on return.
void cSoundEffects::ChangeMusic(int winner) {
  // 1., 2.
  EndMusic = 1;
  StopMusic(SOUND_TYPE_MUSIC);
  StopMusic(SOUND_TYPE_MUSICACTION);
  Volumes.sfx = 0;
  // 3.
  StopEnvironmentSounds();
  for (const sSoldierSound& s : Soldiers)
    if (s.inUse) RemoveSoldier(s.soldierId);
  if (LevelSoundActive) {
    for (const sVehicleSound& v : Vehicles)
      if (v.inUse) StopEngineSounds(v.key);
    for (const sHKSound& h : HKs)
      if (h.inUse) StopHKSounds(h.key);
  }
  // 4.
  const sSoldierRecord* local = *cBase::GetLocalSoldier();
  // The draw music is also the answer when there is no local soldier, whose team could otherwise
  // be compared with the winner.
  u8 music = SOUND_TYPE_MUSICDRAW;
  if (winner != WINNER_DRAW && local) music = local->team == winner ? SOUND_TYPE_MUSICWIN : SOUND_TYPE_MUSICLOSE;
  PlayMusic(music, 255);
}

int cSoundEffects::GetDynamicMusicType(int index) const {
  if (index < 0 || index >= MusicCount) return -1;
  return Music[index].def.type == SOUND_TYPE_DYNAMICMUSIC ? Music[index].def.musictype : -1;
}

void cSoundEffects::EvaluateIntensity() {
  sMusicIntensity& m = Intensity;
  const u32 now = cGameEngine::GetSimulatedTime();
  // Hits weigh five times as much as shots: 10 shots, 2 hits and 3 damage give 23, which is above
  // 20 and sets state 2, while exactly 20 stays at 1. The score is taken before old counts are
  // cleared, so these still count in this call.
  const float score = float(m.shots) + 5.0f * float(m.hits) + m.damage;
  // The window runs from its first shot and is not extended by later ones: started at 1000, it is
  // cleared once the time passes 11000.
  if (now > m.shotStart + SHOT_WINDOW_MS) m.shots = 0, m.shotStart = 0;
  if (now > m.hitStart + HIT_WINDOW_MS) m.hits = 0, m.hitStart = 0;
  // Damage fades instead of dropping to zero: 30 becomes 29.97. With the start at 0, later calls
  // go on fading it once the simulated time is past ten seconds.
  if (now > m.damageStart + DAMAGE_WINDOW_MS) m.damage *= DAMAGE_DECAY, m.damageStart = 0;
  m.state = score > ACTION_SCORE ? 2 : 1;
}

// --- environment sounds

void cSoundEffects::LoadEnvironments(const char* levelName) {
  // The old table must go first, as its samples are released through the reader's count, which is
  // replaced below.
  UnloadEnvironments();
  cSoundDefParser& reader = Readers[SOUND_READER_ENVIRONMENT];
  const std::string path = Path((std::string("Sound/Scenes/") + levelName + "/environments.dat").c_str());
  bool opened = false;
  const int size = OpenCounted(reader, path, &opened);
  const u32 now = cGameEngine::GetSimulatedTime();
  // At least one entry is allocated, so an empty level still has a valid table, and the count of 0
  // is what marks it empty.
  EnvironmentSounds = new sSoundEntry[size > 0 ? size : 1];
  for (int i = 0; i < size; ++i) EnvironmentSounds[i].time = now;
  int kept = 0, d = 0;
  sSoundDef def;
  while (opened && reader.SoundLoader(&def, RateFolder, &Volumes)) {
    const int files = def.randomfiles > 0 ? def.randomfiles : 1;
    bool any = false;
    for (int i = 0; i < files; ++i) {
      // A definition may name fewer files than the count saw (or more, past "randomfiles").
      if (kept >= size) {
        logWrite("***\tToo many sounds in %s, one dropped!", path.c_str());
        break;
      }
      sSoundEntry& entry = EnvironmentSounds[kept];
      entry.def = def;
      // All files of one definition get the same number, by which the picks and the shared waiting
      // time find them together.
      entry.def.definition = d;
      if (def.randomfiles > 0) CopyTextField(entry.def.filename, def.randomfilename[i]);
      // A file that does not load leaves kept unchanged, so the next one reuses the entry and the
      // table has no gaps.
      if (!entry.def.filename[0] || !LoadEntrySample(entry.def, entry.def.filename, &entry.sample)) continue;
      entry.channel = -1;
      // The time also decides the way of playing: 0 admits an entry to the playing by distance in
      // UpdateEnvironmentSounds.
      entry.time = def.randomfiles > 0 ? now : 0;
      ++kept;
      any = true;
    }
    // Without random files a definition that failed to load takes no number.
    if (any || def.randomfiles > 0) ++d;
  }
  reader.Close();
  // Replaces the counted size by the entries really filled, so the walks over the table stay clear
  // of the unused rest.
  reader.SetCount(kept);
  EnvironmentDefinitions = d;
  logWrite("---\tEnvironment sounds: %d from %d definitions", kept, d);
}

void cSoundEffects::UnloadEnvironments() {
  const int n = EnvironmentSounds ? Readers[SOUND_READER_ENVIRONMENT].GetCount() : 0;
  for (int i = 0; i < n; ++i) cSoundManager::UnLoadSample(EnvironmentSounds[i].sample);
  delete[] EnvironmentSounds;
  EnvironmentSounds = nullptr;
  Readers[SOUND_READER_ENVIRONMENT].SetCount(0);
  EnvironmentDefinitions = 0;
}

void cSoundEffects::StopEnvironmentSounds() {
  const int n = EnvironmentSounds ? Readers[SOUND_READER_ENVIRONMENT].GetCount() : 0;
  for (int i = 0; i < n; ++i) cSoundManager::StopSample(EnvironmentSounds[i].channel);
}

void cSoundEffects::PlaceEnvironmentSounds() {
  const int n = EnvironmentSounds ? Readers[SOUND_READER_ENVIRONMENT].GetCount() : 0;
  for (int i = 0; i < n; ++i) {
    const float* p = EnvironmentSounds[i].def.position;
    cSoundManager::SetChannelAttributesEx(EnvironmentSounds[i].channel, cVector(p[0], p[1], p[2]));
  }
}

void cSoundEffects::UpdateEnvironmentSounds() {
  if (!LevelSoundActive || !EnvironmentSounds) return;
  const int n = Readers[SOUND_READER_ENVIRONMENT].GetCount();
  const u32 now = cGameEngine::GetSimulatedTime();
  // Goes by definition and not by entry, so one alternative is drawn for each definition in an
  // update.
  for (int d = 0; d < EnvironmentDefinitions; ++d) {
    const int picked = PickEnvironmentSound(d);
    if (picked < 0) continue;
    sSoundEntry& entry = EnvironmentSounds[picked];
    const cVector position(entry.def.position[0], entry.def.position[1], entry.def.position[2]);
    if (IsRandomTime(entry.def)) {
      bool waiting = false;
      for (int i = 0; i < n; ++i)
        waiting = waiting || (EnvironmentSounds[i].def.definition == d && EnvironmentSounds[i].time > now);
      if (waiting) continue;
      // Looping is turned off because the repetition comes from the drawn time.
      cSoundManager::SetSampleLoopMode(entry.sample, SOUND_LOOP_OFF);
      const int channel = cSoundManager::PlaySampleEx(entry.sample, true);
      entry.channel = channel;
      cSoundManager::SetChannelAttributesEx(channel, position);
      cSoundManager::SetVolume(channel, ScaleEffectVolume(entry.def.volume));
      SetChannelOcclusion(channel, position);
      cSoundManager::SetPaused(channel, false);
      // Equal numbers leave no range to draw from: the sound repeats after the first one.
      const s64 low = entry.def.rndtime[0], range = s64(entry.def.rndtime[1]) - low;
      // At 60000 with times 5000 and 9000 the next start falls between 65000 and 68999. If the
      // numbers are reversed the range is made positive but still added to the first, giving 69000
      // to 72999. The sum is kept in 64 bits to avoid overflow.
      const s64 next = s64(now) + low + (range != 0 ? CrtRand() % (range < 0 ? -range : range) : 0);
      for (int i = 0; i < n; ++i)
        if (EnvironmentSounds[i].def.definition == d) EnvironmentSounds[i].time = u32(next);
      continue;
    }
    if (entry.time != 0) continue;
    // At or beyond the outer distance the sound is stopped and its channel forgotten, so coming
    // back into range starts it afresh.
    if ((position - Listener).Len() >= entry.def.distance[1]) {
      cSoundManager::StopSample(entry.channel);
      entry.channel = -1;
      continue;
    }
    // Remembered before a new start, because position, volume and occlusion are refreshed either
    // way but only a new channel has to be unpaused.
    const bool playing = cSoundManager::IsSamplePlaying(entry.sample, entry.channel);
    if (!playing) entry.channel = cSoundManager::PlaySampleEx(entry.sample, true);
    cSoundManager::SetChannelAttributesEx(entry.channel, position);
    cSoundManager::SetVolume(entry.channel, Attenuate(entry.def, position));
    SetChannelOcclusion(entry.channel, position);
    if (!playing) cSoundManager::SetPaused(entry.channel, false);
  }
}

// --- ambient sounds

void cSoundEffects::LoadAmbients(const char* levelName) {
  UnloadAmbients();
  cSoundDefParser& reader = Readers[SOUND_READER_AMBIENT];
  const std::string path = Path((std::string("Sound/Scenes/") + levelName + "/ambients.dat").c_str());
  bool opened = false;
  const int size = OpenCounted(reader, path, &opened);
  AmbientSounds = new sSoundEntry[size > 0 ? size : 1];
  int kept = 0;
  sSoundDef def;
  while (opened && reader.SoundLoader(&def, RateFolder, &Volumes)) {
    if (kept >= size) {
      logWrite("***\tToo many sounds in %s, one dropped!", path.c_str());
      // Reading goes on past a full table, so each definition dropped is logged.
      continue;
    }
    sSoundEntry& entry = AmbientSounds[kept];
    entry.def = def;
    if (!LoadEntrySample(entry.def, entry.def.filename, &entry.sample)) continue;
    for (int i = 0; i < EnvironmentNameCount; ++i) {
      const char* name = EnvironmentNames[i].name;
      // The names are compared without regard to case. The loop does not stop at a match, so if
      // two names are equal the later id is kept.
      if (name && SameName(name, def.environment)) entry.environment = EnvironmentNames[i].id;
    }
    ++kept;
  }
  reader.Close();
  reader.SetCount(kept);
}

void cSoundEffects::UnloadAmbients() {
  const int n = AmbientSounds ? Readers[SOUND_READER_AMBIENT].GetCount() : 0;
  for (int i = 0; i < n; ++i) cSoundManager::UnLoadSample(AmbientSounds[i].sample);
  delete[] AmbientSounds;
  AmbientSounds = nullptr;
  Readers[SOUND_READER_AMBIENT].SetCount(0);
}

void cSoundEffects::StartAmbient(int environmentId) {
  if (!LevelSoundActive || !AmbientSounds) return;
  const int n = Readers[SOUND_READER_AMBIENT].GetCount();
  for (int i = 0; i < n; ++i) {
    sSoundEntry& entry = AmbientSounds[i];
    if (entry.environment != environmentId) continue;
    entry.channel = cSoundManager::PlaySampleEx(entry.sample, true);
    // Starts at volume 0; the time stored in fade marks where the fading in begins.
    cSoundManager::SetVolume(entry.channel, 0);
    cSoundManager::SetPaused(entry.channel, false);
    entry.fade = cGameEngine::GetSimulatedTime();
    // Only the first sound of an environment is started, and StopAmbient finds the same one by the
    // same order.
    return;
  }
}

void cSoundEffects::StopAmbient(int environmentId) {
  const int n = AmbientSounds ? Readers[SOUND_READER_AMBIENT].GetCount() : 0;
  for (int i = 0; i < n; ++i)
    if (AmbientSounds[i].environment == environmentId) {
      // Nothing is stopped here: the negative sign marks a fade out and its size the time it
      // began. The time is widened first, since a negated u32 would wrap and 5000 would become
      // 4294962296.
      AmbientSounds[i].fade = -s64(cGameEngine::GetSimulatedTime());
      return;
    }
}
