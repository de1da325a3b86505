// The level's reverb: the preset table and the reverb files, the reverb library over the level's data set (the
// environment the listener stands in, each sound's obstruction and occlusion), and the occlusion that the bots ask
// about. Every table here stops at its capacity; what a file holds past it is logged and dropped.
#include <cmath>
#include <cstring>
#include <string>

#include "game/AiCallbacks.h"
#include "game/GameGlobals.h"
#include "kernel/File.h"
#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "physics/PhEngine.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {
constexpr int TOKEN_BUFFER = 2048;
constexpr int BUILT_IN_PRESETS = FSOUND_PRESET_COUNT;  // 0..23
constexpr int FIRST_LEVEL_PRESET = 23;                 // "globalreverbs.dat" starts by replacing UNDERWATER
// Preset names are compared with slots 0 to 7 alone, so a zone that names a preset loaded further
// up the table finds no match and takes no part in the blend.
constexpr int BLEND_PRESETS = 8;                       // the zones name one of the first presets

// The level's collision tree between two points (game units); false without a physics world.
bool LevelBlocks(void*, const float from[3], const float to[3]) {
  // Called back by the reverb library with two points; InitEaxManager registers it with a null
  // user pointer, which is why the first parameter is unnamed. The ray test takes a unit direction
  // and a length: from (0,0,0) to (3,4,0) that is (0.6, 0.8, 0) and 5.
  if (!PhysicsEngine) return false;
  const cVector start(from[0], from[1], from[2]);
  const cVector path = cVector(to[0], to[1], to[2]) - start;
  const float length = path.Len();
  // Written as a negation so that a NaN length is turned away along with zero; either would spoil
  // the division below.
  if (!(length > 0.0f)) return false;
  cVector origin = start;
  return PhysicsEngine->IsBlocked(origin, path * (1.0f / length), length);
}

float AiOcclusion(const cVector& from, const cVector& to) { return SoundEffects.GetOcclusion(from, to); }

// Calls `take` with every token of a braced list file until its "}" (the opening "{" is skipped).
template <typename Take>
void ReadTokens(const std::string& path, Take take) {
  // `take` gets the parser positioned on the current token and may read further tokens itself;
  // returning false ends the file early. A nested block must be consumed by `take` up to and
  // including its own "}", because a "}" seen here ends the whole list. A file that fails to parse
  // yields no calls.
  cFileParser parser;
  parser.Init(TOKEN_BUFFER);
  if (!parser.ParseFile(path.c_str())) return;
  while (parser.GetToken(true)) {
    const char* token = parser.Token();
    if (!std::strcmp(token, "{")) continue;
    if (!std::strcmp(token, "}")) break;
    if (!take(parser)) break;
  }
}

// Reads the next token as a number. On a missing token or a NaN or infinite value it returns false
// and leaves `out` untouched, so the caller's default stays in place.
bool FiniteFloat(cFileParser& parser, float* out) {
  if (!parser.GetToken(true)) return false;
  const float v = parser.GetTokenAsFloat();
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Reads the next token as an integer and clamps it to -10000..0 instead of refusing it: -12000
// becomes -10000 and 5 becomes 0. Only a missing token fails.
bool Millibels(cFileParser& parser, int* out) {
  if (!parser.GetToken(true)) return false;
  const s32 v = parser.GetTokenAsInt();
  *out = v < -10000 ? -10000 : v > 0 ? 0 : v;
  return true;
}

// Weighs the blended properties of a preset into a sum.
void AddWeighted(FSOUND_REVERB_PROPERTIES& sum, const FSOUND_REVERB_PROPERTIES& p, float w) {
  // Adds to `sum` without clearing it, so the caller starts from Zeroed. The integer properties
  // are truncated toward zero at each call: a Room of -1001 at weight 0.5 adds -500, not -500.5.
  // Environment and Flags are not weighed and stay as Zeroed copied them.
  sum.EnvSize += w * p.EnvSize;
  sum.EnvDiffusion += w * p.EnvDiffusion;
  sum.Room += int(w * float(p.Room));
  sum.RoomHF += int(w * float(p.RoomHF));
  sum.RoomLF += int(w * float(p.RoomLF));
  sum.DecayTime += w * p.DecayTime;
  sum.DecayHFRatio += w * p.DecayHFRatio;
  sum.DecayLFRatio += w * p.DecayLFRatio;
  sum.Reflections += int(w * float(p.Reflections));
  sum.ReflectionsDelay += w * p.ReflectionsDelay;
  sum.Reverb += int(w * float(p.Reverb));
  sum.ReverbDelay += w * p.ReverbDelay;
  sum.EchoTime += w * p.EchoTime;
  sum.EchoDepth += w * p.EchoDepth;
  sum.ModulationTime += w * p.ModulationTime;
  sum.ModulationDepth += w * p.ModulationDepth;
  sum.AirAbsorptionHF += w * p.AirAbsorptionHF;
  sum.HFReference += w * p.HFReference;
  sum.LFReference += w * p.LFReference;
  sum.RoomRolloffFactor += w * p.RoomRolloffFactor;
  sum.Diffusion += w * p.Diffusion;
  sum.Density += w * p.Density;
}

// The blend's zero: the global preset's environment and flags, every weighed property 0.
FSOUND_REVERB_PROPERTIES Zeroed(const FSOUND_REVERB_PROPERTIES& from) {
  FSOUND_REVERB_PROPERTIES z{};
  z.Environment = from.Environment;
  z.Flags = from.Flags;
  return z;
}

// Registered once: the bots' occlusion callback answers through the level sound.
const bool AiOcclusionRegistered = [] {
  // Runs during this unit's static initialisation, so no level has to be loaded first; the level's
  // state is looked up when a bot asks, not here.
  OcclusionQuery = AiOcclusion;
  return true;
}();
}  // namespace

// --- reverb files

void cSoundEffects::LoadReverbs() {
  (void)AiOcclusionRegistered;
  // 1. Channel reverbs.
  cSoundDefParser& reader = Readers[SOUND_READER_REVERB];
  // The count restarts at zero before the file is opened, so a missing file leaves no channel
  // reverbs instead of those of the previous load.
  ChannelReverbCount = 0;
  if (reader.OpenReverbFile(Path("Sound/channelreverbs.dat").c_str())) {
    sChannelReverb record{};
    while (reader.LoadChannelReverb(&record)) {
      // The loop reads on when the table is full, so that the surplus records are each named in
      // the log; nothing is written past the last slot.
      if (ChannelReverbCount >= SOUND_CHANNEL_REVERBS) {
        logWrite("***\tToo many channel reverbs, %s dropped!", record.Name);
        continue;
      }
      ChannelReverbs[ChannelReverbCount++] = record;
    }
    reader.CloseReverbFile();
  }
  // 2. Presets: the built-in ones, then the level's from UNDERWATER on.
  for (int i = 0; i < SOUND_REVERB_PRESETS; ++i) {
    // The whole table is cleared first because the level's file overwrites just as many slots as
    // it has presets. This also wipes what InitEaxManager stored from the environments, so that
    // call belongs after this one.
    Presets[i] = FSOUND_REVERB_PROPERTIES{};
    PresetNames[i][0] = 0;
  }
  for (int i = 0; i < BUILT_IN_PRESETS; ++i) {
    FSOUND_Reverb_GetPreset(i, &Presets[i]);
    const char* name = FSOUND_Reverb_GetPresetName(i);
    CopyTextField(PresetNames[i], name ? name : "OFF");
  }
  int read = 0;
  if (reader.OpenReverbFile2(Path("Sound/globalreverbs.dat").c_str())) {
    sReverbPreset preset{};
    while (reader.LoadGlobalReverb(&preset)) {
      // `read` counts stored presets, so the third one lands in slot 23 + 2 = 25 and PresetCount
      // then becomes 26.
      const int index = FIRST_LEVEL_PRESET + read;
      if (index >= SOUND_REVERB_PRESETS) {
        logWrite("***\tToo many global reverbs, %s dropped!", preset.Name);
        continue;
      }
      Presets[index] = preset.props;
      CopyTextField(PresetNames[index], preset.Name);
      ++read;
    }
    reader.CloseReverbFile2();
  }
  PresetCount = FIRST_LEVEL_PRESET + read;
  // 3. Reverb definitions.
  if (!ReverbDefs) ReverbDefs = new sSoundDef[SOUND_REVERB_DEFS];
  int defs = 0;
  reader.SetBinMode(false);
  if (reader.Open(Path("Sound/reverbs.dat").c_str())) {
    sSoundDef def;
    while (reader.SoundLoader(&def, RateFolder, &Volumes)) {
      if (defs >= SOUND_REVERB_DEFS) {
        logWrite("***\tToo many reverb definitions, one dropped!");
        continue;
      }
      ReverbDefs[defs++] = def;
    }
  }
  reader.Close();
  reader.SetCount(defs);
}

// --- the reverb library

void cSoundEffects::InitEaxManager(const char* levelName) {
  // Releases the previous level's library and names first, so this can be called again for each
  // level. It also clears ScenePath, hence the path is built after it. `levelName` must not be
  // null, since it is appended to a std::string.
  DoneEaxManager();
  // 1.
  DataSetLoaded = 0;
  if (EaxManagerCreate(&Eax) != EM_OK || !Eax) {
    logWrite("***\tEaxManagerCreate");
    // A null Eax is what the other methods test before using the library, so a failed creation
    // turns them into no-ops.
    Eax = nullptr;
    return;
  }
  Eax->SetSegmentQuery(LevelBlocks, nullptr);
  // 2.
  ScenePath = Path((std::string("Sound/Scenes/") + levelName).c_str());
  cFile* file = cFileManager::Open((ScenePath + "/ravx_final.eal").c_str(), FILE_MODE_READ);
  // From here on an early return keeps the library object but leaves DataSetLoaded at 0, so
  // UpdateEnvironment does nothing while the calls that test Eax alone still reach the library.
  if (!file) {
    logWrite("***\tEaxManager LoadDataSet: DataSet file not found!");
    return;
  }
  // 3.
  void* image = nullptr;
  const int size = file->GetData(&image);
  // A negative size from a failed read is passed as 0 rather than wrapping to a huge unsigned
  // value. The image belongs to the file object, so it is released only after the library has
  // loaded from it.
  const long loaded = Eax->LoadDataSet(image, size > 0 ? unsigned(size) : 0, EMFLAG_LOADFROMMEMORY);
  file->FreeData();
  cFileManager::Close(file);
  if (loaded != EM_OK) {
    logWrite("***\tEaxManager LoadDataSet");
    logWrite("***\t%s", Eax->LastError());
    return;
  }
  DataSetLoaded = 1;
  // 4.
  unsigned long dataSize = 0;
  Eax->GetDataSetSize(&dataSize, 0);
  sEaxListenerAttributes attributes{};
  Eax->GetListenerAttributes(&attributes);
  logWrite("---\tEaxManager inited.");
  logWrite("---\tDataSet Size: %d", int(dataSize));
  logWrite("---\tDistance: %.2f, Rolloff: %.2f, Doppler: %.2f", attributes.DistanceFactor, attributes.RolloffFactor,
           attributes.DopplerFactor);
  // 5.
  LoadEnvironmentNames();
  // 6.
  for (int i = 0; i < EnvironmentNameCount; ++i) {
    // Starts at -1 for the lookup; on failure the name is logged and its entry keeps the -1 it was
    // given when the names were loaded.
    long id = -1;
    if (Eax->GetEnvironmentID(EnvironmentNames[i].name, &id) != EM_OK)
      logWrite("EaxManager GetEnvironmentsID Error: %s", EnvironmentNames[i].name);
    else
      EnvironmentNames[i].id = id;
  }
  // 7. An id selects the preset of its number; one outside the table is logged and stores nothing.
  for (int i = 0; i < EnvironmentNameCount; ++i) {
    sEaxListenerProperties props{};
    if (Eax->GetEnvironmentAttributes(EnvironmentNames[i].id, &props) != EM_OK) break;
    // Writes into the same Presets table that LoadReverbs fills, replacing whatever stood in the
    // slot of that number.
    StoreEnvironmentPreset(Presets, EnvironmentNames[i].id, props);
  }
  // 8.
  CurrentEnvironment = PreviousEnvironment = EMFLAG_NOENVIRONMENT;
  LoadOcclusions();
}

void cSoundEffects::LoadEnvironmentNames() {
  EnvironmentNameCount = 0;
  for (sEnvironmentName& e : EnvironmentNames) {
    // Frees the buffers of an earlier load before giving every slot a new zero-filled one, so even
    // slots the file does not reach hold a valid empty string. The ids start at -1 and are
    // resolved later by InitEaxManager.
    delete[] e.name;
    e = {new char[SOUND_ENVIRONMENT_NAME_SIZE](), -1};
  }
  ReadTokens(ScenePath + "/envnames.dat", [&](cFileParser& parser) {
    if (EnvironmentNameCount >= SOUND_ENVIRONMENT_NAMES) {
      logWrite("***\tToo many environment names, %s dropped!", parser.Token());
      return true;
    }
    CopyTextField(EnvironmentNames[EnvironmentNameCount++].name, SOUND_ENVIRONMENT_NAME_SIZE, parser.Token());
    return true;
  });
}

void cSoundEffects::LoadOcclusions() {
  OcclusionCount = 0;
  ReadTokens(ScenePath + "/occlusions.dat", [&](cFileParser& parser) {
    sOcclusionRecord r{};
    CopyTextField(r.name, parser.Token());
    // The && chain fixes the order of the five numbers in the file: occlusion, low-frequency
    // ratio, room ratio, obstruction, and a last one that is stored but not used here. It stops at
    // the first that fails.
    const bool whole = Millibels(parser, &r.occlusion) && FiniteFloat(parser, &r.lfRatio) &&
                       FiniteFloat(parser, &r.roomRatio) && Millibels(parser, &r.obstruction) &&
                       FiniteFloat(parser, &r.unused);
    if (!whole) {
      logWrite("***\tOcclusion record %s refused", r.name);
      // Records have no delimiter between them, so after a broken one the reader no longer knows
      // where the next begins. Reading ends here and the records already stored are kept.
      return false;
    }
    // Tested after the numbers are read, so a dropped record is fully consumed and the next token
    // is again a name.
    if (OcclusionCount >= SOUND_OCCLUSIONS) {
      logWrite("***\tToo many occlusion records, %s dropped!", r.name);
      return true;
    }
    Occlusions[OcclusionCount++] = r;
    return true;
  });
}

void cSoundEffects::DoneEaxManager() {
  ScenePath.clear();
  // Names and matrix are freed before the Eax test, so they go even when the library was never
  // created. The pointers are nulled, which makes a second call harmless.
  for (sEnvironmentName& e : EnvironmentNames) {
    delete[] e.name;
    e = {nullptr, -1};
  }
  EnvironmentNameCount = 0;
  delete[] EnvMatrix;
  EnvMatrix = nullptr;
  EnvMatrixSize = 0;
  if (!Eax) return;
  // The data set is freed while the library object still exists, then the object itself is
  // released.
  Eax->FreeDataSet(0);
  EaxManagerRelease(Eax);
  Eax = nullptr;
  DataSetLoaded = 0;
  logWrite("---\tEaxManager done.");
}

void cSoundEffects::EnableEax(bool on) {
  EaxEnabled = on;
  if (on) return;  // the next update applies the environment's preset
  // Switching off takes effect at once by sending the off preset, because UpdateEnvironment no
  // longer applies any reverb while EaxEnabled is false.
  const FSOUND_REVERB_PROPERTIES off = ReverbOffPreset();
  cSoundManager::SetReverbProperties(&off);
}

void cSoundEffects::UpdateEnvironment() {
  if (!Eax || !DataSetLoaded) return;
  PreviousEnvironment = CurrentEnvironment;
  // Game coordinates are scaled to the library's units; each position handed to it directly in
  // this file goes through the same factor.
  const sEaxPoint at{Listener.x * EAX_POSITION_SCALE, Listener.y * EAX_POSITION_SCALE,
                     Listener.z * EAX_POSITION_SCALE};
  // Preset to "no environment", so a query that writes nothing does not leave last update's
  // environment standing.
  long environment = EMFLAG_NOENVIRONMENT;
  Eax->GetListenerDynamicAttributes(0, &at, &environment, 1);
  CurrentEnvironment = environment;
  // The environment is tracked even with reverb off, so CurrentEnvironment is already right when
  // it is switched on again.
  if (EaxEnabled) ApplyEnvironmentReverb(Presets, CurrentEnvironment);
}

void cSoundEffects::SetChannelOcclusion(int channel, const cVector& position, bool log) {
  if (EaxEnabled && Eax) SetEaxChannelOcclusion(Eax, channel, position, log);
}

float cSoundEffects::GetOcclusion(const cVector& listener, const cVector& source) {
  // Unlike SetChannelOcclusion this does not look at EaxEnabled, so the bots' hearing does not
  // depend on the player's reverb setting. Eax is passed on as it is, null included.
  return EaxOcclusion(Eax, listener, source, Listener);
}

// --- operations nothing calls

void cSoundEffects::LoadEnvMatrix() {
  // Cells hold indices into Occlusions, or -1 for none, so LoadOcclusions must have run before and
  // the matrix must be rebuilt if that table changes.
  delete[] EnvMatrix;
  EnvMatrix = nullptr;
  EnvMatrixSize = 0;
  int row = 0;
  ReadTokens(ScenePath + "/envmatrix.dat", [&](cFileParser& parser) {
    const std::string key = parser.Token();
    if (key == "matrixsize") {
      if (!parser.GetToken(true)) return false;
      const s32 size = parser.GetTokenAsInt();
      // A second "matrixsize" is refused because the matrix already exists, and the size limit
      // bounds the size * size allocation. Reading stops here, but a matrix built earlier is kept.
      if (EnvMatrix || size < 1 || size > SOUND_ENV_MATRIX_MAX) {
        logWrite("***\tenvmatrix.dat: matrix size %d refused", size);
        return false;
      }
      EnvMatrixSize = size;
      EnvMatrix = new int[size * size];
      for (int i = 0; i < size * size; ++i) EnvMatrix[i] = -1;
      return true;
    }
    const bool occlusion = key == "occlusion";
    if (!occlusion && key != "environments") return true;
    // The block's own braces are consumed here and by the loop below; otherwise its "}" would end
    // ReadTokens. An "environments" block is read through and ignored.
    if (!parser.GetToken(true) || std::strcmp(parser.Token(), "{")) return false;
    int column = 0;
    while (parser.GetToken(true) && std::strcmp(parser.Token(), "}")) {
      if (!occlusion || !EnvMatrix || row >= EnvMatrixSize || column >= EnvMatrixSize) {
        if (occlusion) logWrite("***\tenvmatrix.dat: %s outside the matrix", parser.Token());
        continue;
      }
      int record = -1;
      // Stops at the first record of that name; an unknown name leaves -1, which
      // SetChannelOcclusionByMatrix treats as nothing to set. With size 3, the third name of the
      // second occlusion block goes to cell 1 * 3 + 2 = 5.
      for (int i = 0; i < OcclusionCount && record < 0; ++i)
        if (!std::strcmp(Occlusions[i].name, parser.Token())) record = i;
      EnvMatrix[row * EnvMatrixSize + column++] = record;
    }
    if (occlusion) ++row;
    return true;
  });
}

void cSoundEffects::SetChannelOcclusionByMatrix(int channel, const cVector& position) {
  if (!Eax || !EnvMatrix) return;
  auto environmentAt = [&](const cVector& v) {
    const sEaxPoint at{v.x * EAX_POSITION_SCALE, v.y * EAX_POSITION_SCALE, v.z * EAX_POSITION_SCALE};
    long environment = EMFLAG_NOENVIRONMENT;
    Eax->GetListenerDynamicAttributes(0, &at, &environment, 1);
    return environment;
  };
  // The query moves the library's listener to the point asked about, so the sound's position goes
  // first and the real listener last.
  const long source = environmentAt(position);
  const long listener = environmentAt(Listener);  // the library's listener ends where the sound's stands
  // Ids come from the library and the size from a file, so both ends are checked before indexing.
  // Rows are the listener's environment and columns the source's.
  if (listener < 0 || source < 0 || listener >= EnvMatrixSize || source >= EnvMatrixSize) return;
  const int record = EnvMatrix[listener * EnvMatrixSize + source];
  if (record < 0 || record >= OcclusionCount) return;
  const sOcclusionRecord& r = Occlusions[record];
  // The record holds a single low-frequency ratio, which serves for both obstruction and
  // occlusion.
  const FSOUND_REVERB_CHANNELPROPERTIES props =
      ChannelReverbFromQuery(r.obstruction, r.lfRatio, r.occlusion, r.lfRatio, r.roomRatio);
  cSoundManager::SetChannelReverbProperties(channel, &props);
}

void cSoundEffects::BlendReverbZones() {
  const int defs = ReverbDefs ? Readers[SOUND_READER_REVERB].GetCount() : 0;
  auto presetNamed = [&](const char* name) {
    for (int i = 0; i < BLEND_PRESETS; ++i)
      if (!std::strcmp(PresetNames[i], name)) return i;
    return -1;
  };
  // The first global definition whose preset name is known supplies the base; without one, preset
  // 0 does.
  int global = -1;
  for (int i = 0; i < defs && global < 0; ++i)
    if (ReverbDefs[i].global) global = presetNamed(ReverbDefs[i].reverbname);
  const FSOUND_REVERB_PROPERTIES& base = Presets[global >= 0 ? global : 0];
  FSOUND_REVERB_PROPERTIES sum = Zeroed(base);
  float total = 0;
  int zones = 0;
  for (int i = 0; i < defs; ++i) {
    const sSoundDef& def = ReverbDefs[i];
    const int preset = presetNamed(def.reverbname);
    // Global definitions are the base, not zones, and a name outside the first presets gives no
    // properties to add.
    if (def.global || preset < 0) continue;
    const float d = (cVector(def.position[0], def.position[1], def.position[2]) - Listener).Len();
    // Weight falls linearly across the range: with 10 to 30, a listener at 20 gets 1 - 10/20 =
    // 0.5. At exactly 30 the zone still counts, with weight 0. The test for maximum <= minimum
    // also keeps the division from a zero divisor.
    const float minimum = def.distance[0], maximum = def.distance[1];
    if (d > maximum) continue;
    // An empty range weighs 1 up to its distance, as the volume rule does.
    const float w = d < minimum || maximum <= minimum ? 1.0f : 1.0f - (d - minimum) / (maximum - minimum);
    AddWeighted(sum, Presets[preset], w);
    total += w;
    ++zones;
  }
  // With no zone in reach the base preset is sent unchanged.
  FSOUND_REVERB_PROPERTIES result = base;
  if (zones) {
    const float share = total / float(zones);
    if (total >= 1.0f) {
      result = sum;
    } else {
      result = Zeroed(base);
      AddWeighted(result, base, 1.0f - share);
      AddWeighted(result, sum, share);
    }
  }
  cSoundManager::SetReverbProperties(&result);
}
