// Plays bone animations on eight channels: samples key frames (lerp for positions, slerp for rotations), mixes the
// channels per bone (replace, weighted blend or additive), cross-fades a channel with a smooth step, applies the bones'
// extra aiming rotations, writes every bone's local, world and skinning matrices, and reports the notifies whose frames
// were passed. Times are simulated milliseconds (cTimer).
#pragma once
#include <memory>
#include <vector>

#include "Graphics_Engine/AnimKey.h"
#include "Graphics_Engine/Object.h"
#include "kernel/FileParser.h"
#include "kernel/Matrix.h"
#include "kernel/Types.h"

class cAnimSkeleton;

constexpr int ANIM_CHANNEL_NUM = 8;
constexpr int ANIM_STATE_MAX = 600;

// Play types of SetAnim, BlendToAnim and SetChannelMode.
constexpr int ANIM_PLAY_ONCE = 0;
constexpr int ANIM_PLAY_LOOP = 1;
constexpr int ANIM_PLAY_ADDITIVE = 2;
constexpr int ANIM_PLAY_KEEP = 3;

struct sAnimChannel {
  sAnimKey* pose = nullptr;         // one key per bone: the channel's current pose
  sAnimKey* blendSource = nullptr;  // the snapshot a cross-fade starts from
  float weight = 0.0f;
  float speedFactor = 0.0f;
  float phase = -1.0f;  // -1: play by time
  u32 blendEnd = 0, start = 0;
  u32 elapsed = 0, prevElapsed = 0;
  int blendTarget = 0;
  int anim = 0;
  int stateId = 0;
  float position = 0.0f;  // in frames; grows without wrapping while looping
  u8 blending = 0, plain = 0, inUse = 0, loop = 0, additive = 0, keep = 0;
  u32 holdTime = 0;
  int loopCount = 0;
  int currentFrame = 0;
  int lastFrame = -1;
  u8* mask = nullptr;  // one byte per bone, 1 = the channel drives the bone
  // The keys the last update chose (lower, upper and the weight between them; a cross-fade's target frame and its
  // weight from blendSource), kept until the bones are sampled from them.
  int keyAnim = 0;
  u32 keyLower = 0, keyUpper = 0;
  float keyT = 0.0f;
  u8 keyAdditive = 0, keyFade = 0, keyPending = 0;
  // How the last update mixes the channel in.
  float mixWeight = 0.0f;
  u8 mixPlaying = 0, mixAdditive = 0;
};

struct sBonePose {
  cMatrix local, parent, spare, skinning, orientation;
};

struct sNotifyHit {
  int kind;
  int frame;
  sNotifyHit* next;  // the entry filled before this one
};

struct sAnimState {
  int stateId;
  char name[ANIM_NAME_SIZE];
};

// The model is any scene object that offers its bones as a cAnimSkeleton.
class cAnimController : public cController {
 public:
  cAnimController() = default;
  ~cAnimController() override;
  cAnimController(const cAnimController&) = delete;
  cAnimController& operator=(const cAnimController&) = delete;

  bool Init(cObject* object) override;
  bool Update(cObject* object) override;
  bool Done();

  void LoadAnimationLib(const char* file);
  void CopyAnimsTo(cAnimController* other) const;
  bool AddAnimState(int stateId, const char* name);
  bool SetAnim(int channel, int stateId, int playType);
  bool BlendToAnim(int channel, int stateId, int playType, u32 ms);
  bool BlendToAnimInPhase(int channel, int stateId, u32 ms);
  bool SetChannelMode(int channel, int playType, float weight);
  bool SetMoveSpeed(int channel, float speed);
  bool SetPhase(int channel, float phase);
  bool SetFrozen(bool flag);
  void SetLastUsedBone(int channel, const char* bone);
  // For a model nobody looks at: from now on only these bones and the bones they hang from are sampled, mixed and
  // written to the model, and without skinning matrices (they only serve drawing); the other bones keep their last
  // matrices. What reads the bones there (hit zones, a hand) needs no more. Init poses all bones for drawing again.
  void PoseForPlay(const std::vector<int>& bones);
  u32 GetPosedBoneNum() const;
  // Held, an update only advances the channels' time (their frames, ends and notifies, which the game reads); the
  // bones follow at PoseNow, which poses them as the last update would have, or at the next update not held.
  void HoldPose(bool hold);
  void PoseNow();
  bool IsPoseBehind() const { return poseBehind != 0; }
  int GetAnim(int channel) const;
  sNotifyHit* GetNotifies();
  void StopChannel(int channel);
  int FindFreeChannel() const;
  int FindAnim(int stateId) const;
  bool IsBlendDone(int channel) const;
  // Debug skeleton: posts each bone's segment as a debug line (rest and animated variants).
  void DebugDrawSkeleton();
  void DebugDrawSkeletonWorld();

  const sAnimChannel& GetChannel(int channel) const { return channels[channel]; }
  const sBonePose* GetPoses() const { return poses; }
  const sCAAnim* GetAnims() const { return anims; }
  u32 GetAnimNum() const { return animNum; }
  int GetAnimStateNum() const { return int(animStates.size()); }
  bool HasBones() const { return hasBones != 0; }

 private:
  sAnimChannel* Channel(int channel);
  void ApplyPlayType(sAnimChannel& c, int playType) const;
  void StartChannel(sAnimChannel& c, int stateId, u32 now) const;
  void TakeSnapshot(sAnimChannel& c);
  void BeginBlend(sAnimChannel& c, int target, u32 now, u32 ms, bool fade);
  void BindPose();
  void SampleChannel(sAnimChannel& c, u32 now);
  void CrossFade(sAnimChannel& c, u32 now);
  void SampleBones(sAnimChannel& c);
  void Mix();
  void Hierarchy(u32 now);
  void EndOfPlay();
  void FreeAnims();
  void FreeBuffers();
  void DebugSkeleton(bool world);
  u32 WalkFrom(int root, int* out, int* parents) const;
  bool Posed(u32 bone) const { return posed.empty() || posed[bone]; }

  // The bones reachable from the root, parents before children, each once; and each one's parent (-1: root).
  int* order = nullptr;
  int* parentOf = nullptr;
  u32 orderNum = 0;
  std::vector<u8> posed;  // one per bone, 1 = posed; empty: all
  u8 skinned = 1;
  // Read once from the model at Init: the bind pose this controller gave it, and each bone's children (-1 for a
  // child not found at linking) from childFirst[bone] to childFirst[bone + 1].
  std::vector<sAnimKey> restKeys;
  std::vector<cMatrix> inverseBinds;
  std::vector<int> childFirst, children;

  int unknown = -1;
  cFileParser parser;
  cAnimSkeleton* model = nullptr;
  sAnimChannel channels[ANIM_CHANNEL_NUM];
  sBonePose* poses = nullptr;
  // The animation list read by LoadAnimationLib; it is never changed once read, so the copies of a template's
  // controller share it (CopyAnimsTo) instead of each holding its own.
  std::shared_ptr<sCAAnim[]> animList;
  const sCAAnim* anims = nullptr;
  u32 animNum = 0;
  u32 boneNum = 0;
  int debugSegment = 0;
  u8 hasBones = 0;
  u8 frozen = 0;
  u8 poseHeld = 0, poseBehind = 0;
  u32 poseTime = 0;  // the time of the update the bones lag
  sNotifyHit notifyHits[ANIM_NOTIFY_MAX] = {};
  std::vector<sAnimState> animStates;  // names LoadAnimationLib knows, at most ANIM_STATE_MAX
};
