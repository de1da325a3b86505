/*
 * Keeps the animation records, one table slot per file, and hands each caller of LoadAnim a copy
 * that shares the slot's key and notify tables. Init must come before the first load, and Done
 * only after the last use of those copies, since it frees the shared tables. A new file is parsed
 * word by word: ReadAnimation sizes the key table and passes each Time block to ReadFrame, while
 * ReadNotifies fills the notify records. Primitive supplies bone indices and rest poses, so it has
 * to be set before loading for keys to be stored.
 */
#include "Graphics_Engine/AnimManager.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/AnimSkeleton.h"
#include "kernel/Crc32.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/WindowsMemoryManager.h"

sCAAnimSet* cAnimManager::CAAnimSets = nullptr;
// Index of the next free slot; it moves on only after a file has been parsed.
u32 cAnimManager::dwActualAnim = 0;
const cAnimSkeleton* cAnimManager::Primitive = nullptr;
u32 cAnimManager::dwBoneNum = 0;

namespace {

struct sNotifyKind {
  const char* name;
  int kind;
};
constexpr sNotifyKind kNotifyKinds[] = {
    {"Off", 0},     {"Footstep_Right", 1}, {"Footstep_Left", 2}, {"Reload1", 4},      {"Reload2", 5},   {"Reload3", 6},
    {"Reload4", 7}, {"Reload5", 8},        {"Fire", 10},         {"ShowGrenade", 11}, {"Anim_End", 12}, {"End", -1},
};

bool Is(const cFileParser& parser, const char* word) { return std::strcmp(parser.Token(), word) == 0; }

// Looks only at the first character after an optional sign, so "-5" passes and "}" or a keyword
// does not.
bool IsNumber(const char* token) {
  if (*token == '-' || *token == '+') ++token;
  return *token >= '0' && *token <= '9';
}

// Reads the number after a key; false at the end of the file.
bool NextInt(cFileParser& parser, s32& value) {
  if (!parser.GetToken(true)) return false;
  value = parser.GetTokenAsInt();
  return true;
}

}  // namespace

// The match is case-sensitive; "Off" and an unknown name both give 0.
int GetNotifyKind(const char* name) {
  for (const sNotifyKind& k : kNotifyKinds) {
    if (k.kind == -1) break;  // the end marker is never matched
    if (std::strcmp(k.name, name) == 0) return k.kind;
  }
  return 0;
}

bool cAnimManager::Init() {
  CAAnimSets = new sCAAnimSet[ANIM_SET_MAX]();
  for (int i = 0; i < ANIM_SET_MAX; ++i) CAAnimSets[i].anim = new sCAAnim();
  dwActualAnim = 0;
  logWrite("---\tAnim Manager Inited.");
  return true;
}

bool cAnimManager::Done() {
  if (!CAAnimSets) return true;
  for (int i = 0; i < ANIM_SET_MAX; ++i) {
    sCAAnim* anim = CAAnimSets[i].anim;
    // Only a used slot owns tables. Its keys may still be null when no frame count was accepted,
    // which delete[] allows.
    if (CAAnimSets[i].inUse) {
      delete[] anim->keys;
      delete[] anim->notifies;
    }
    delete anim;
  }
  delete[] CAAnimSets;
  CAAnimSets = nullptr;
  dwActualAnim = 0;
  return true;
}

int cAnimManager::SearchAnim(const char* file) {
  if (!CAAnimSets || !file) return -1;
  const u32 hash = NameHash(file);
  for (int i = 0; i < ANIM_SET_MAX; ++i) {
    const sCAAnim* anim = CAAnimSets[i].anim;
    // The hash rejects most slots cheaply; the name comparison settles collisions.
    if (anim->nameHash == hash && std::strcmp(anim->file, file) == 0) return i;
  }
  return -1;
}

void cAnimManager::SetAnimNum(u32 count) {
  // This is the slot the next new file will take, not the one loaded last.
  if (CAAnimSets && dwActualAnim < ANIM_SET_MAX) CAAnimSets[dwActualAnim].animNum = count;
}

bool cAnimManager::LoadAnim(const char* file, int /*index*/, sCAAnim* anim) {
  if (!CAAnimSets || !anim || !file) return false;
  if (dwActualAnim >= ANIM_SET_MAX) {
    logWrite("***\tFree animset not found!");
    return false;
  }
  const int found = SearchAnim(file);
  if (found >= 0) {
    // The state id belongs to the caller, so it survives the copy; everything else, len and speed
    // included, comes from the load that filled the slot.
    const int stateId = anim->stateId;
    *anim = *CAAnimSets[found].anim;
    anim->stateId = stateId;
    return true;
  }
  // A name longer than the field is refused rather than cut: a cut name could open another file. The file is opened
  // before the slot is taken, so a missing file leaves the slot free and unnamed and fails again later.
  cFileParser parser;
  parser.Init(2048);
  if (std::strlen(file) >= ANIM_NAME_SIZE || !parser.ParseFile(file)) {
    logWrite("***\tANM file not found! %s", file);
    return false;
  }

  sCAAnimSet& set = CAAnimSets[dwActualAnim];
  sCAAnim& stored = *set.anim;
  stored = sCAAnim{};
  CopyTextField(stored.file, file);
  stored.nameHash = NameHash(file);
  stored.stateId = anim->stateId;
  stored.speed = anim->speed;
  // Needed before parsing, because ReadAnimation derives moveSpeed from it.
  stored.len = anim->len;
  // The smaller count keeps a bone index valid in both the key table and the skeleton. Without a
  // skeleton it stays 0 and no joint is accepted.
  if (Primitive)
    stored.boneNum = dwBoneNum < Primitive->GetSkeletonBoneNum() ? dwBoneNum : Primitive->GetSkeletonBoneNum();
  set.inUse = 1;
  stored.notifyNum = ANIM_NOTIFY_MAX;
  stored.notifies = new sAnimNotify[ANIM_NOTIFY_MAX]();

  // Switched back on after the loop; a return added in between would leave it off.
  cWindowsMemoryManager::SetAutomaticClear(false);
  while (parser.GetToken(true)) {
    if (Is(parser, "Animation")) {
      ReadAnimation(parser, stored);
    } else if (Is(parser, "AnimationNotify")) {
      ReadNotifies(parser, stored);
    }
  }
  cWindowsMemoryManager::SetAutomaticClear(true);

  *anim = stored;
  ++dwActualAnim;
  parser.Done();
  return true;
}

void cAnimManager::ReadAnimation(cFileParser& parser, sCAAnim& anim) {
  // Catches a second count in this block even when the first was refused and left keys null.
  bool sizeSeen = false;
  // Frames are numbered by the order of their Time blocks, from 0.
  u32 frame = 0;
  int joint = -1;  // the joint named since the last matrix; none before the first name
  int depth = 0;
  while (parser.GetToken(true)) {
    if (Is(parser, "{")) {
      ++depth;
    } else if (Is(parser, "}")) {
      if (--depth > 0) continue;
      // Done at the closing brace because Fps and MaxTimeValue may come in either order. With len
      // 200, 40 frames and 20 fps: 200 / 40 * 20 = 100 per second.
      if (anim.len != 0.0f && anim.frameNum > 0) anim.moveSpeed = anim.len / anim.frameNum * anim.fps;
      return;
    } else if (Is(parser, "MaxTimeValue")) {
      s32 n = 0;
      if (!NextInt(parser, n)) return;
      if (sizeSeen || anim.keys) {  // a second count, in this block or an earlier one
        logWrite("***\tMaxTimeValue repeated, ignored: %s", anim.file);
        continue;
      }
      sizeSeen = true;
      // Multiplied in 64 bits so that a huge count cannot wrap around and pass the limit.
      const u64 keyNum = u64(n > 0 ? n : 0) * anim.boneNum;
      if (n < 0 || u32(n) > ANIM_MAX_FRAMES || keyNum > ANIM_MAX_KEYS) {
        logWrite("***\tMaxTimeValue out of range: %d %s", n, anim.file);
        continue;
      }
      anim.frameNum = u32(n);
      anim.keys = new sAnimKey[keyNum];
      // Every frame starts as the rest pose with valid 0, so a joint the file leaves out keeps
      // usable values. With 30 bones, bone 5 of frame 2 is key 2 * 30 + 5 = 65.
      for (u32 b = 0; b < anim.boneNum; ++b) {
        sAnimKey rest = Primitive->GetBoneBindPose(b).rest;
        rest.valid = 0;
        for (u32 f = 0; f < anim.frameNum; ++f) anim.keys[f * anim.boneNum + b] = rest;
      }
    } else if (Is(parser, "Fps")) {
      s32 n = 0;
      if (!NextInt(parser, n)) return;
      if (n < 0 || n > 1000) {
        logWrite("***\tFps out of range: %d %s", n, anim.file);
        continue;
      }
      anim.fps = u32(n);
    } else if (Is(parser, "Time")) {
      if (!parser.GetToken(true)) return;  // the time value is not used
      ReadFrame(parser, anim, frame++, joint);
    }
  }
}

// One "Time" block: its joints' matrices become the keys of one frame.
void cAnimManager::ReadFrame(cFileParser& parser, sCAAnim& anim, u32 frame, int& joint) {
  int depth = 0;
  while (parser.GetToken(true)) {
    if (Is(parser, "{")) {
      ++depth;
    } else if (Is(parser, "}")) {
      if (--depth <= 0) return;
    } else if (Is(parser, "Name")) {
      if (!parser.GetToken(true)) return;
      joint = Primitive ? Primitive->FindSkeletonBone(parser.Token()) : -1;
      if (joint < 0 || u32(joint) >= anim.boneNum) {
        // Clearing the joint makes the matrix that follows be skipped instead of landing on
        // another bone.
        joint = -1;
        logWrite("%s bone not found! %s", parser.Token(), anim.file);
      } else if (frame < anim.frameNum) {
        anim.keys[frame * anim.boneNum + joint].valid = 1;
      }
    } else if (Is(parser, "TransformationMatrix")) {
      if (joint < 0) {
        logWrite("BAZZEGNINCS NAME");
        continue;
      }
      cMatrix m;
      m.Ident();
      FloatLoader(parser, m.m, 16);
      const int bone = joint;
      // One name serves one matrix; another matrix without a new name is refused.
      joint = -1;
      // Tested after the matrix is read, so its numbers are already consumed. With 40 frames, 0 to
      // 39 are stored.
      if (frame >= anim.frameNum) {
        logWrite("FC>MAXFRAME: %d > %d", int(frame), int(anim.frameNum));
        continue;
      }
      // A NaN or infinity would spread through the quaternion into the pose; the key keeps its
      // rest values instead.
      bool finite = true;
      for (float v : m.m) finite = finite && std::isfinite(v);
      if (!finite) {
        logWrite("***\tMatrix value not finite: %s", anim.file);
        continue;
      }
      sAnimKey& key = anim.keys[frame * anim.boneNum + bone];
      key.localRot.ToQuaternion(m);
      key.localTrans = m.GetTranslate();
    }
  }
}

void cAnimManager::ReadNotifies(cFileParser& parser, sCAAnim& anim) {
  int read = 0;
  int depth = 0;
  sAnimNotify dropped{};
  sAnimNotify* notify = nullptr;  // the Notify block being read
  s32 frameRequest = 0;           // its FrameNum
  while (parser.GetToken(true)) {
    if (Is(parser, "{")) {
      ++depth;
    } else if (Is(parser, "}")) {
      --depth;
      // Depth 1 is the outer block, so a Notify block has just closed and later words must not
      // change its record.
      if (depth == 1) notify = nullptr;
      if (depth > 0) continue;
      // The count comes from the blocks met, dropped ones included: 18 blocks give 16.
      anim.notifyNum = read < ANIM_NOTIFY_MAX ? read : ANIM_NOTIFY_MAX;
      return;
    } else if (Is(parser, "NotifyNum")) {
      if (!parser.GetToken(true)) return;
    } else if (Is(parser, "Notify")) {
      // Blocks beyond the record's room are read into a scratch record and dropped.
      if (read >= ANIM_NOTIFY_MAX) {
        logWrite("***	Too many notifies, dropped: %s", anim.file);
        dropped = sAnimNotify{};
        notify = &dropped;
      } else {
        notify = &anim.notifies[read];
      }
      ++read;
    } else if (notify && Is(parser, "Name")) {
      if (!parser.GetToken(true)) return;
      CopyTextField(notify->name, parser.Token());
      notify->kind = GetNotifyKind(notify->name);
    } else if (notify && Is(parser, "FrameNum")) {
      s32 n = 0;
      if (!NextInt(parser, n)) return;
      if (n > ANIM_NOTIFY_FRAMES) logWrite("***	Notify frames beyond %d dropped: %s", ANIM_NOTIFY_FRAMES, anim.file);
      notify->frameNum = u32(n < 0 ? 0 : n > ANIM_NOTIFY_FRAMES ? ANIM_NOTIFY_FRAMES : n);
      // Kept uncapped for the Frame list: an announced 6 stores frameNum 4, yet all 6 numbers are
      // consumed.
      frameRequest = n < 0 ? 0 : n;
    } else if (notify && Is(parser, "Frame")) {
      // All the frames the block announced are consumed (while they are numbers); the first four are kept.
      for (s32 i = 0; i < frameRequest; ++i) {
        // A copy of the parser allows stepping back one token, so a brace or keyword ending a
        // short list still reaches the outer loop and the depth stays right.
        cFileParser mark = parser;
        if (!parser.GetToken(true)) return;
        if (!IsNumber(parser.Token())) {
          parser = mark;
          break;
        }
        if (i < ANIM_NOTIFY_FRAMES) notify->frames[i] = parser.GetTokenAsInt();
      }
    }
  }
}
