/*
 * Turns the text of sound definition files into definition, volume and reverb records, and moves
 * the first two in and out of a fixed-size binary form. In text mode Open reads the defines up to
 * the first "{", after which each SoundLoader call takes one block until it returns false. In
 * binary mode the file is one memory image and a position steps through it record by record. Plain
 * keys are looked up in tables of member pointers, while keys with rules of their own have
 * branches. Open, SoundLoader and LoadVolumes all look at binMode, so it must be set before Open
 * and kept until the reading is done.
 */
#include "sound/SoundDefParser.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "kernel/DiskFile.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "kernel/TextField.h"

namespace {
constexpr int TOKEN_BUFFER = 2048;

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Keys of a definition that take plain values, by the field they fill.
struct sIntKey {
  const char* key;
  s32 sSoundDef::*field;
};
constexpr sIntKey INT_KEYS[] = {{"defaultfreq", &sSoundDef::defaultfreq},
                                {"bulletnumber", &sSoundDef::bulletnumber},
                                {"wheezetime", &sSoundDef::wheezetime},
                                {"team", &sSoundDef::team}};
// Both values are read as a pair of tokens, so the file has to give two numbers after the key.
struct sPairKey {
  const char* key;
  s32 (sSoundDef::*field)[2];
};
constexpr sPairKey PAIR_KEYS[] = {{"health", &sSoundDef::health}, {"rndtime", &sSoundDef::rndtime}};
// A word that is neither `on` nor `off` leaves the field as it was: 0 for the first three
// switches, 1 for hw3d, which SoundLoader presets.
struct sSwitchKey {
  const char* key;
  u8 sSoundDef::*field;
  const char* on;
  const char* off;
};
constexpr sSwitchKey SWITCH_KEYS[] = {{"loop", &sSoundDef::loop, "ON", "OFF"},
                                      {"attachtocar", &sSoundDef::attachtocar, "ON", "OFF"},
                                      {"attachtohuman", &sSoundDef::attachtohuman, "ON", "OFF"},
                                      {"hw3d", &sSoundDef::hw3d, "ENABLE", "DISABLE"}};
struct sTextKey {
  const char* key;
  char (sSoundDef::*field)[SOUND_TEXT_SIZE];
  bool prefixed;  // the folder prefix goes in front of the token
};
// The three file paths get the caller's folder in front; the two names are stored exactly as
// written.
constexpr sTextKey TEXT_KEYS[] = {{"filename", &sSoundDef::filename, true},
                                  {"fvfile_vol", &sSoundDef::fvfile_vol, true},
                                  {"fvfile_freq", &sSoundDef::fvfile_freq, true},
                                  {"reverbname", &sSoundDef::reverbname, false},
                                  {"environment", &sSoundDef::environment, false}};

// Keys of the volumes block.
struct sVolumeIntKey {
  const char* key;
  s32 sSoundVolumes::*field;
};
// "sound" and "defaultdistance" have no row here or in the float table; LoadVolumes handles them
// itself, one being a switch and the other a pair.
constexpr sVolumeIntKey VOLUME_INT_KEYS[] = {{"master", &sSoundVolumes::master},
                                             {"music", &sSoundVolumes::music},
                                             {"car", &sSoundVolumes::car},
                                             {"sfx", &sSoundVolumes::sfx},
                                             {"environment", &sSoundVolumes::environment},
                                             {"menu", &sSoundVolumes::menu},
                                             {"listenedcars", &sSoundVolumes::listenedcars}};
struct sVolumeFloatKey {
  const char* key;
  float sSoundVolumes::*field;
};
constexpr sVolumeFloatKey VOLUME_FLOAT_KEYS[] = {{"rollofffactor", &sSoundVolumes::rollofffactor},
                                                 {"distancefactor", &sSoundVolumes::distancefactor},
                                                 {"dopplerfactor", &sSoundVolumes::dopplerfactor},
                                                 {"cardistance", &sSoundVolumes::cardistance}};

// Reverb property keys: each names one int or float field (three floats for the pan keys).
template <class R>
struct sPropKey {
  const char* key;
  // Exactly one of the three member pointers is set in each row. LoadReverbBlock tests panField
  // for the number of values and intField for their kind, and otherwise takes floatField, so a row
  // with none set would write through a null member pointer.
  int R::*intField;
  float R::*floatField;
  float (R::*panField)[3];
};
using tChannelKey = sPropKey<FSOUND_REVERB_CHANNELPROPERTIES>;
constexpr tChannelKey CHANNEL_KEYS[] = {
    {"Direct", &FSOUND_REVERB_CHANNELPROPERTIES::Direct, nullptr, nullptr},
    {"DirectHF", &FSOUND_REVERB_CHANNELPROPERTIES::DirectHF, nullptr, nullptr},
    {"Room", &FSOUND_REVERB_CHANNELPROPERTIES::Room, nullptr, nullptr},
    {"RoomHF", &FSOUND_REVERB_CHANNELPROPERTIES::RoomHF, nullptr, nullptr},
    {"Obstruction", &FSOUND_REVERB_CHANNELPROPERTIES::Obstruction, nullptr, nullptr},
    {"ObstructionLFRatio", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::ObstructionLFRatio, nullptr},
    {"Occlusion", &FSOUND_REVERB_CHANNELPROPERTIES::Occlusion, nullptr, nullptr},
    {"OcclusionLFRatio", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::OcclusionLFRatio, nullptr},
    {"OcclusionRoomRatio", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::OcclusionRoomRatio, nullptr},
    {"OcclusionDirectRatio", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::OcclusionDirectRatio, nullptr},
    {"Exclusion", &FSOUND_REVERB_CHANNELPROPERTIES::Exclusion, nullptr, nullptr},
    {"ExclusionLFRatio", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::ExclusionLFRatio, nullptr},
    {"OutsideVolumeHF", &FSOUND_REVERB_CHANNELPROPERTIES::OutsideVolumeHF, nullptr, nullptr},
    {"DopplerFactor", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::DopplerFactor, nullptr},
    {"RolloffFactor", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::RolloffFactor, nullptr},
    {"RoomRolloffFactor", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::RoomRolloffFactor, nullptr},
    {"AirAbsorptionFactor", nullptr, &FSOUND_REVERB_CHANNELPROPERTIES::AirAbsorptionFactor, nullptr}};
using tPresetKey = sPropKey<FSOUND_REVERB_PROPERTIES>;
// "Environment" has no row because it is stored as unsigned, which an int or float member pointer
// cannot name; LoadReverbBlock handles it separately.
constexpr tPresetKey PRESET_KEYS[] = {
    {"EnvSize", nullptr, &FSOUND_REVERB_PROPERTIES::EnvSize, nullptr},
    {"EnvDiffusion", nullptr, &FSOUND_REVERB_PROPERTIES::EnvDiffusion, nullptr},
    {"Room", &FSOUND_REVERB_PROPERTIES::Room, nullptr, nullptr},
    {"RoomHF", &FSOUND_REVERB_PROPERTIES::RoomHF, nullptr, nullptr},
    {"RoomLF", &FSOUND_REVERB_PROPERTIES::RoomLF, nullptr, nullptr},
    {"DecayTime", nullptr, &FSOUND_REVERB_PROPERTIES::DecayTime, nullptr},
    {"DecayHFRatio", nullptr, &FSOUND_REVERB_PROPERTIES::DecayHFRatio, nullptr},
    {"DecayLFRatio", nullptr, &FSOUND_REVERB_PROPERTIES::DecayLFRatio, nullptr},
    {"Reflections", &FSOUND_REVERB_PROPERTIES::Reflections, nullptr, nullptr},
    {"ReflectionsDelay", nullptr, &FSOUND_REVERB_PROPERTIES::ReflectionsDelay, nullptr},
    {"ReflectionsPan", nullptr, nullptr, &FSOUND_REVERB_PROPERTIES::ReflectionsPan},
    {"Reverb", &FSOUND_REVERB_PROPERTIES::Reverb, nullptr, nullptr},
    {"ReverbDelay", nullptr, &FSOUND_REVERB_PROPERTIES::ReverbDelay, nullptr},
    {"ReverbPan", nullptr, nullptr, &FSOUND_REVERB_PROPERTIES::ReverbPan},
    {"EchoTime", nullptr, &FSOUND_REVERB_PROPERTIES::EchoTime, nullptr},
    {"EchoDepth", nullptr, &FSOUND_REVERB_PROPERTIES::EchoDepth, nullptr},
    {"ModulationTime", nullptr, &FSOUND_REVERB_PROPERTIES::ModulationTime, nullptr},
    {"ModulationDepth", nullptr, &FSOUND_REVERB_PROPERTIES::ModulationDepth, nullptr},
    {"AirAbsorptionHF", nullptr, &FSOUND_REVERB_PROPERTIES::AirAbsorptionHF, nullptr},
    {"HFReference", nullptr, &FSOUND_REVERB_PROPERTIES::HFReference, nullptr},
    {"LFReference", nullptr, &FSOUND_REVERB_PROPERTIES::LFReference, nullptr},
    {"RoomRolloffFactor", nullptr, &FSOUND_REVERB_PROPERTIES::RoomRolloffFactor, nullptr},
    {"Diffusion", nullptr, &FSOUND_REVERB_PROPERTIES::Diffusion, nullptr},
    {"Density", nullptr, &FSOUND_REVERB_PROPERTIES::Density, nullptr}};

// One character of the size belongs to the closing zero, so the default reports a cut to 127. The
// format prints at most 60 characters of the text.
void CutLog(const char* what, const char* text, int size = SOUND_TEXT_SIZE) {
  logWrite("***\tSound text too long, cut to %d characters (%s): %.60s...", size - 1, what, text ? text : "");
}

// A reverb block: properties by table, "Name" (and "Preset") as texts; true when it ended with "}".
template <class R, size_t N>
bool LoadReverbBlock(cFileParser& parser, R* props, const sPropKey<R> (&keys)[N], char* name, char* preset) {
  // Running out of tokens before "}" gives false, which is also how a caller looping over the
  // blocks learns that the file is finished. Values read up to then stay in the record.
  while (parser.GetToken(true)) {
    const char* token = parser.Token();
    if (Is(token, "{")) continue;
    if (Is(token, "}")) return true;
    // Channel blocks pass a null `preset`, so "Preset" counts as an unknown key there.
    if (Is(token, "Name") || (preset && Is(token, "Preset"))) {
      char* field = Is(token, "Name") ? name : preset;
      parser.GetToken(true);
      if (!CopyTextField(field, SOUND_TEXT_SIZE, parser.Token())) CutLog("reverb name", parser.Token());
      continue;
    }
    const sPropKey<R>* key = nullptr;
    for (const sPropKey<R>& k : keys)
      if (Is(token, k.key)) key = &k;
    // Only the preset record takes this branch; for the channel record it is dropped at compile
    // time, so that type needs no Environment member.
    if constexpr (std::is_same_v<R, FSOUND_REVERB_PROPERTIES>) {
      if (!key && Is(token, "Environment")) {
        parser.GetToken(true);
        props->Environment = unsigned(parser.GetTokenAsInt());
        continue;
      }
    }
    // Only the key is skipped. Its value is the next token and is looked up as a key in turn, so
    // an unknown "Foo 12" normally logs two lines.
    if (!key) {
      logWrite("---\tUnknown command: %s", token);
      continue;
    }
    const int values = key->panField ? 3 : 1;
    for (int i = 0; i < values; ++i) {
      parser.GetToken(true);
      if (key->intField) {
        props->*key->intField = parser.GetTokenAsInt();
        continue;
      }
      // The token is already consumed, so a value that is not finite leaves its field alone
      // without putting the following keys out of step.
      const float value = parser.GetTokenAsFloat();
      if (!std::isfinite(value)) {
        logWrite("***\tReverb value out of range: %s", key->key);
        continue;
      }
      if (key->panField)
        (props->*key->panField)[i] = value;
      else
        props->*key->floatField = value;
    }
  }
  return false;
}

// The last byte is forced to zero in both directions and even after a failed read, so a damaged
// record cannot leave a text without an end.
bool SerializeText128(cFileInfo* stream, char* text) {
  const bool good = SerializeBytes(stream, text, SOUND_TEXT_SIZE);
  text[SOUND_TEXT_SIZE - 1] = 0;
  return good;
}

// Writes zeros, or reads bytes and throws them away. `n` must not exceed 4, the size of the
// buffer.
bool Pad(cFileInfo* stream, int n) {
  u8 zero[4] = {};
  return SerializeBytes(stream, zero, n);
}
}  // namespace

// --- vocabulary

// clang-format off
const sSoundTypeName SoundTypeTable[] = {
    {"CAR", 0}, {"HUMAN", 1}, {"FK", 2}, {"FKFPS", 3}, {"GORRAN", 4}, {"ENVIRONMENT", 5}, {"FIRE", 6},
    {"EXPLODE", 8}, {"EXPLODE2", 9}, {"RELOAD", 10}, {"RELOAD1", 11}, {"RELOAD2", 12}, {"RELOAD3", 13},
    {"RELOAD4", 14}, {"RELOAD5", 15}, {"FOOTSTEP", 16}, {"JUMP_OK", 17}, {"JUMP_ERROR", 18}, {"WHEEZE", 19},
    {"CHANGEWEAPON", 20}, {"EMPTYWEAPON", 21}, {"DAMAGE", 37}, {"HEALTH", 38}, {"DEATH", 39}, {"RESPAWN", 40},
    {"OPERATIONMODE", 41}, {"CALLHK", 42}, {"CALLHKCLICK", 43}, {"CALLHK_OK", 44}, {"HUMANDEATH", 22},
    {"HUMANDEATH2", 23}, {"RADIO", 45}, {"TARGETLOCK", 46}, {"USE", 24}, {"RELEASE", 25}, {"MOVE", 26},
    {"ZOOMIN", 27}, {"ZOOMOUT", 28}, {"NIGHTVISION_ON", 29}, {"NIGHTVISION_OFF", 30}, {"AMMOSTATION", 31},
    {"HEALTHSTATION", 32}, {"ADDAMMO", 33}, {"ADDHEALTH", 34}, {"FLASH", 35}, {"COLLISION", 36},
    {"VEHICLEDEATH", 47}, {"MUSIC", 224}, {"MUSICACTION", 225}, {"MUSICWIN", 226}, {"MUSICLOSE", 227},
    {"MUSICDRAW", 228}, {"DYNAMICMUSIC", 229}, {"MENUCLICK", 51}, {"MENUFOCUS", 52}, {"FASTMESSAGE", 58},
    {"GAMEMESSAGE", 59}, {"VEHICLE", 56}, {"HK", 53}, {"HK_EXPLOSION", 54}, {"HK_EXPLOSION2", 55}, {"AMBIENT", 57},
    {"END", SOUND_TYPE_UNKNOWN}};

// "HEALTH" is 7 here but 38 among the sound types, so the two vocabularies need separate tables.
// The lookups stop at id 255 and not at the name, so the last row must keep it.
const sSoundTypeName CurveSourceTable[] = {
    {"NONE", 0}, {"RPM", 1}, {"TORQUE", 2}, {"ROLL", 3}, {"SLIDE", 4}, {"FORCE", 5}, {"WHEELDAMAGE", 6},
    {"HEALTH", 7}, {"ACCELERATION", 8}, {"END", SOUND_TYPE_UNKNOWN}};
// clang-format on

void UpperCase(char* text) {
  // Changes only the ASCII letters a to z, in place; null is ignored.
  for (; text && *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

// Upper-cases a copy, so the caller's text stays as it is: "menuclick" gives 51. "END" gives 255
// like an unknown name, since the loop stops before comparing that row.
u8 FindSoundType(const char* name) {
  char upper[SOUND_TEXT_SIZE];
  CopyTextField(upper, name);
  UpperCase(upper);
  for (const sSoundTypeName* row = SoundTypeTable; row->id != SOUND_TYPE_UNKNOWN; ++row)
    if (Is(row->name, upper)) return row->id;
  return SOUND_TYPE_UNKNOWN;
}

// There is no upper-casing here: "RPM" gives 1 but "rpm" gives 255.
u8 FindCurveSource(const char* name) {
  for (const sSoundTypeName* row = CurveSourceTable; row->id != SOUND_TYPE_UNKNOWN; ++row)
    if (name && Is(row->name, name)) return row->id;
  return SOUND_TYPE_UNKNOWN;
}

// Walks back from the last character while the weight grows by 16. For "0x1F" that is F = 15 * 1,
// then 1 = 1 * 16, together 31; the loop stops before the first two characters. A text of two
// characters or fewer, or null, gives 0, and "0xG" gives 16.
s32 ParseHex(const char* text) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  const size_t length = text ? std::strlen(text) : 0;
  u32 value = 0, weight = 1;  // wraps instead of overflowing on absurd lengths
  for (size_t i = length; i > 2; --i) {
    char c = text[i - 1];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const char* digit = c ? std::strchr(DIGITS, c) : nullptr;
    value += u32(digit ? digit - DIGITS : 16) * weight;
    weight *= 16;
  }
  return s32(value);
}

// --- text mode

bool cSoundDefParser::Open(const char* path) {
  // The reader can be reused without an explicit Close: the previous file is released and the
  // counters restart before the mode is chosen.
  Close();
  count = 0;
  defineCount = 0;
  // Binary files carry no define list, so they skip ReadDefines. This path returns true even when
  // the file is missing, whereas text mode returns false.
  if (binMode) return OpenBin(path);
  parser.Init(TOKEN_BUFFER);
  if (!path || !parser.ParseFile(path)) return false;
  if (!CopyTextField(fileName, path)) CutLog("file name", path);
  // Must come before the first SoundLoader call: it fills the table that "colltype" is looked up
  // in, and moves the parser past the header into the first block.
  ReadDefines();
  return true;
}

// Sets up the text parser whatever binMode says, while SoundLoader still obeys that switch, so
// binary mode has to be off for a buffer.
bool cSoundDefParser::OpenBuffer(const void* text, int size, const char* name) {
  Close();
  count = 0;
  defineCount = 0;
  parser.Init(TOKEN_BUFFER);
  parser.ParseBuffer(text, size);
  if (!CopyTextField(fileName, name ? name : "")) CutLog("file name", name);
  ReadDefines();
  return true;
}

// Reads "#define NAME VALUE" triples until it has consumed the first "{". SoundLoader therefore
// starts inside the first block, and meets a "{" of its own only in later ones. A header of
// "#define WOOD 0x1F" stores WOOD as 31.
void cSoundDefParser::ReadDefines() {
  while (Next() && !Is(Token(), "{")) {
    if (!Is(Token(), "#define")) {
      logWrite("***\tUnknown string!");
      continue;
    }
    Next();
    // Copied because the following Next moves the parser on to the value, and the name is still
    // needed after that.
    char name[SOUND_TEXT_SIZE];
    if (!CopyTextField(name, Token())) CutLog("define name", Token());
    Next();
    char value[SOUND_TEXT_SIZE];
    CopyTextField(value, Token());
    UpperCase(value);
    // One slot is kept free for the closing row. Name and value have both been read by now, so
    // dropping the define leaves the parser at the next one.
    if (defineCount >= SOUND_DEFINES - 1) {
      logWrite("***\tToo many defines in %s, %s dropped!", fileName, name);
      continue;
    }
    CopyTextField(defines[defineCount].name, name);
    defines[defineCount++].value = ParseHex(value);
  }
  // Ends the list for FindDefine, and also hides rows left from a file opened earlier with more
  // defines.
  CopyTextField(defines[defineCount].name, "COLL_END");
  defines[defineCount].value = -1;
}

// Decides by what is actually open and not by binMode, which may have been switched since Open.
// CloseBin clears both pointers, so a second Close takes the parser branch.
void cSoundDefParser::Close() {
  fileName[0] = 0;
  if (image || binFile) {
    CloseBin();
    return;
  }
  parser.Done();
}

// Stops at the closing row, at a blank name or at the end of the array. The comparison is
// case-sensitive and the first of two equal names wins; null or an unknown name gives -1.
s32 cSoundDefParser::FindDefine(const char* name) const {
  for (int i = 0; i < SOUND_DEFINES && !Is(defines[i].name, "COLL_END") && defines[i].name[0]; ++i)
    if (name && Is(defines[i].name, name)) return defines[i].value;
  return -1;
}

// Prefix and text are joined before the cut, so they share the 127 characters: with "Sound22/" in
// front, 119 remain for the name.
void cSoundDefParser::StoreText(char* field, const char* prefix, const char* text, const char* key) {
  const std::string whole = std::string(prefix ? prefix : "") + text;
  if (!CopyTextField(field, SOUND_TEXT_SIZE, whole.c_str())) CutLog(key, whole.c_str());
}

// Consumes exactly one token whether or not the value is usable, and leaves the field untouched on
// failure, so callers can preload it with a default.
bool cSoundDefParser::ReadFloat(float* field, const char* key) {
  Next();
  const float value = parser.GetTokenAsFloat();
  if (std::isfinite(value)) {
    *field = value;
    return true;
  }
  logWrite("***\tSound value out of range in %s! %d. line: %s %s", fileName, parser.ActLine(), key, Token());
  return false;
}

// Consumes nothing: a value that follows the unknown key is read as a key next, and is normally
// reported too.
void cSoundDefParser::UnknownKey() {
  logWrite("***\t Unknown string in %s! %d. line: %s!", fileName, parser.ActLine(), Token());
}

// `names` counts the slots filled so far. "randomfiles" has to come before the names, since with a
// count of 0 every name is dropped; the token is consumed even then.
void cSoundDefParser::ReadRandomFile(sSoundDef* def, int& names) {
  Next();
  if (names >= def->randomfiles) {
    logWrite("***\tRandomfilename beyond randomfiles %d in %s: %s dropped!", def->randomfiles, fileName, Token());
    return;
  }
  StoreText(def->randomfilename[names++], prefixText, Token(), "randomfilename");
}

// Reads one definition up to its "}". The record is cleared first, so keys that are absent leave
// zeros, apart from the defaults set below. Unknown keys and bad values are logged without ending
// the block.
bool cSoundDefParser::SoundLoader(sSoundDef* def, const char* prefix, const sSoundVolumes* volumes) {
  if (!def) return false;
  *def = sSoundDef{};
  // A binary record is complete as stored: neither the prefix nor the default distance is applied
  // to it.
  if (binMode) return ReadBinRecord(def);
  if (volumes) {
    // Only a default: a "distance" key later in the block replaces it.
    def->distance[0] = volumes->defaultdistance[0];
    def->distance[1] = volumes->defaultdistance[1];
  }
  def->hw3d = 1;
  prefixText = prefix ? prefix : "";
  int names = 0;
  bool randomSeen = false;
  bool ended = false;
  while (Next()) {
    const char* key = Token();
    if (Is(key, "{")) continue;
    if (Is(key, "}")) {
      ended = true;
      break;
    }
    bool known = true;
    if (Is(key, "type")) {
      Next();
      def->type = FindSoundType(Token());
      // The definition is kept with type 255 and the block is read on, so a caller has to expect
      // that id.
      if (def->type == SOUND_TYPE_UNKNOWN) logWrite("***\tSoundLoader: Type not found %s!", Token());
    } else if (Is(key, "colltype")) {
      Next();
      if (!CopyTextField(def->colltypeName, Token())) CutLog("colltype", Token());
      char upper[SOUND_TEXT_SIZE];
      CopyTextField(upper, Token());
      UpperCase(upper);
      // The file's spelling is kept in colltypeName, but the lookup uses capitals and defines are
      // stored as written, so only a define in capitals is found.
      def->colltype = FindDefine(upper);
    } else if (Is(key, "collsubtype")) {
      Next();
      if (!CopyTextField(def->collsubtypeName, Token())) CutLog("collsubtype", Token());
      def->collsubtype = -1;
    } else if (Is(key, "vol_fv") || Is(key, "freq_fv")) {
      // Settled before Next, which moves the parser on from the key.
      const bool volume = Is(key, "vol_fv");
      Next();
      (volume ? def->vol_fv : def->freq_fv) = FindCurveSource(Token());
    } else if (Is(key, "randomfiles")) {
      Next();
      s32 n = parser.GetTokenAsInt();
      // Keeps the count within the randomfilename array: 20 becomes 16 and -3 becomes 0.
      if (n < 0 || n > SOUND_RANDOM_FILES) {
        logWrite("***\tRandomfiles %d out of 0..%d in %s!", n, SOUND_RANDOM_FILES, fileName);
        n = n < 0 ? 0 : SOUND_RANDOM_FILES;
      }
      def->randomfiles = n;
      // A second, smaller "randomfiles" also forgets the names beyond it; otherwise `names` could
      // exceed the count.
      if (names > n) names = n;
      randomSeen = true;
    } else if (Is(key, "randomfilename")) {
      ReadRandomFile(def, names);
    } else if (Is(key, "volume")) {
      Next();
      s32 v = parser.GetTokenAsInt();
      // Held in range because players multiply it by a 0..255 setting and divide by 255; 300 is
      // stored as 255.
      if (v < 0 || v > 255) {
        logWrite("***\tVolume %d out of 0..255 in %s!", v, fileName);
        v = v < 0 ? 0 : 255;
      }
      def->volume = v;
    } else if (Is(key, "distance")) {
      // Works on a copy so that the pair changes together: if either number is bad, both defaults
      // remain.
      float pair[2] = {def->distance[0], def->distance[1]};
      const bool first = ReadFloat(&pair[0], key);  // both tokens are read, whatever the first gave
      if (ReadFloat(&pair[1], key) && first) def->distance[0] = pair[0], def->distance[1] = pair[1];
    } else if (Is(key, "position")) {
      Next();
      // "GLOBAL" stands in place of the three coordinates, so no more tokens are read and the
      // position stays at zero.
      if (Is(Token(), "GLOBAL")) {
        def->global = 1;
      } else {
        // The first token was already read for the "GLOBAL" test, so it is converted here, and
        // only y and z go through ReadFloat. Those two are read even when x is bad, to keep the
        // parser in step.
        float xyz[3] = {parser.GetTokenAsFloat(), 0, 0};
        const bool x = std::isfinite(xyz[0]);
        const bool y = ReadFloat(&xyz[1], key);
        const bool z = ReadFloat(&xyz[2], key);
        if (x && y && z)
          for (int i = 0; i < 3; ++i) def->position[i] = xyz[i];
        else
          logWrite("***\tSound position out of range in %s!", fileName);
      }
    } else if (Is(key, "musictype")) {
      Next();
      if (Is(Token(), "SLOW"))
        def->musictype = 1;
      else if (Is(Token(), "FAST"))
        def->musictype = 2;
      else
        logWrite("***\tUnknown musictype: %s", Token());
    } else if (Is(key, "messageid")) {
      Next();
      def->messageid[0] = parser.GetTokenAsInt();
      // Only this type has a second id, so "type" must come before "messageid" in the block; in
      // the other order the second number would be taken for a key.
      if (def->type == SOUND_TYPE_FASTMESSAGE) {
        Next();
        def->messageid[1] = parser.GetTokenAsInt();
      }
    } else {
      // Not yet an error: the tables below are tried first, and UnknownKey is reached only when
      // none of them has the key.
      known = false;
    }
    if (known) continue;

    const sTextKey* text = nullptr;
    for (const sTextKey& k : TEXT_KEYS)
      if (Is(key, k.key)) text = &k;
    if (text) {
      // Only a log line; the single file name is still stored beside the random ones.
      if (Is(key, "filename") && randomSeen) logWrite("***\tRandomfiles %d!", def->randomfiles);
      Next();
      StoreText(def->*text->field, text->prefixed ? prefixText : "", Token(), text->key);
      continue;
    }
    const sIntKey* integer = nullptr;
    for (const sIntKey& k : INT_KEYS)
      if (Is(key, k.key)) integer = &k;
    if (integer) {
      Next();
      // Taken without a range check, unlike "volume" and "randomfiles".
      def->*integer->field = parser.GetTokenAsInt();
      continue;
    }
    const sPairKey* pair = nullptr;
    for (const sPairKey& k : PAIR_KEYS)
      if (Is(key, k.key)) pair = &k;
    if (pair) {
      for (int i = 0; i < 2; ++i) {
        Next();
        (def->*pair->field)[i] = parser.GetTokenAsInt();
      }
      continue;
    }
    const sSwitchKey* onOff = nullptr;
    for (const sSwitchKey& k : SWITCH_KEYS)
      if (Is(key, k.key)) onOff = &k;
    if (onOff) {
      Next();
      // Two separate tests and no else, so an unexpected word changes nothing.
      if (Is(Token(), onOff->on)) def->*onOff->field = 1;
      if (Is(Token(), onOff->off)) def->*onOff->field = 0;
      continue;
    }
    UnknownKey();
  }
  // Fewer names than announced: the count follows the names, so no empty name reaches a loader.
  if (names < def->randomfiles) {
    // With 4 announced and 2 given, the count becomes 2.
    logWrite("***\tRandomfiles %d, but %d names in %s!", def->randomfiles, names, fileName);
    def->randomfiles = names;
  }
  // The member only borrows the caller's pointer, so it is reset before that string can go away.
  prefixText = "";
  // A block cut short by the end of the file is not counted and gives false, although `def` then
  // holds what was read. Plain end of file ends the same way.
  if (ended) ++count;
  return ended;
}

// Counts by consuming every remaining token, so the file must be opened again before SoundLoader
// can read it. Names that SoundLoader would drop are included, so the result can be higher than
// the number of files loaded.
int cSoundDefParser::CountFiles() {
  int files = 0;
  while (Next())
    if (Is(Token(), "filename") || Is(Token(), "randomfilename")) ++files;
  return files;
}

bool cSoundDefParser::LoadVolumes(sSoundVolumes* volumes) {
  if (!volumes) return false;
  *volumes = sSoundVolumes{};
  // The three factors start at 1, so a file that does not name them changes no scale; everything
  // else starts at 0.
  volumes->rollofffactor = volumes->dopplerfactor = volumes->distancefactor = 1.0f;
  if (binMode) return ReadBinVolumes(volumes);
  while (Next()) {
    const char* key = Token();
    if (Is(key, "{")) continue;
    // Only the first block is read. Its "{" was normally consumed by ReadDefines in Open.
    if (Is(key, "}")) break;
    if (Is(key, "sound")) {
      Next();
      if (Is(Token(), "ON")) volumes->sound = 1;
      if (Is(Token(), "OFF")) volumes->sound = 0;
      continue;
    }
    if (Is(key, "defaultdistance")) {
      float pair[2] = {};
      // As in SoundLoader, both tokens are read and the pair is stored only when both are finite.
      const bool first = ReadFloat(&pair[0], key);
      if (ReadFloat(&pair[1], key) && first)
        volumes->defaultdistance[0] = pair[0], volumes->defaultdistance[1] = pair[1];
      continue;
    }
    bool known = false;
    for (const sVolumeIntKey& k : VOLUME_INT_KEYS) {
      if (!Is(key, k.key)) continue;
      Next();
      volumes->*k.field = parser.GetTokenAsInt();
      known = true;
      break;
    }
    for (const sVolumeFloatKey& k : VOLUME_FLOAT_KEYS) {
      // `known` is tested first because a match in the integer table has already moved the parser
      // past the key.
      if (known || !Is(key, k.key)) continue;
      float value = volumes->*k.field;
      if (ReadFloat(&value, key)) volumes->*k.field = value;
      known = true;
    }
    if (!known) UnknownKey();
  }
  // Also true for an empty file or a missing "}": the fields not named keep their defaults.
  return true;
}

// Leaves out ReadDefines, which would consume everything up to the first "{"; LoadReverbBlock
// skips that brace itself. Reverb files are read as text whatever binMode says.
bool cSoundDefParser::OpenReverbFile(const char* path) {
  Close();
  parser.Init(TOKEN_BUFFER);
  if (!path || !parser.ParseFile(path)) return false;
  if (!CopyTextField(fileName, path)) CutLog("file name", path);
  return true;
}

void cSoundDefParser::CloseReverbFile() { parser.Done(); }

bool cSoundDefParser::LoadChannelReverb(sChannelReverb* reverb) {
  // The null last argument tells LoadReverbBlock that this kind of block has no "Preset" text.
  return reverb && LoadReverbBlock(parser, &reverb->props, CHANNEL_KEYS, reverb->Name, nullptr);
}

bool cSoundDefParser::LoadGlobalReverb(sReverbPreset* preset) {
  return preset && LoadReverbBlock(parser, &preset->props, PRESET_KEYS, preset->Name, preset->Preset);
}

// --- ".bin" mode

bool cSoundDefParser::OpenBin(const char* path) {
  char bin[SOUND_PATH_BIN_SIZE];
  if (!CopyTextField(bin, path ? path : "")) CutLog(".bin path", path, SOUND_PATH_BIN_SIZE);
  char* dat = std::strstr(bin, ".dat");
  // Both endings have four characters, so the name is changed in place and its closing zero stays:
  // "Sound22/Sound/menu.dat" becomes "Sound22/Sound/menu.bin". A path without ".dat" is opened as
  // given.
  if (dat) std::memcpy(dat, ".bin", 4);
  CopyTextField(fileName, bin);
  position = 0;
  imageSize = 0;
  binFile = cFileManager::Open(bin, FILE_MODE_READ);
  if (binFile) {
    void* data = nullptr;
    const int size = binFile->GetData(&data);
    image = static_cast<u8*>(data);
    // With no data or a size of 0 or less the image counts as empty, and the size checks in the
    // readers then refuse every record.
    imageSize = image && size > 0 ? size : 0;
  }
  return true;  // a missing ".bin" file simply has no records
}

void cSoundDefParser::CloseBin() {
  if (binFile) {
    // The image was obtained from the file object, so it is given back through that object before
    // the file is closed.
    binFile->FreeData();
    cFileManager::Close(binFile);
  }
  binFile = nullptr;
  image = nullptr;
  imageSize = position = 0;
}

bool cSoundDefParser::ReadBinRecord(sSoundDef* def) {
  // Stops when less than a whole record is left: an image of 2500 bytes gives two records of 1072,
  // and the last 356 bytes are ignored.
  if (!def || !image || imageSize - position < SOUND_DEF_BIN_SIZE) return false;
  cMemoryReader reader(image + position, SOUND_DEF_BIN_SIZE);
  position += SOUND_DEF_BIN_SIZE;
  if (!SerializeSoundDef(&reader, def)) return false;
  ++count;
  return true;
}

bool cSoundDefParser::ReadBinVolumes(sSoundVolumes* volumes) {
  // Reads from the start of the image and leaves `position` alone, so repeated calls give the same
  // block.
  if (!volumes || !image || imageSize < SOUND_VOLUMES_BIN_SIZE) return false;
  cMemoryReader reader(image, SOUND_VOLUMES_BIN_SIZE);
  return SerializeSoundVolumes(&reader, volumes);
}

// One routine both reads and writes, the stream deciding the direction, so the order of the calls
// is the file layout and the two sides cannot drift apart. The sizes must add up to
// SOUND_DEF_BIN_SIZE, 1072. After the first failure the chain moves no more bytes.
bool SerializeSoundDef(cFileInfo* stream, sSoundDef* def) {
  if (!stream || !def) return false;
  const bool reading = !stream->IsWriting();
  bool good = SerializeBytes(stream, &def->type, 1) && Pad(stream, 3);
  good = good && SerializeBytes(stream, &def->colltype, 4) && SerializeBytes(stream, &def->collsubtype, 4);
  good = good && SerializeText128(stream, def->collsubtypeName) && SerializeText128(stream, def->colltypeName);
  good = good && SerializeBytes(stream, &def->vol_fv, 1) && SerializeBytes(stream, &def->freq_fv, 1);
  good = good && SerializeText128(stream, def->fvfile_vol) && SerializeText128(stream, def->fvfile_freq);
  // The texts end at offset 654; two bytes of padding bring `volume` to 656, a multiple of 4.
  good = good && SerializeText128(stream, def->filename) && Pad(stream, 2);
  good = good && SerializeBytes(stream, &def->volume, 4);
  good = good && SerializeBytes(stream, &def->loop, 1) && SerializeBytes(stream, &def->attachtocar, 1);
  good = good && SerializeBytes(stream, &def->attachtohuman, 1) && Pad(stream, 1);
  good = good && SerializeBytes(stream, &def->defaultfreq, 4) && SerializeBytes(stream, def->position, 12);
  good = good && SerializeBytes(stream, def->distance, 8) && Pad(stream, 4);
  good = good && SerializeBytes(stream, def->health, 8) && SerializeBytes(stream, &def->wheezetime, 4);
  good = good && Pad(stream, 4) && SerializeText128(stream, def->environment);
  good = good && SerializeBytes(stream, &def->musictype, 4) && SerializeBytes(stream, def->rndtime, 8);
  good = good && SerializeBytes(stream, &def->hw3d, 1) && Pad(stream, 3);
  good = good && SerializeBytes(stream, &def->bulletnumber, 4) && SerializeBytes(stream, &def->randomfiles, 4);
  // The name slots once held addresses; they are written as zero and never read back.
  for (int i = 0; good && i < SOUND_RANDOM_FILES; ++i) good = Pad(stream, 4);
  good = good && SerializeText128(stream, def->reverbname);
  good = good && SerializeBytes(stream, &def->global, 1) && Pad(stream, 3);
  good = good && SerializeBytes(stream, &def->definition, 4) && SerializeBytes(stream, def->messageid, 8);
  good = good && SerializeBytes(stream, &def->team, 4);
  if (reading) {
    // The count was stored but the names were not, so it is cleared to keep a loader from walking
    // over empty names.
    def->randomfiles = 0;
    std::memset(def->randomfilename, 0, sizeof def->randomfilename);
    // The same limits as in text mode, applied only on reading, so writing does not alter the
    // numeric fields.
    if (def->volume < 0 || def->volume > 255) def->volume = def->volume < 0 ? 0 : 255;
    for (float& f : def->position)
      if (!std::isfinite(f)) f = 0;
    for (float& f : def->distance)
      if (!std::isfinite(f)) f = 0;
  }
  return good;
}

// Works in both directions like SerializeSoundDef: 4 bytes for the switch, 24 for six volumes, 12
// for three factors, 8 for the car values and 8 for the distances make 56. The list order is the
// file order, and differs from the order of the key tables.
bool SerializeSoundVolumes(cFileInfo* stream, sSoundVolumes* v) {
  if (!stream || !v) return false;
  bool good = SerializeBytes(stream, &v->sound, 1) && Pad(stream, 3);
  for (s32* field : {&v->master, &v->music, &v->sfx, &v->car, &v->environment, &v->menu})
    good = good && SerializeBytes(stream, field, 4);
  for (float* field : {&v->rollofffactor, &v->dopplerfactor, &v->distancefactor})
    good = good && SerializeBytes(stream, field, 4);
  good = good && SerializeBytes(stream, &v->listenedcars, 4) && SerializeBytes(stream, &v->cardistance, 4);
  good = good && SerializeBytes(stream, v->defaultdistance, 8);
  if (!stream->IsWriting()) {
    // Values that are not finite fall back to the defaults of LoadVolumes: 1 for the factors, 0
    // for the distances.
    for (float* f : {&v->rollofffactor, &v->dopplerfactor, &v->distancefactor})
      if (!std::isfinite(*f)) *f = 1.0f;
    for (float* f : {&v->cardistance, &v->defaultdistance[0], &v->defaultdistance[1]})
      if (!std::isfinite(*f)) *f = 0;
  }
  return good;
}

bool WriteVolumesBin(const sSoundVolumes* volumes) {
  if (!volumes) return false;
  cDiskFile file;
  if (!file.Open("Sound/volumes.bin", FILE_MODE_WRITE)) return false;
  // The shared routine takes a pointer it may write through, so it is given a copy of the const
  // record.
  sSoundVolumes copy = *volumes;
  const bool good = SerializeSoundVolumes(&file, &copy);
  // Finish stands first so that it runs even when the writing failed; the other way round, &&
  // would skip it.
  return file.Finish() && good;
}

// Adds one record at the end of the file per call, so the order of the calls becomes the order in
// which ReadBinRecord returns them.
bool AppendSoundDefBin(const sSoundDef* def, const char* path) {
  if (!def || !path) return false;
  cDiskFile file;
  if (!file.Open(path, FILE_MODE_APPEND)) return false;
  // A copy again, since SerializeText128 sets the last byte of each text even when writing.
  sSoundDef copy = *def;
  const bool good = SerializeSoundDef(&file, &copy);
  file.Close();
  return good;
}
