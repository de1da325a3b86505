// The static store of bone animations. Each animation file is read once, for the bone layout of the model that first
// asks for it; later requests for the same name get a copy of the stored record sharing its key frames and notifies.
// Controllers hold such copies and must not outlive Done.
#pragma once
#include "Graphics_Engine/AnimKey.h"
#include "kernel/Types.h"

class cAnimSkeleton;
class cFileParser;

constexpr int ANIM_SET_MAX = 2048;
// Bounds on what a file may ask for: a frame count, and frames x bones of one key table.
constexpr u32 ANIM_MAX_FRAMES = 36000;
constexpr u32 ANIM_MAX_KEYS = 1u << 20;

struct sCAAnimSet {
  int inUse;
  sCAAnim* anim;
  u32 unused0;
  u32 animNum;  // AnimNum of the library whose reading started at this slot
  u32 unused1;
};

class cAnimManager {
 public:
  cAnimManager& operator=(const cAnimManager&) { return *this; }

  static bool Init();
  static bool Done();
  static int SearchAnim(const char* file);
  static bool LoadAnim(const char* file, int index, sCAAnim* anim);
  static void SetPrimitive(const cAnimSkeleton* model) { Primitive = model; }
  static void SetBoneNum(u32 bones) { dwBoneNum = bones; }
  static void SetAnimNum(u32 count);
  static void IncActualAnim() { ++dwActualAnim; }

  static sCAAnimSet* CAAnimSets;
  static u32 dwActualAnim;
  static const cAnimSkeleton* Primitive;
  static u32 dwBoneNum;

 private:
  static void ReadAnimation(cFileParser& parser, sCAAnim& anim);
  static void ReadFrame(cFileParser& parser, sCAAnim& anim, u32 frame, int& joint);
  static void ReadNotifies(cFileParser& parser, sCAAnim& anim);
};
