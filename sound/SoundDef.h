// The records of the sound definition files: one sound definition, the mix settings of "Sound/volumes.dat" and the
// two reverb records, with the vocabulary tables (sound types, curve sources) that the files name.
#pragma once
#include "kernel/Types.h"
#include "platform/sound/SoundKit.h"

constexpr int SOUND_TEXT_SIZE = 128;     // every stored text, folder prefix included, with its closing zero
constexpr int SOUND_RANDOM_FILES = 16;   // alternative files of one definition
constexpr u8 SOUND_TYPE_UNKNOWN = 255;   // also the unknown curve source
constexpr int SOUND_DEF_BIN_SIZE = 1072;  // one record of a ".bin" definition file
constexpr int SOUND_VOLUMES_BIN_SIZE = 56;

// Sound type ids the sound code compares against (the whole vocabulary is in the type table).
enum eSoundType : u8 {
  SOUND_TYPE_FK = 2,
  SOUND_TYPE_FKFPS = 3,
  SOUND_TYPE_GORRAN = 4,
  SOUND_TYPE_FIRE = 6,
  SOUND_TYPE_FIRE_2D = 7,  // no name: the weapon loader's two-dimensional copy of a FIRE definition
  SOUND_TYPE_EXPLODE = 8,
  SOUND_TYPE_EXPLODE2 = 9,
  SOUND_TYPE_RELOAD = 10,
  SOUND_TYPE_RELOAD1 = 11,  // RELOAD1..RELOAD5 follow one another
  SOUND_TYPE_FOOTSTEP = 16,
  SOUND_TYPE_JUMP_OK = 17,
  SOUND_TYPE_JUMP_ERROR = 18,
  SOUND_TYPE_WHEEZE = 19,
  SOUND_TYPE_CHANGEWEAPON = 20,
  SOUND_TYPE_EMPTYWEAPON = 21,
  SOUND_TYPE_HUMANDEATH = 22,
  SOUND_TYPE_HUMANDEATH2 = 23,
  SOUND_TYPE_USE = 24,
  SOUND_TYPE_RELEASE = 25,
  SOUND_TYPE_MOVE = 26,
  SOUND_TYPE_ZOOMIN = 27,
  SOUND_TYPE_ZOOMOUT = 28,
  SOUND_TYPE_NIGHTVISION_ON = 29,
  SOUND_TYPE_NIGHTVISION_OFF = 30,
  SOUND_TYPE_AMMOSTATION = 31,
  SOUND_TYPE_HEALTHSTATION = 32,
  SOUND_TYPE_ADDAMMO = 33,
  SOUND_TYPE_ADDHEALTH = 34,
  SOUND_TYPE_COLLISION = 36,
  SOUND_TYPE_DAMAGE = 37,
  SOUND_TYPE_HEALTH = 38,
  SOUND_TYPE_DEATH = 39,
  SOUND_TYPE_RESPAWN = 40,
  SOUND_TYPE_OPERATIONMODE = 41,
  SOUND_TYPE_CALLHK = 42,
  SOUND_TYPE_CALLHKCLICK = 43,
  SOUND_TYPE_CALLHK_OK = 44,
  SOUND_TYPE_TARGETLOCK = 46,
  SOUND_TYPE_VEHICLEDEATH = 47,
  SOUND_TYPE_MENUCLICK = 51,
  SOUND_TYPE_MENUFOCUS = 52,
  SOUND_TYPE_HK = 53,
  SOUND_TYPE_HK_EXPLOSION = 54,
  SOUND_TYPE_HK_EXPLOSION2 = 55,
  SOUND_TYPE_FASTMESSAGE = 58,
  SOUND_TYPE_GAMEMESSAGE = 59,
  SOUND_TYPE_MUSIC = 224,
  SOUND_TYPE_MUSICACTION = 225,
  SOUND_TYPE_MUSICWIN = 226,
  SOUND_TYPE_MUSICLOSE = 227,
  SOUND_TYPE_MUSICDRAW = 228,
  SOUND_TYPE_DYNAMICMUSIC = 229,
};

// What drives a definition's volume and frequency curves (`vol_fv`, `freq_fv`).
enum eCurveSource : u8 {
  CURVE_NONE = 0,
  CURVE_RPM = 1,
  CURVE_TORQUE = 2,
  CURVE_ROLL = 3,
  CURVE_SLIDE = 4,
  CURVE_FORCE = 5,
  CURVE_WHEELDAMAGE = 6,
  CURVE_HEALTH = 7,
  CURVE_ACCELERATION = 8,
};

struct sSoundDef {
  u8 type;
  s32 colltype;     // value of the named define, -1 when not defined
  s32 collsubtype;  // -1 when the key is present; the weapon loader turns it into a cast number
  char collsubtypeName[SOUND_TEXT_SIZE];
  char colltypeName[SOUND_TEXT_SIZE];
  u8 vol_fv, freq_fv;  // curve sources
  char fvfile_vol[SOUND_TEXT_SIZE];
  char fvfile_freq[SOUND_TEXT_SIZE];
  char filename[SOUND_TEXT_SIZE];
  s32 volume;  // 0..255
  u8 loop, attachtocar, attachtohuman;
  s32 defaultfreq;
  float position[3];
  float distance[2];  // minimum, maximum
  s32 health[2];
  s32 wheezetime;
  char environment[SOUND_TEXT_SIZE];
  s32 musictype;  // 1 SLOW, 2 FAST
  s32 rndtime[2];
  u8 hw3d;
  s32 bulletnumber;
  s32 randomfiles;  // names held below, 0..16
  char randomfilename[SOUND_RANDOM_FILES][SOUND_TEXT_SIZE];
  char reverbname[SOUND_TEXT_SIZE];
  u8 global;       // the position was "GLOBAL"
  s32 definition;  // not read from the file; environment sounds keep their definition number here
  s32 messageid[2];
  s32 team;
};

struct sSoundVolumes {
  u8 sound;  // 1 ON, 0 OFF
  s32 master, music, sfx, car, environment, menu;
  float rollofffactor, dopplerfactor, distancefactor;
  s32 listenedcars;
  float cardistance;
  float defaultdistance[2];  // the distance of every definition that names none
};

struct sChannelReverb {
  FSOUND_REVERB_CHANNELPROPERTIES props;
  char Name[SOUND_TEXT_SIZE];
};

struct sReverbPreset {
  FSOUND_REVERB_PROPERTIES props;
  char Name[SOUND_TEXT_SIZE];
  char Preset[SOUND_TEXT_SIZE];
};

struct sSoundTypeName {
  const char* name;
  u8 id;
};
// Both tables end with the row "END" 255.
extern const sSoundTypeName SoundTypeTable[];
extern const sSoundTypeName CurveSourceTable[];

// Upper-cased name -> sound type id, 255 when unknown.
u8 FindSoundType(const char* name);
// Case-sensitive name -> curve source id, 255 when unknown.
u8 FindCurveSource(const char* name);
// The define value rule: the first two characters ("0x") are skipped unseen, the rest read as hexadecimal with a
// character outside "0123456789ABCDEF" (after upper-casing) counting as 16.
s32 ParseHex(const char* text);
void UpperCase(char* text);
