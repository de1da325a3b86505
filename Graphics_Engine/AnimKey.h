// The records of bone animation: key frames, notifies and the animation record that the animation manager stores once
// per file and every controller copies (sharing the key and notify tables).
#pragma once
#include "kernel/Quaternion.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

constexpr int ANIM_NAME_SIZE = 128;    // file, notify and state names
constexpr int ANIM_NOTIFY_MAX = 16;    // notifies of one animation
constexpr int ANIM_NOTIFY_FRAMES = 4;  // frames of one notify

// One bone in one frame. The local pair is what animation files set; the parent pair comes from the bind pose and is
// carried through every mix.
struct sAnimKey {
  u8 valid = 0;
  cQuaternion localRot;
  cVector localTrans{0.0f, 0.0f, 0.0f};
  cQuaternion parentRot;
  cVector parentTrans{0.0f, 0.0f, 0.0f};
};

struct sAnimNotify {
  char name[ANIM_NAME_SIZE];
  int kind;
  u32 frameNum;  // at most ANIM_NOTIFY_FRAMES
  int frames[ANIM_NOTIFY_FRAMES];
};

struct sCAAnim {
  int stateId;
  u32 nameHash;
  char file[ANIM_NAME_SIZE];
  sAnimKey* keys;  // frameNum x boneNum, frame-major
  u32 frameNum;
  u32 fps;
  float speed;  // stored, not read
  float len;    // distance one play covers
  float moveSpeed;
  int notifyNum;
  sAnimNotify* notifies;  // ANIM_NOTIFY_MAX records
  u32 boneNum;            // bone count the key table was read for
};

// Notify kinds matched by exact name; a name not in the table has kind 0.
int GetNotifyKind(const char* name);
