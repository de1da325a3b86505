// The reverb library the level sound code asks about its acoustic environments: a data set of named
// environment boxes (each with EAX 2 listener properties) and occluder boxes, loaded from a memory image. It
// answers the environment at a point and how much the geometry between a source and its listener obstructs
// and occludes the sound. Positions are the library's units (ten times the game's).
//
// Every call returns EM_OK (0) or an error code; the data set image is outside input and is refused whole when
// any count, name, id, float or range in it is out of bounds.
#pragma once
#include <memory>
#include <string>

#include "platform/eax/EaxDataSet.h"

constexpr long EM_OK = 0;
constexpr long EM_INVALIDID = 1;
constexpr long EM_IDNOTFOUND = 2;
constexpr long EM_FILENOTFOUND = 3;
constexpr long EM_FILEINVALID = 4;
constexpr long EM_VERSIONINVALID = 5;
constexpr long EM_INSTANCENOTFOUND = 6;
constexpr long EM_NODATASET = 7;

constexpr unsigned long EMFLAG_LOADFROMMEMORY = 2;
constexpr long EMFLAG_NOENVIRONMENT = -1;  // the environment id outside every environment box

// Tells whether the level geometry blocks the straight path between two points (game units). The sound code
// sets one to query the level's collision tree.
typedef bool (*EaxSegmentQuery)(void* user, const float from[3], const float to[3]);

class cEaxManager {
 public:
  long GetDataSetSize(unsigned long* size, unsigned long flags) const;
  long LoadDataSet(const void* image, unsigned long size, unsigned long flags);
  long FreeDataSet(unsigned long flags);
  long GetListenerAttributes(sEaxListenerAttributes* attributes) const;
  long GetEnvironmentID(const char* name, long* id) const;
  long GetEnvironmentAttributes(long id, sEaxListenerProperties* props) const;
  // The environment at `position` (EMFLAG_NOENVIRONMENT outside all); the manager's listener moves there.
  long GetListenerDynamicAttributes(long unused, const sEaxPoint* position, long* environment, unsigned long flags);
  // Obstruction and occlusion (millibels, -10000..0) and their ratios on the path from a source to the listener.
  long GetSourceDynamicAttributes(long unused, const sEaxPoint* position, long* obstruction, float* obstructionLF,
                                  long* occlusion, float* occlusionLF, float* occlusionRoom, sEaxPoint* point,
                                  unsigned long flags) const;
  void SetSegmentQuery(EaxSegmentQuery query, void* user);
  // Why the last data set was refused.
  const char* LastError() const { return error.c_str(); }

 private:
  bool loaded = false;
  unsigned long imageSize = 0;
  sEaxDataSet data;
  sEaxPoint listener{0, 0, 0};
  EaxSegmentQuery segmentQuery = nullptr;
  void* segmentUser = nullptr;
  std::string error;
};

// Creates a manager (always succeeds here; the code keeps the library's failure path for when it does not).
long EaxManagerCreate(cEaxManager** manager);
void EaxManagerRelease(cEaxManager* manager);
