/*
 * Loads the sounds of one level at a time, releases them, and applies the player's volume and
 * quality settings to the sound kit. LoadLevel opens the kit, picks the folder that matches the
 * mix rate and fills the tables from the definition files; Done releases them again. LevelLoaded
 * tells Done whether there is a level to release, and ClosedByEffects tells the settings methods
 * whether the kit must be closed or reopened. Volumes holds the current 0..255 levels, from which
 * the scaling and attenuation methods work out a sound's volume.
 */
#include "sound/SoundEffects.h"

#include <cmath>
#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "sound/SoundManager.h"

cSoundEffects SoundEffects;
bool (*cSoundEffects::IsMenuActive)() = nullptr;

namespace {
constexpr int TOKEN_BUFFER = 2048;
constexpr float PERCENT_SCALE = 2.55f;        // single precision: 100 percent gives 254
constexpr float VOLUME_UNIT = 0.003921569f;  // 1/255 in single precision

struct sRateFolder {
  int rate;
  const char* folder;
  float factor;
};
// Indexed by quality 0..2 and ordered by rising rate, which TakeRateFolder relies on. The folder
// names are all eight characters long, so LoadDeferredSample can swap one for another in place.
constexpr sRateFolder RATES[] = {{11025, "Sound11/", 0.5f}, {22050, "Sound22/", 1.0f}, {44100, "Sound44/", 2.0f}};
constexpr s32 MAX_HUMAN_BY_QUALITY[] = {3, 4, 8};
constexpr const char* CAMERA_VARIABLES[9] = {"CAMERA_X",        "CAMERA_Y",        "CAMERA_Z",
                                             "CAMERA_TARGET_X", "CAMERA_TARGET_Y", "CAMERA_TARGET_Z",
                                             "CAMERA_UP_X",     "CAMERA_UP_Y",     "CAMERA_UP_Z"};

// The quality comes from a settings variable and indexes tables of three entries, so it is held to
// 0..2 before the lookup.
int ClampQuality(int quality) { return quality < 0 ? 0 : quality > 2 ? 2 : quality; }

// Volume settings come from ".cfg" files: a percent outside 0..100 is held at the nearest end.
int SettingPercent(const char* name) {
  const s32 percent = cVariables::GetInt(name);
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

}  // namespace

int SoundQualityRate(int quality) { return RATES[ClampQuality(quality)].rate; }

int PercentToVolume(int percent) {
  // The product is kept wider than single precision, as the rule has always been computed: 100 gives 254.
  const int volume = int(double(percent) * double(PERCENT_SCALE));
  // Matters for a percent outside 0..100: 101 gives 257 and is held at 255, a negative one becomes
  // 0.
  return volume < 0 ? 0 : volume > 255 ? 255 : volume;
}

cSoundEffects::cSoundEffects() {
  // A number of -1 marks a free entry, which CastNumber and FreeCastNames pass over.
  for (sSoundCast& cast : Casts) cast.number = -1;
  for (sImpactSound& impact : ImpactSounds) impact = {cVector(0, 0, 0), -1, -1};
}

cSoundEffects::~cSoundEffects() {
  for (int i = 0; i < SOUND_WEAPON_SETS; ++i) ReleaseWeapon(i);
  FreeCastNames();
  FreeVehicleNames();
  delete[] GlobalSounds;
  UnloadEnvironments();
  UnloadAmbients();
  DoneEaxManager();
  delete[] ReverbDefs;
}

// Level, cast and vehicle names reach the sound from files and the server and become folder names.
bool cSoundEffects::SafeFolderName(const char* name) {
  // Null and empty names are refused, and so is ".." anywhere in the name, even in "a..b".
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

std::string cSoundEffects::Path(const char* name) const { return std::string(RateFolder) + name; }

// Takes the lowest table rate that is not below the mix rate: 32000 gives "Sound44/", as does
// anything above 44100. It reads the kit's present rate, so it has to run after the kit was given
// a new one.
void cSoundEffects::TakeRateFolder() {
  const int rate = cSoundManager::GetMixRate();
  const sRateFolder* chosen = &RATES[2];
  if (rate <= RATES[0].rate)
    chosen = &RATES[0];
  else if (rate <= RATES[1].rate)
    chosen = &RATES[1];
  RateFolder = chosen->folder;
  RateFactor = chosen->factor;
}

// --- level load

void cSoundEffects::LoadLevel(const char* levelName) {
  if (LevelLoaded) Done();  // a second load without a release would leak the first level's sounds
  if (!SafeFolderName(levelName)) {
    logWrite("***\tSound: level name refused, the level has no sounds: '%.63s'", levelName ? levelName : "");
    return;
  }
  // 1.
  if (!CopyTextField(LevelName, levelName)) logWrite("***\tSound: level name cut to %s", LevelName);
  const cVar* dynamic = cVariables::FindAVar("Sound.DynamicMusic");
  DynamicMusic = dynamic && dynamic->ivalue == 1;
  // The early returns below leave this at 0 and ClosedByEffects at 1: Done then does nothing, and
  // ApplyQuality goes on to ReInit even when rate and hardware mode are unchanged.
  LevelLoaded = 0;
  ClosedByEffects = 1;
  for (int i = 0; i < 9; ++i) cVariables::GetFloatPointer(CAMERA_VARIABLES[i], &Camera[i]);
  // 2.
  ClearObjectSlots();
  // The sets are released before the memset, which would otherwise wipe the only pointers to their
  // arrays. The cast names below follow the same order.
  for (int i = 0; i < SOUND_WEAPON_SETS; ++i) ReleaseWeapon(i);
  std::memset(Weapons, 0, sizeof Weapons);
  std::memset(Music, 0, sizeof Music);
  MusicCount = 0;
  FreeCastNames();
  for (sSoundCast& cast : Casts) cast = {nullptr, -1};
  LevelSoundActive = 0;
  UpdateTime = LastUpdateTime = cGameEngine::GetSimulatedTime();
  // 3.
  Quality = cVariables::GetInt("Sound.Quality");
  if (cSoundManager::GetClosed()) cSoundManager::Init(true, SoundQualityRate(Quality));
  // 4.
  if (!cSoundManager::GetSound()) return;
  // 5.
  TakeRateFolder();
  // The kit stays silent while the level loads; the volume is raised once the mix settings and the
  // player's percents are known.
  cSoundManager::SetMasterVolume(0);
  // 6.
  cSoundDefParser& volumes = Readers[SOUND_READER_VOLUMES];
  volumes.SetBinMode(false);
  volumes.Open(Path("Sound/volumes.dat").c_str());
  volumes.LoadVolumes(&Volumes);
  volumes.Close();
  // Mix settings with a zero sound value end the load here, with the master volume still 0.
  if (!Volumes.sound) return;
  // 7.
  cSoundManager::SetListenerFactors(Volumes.distancefactor, Volumes.dopplerfactor, Volumes.rollofffactor);
  // 8.
  LoadMusic(Path((std::string("Sound/Scenes/") + LevelName + "/music.dat").c_str()).c_str());
  // 9.
  LoadGlobalSounds();
  // 10.
  Volumes.master = SettingPercent("Sound.MasterVolume") * 255 / 100;
  // Whole-number arithmetic, unlike PercentToVolume: 100 gives 255 here and 254 there, while 50
  // gives 127 in both.
  Volumes.music = SettingPercent("Sound.MusicVolume") * 255 / 100;
  Volumes.sfx = SettingPercent("Sound.EffectVolume") * 255 / 100;
  LevelSoundActive = 1;
  cSoundManager::SetMasterVolume(Volumes.master);
  // 11., 12.
  LoadEnvironments(LevelName);
  logWrite("---\tReverbs initializing.");
  LoadReverbs();
  logWrite("---\tReverbs inited.");
  // 13.
  HealthLoop[0] = HealthLoop[1] = -1;
  // 14.
  InitEaxManager(LevelName);
  LoadDefines();
  LoadCasts();
  LoadWeapons();
  LoadCastSounds();
  // 15.
  EnableEax(cVariables::GetInt("Sound.EAX") != 0);
  // 16.
  ClosedByEffects = 0;
  MusicRunning = 0;
  ResetDynamicMusic();
  // Set last, so that Done acts only on a load that ran to its end.
  LevelLoaded = 1;
}

bool cSoundEffects::LoadEntrySample(sSoundDef& def, char* name, int* sample) {
  *sample = cSoundManager::LoadSample(name, false, def.loop, def.hw3d != 0);
  if (*sample < 0) return false;
  cSoundManager::SetSampleMinMaxDistance(*sample, def.distance[0], def.distance[1]);
  cSoundManager::SetSampleLoopMode(*sample, def.loop);
  cSoundManager::SetSampleVolume(*sample, def.volume);
  return true;
}

// Counting reads the file to its end, so it is closed and opened a second time for the
// definitions. The result of that second opening goes to the caller.
int cSoundEffects::OpenCounted(cSoundDefParser& reader, const std::string& path, bool* opened) {
  reader.SetBinMode(false);
  reader.Open(path.c_str());
  const int size = reader.CountFiles();
  reader.Close();
  *opened = reader.Open(path.c_str());
  return size;
}

void cSoundEffects::LoadGlobalSounds() {
  cSoundDefParser& reader = Readers[SOUND_READER_GLOBAL];
  const std::string path = Path("Sound/globalsounds.dat");
  bool opened = false;
  const int size = OpenCounted(reader, path, &opened);
  delete[] GlobalSounds;
  GlobalSounds = new sSoundEntry[size > 0 ? size : 1];
  int kept = 0;
  sSoundDef def;
  while (opened && reader.SoundLoader(&def, RateFolder, &Volumes)) {
    // Music has its own table, but its file names were counted too, so the array can be larger
    // than what is kept. Two music files and a definition with three random files give a size of 5
    // and 3 entries.
    if (def.type == SOUND_TYPE_MUSIC) continue;
    // A definition with several random files becomes that many entries, alike except for the file
    // name.
    const int files = def.randomfiles > 0 ? def.randomfiles : 1;
    for (int i = 0; i < files; ++i) {
      // A definition without "filename" still makes an entry that the count did not see.
      if (kept >= size) {
        logWrite("***\tToo many sounds in %s, one dropped!", path.c_str());
        break;
      }
      sSoundEntry& entry = GlobalSounds[kept];
      entry.def = def;
      if (def.randomfiles > 0) CopyTextField(entry.def.filename, def.randomfilename[i]);
      // Voice lines are most of the level's decoding and few of them are heard in a match.
      entry.deferred = def.type == SOUND_TYPE_FASTMESSAGE || def.type == SOUND_TYPE_GAMEMESSAGE;
      entry.sample = -1;
      entry.channel = -1;
      // A file that fails to load does not advance kept, so the next one reuses this slot and the
      // table has no gaps. A deferred line is kept with sample -1.
      if (!entry.deferred && !LoadEntrySample(entry.def, entry.def.filename, &entry.sample)) continue;
      entry.volumeCurve.Load(entry.def.fvfile_vol);
      entry.freqCurve.Load(entry.def.fvfile_freq);
      ++kept;
    }
  }
  reader.Close();
  // The reader carries the length of GlobalSounds; Done walks the table by it.
  reader.SetCount(kept);
}

void cSoundEffects::LoadDeferredSample(sSoundEntry& entry) {
  if (!entry.deferred || cSoundManager::GetClosed()) return;  // a closed kit keeps the line for its reopening
  entry.deferred = false;  // one attempt: a file that fails is not read again at every play
  // The rate may have changed since the level loaded: the sample comes from the folder of the present one.
  char* name = entry.def.filename;
  // Replaces just the first eight characters and leaves the rest: "Sound44/a.wav" becomes
  // "Sound22/a.wav" once the rate is 22050. Names of another shape stay as they are.
  if (std::strncmp(name, "Sound", 5) == 0 && std::strlen(name) > 8 && name[7] == '/' && std::strlen(RateFolder) == 8)
    std::memcpy(name, RateFolder, 8);
  if (!LoadEntrySample(entry.def, name, &entry.sample)) entry.sample = -1;
}

void cSoundEffects::LoadDefines() {
  Defines = sSoundDefines{};
  cFileParser parser;
  parser.Init(TOKEN_BUFFER);
  parser.ParseFile(Path("Sound/defines.dat").c_str());
  while (parser.GetToken(true)) {
    const char* key = parser.Token();
    if (!std::strcmp(key, "{")) continue;
    if (!std::strcmp(key, "}")) break;
    const bool isInt = !std::strcmp(key, "maxhk") || !std::strcmp(key, "maxhuman") ||
                       !std::strcmp(key, "ambientfadetime");
    const bool isFloat = !std::strcmp(key, "hklen") || !std::strcmp(key, "humanlen");
    if (!isInt && !isFloat) {
      logWrite("***\tUnknown string in defines.dat!");
      continue;
    }
    // The key is a pointer handed out by the parser, so it is copied before the value token is
    // read.
    const std::string name = key;
    parser.GetToken(true);
    if (isInt) {
      const s32 value = parser.GetTokenAsInt();
      (name == "maxhk" ? Defines.maxhk : name == "maxhuman" ? Defines.maxhuman : Defines.ambientfadetime) = value;
      continue;
    }
    const float value = parser.GetTokenAsFloat();
    // A refused value leaves the field as it was, which is 0 unless the key appeared earlier.
    if (!std::isfinite(value)) {
      logWrite("***\tdefines.dat: %s out of range", name.c_str());
      continue;
    }
    (name == "hklen" ? Defines.hklen : Defines.humanlen) = value;
  }
  // The quality decides this whatever the file said: 3, 4 or 8 for qualities 0, 1 and 2.
  Defines.maxhuman = MAX_HUMAN_BY_QUALITY[ClampQuality(Quality)];
}

// Each name between the braces takes the next entry, and its position in the file becomes its
// number. The name pointers are overwritten, so older names must be freed first, as LoadLevel
// does.
void cSoundEffects::LoadCasts() {
  cFileParser parser;
  parser.Init(TOKEN_BUFFER);
  parser.ParseFile(Path("Sound/Casts/casts.dat").c_str());
  int next = 0;
  while (parser.GetToken(true)) {
    const char* token = parser.Token();
    if (!std::strcmp(token, "{")) continue;
    if (!std::strcmp(token, "}")) break;
    if (next >= SOUND_CASTS) {
      logWrite("***\tToo many casts in casts.dat, %.127s dropped!", token);
      continue;
    }
    sSoundCast& cast = Casts[next];
    cast.name = new char[SOUND_CAST_NAME_SIZE];
    if (!CopyTextField(cast.name, SOUND_CAST_NAME_SIZE, token)) logWrite("***\tCast name cut: %s", cast.name);
    cast.number = next++;
  }
}

void cSoundEffects::FreeCastNames() {
  for (sSoundCast& cast : Casts) {
    if (cast.number != -1) delete[] cast.name;
    // The null pointer makes a second call harmless and hides the entry from CastNumber, although
    // its number stays set.
    cast.name = nullptr;
  }
}

int cSoundEffects::CastNumber(const char* name) const {
  for (const sSoundCast& cast : Casts)
    if (cast.number != -1 && cast.name && name && !std::strcmp(cast.name, name)) return cast.number;
  return -1;
}

void cSoundEffects::Done() {
  if (!LevelLoaded) return;
  // 1. Sounds attached to a car or a human belong to the objects that play them.
  const int globals = Readers[SOUND_READER_GLOBAL].GetCount();
  for (int i = 0; GlobalSounds && i < globals; ++i) {
    sSoundEntry& entry = GlobalSounds[i];
    if (entry.def.attachtocar || entry.def.attachtohuman) continue;
    cSoundManager::UnLoadSample(entry.sample);
    entry.volumeCurve.Free();
    entry.freqCurve.Free();
  }
  // 2.-4.
  UnloadMusic();
  UnloadEnvironments();
  ReleaseSoldiers();
  ReleaseVehicles();
  ReleaseHKs();
  // 5.
  DoneEaxManager();
  for (int i = 0; i < SOUND_WEAPON_SETS; ++i) ReleaseWeapon(i);
  FreeCastNames();
  ReleaseCastSounds();
  FreeVehicleNames();
  // 6.
  delete[] GlobalSounds;
  GlobalSounds = nullptr;
  // The count goes to 0 together with the table, so the two never disagree about entries that are
  // gone.
  Readers[SOUND_READER_GLOBAL].SetCount(0);
  LevelLoaded = 0;
  LevelSoundActive = 0;
  // With this set, StopAndClose and a master volume of 0 percent do nothing until a load or
  // ApplyQuality clears it.
  ClosedByEffects = 1;
}

// --- settings

void cSoundEffects::StopLevelMusic() {
  static constexpr u8 END_MUSIC[] = {SOUND_TYPE_MUSICWIN, SOUND_TYPE_MUSICLOSE, SOUND_TYPE_MUSICDRAW};
  static constexpr u8 LEVEL_MUSIC[] = {SOUND_TYPE_MUSIC, SOUND_TYPE_MUSICACTION};
  // EndMusic selects which group is playing, so this has to run before StartLevelMusic clears the
  // flag.
  if (EndMusic)
    for (const u8 type : END_MUSIC) StopMusic(type);
  else
    for (const u8 type : LEVEL_MUSIC) StopMusic(type);
  MusicRunning = 0;
}

void cSoundEffects::StopMusicAndClose() {
  StopLevelMusic();
  LevelSoundActive = 0;
  ClosedByEffects = 1;
  cSoundManager::Close();
}

void cSoundEffects::StartLevelMusic() {
  if (cVariables::GetInt("Sound.MasterVolume") != 0) {
    PlayMusic(SOUND_TYPE_MUSIC, 255);
    // The action music starts together with the calm one, but at volume 0.
    PlayMusic(SOUND_TYPE_MUSICACTION, 0);
    MusicRunning = 1;
  }
  EndMusic = 0;
  ResetDynamicMusic();
}

void cSoundEffects::ApplyQuality() {
  Quality = cVariables::GetInt("Sound.Quality");
  const int rate = SoundQualityRate(Quality);
  const bool hardware = cVariables::GetInt("Sound.Hardware") != 0;
  // Compared before the new values are set, since afterwards the two sides would no longer show
  // the change.
  const bool same = rate == cSoundManager::GetMixRate() && hardware == cSoundManager::GetHardware();
  if (!ClosedByEffects && same) return;
  if (!same) {
    cSoundManager::SetMixRate(rate);
    cSoundManager::SetHardware(hardware);
    // This sets ClosedByEffects and clears LevelSoundActive, so both are given their open state
    // only after it.
    if (!ClosedByEffects) StopMusicAndClose();
  }
  LevelSoundActive = 1;
  ClosedByEffects = 0;
  cSoundManager::ReInit(true, rate);
  TakeRateFolder();
  StartLevelMusic();
}

// Zero percent closes the kit instead of muting it, and leaves Volumes.master alone. Any other
// percent goes through ApplyQuality first, which reopens a closed kit, and then sets the volume.
void cSoundEffects::ApplySoundSettings() {
  const int percent = SettingPercent("Sound.MasterVolume");
  if (percent != 0) {
    ApplyQuality();
    Volumes.master = PercentToVolume(percent);
    cSoundManager::SetMasterVolume(Volumes.master);
    return;
  }
  if (!ClosedByEffects) StopMusicAndClose();
}

void cSoundEffects::StopAndClose() {
  if (!ClosedByEffects) StopMusicAndClose();
}

// Volumes.master is left untouched, so activating again restores the same volume.
void cSoundEffects::SetDeactivated(bool deactivated) {
  LevelSoundActive = !deactivated;
  cSoundManager::SetMasterVolume(deactivated ? 0 : Volumes.master);
}

void cSoundEffects::SetMasterVolume(int percent) {
  Volumes.master = PercentToVolume(percent);
  cSoundManager::SetMasterVolume(Volumes.master);
}

void cSoundEffects::SetMusicVolume(int percent) {
  Volumes.music = PercentToVolume(percent);
  const sMusicEntry* entry = nullptr;
  if (DynamicMusic) {
    if (CurrentMusic >= 0 && CurrentMusic < MusicCount) entry = &Music[CurrentMusic];
  } else {
    const int calm = FindMusic(SOUND_TYPE_MUSIC);
    if (calm >= 0) entry = &Music[calm];
  }
  // The entry's own volume scales the setting: 127 with an entry volume of 200 gives 99.
  if (entry) cSoundManager::SetVolume(entry->channel, Volumes.music * entry->def.volume / 255);
}

// Only stores the level; it counts from the next volume that ScaleEffectVolume or Attenuate
// computes.
void cSoundEffects::SetEffectVolume(int percent) { Volumes.sfx = PercentToVolume(percent); }

int cSoundEffects::ScaleEffectVolume(int volume) const {
  if (IsMenuActive && IsMenuActive()) return 0;
  return volume * Volumes.sfx / 255;
}

int cSoundEffects::Attenuate(const sSoundDef& def, const cVector& position) const {
  if (IsMenuActive && IsMenuActive()) return 0;
  const float d = (position - Listener).Len();
  const float minimum = def.distance[0], maximum = def.distance[1];
  float factor;
  // Tested first, so a sound beyond its maximum is silent even when the range is empty. With both
  // distances at 50, 50 gives full volume and 51 none, and the division by zero is never reached.
  // With 10 and 110, a distance of 60 gives a factor of 0.5.
  if (d > maximum)
    factor = 0;
  else if (d < minimum || maximum <= minimum)  // an empty range is full volume up to its distance
    factor = 1;
  else
    factor = 1 - (d - minimum) / (maximum - minimum);
  return int(double(factor) * Volumes.sfx * def.volume * double(VOLUME_UNIT));
}

// --- small operations

bool cSoundEffects::ListenerMoved(const cVector* position) {
  if (!position) return false;
  // Measured before Listener is overwritten. The result is true when the listener moved less than
  // one unit.
  const bool near = (*position - Listener).Len() < 1.0f;
  Listener = *position;
  return near;
}

// Sums the magnitudes of wheels in contact but divides by all wheels: 10 and -10 on two of four
// wheels give 5.
float cSoundEffects::WheelAverage(const float* values, const float* contacts, int wheels) {
  if (!values || !contacts || wheels <= 0) return 0;
  float sum = 0;
  for (int i = 0; i < wheels; ++i)
    if (contacts[i] > 0) sum += std::fabs(values[i]);
  return sum / float(wheels);
}

float cSoundEffects::WheelVectorAverage(const cVector* vectors, const float* contacts, int wheels) {
  if (!vectors || !contacts || wheels <= 0) return 0;
  float sum = 0;
  for (int i = 0; i < wheels; ++i)
    if (contacts[i] > 0) sum += vectors[i].Len();
  return sum / float(wheels);
}

// Signs are kept here, so opposite values cancel out. The array must hold at least four values.
float cSoundEffects::MeanOfFour(const float* values) {
  return values ? (values[0] + values[1] + values[2] + values[3]) / 4.0f : 0.0f;
}

// Ascending order in the form qsort expects. It compares instead of subtracting, because a
// difference of 0.5 would become 0 as an int.
int cSoundEffects::CompareFloats(const void* a, const void* b) {
  const float x = *static_cast<const float*>(a), y = *static_cast<const float*>(b);
  return x > y ? 1 : x < y ? -1 : 0;
}
