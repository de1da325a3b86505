// The reverb library's data set: a little-endian binary image written by the data-set tool.
//
//   "REAX", u32 version (1)
//   f32 distance factor, roll-off factor, Doppler factor
//   geometry occlusion (applied when the segment query reports a hit): s32 occlusion, f32 LF ratio,
//     f32 room ratio, s32 obstruction, f32 obstruction LF ratio
//   u32 environment count (<= 32), u32 occluder count (<= 1024)
//   environments: char name[32] (zero-terminated), s32 id (0..31), f32 box min xyz, max xyz, then the EAX 2
//     listener properties in the order of sEaxListenerProperties
//   occluders: f32 box min xyz, max xyz, s32 occlusion, f32 LF ratio, f32 room ratio, s32 obstruction,
//     f32 obstruction LF ratio
//
// Ids index the sound code's 32-entry reverb preset table, so they are bounded to it here.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Types.h"

constexpr int EAX_ENVIRONMENT_IDS = 32;
constexpr int EAX_MAX_ENVIRONMENTS = 32;
constexpr int EAX_MAX_OCCLUDERS = 1024;
constexpr int EAX_NAME_SIZE = 32;
constexpr u32 EAX_DATA_VERSION = 1;

struct sEaxPoint {
  float x, y, z;
};

struct sEaxListenerAttributes {
  float DistanceFactor;
  float RolloffFactor;
  float DopplerFactor;
};

// EAX 2 listener properties of an environment.
struct sEaxListenerProperties {
  int Room;
  int RoomHF;
  float RoomRolloffFactor;
  float DecayTime;
  float DecayHFRatio;
  int Reflections;
  float ReflectionsDelay;
  int Reverb;
  float ReverbDelay;
  unsigned Environment;
  float EnvironmentSize;
  float EnvironmentDiffusion;
  float AirAbsorptionHF;
  unsigned Flags;
};

struct sEaxBox {
  float min[3], max[3];
};

struct sEaxOcclusion {
  int occlusion;  // millibels
  float occlusionLF;
  float occlusionRoom;
  int obstruction;  // millibels
  float obstructionLF;
};

struct sEaxEnvironment {
  std::string name;
  int id;
  sEaxBox box;
  sEaxListenerProperties props;
};

struct sEaxOccluder {
  sEaxBox box;
  sEaxOcclusion values;
};

struct sEaxDataSet {
  sEaxListenerAttributes attributes{1.0f, 1.0f, 1.0f};
  sEaxOcclusion geometry{-5000, 0.25f, 0.5f, 0, 0.25f};
  std::vector<sEaxEnvironment> environments;
  std::vector<sEaxOccluder> occluders;
};

// Reads a data set image; false with the reason in `why` when any part of it is out of bounds.
bool EaxDataRead(const u8* image, size_t size, sEaxDataSet& out, std::string* why);
// Checks a data set against the same bounds (the writer refuses what the reader would).
bool EaxDataCheck(const sEaxDataSet& data, std::string* why);
void EaxDataWrite(const sEaxDataSet& data, std::vector<u8>& out);

// The EAX 2 listener properties of one of the sound kit's reverb presets (0..23); false for another index.
bool EaxPropsFromPreset(int preset, sEaxListenerProperties* props);
// The preset index of a name ("GENERIC", "HANGAR" ...; any case), or -1.
int EaxPresetByName(const char* name);
