/*
 * Plays skeletal animations on several channels and turns them into bone matrices for a model.
 * Init sizes everything to the skeleton, AddAnimState registers names, and LoadAnimationLib
 * matches its entries against them, so they are called in that order. Each Update moves the
 * channels' time and chooses their keys, SampleBones turns the keys into channel poses, Mix joins
 * these into one local pose, and Hierarchy carries it from the root to the leaves. With the pose
 * held, Update stops after choosing the keys and PoseNow does the rest on request. GetNotifies
 * reports the marked frames passed since it last looked.
 */
#include "Graphics_Engine/AnimController.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/AnimSkeleton.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Timer.h"

namespace {

// The handedness flip between the model files and the renderer: identity with [2][2] = -1.
cMatrix ZFlip() {
  // Element 10 of the flat array is row 2, column 2.
  cMatrix z;
  z.Ident();
  z.m[10] = -1.0f;
  return z;
}

cMatrix KeyMatrix(const cQuaternion& rot, const cVector& trans) {
  cMatrix m = rot.ToMatrix();
  m.SetTranslate(trans);
  return m;
}

cVector Lerp(const cVector& a, const cVector& b, float t) { return a * (1.0f - t) + b * t; }

// The local pair of `out` becomes the interpolation from a to b at t. The parent pair is left as it is: Hierarchy
// gives every bone its parent's world matrix, so a mixed parent pair would never be read.
void Interpolate(sAnimKey& out, const sAnimKey& a, const sAnimKey& b, float t) {
  out.localTrans = Lerp(a.localTrans, b.localTrans, t);
  QuaternionSlerp(out.localRot, a.localRot, b.localRot, t);
}

bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A blend at weight 1 ends on the key itself: the slerp's weights come out as exactly 0 and 1, so it yields the key,
// turned to the hemisphere of `rot` (the same rotation; an additive channel after it sees the same sign), and the
// lerp yields the key's translation. Without the sines. False where the inputs are not finite: the slerp decides.
bool ReplaceBy(cQuaternion& rot, cVector& trans, const sAnimKey& k) {
  // The dot product is negative when the two quaternions lie in opposite hemispheres, and negating
  // the key then gives the same rotation with the matching sign.
  const float c = QuaternionDot(rot, k.localRot);
  if (!std::isfinite(c) || !Finite(trans) || !Finite(k.localTrans)) return false;
  rot = c < 0.0f ? -k.localRot : k.localRot;
  trans = k.localTrans;
  return true;
}

// The position's whole frames, kept inside int for any float the clock or a speed factor can produce.
int WholeFrames(float position) {
  // The negated test also catches NaN, which fails every comparison. 2147483520 is the largest
  // float below 2^31, so the cast cannot overflow.
  if (!(position >= 0.0f)) return 0;
  return position >= 2147483520.0f ? 2147483520 : static_cast<int>(position);
}

// A segment of the debug skeleton, as EV_SESSION_DEBUG_LINE carries it.
struct sDebugSegment {
  cVector from, to;
};
constexpr int DEBUG_SEGMENT_MAX = 256;
// The events are given addresses of these entries, so the segments live outside the function and
// each has a slot of its own.
sDebugSegment DebugSegments[DEBUG_SEGMENT_MAX];

}  // namespace

cAnimController::~cAnimController() {
  FreeBuffers();
  FreeAnims();
}

// Refuses a controller without bones as well as a bad number, because the channel's arrays exist
// only after a successful Init.
sAnimChannel* cAnimController::Channel(int channel) {
  if (!hasBones || channel < 0 || channel >= ANIM_CHANNEL_NUM) return nullptr;
  return &channels[channel];
}

// Depth-first walk that lists a parent before its children, which BindPose and Hierarchy depend
// on. Bones already seen or out of range are skipped, so a damaged skeleton cannot loop and `out`
// never needs more than boneNum places. If 0 has children 1 and 2, and 1 has child 3, the order is
// 0, 1, 3, 2.
u32 cAnimController::WalkFrom(int root, int* out, int* parents) const {
  std::vector<u8> seen(boneNum, 0);
  std::vector<std::pair<int, int>> stack;  // bone, parent
  stack.emplace_back(root, -1);
  u32 n = 0;
  while (!stack.empty()) {
    const auto [bone, parent] = stack.back();
    stack.pop_back();
    if (bone < 0 || u32(bone) >= boneNum || seen[bone]) continue;
    seen[bone] = 1;
    out[n] = bone;
    if (parents) parents[n] = parent;
    ++n;
    // Children are pushed last to first, so the first child is taken off the stack first.
    for (u32 k = model->GetSkeletonChildNum(bone); k-- > 0;) stack.emplace_back(model->GetSkeletonChild(bone, k), bone);
  }
  return n;
}

// Returns true even when the object has no usable skeleton; hasBones is then 0 and the other calls
// refuse or do nothing. Registered states are dropped either way.
bool cAnimController::Init(cObject* object) {
  FreeBuffers();
  cAnimSkeleton* m = dynamic_cast<cAnimSkeleton*>(object);
  model = m;
  boneNum = m ? m->GetSkeletonBoneNum() : 0;
  animStates.clear();
  if (!m || boneNum == 0 || m->GetSkeletonRoot() < 0 || u32(m->GetSkeletonRoot()) >= boneNum) {
    const char* name = m ? m->GetSkeletonName() : object ? object->GetName() : nullptr;
    logWrite("***\tBone not found!\t%s", name ? name : "");
    hasBones = 0;
    return true;
  }
  hasBones = 1;
  order = new int[boneNum];
  parentOf = new int[boneNum];
  orderNum = WalkFrom(m->GetSkeletonRoot(), order, parentOf);
  // This must follow the walk, whose order it uses, and precede the loop below, which reads back
  // the bind poses it stores in the model.
  BindPose();
  restKeys.resize(boneNum);
  inverseBinds.resize(boneNum);
  // The child lists are packed into one array, bone b owning the entries from childFirst[b] up to
  // childFirst[b + 1]. Bones with 2, 0 and 1 children give 0, 2, 2, 3. The extra last entry closes
  // the final bone's range.
  childFirst.assign(boneNum + 1, 0);
  children.clear();
  for (u32 b = 0; b < boneNum; ++b) {
    const sAnimBindPose bind = m->GetBoneBindPose(b);
    restKeys[b] = bind.rest;
    inverseBinds[b] = bind.inverseBind;
    childFirst[b] = int(children.size());
    for (u32 k = 0; k < m->GetSkeletonChildNum(b); ++k) children.push_back(m->GetSkeletonChild(b, k));
  }
  childFirst[boneNum] = int(children.size());
  poses = new sBonePose[boneNum];
  for (u32 b = 0; b < boneNum; ++b) {
    sBonePose& p = poses[b];
    p.local.Ident();
    p.parent.Ident();
    p.spare.Ident();
    p.skinning.Ident();
    p.orientation.Ident();
  }
  for (sAnimChannel& c : channels) {
    c = sAnimChannel{};
    c.pose = new sAnimKey[boneNum];
    c.blendSource = new sAnimKey[boneNum];
    c.mask = new u8[boneNum];
    // A mask value of 1 means that the channel drives the bone; SetLastUsedBone clears entries.
    std::memset(c.mask, 1, boneNum);
  }
  return true;
}

// Rest matrices from the bones' own (model-space) matrices: parent-relative rest, inverse bind, rest pairs.
void cAnimController::BindPose() {
  const cMatrix z = ZFlip();
  std::vector<cMatrix> parentRest(boneNum);
  std::vector<sAnimKey> parentPair(boneNum);
  for (u32 i = 0; i < orderNum; ++i) {
    const int bone = order[i];
    if (parentOf[i] < 0) parentRest[bone].Ident();
    const cMatrix& own = model->GetBoneOwnMatrix(bone);
    sAnimBindPose bind;
    bind.parentRelRest = own;
    // The bone's matrix times its parent's inverse leaves the part relative to the parent. Without
    // rotation, a bone at x = 13 under a parent at x = 10 rests at 3.
    bind.parentRelRest.Concat(parentRest[bone].Invert());
    cMatrix ownZ = own;
    // The flip is included because Hierarchy starts the root from it. A bone at rest then gets the
    // world matrix inverted here, and its skinning matrix comes out as identity.
    ownZ.Concat(z);
    bind.inverseBind = ownZ.Invert();
    bind.rest.localRot.ToQuaternion(bind.parentRelRest);
    bind.rest.localTrans = bind.parentRelRest.GetTranslate();
    bind.rest.parentRot = parentPair[bone].parentRot;
    bind.rest.parentTrans = parentPair[bone].parentTrans;
    model->SetBoneBindPose(bone, bind);
    for (u32 k = 0; k < model->GetSkeletonChildNum(bone); ++k) {
      const int child = model->GetSkeletonChild(bone, k);
      if (child < 0 || u32(child) >= boneNum) continue;
      // Parents come first in the order, so each bone leaves its matrix for its children before
      // they are reached.
      parentRest[child] = own;
      parentPair[child].parentRot.ToQuaternion(own);
      parentPair[child].parentTrans = own.GetTranslate();
    }
  }
}

// Pointers are nulled after deletion, so repeated calls from Init, Done and the destructor are
// harmless. It also undoes PoseForPlay, which therefore has to be called after Init.
void cAnimController::FreeBuffers() {
  delete[] poses;
  poses = nullptr;
  for (sAnimChannel& c : channels) {
    delete[] c.pose;
    delete[] c.blendSource;
    delete[] c.mask;
    c.pose = c.blendSource = nullptr;
    c.mask = nullptr;
  }
  delete[] order;
  delete[] parentOf;
  order = parentOf = nullptr;
  orderNum = 0;
  posed.clear();
  skinned = 1;
  poseBehind = 0;
}

void cAnimController::FreeAnims() {
  // This gives up only this controller's share of the table; controllers that received it through
  // CopyAnimsTo keep it alive.
  animList.reset();
  anims = nullptr;
  animNum = 0;
}

bool cAnimController::Done() {
  if (!hasBones) return false;
  FreeBuffers();
  FreeAnims();
  hasBones = 0;
  return true;
}

bool cAnimController::AddAnimState(int stateId, const char* name) {
  if (!hasBones) return false;
  if (animStates.size() >= size_t(ANIM_STATE_MAX)) {
    logWrite("*** %d anim state not enough. Can't set the '%s' anim.", ANIM_STATE_MAX, name ? name : "");
    return false;
  }
  sAnimState& s = animStates.emplace_back();
  s.stateId = stateId;
  CopyTextField(s.name, name);
  return true;
}

// The table is shared, not duplicated. The receiver may have another skeleton, so Update compares
// bone counts before it indexes any keys.
void cAnimController::CopyAnimsTo(cAnimController* other) const {
  if (!other || other == this) return;
  other->animList = animList;
  other->anims = anims;
  other->animNum = animNum;
}

// Reads a count followed by that many Anim blocks of key and value pairs. State names are resolved
// while reading, so a state registered later is not matched.
void cAnimController::LoadAnimationLib(const char* file) {
  if (!hasBones || !file) return;
  parser.Init(2048);
  if (!parser.ParseFile(file)) {
    logWrite("***\tLIB file not found! %s", file);
    parser.Done();
    return;
  }
  if (!parser.GetToken(true) || std::strcmp(parser.Token(), "AnimationLib") != 0) {
    logWrite("***\tWrong LIB file format!");
    parser.Done();
    return;
  }
  auto is = [this](const char* w) { return std::strcmp(parser.Token(), w) == 0; };
  bool countSeen = false;
  u32 index = 0;
  while (parser.GetToken(true)) {
    if (is("}")) break;
    if (is("AnimNum")) {
      if (!parser.GetToken(true)) break;
      const s32 n = parser.GetTokenAsInt();
      // Only the first valid count is taken, since another would throw away the entries already
      // read.
      if (countSeen || n <= 0 || n > ANIM_SET_MAX) {
        logWrite("***\tAnimNum refused: %d %s", n, file);
        continue;
      }
      countSeen = true;
      FreeAnims();
      animList.reset(new sCAAnim[n]());
      anims = animList.get();
      animNum = u32(n);
      // The loader is told the model, bone count and table size before the first LoadAnim call.
      cAnimManager::SetPrimitive(model);
      cAnimManager::SetBoneNum(boneNum);
      cAnimManager::SetAnimNum(animNum);
      continue;
    }
    if (!is("Anim")) continue;
    // A block beyond the announced number would be written past the table, so loading stops; the
    // entries read before it remain.
    if (index >= animNum) {
      parser.Done();
      logWrite("***\tAnimNum error!");
      return;
    }
    sCAAnim& a = animList[index];
    bool fileRefused = false;
    while (parser.GetToken(true)) {
      if (is("{")) continue;
      if (is("}")) break;
      const bool name = is("Name"), fileKey = is("File"), speed = is("Speed"), len = is("Len");
      // The value is fetched for unknown keys too, which keeps keys and values from changing
      // places.
      if (!parser.GetToken(true)) break;  // every key has a value
      const char* value = parser.Token();
      if (name) {
        // The search stops at a state named "END". A value too long for a name field is not
        // matched by its first characters.
        for (size_t i = 0; i < animStates.size() && std::strcmp(animStates[i].name, "END") != 0; ++i)
          if (std::strncmp(animStates[i].name, value, ANIM_NAME_SIZE - 1) == 0 && std::strlen(value) < ANIM_NAME_SIZE) {
            a.stateId = animStates[i].stateId;
            break;
          }
      } else if (fileKey) {
        fileRefused = !CopyTextField(a.file, value);
        if (fileRefused) logWrite("***\tANM file not found! %s", value);
      } else if (speed || len) {
        const float f = parser.GetTokenAsFloat();
        if (!std::isfinite(f)) {
          logWrite("***\tValue not finite: %s", value);
        } else {
          (speed ? a.speed : a.len) = f;
        }
      }
    }
    if (!fileRefused && cAnimManager::LoadAnim(a.file, int(index), &a) && a.boneNum != boneNum) {
      // The key table was read for a model with another skeleton: reading it with this one would run past it.
      logWrite("***\tAnimation read for %u bones, model has %u: %s", a.boneNum, boneNum, a.file);
      a.keys = nullptr;
      a.frameNum = 0;
      a.notifyNum = 0;
    }
    // The slot is used up even when the file failed, so an entry's place follows its position in
    // the library.
    ++index;
  }
  parser.Done();
}

// The first entry with the state wins; -1 means that there is none.
int cAnimController::FindAnim(int stateId) const {
  for (u32 i = 0; i < animNum; ++i)
    if (anims[i].stateId == stateId) return int(i);
  return -1;
}

// Additive is a flag beside loop and keep: it leaves both alone, and the other types do not clear
// it. Setting loop and then additive gives a looping additive channel; StopChannel clears the
// flag.
void cAnimController::ApplyPlayType(sAnimChannel& c, int playType) const {
  switch (playType) {
    case ANIM_PLAY_ONCE:
      c.loop = 0;
      c.keep = 0;
      break;
    case ANIM_PLAY_LOOP:
      c.loop = 1;
      c.keep = 0;
      break;
    case ANIM_PLAY_ADDITIVE:
      c.additive = 1;
      break;
    case ANIM_PLAY_KEEP:
      c.loop = 0;
      c.keep = 1;
      break;
    default:
      break;
  }
}

// What every start shares: the channel runs by time from frame 0.
void cAnimController::StartChannel(sAnimChannel& c, int stateId, u32 now) const {
  c.stateId = stateId;
  c.inUse = 1;
  c.start = now;
  c.elapsed = c.prevElapsed = 0;
  c.position = 0.0f;
  // One below the first frame, so that GetNotifies also reports a mark on frame 0.
  c.lastFrame = -1;
  c.currentFrame = 0;
  // Both values here mean "not set": factor 0 plays at the animation's own rate, and phase -1 lets
  // time drive the position.
  c.speedFactor = 0.0f;
  c.phase = -1.0f;
}

// Switches without a fade and drops one that is running. Nothing changes when the state has no
// animation.
bool cAnimController::SetAnim(int channel, int stateId, int playType) {
  sAnimChannel* c = Channel(channel);
  if (!c) return false;
  const int target = FindAnim(stateId);
  if (target < 0) return false;
  StartChannel(*c, stateId, cTimer::GetTime());
  c->plain = 1;
  c->blending = 0;
  c->anim = target;
  ApplyPlayType(*c, playType);
  return true;
}

// The pose a cross-fade starts from: the key frame the channel stands on, or its last mixed pose.
void cAnimController::TakeSnapshot(sAnimChannel& c) {
  // A plain channel gives its current whole frame straight from the key table. During a fade there
  // is no such frame, so the sampled pose is copied, after any keys still waiting have been
  // applied.
  const sCAAnim& a = anims[c.anim];
  if (c.plain && a.frameNum > 0 && a.keys && a.boneNum == boneNum) {
    const u32 frame = u32(WholeFrames(c.position)) % a.frameNum;
    std::memcpy(c.blendSource, a.keys + frame * boneNum, sizeof(sAnimKey) * boneNum);
  } else {
    SampleBones(c);  // under a held pose: the channel's pose of its last update
    std::memcpy(c.blendSource, c.pose, sizeof(sAnimKey) * boneNum);
  }
}

// Starts a cross-fade from the channel's pose to the target, or switches at once when there is nothing to fade from; a
// fade toward an animation without frames ends at once.
void cAnimController::BeginBlend(sAnimChannel& c, int target, u32 now, u32 ms, bool fade) {
  // anim keeps naming the old animation until CrossFade finishes. The snapshot has to be taken
  // before any of the channel's fields change, since it reads them.
  if (fade && anims[target].frameNum > 0 && u32(c.anim) < animNum) {
    TakeSnapshot(c);
    c.blendEnd = now + ms;
    c.blendTarget = target;
    c.blending = 1;
    c.plain = 0;
  } else {
    c.blending = 0;
    c.anim = target;
    c.plain = 1;
  }
}

bool cAnimController::BlendToAnim(int channel, int stateId, int playType, u32 ms) {
  if (ms == 0) return SetAnim(channel, stateId, playType);
  sAnimChannel* c = Channel(channel);
  if (!c) return false;
  const int target = FindAnim(stateId);
  if (target < 0) return false;
  const u32 now = cTimer::GetTime();
  // This comes before StartChannel, which resets the position that the snapshot needs.
  // StartChannel then sets start to the same `now`, so the fade lasts exactly ms.
  BeginBlend(*c, target, now, ms, c->inUse || c->keep);
  ApplyPlayType(*c, playType);
  StartChannel(*c, stateId, now);
  return true;
}

// Fades to another animation at the matching point of its cycle instead of frame 0, leaving the
// play type and speed factor as they are. A channel with nothing to match is started normally,
// with its play type rebuilt from its flags.
bool cAnimController::BlendToAnimInPhase(int channel, int stateId, u32 ms) {
  sAnimChannel* c = Channel(channel);
  if (!c) return false;
  const int target = FindAnim(stateId);
  if (target < 0) return false;
  if (!c->inUse && !c->keep) {
    const int type = c->loop ? ANIM_PLAY_LOOP : c->additive ? ANIM_PLAY_ADDITIVE : ANIM_PLAY_ONCE;
    return BlendToAnim(channel, stateId, type, ms);
  }
  const u32 now = cTimer::GetTime();
  const u32 from = u32(c->anim) < animNum ? anims[c->anim].frameNum : 0;
  const u32 to = anims[target].frameNum;
  float position = 0.0f;
  // The whole frame is scaled to the new length: frame 5 of 20 becomes frame 10 of 40.
  if (from > 0) position = std::floor(float(u32(WholeFrames(c->position)) % from) / float(from) * float(to));
  BeginBlend(*c, target, now, ms, true);
  c->stateId = stateId;
  c->start = now;
  c->inUse = 1;
  // With elapsed at 0 and start at now, the next Advance adds only the time from here on to the
  // position set below.
  c->elapsed = c->prevElapsed = 0;
  c->position = position;
  return true;
}

bool cAnimController::SetChannelMode(int channel, int playType, float weight) {
  sAnimChannel* c = Channel(channel);
  if (!c) return false;
  ApplyPlayType(*c, playType);
  c->weight = weight;
  return true;
}

bool cAnimController::SetMoveSpeed(int channel, float speed) {
  sAnimChannel* c = Channel(channel);
  if (!c || !c->inUse || u32(c->anim) >= animNum) return false;
  const float moveSpeed = anims[c->anim].moveSpeed;
  // Scales playback to the distance covered: a speed of 3 with an animation made for 2 plays 1.5
  // times as fast. An animation without a move speed plays at its own rate.
  c->speedFactor = moveSpeed != 0.0f ? speed / moveSpeed : 1.0f;
  return true;
}

// Places the animation by fraction instead of time: 0.5 in 21 frames puts the position at 10.
// Setting -1 gives control back to the clock.
bool cAnimController::SetPhase(int channel, float phase) {
  sAnimChannel* c = Channel(channel);
  if (!c) return false;
  c->phase = phase;
  return true;
}

bool cAnimController::SetFrozen(bool flag) {
  if (!hasBones) return false;
  frozen = flag ? 1 : 0;
  if (frozen) {
    // A pose still held back is completed before the freeze, because Update returns early from now
    // on. Hierarchy then hands the pose to the model once more with the current time.
    PoseNow();
    Hierarchy(cTimer::GetTime());
  }
  return true;
}

void cAnimController::SetLastUsedBone(int channel, const char* bone) {
  if (!model || !bone || !hasBones || channel < 0 || channel >= ANIM_CHANNEL_NUM) return;
  const int first = model->FindSkeletonBone(bone);
  if (first < 0 || u32(first) >= boneNum) {
    logWrite("!!!\tSetLastUsedBone: %s bone not found!", bone);
    return;
  }
  // The bone and everything below it are taken out of the channel, leaving them to the other
  // channels or the rest pose. The mask stays until the next Init.
  std::vector<int> subtree(boneNum);
  const u32 n = WalkFrom(first, subtree.data(), nullptr);
  for (u32 i = 0; i < n; ++i) channels[channel].mask[subtree[i]] = 0;
}

// Limits posing to the given bones and all their ancestors, as a world matrix needs every parent
// above it. Skinning matrices are no longer computed.
void cAnimController::PoseForPlay(const std::vector<int>& bones) {
  if (!hasBones) return;
  skinned = 0;
  std::vector<int> up(boneNum, -1);
  for (u32 i = 0; i < orderNum; ++i) up[order[i]] = parentOf[i];
  posed.assign(boneNum, 0);
  for (const int bone : bones)
    for (int at = bone; at >= 0 && u32(at) < boneNum && !posed[at]; at = up[at]) posed[at] = 1;
}

u32 cAnimController::GetPosedBoneNum() const {
  u32 n = 0;
  for (u32 b = 0; b < boneNum; ++b) n += Posed(b) ? 1 : 0;
  return n;
}

int cAnimController::GetAnim(int channel) const {
  if (channel < 0 || channel >= ANIM_CHANNEL_NUM || !channels[channel].inUse) return -1;
  return channels[channel].stateId;
}

// keep is not touched, so a channel set to keep stays in the mix after it is stopped.
void cAnimController::StopChannel(int channel) {
  if (channel < 0 || channel >= ANIM_CHANNEL_NUM) return;
  channels[channel].inUse = 0;
  channels[channel].additive = 0;
  channels[channel].plain = 1;
}

int cAnimController::FindFreeChannel() const {
  for (int i = 0; i < ANIM_CHANNEL_NUM; ++i)
    if (!channels[i].inUse) return i;
  logWrite("***\tFree channel not found!");
  return -1;
}

bool cAnimController::IsBlendDone(int channel) const {
  return channel >= 0 && channel < ANIM_CHANNEL_NUM && channels[channel].plain;
}

bool cAnimController::Update(cObject*) {
  if (frozen || !hasBones) return false;
  const u32 now = cTimer::GetTime();
  for (sAnimChannel& c : channels) {
    // Keys chosen by the last update but never sampled are dropped; this update chooses new ones.
    c.keyPending = 0;
    if (!c.inUse) {
      if (!c.keep) continue;
      // For a held channel, start moves along with the clock so that no time passes for it. Held
      // at 5000 and updated at 5016, start gains 16 and elapsed stays the same.
      c.start += now - c.holdTime;
    }
    // The cast turns a negative number into a very large one, so a single comparison rejects both
    // kinds of bad index.
    if (u32(c.anim) >= animNum) continue;
    const sCAAnim& a = anims[c.anim];
    if (a.frameNum == 0 || !a.keys) {
      logWrite("***\tMAXFRAME == 0: %s", a.file);
      if (c.phase != -1.0f) logWrite("NINCS MEG A(Z) %s ANIM!", a.file);
      continue;
    }
    if (a.boneNum != boneNum) continue;  // another skeleton's table (a copied list): never indexed
    if (c.blending) {
      CrossFade(c, now);
    } else {
      SampleChannel(c, now);
    }
    if (!poseHeld) SampleBones(c);
  }
  // What the mix reads of the channels, as it stands at this update: the ends below and the game's next requests
  // change it before a held pose is made.
  for (sAnimChannel& c : channels) {
    c.mixPlaying = c.inUse || c.keep;
    c.mixAdditive = c.additive;
    c.mixWeight = c.weight;
  }
  poseTime = now;
  poseBehind = 1;
  if (!poseHeld) PoseNow();
  // The ends come after the mix values are stored, so a channel's last frame is still shown in
  // this update.
  EndOfPlay();
  return true;
}

// Releasing the hold makes no pose by itself; the next Update or PoseNow does.
void cAnimController::HoldPose(bool hold) { poseHeld = hold ? 1 : 0; }

void cAnimController::PoseNow() {
  // poseBehind allows one pose per update, so repeated calls cost nothing.
  if (!poseBehind || !hasBones) return;
  for (sAnimChannel& c : channels)
    if (c.mixPlaying) SampleBones(c);
  Mix();
  Hierarchy(poseTime);
  poseBehind = 0;
}

// Advances the position by time (rate in frames per second, elapsed in ms).
static void Advance(sAnimChannel& c, const sCAAnim& a, u32 now) {
  c.prevElapsed = c.elapsed;
  c.elapsed = now - c.start;
  const float rate = c.speedFactor != 0.0f ? float(a.fps) * c.speedFactor : float(a.fps);
  // Only the time since the last call is added, so a new speed affects what follows and not what
  // has already played. At 30 frames per second, 16 ms add 0.48 of a frame.
  const s32 step = s32(c.elapsed - c.prevElapsed);
  c.position += rate * float(step) * 0.001f;
  if (!(c.position >= 0.0f)) c.position = 0.0f;
}

// The channel's time and the keys it stands between; its bones are sampled by SampleBones.
void cAnimController::SampleChannel(sAnimChannel& c, u32 now) {
  // In 10 frames, a looping position of 12.25 gives loop 1, keys 2 and 3, and a blend of 0.25.
  // Between frames 9 and 0 a loop blends back to its start, while a channel that does not loop is
  // pinned to frame 9.
  const sCAAnim& a = anims[c.anim];
  const u32 frames = a.frameNum;
  u32 lower, upper;
  if (c.phase == -1.0f) {
    Advance(c, a, now);
    const int whole = WholeFrames(c.position);
    c.loopCount = int(u32(whole) / frames);
    lower = u32(whole) % frames;
    upper = (u32(whole) + 1) % frames;
    // A step that jumps past the end wraps `lower` back to the start; it has reached the end all the same.
    if (!c.loop && (upper < lower || u32(whole) >= frames - 1)) {
      c.holdTime = now;
      c.position = float(frames - 1);
      lower = upper = frames - 1;
    }
    c.currentFrame = int(upper);
  } else {
    // currentFrame is not changed here, so moving the phase triggers no notifies.
    c.position = float(frames - 1) * c.phase;
    const int whole = WholeFrames(c.position);
    lower = u32(whole) % frames;
    upper = (u32(whole) + 1) % frames;
  }
  c.keyAnim = c.anim;
  c.keyLower = lower;
  c.keyUpper = upper;
  c.keyT = c.position - std::floor(c.position);
  // Additive differences are taken only while time drives the channel; under a set phase the full
  // keys are used.
  c.keyAdditive = c.additive && c.phase == -1.0f;
  c.keyFade = 0;
  c.keyPending = 1;
}

// Writes the channel's pose from the keys its last update chose: once for each update, however often it is asked.
void cAnimController::SampleBones(sAnimChannel& c) {
  if (!c.keyPending) return;
  c.keyPending = 0;
  const sCAAnim& a = anims[c.keyAnim];
  if (c.keyFade) {
    const sAnimKey* key = a.keys + c.keyLower * boneNum;
    for (u32 b = 0; b < boneNum; ++b) {
      if (c.mask[b] != 1 || !Posed(b)) continue;
      // The key is copied whole for the fields that Interpolate leaves alone, and then the local
      // pair is overwritten.
      c.pose[b] = key[b];
      Interpolate(c.pose[b], c.blendSource[b], key[b], c.keyT);
    }
    return;
  }
  const sAnimKey* lo = a.keys + c.keyLower * boneNum;
  const sAnimKey* up = a.keys + c.keyUpper * boneNum;
  for (u32 b = 0; b < boneNum; ++b) {
    if (c.mask[b] != 1 || !Posed(b)) continue;
    sAnimKey& k = c.pose[b];
    k = up[b];
    Interpolate(k, lo[b], up[b], c.keyT);
    if (c.keyAdditive) {
      // Subtracting the bone's key in frame 0 leaves only the movement, which Mix adds to the pose
      // below.
      const sAnimKey& base = a.keys[b];
      k.localRot -= base.localRot;
      k.localTrans -= base.localTrans;
    }
  }
}

void cAnimController::CrossFade(sAnimChannel& c, u32 now) {
  const float span = float(c.blendEnd - c.start);
  // A fade of 0 ms has no span; the value 2 makes it count as finished.
  const float f = span > 0.0f ? float(now - c.start) / span : 2.0f;
  const int target = u32(c.blendTarget) < animNum ? c.blendTarget : c.anim;
  const sCAAnim& a = anims[target];
  if (f > 1.0f || a.frameNum == 0 || !a.keys || a.boneNum != boneNum) {
    // No keys are chosen in the update that ends the fade, so the channel shows its last faded
    // pose once more and plays normally from the next update.
    c.plain = 1;
    c.blending = 0;
    c.anim = c.blendTarget;
    return;
  }
  // Eases the fade in and out: a quarter of the way through, the weight is 0.15625, and halfway it
  // is 0.5.
  const float s = 3.0f * f * f - 2.0f * f * f * f;
  const u32 frames = a.frameNum;
  if (c.phase == -1.0f) {
    Advance(c, a, now);
  } else {
    c.position = float(frames - 1) * c.phase;
  }
  const int whole = WholeFrames(c.position);
  u32 frame = u32(whole) % frames;
  // The remainder is smaller than the whole number only when the position ran past the end;
  // without looping it stays on the last frame.
  if (!c.loop && frame < u32(whole)) {
    c.position = float(frames - 1);
    frame = frames - 1;
  }
  c.currentFrame = int(frame);
  c.keyAnim = target;
  c.keyLower = c.keyUpper = frame;
  c.keyT = s;
  c.keyAdditive = 0;
  c.keyFade = 1;
  c.keyPending = 1;
}

// Only the local pair is mixed: Hierarchy replaces every bone's parent matrix by its parent's world matrix before
// reading it (the root's by the handedness flip).
void cAnimController::Mix() {
  int playing[ANIM_CHANNEL_NUM];
  int playingNum = 0;
  for (int ch = 0; ch < ANIM_CHANNEL_NUM; ++ch)
    if (channels[ch].mixPlaying) playing[playingNum++] = ch;
  for (u32 b = 0; b < boneNum; ++b) {
    if (!Posed(b)) continue;
    // Every bone starts from its rest pose, so one that no channel drives still gets a valid
    // matrix. Channel 0 replaces that pose, and higher channels build on it in order of their
    // numbers.
    cQuaternion rot = restKeys[b].localRot;
    cVector trans = restKeys[b].localTrans;
    for (int i = 0; i < playingNum; ++i) {
      const int ch = playing[i];
      const sAnimChannel& c = channels[ch];
      if (c.mask[b] != 1 || !c.pose[b].valid) continue;
      const sAnimKey& k = c.pose[b];
      if (ch == 0) {
        rot = k.localRot;
        trans = k.localTrans;
      } else if (c.mixAdditive) {
        rot += k.localRot;
        rot.Normalize();
        trans += k.localTrans;
      } else if (c.mixWeight == 0.0f) {
        continue;  // a blend at weight 0 keeps what it blends into
      } else if (c.mixWeight != 1.0f || !ReplaceBy(rot, trans, k)) {
        // At weight 0.25, a translation going from 0 to 8 ends at 2.
        QuaternionSlerp(rot, rot, k.localRot, c.mixWeight);
        trans = Lerp(trans, k.localTrans, c.mixWeight);
      }
    }
    poses[b].local = KeyMatrix(rot, trans);
  }
}

void cAnimController::Hierarchy(u32 now) {
  for (u32 i = 0; i < orderNum; ++i) {
    const int bone = order[i];
    if (!Posed(u32(bone))) continue;
    sBonePose& p = poses[bone];
    if (parentOf[i] < 0) p.parent = ZFlip();
    const cVector angles = model->GetBoneExtraAngles(bone);
    if (angles.x != 0.0f || angles.y != 0.0f || angles.z != 0.0f) {
      // The rows of the inverse are the outer axes seen from the parent's space, so the extra
      // angles turn the bone about those axes. The translation is set aside meanwhile, so the bone
      // turns in place.
      const cMatrix inv = p.parent.Invert();
      cMatrix r;
      r.Ident();
      for (int axis = 0; axis < 3; ++axis)
        if (angles[axis] != 0.0f) r.RotateByAxis(inv.Row(axis), angles[axis]);
      const cVector trans = p.local.GetTranslate();
      p.local.SetTranslate(cVector(0.0f, 0.0f, 0.0f));
      p.local.Concat(r);
      p.local.SetTranslate(trans);
    }
    cMatrix world = p.local;
    sAnimBoneResult result{};
    if (model->IsBoneFreeOrientation(bone)) {
      // A free bone takes its rotation from the stored orientation instead of the parent, while
      // its translation is still turned by the parent.
      world.Concat(p.orientation);
      cVector t = p.local.GetTranslate();
      t.Rotate(p.parent);
      world.SetTranslate(t);
      result.poseLocal = &p.local;
      result.poseOrientation = &p.orientation;
    } else {
      world.Concat(p.parent);
      // Remembering the parent's matrix here lets a bone that is set free later go on from the
      // last orientation it had.
      p.orientation = p.parent;
    }
    if (skinned) {
      p.skinning = inverseBinds[bone];
      p.skinning.Concat(world);
    }
    result.local = &p.local;
    // This points to a local variable, so the model has to take what it needs before the call
    // returns.
    result.world = &world;
    result.skinning = &p.skinning;
    result.time = now;
    model->SetBoneAnimated(bone, result);
    for (int k = childFirst[bone]; k < childFirst[bone + 1]; ++k) {
      const int child = children[k];
      if (child >= 0 && u32(child) < boneNum) poses[child].parent = world;
    }
  }
}

// Ends channels that do not loop once they reach the last frame: with 10 frames, position 9, where
// SampleChannel pins them. currentFrame is moved there so that marks on the last frame are still
// reported.
void cAnimController::EndOfPlay() {
  for (sAnimChannel& c : channels) {
    if (!c.inUse || c.loop) continue;
    const int index = c.blending ? c.blendTarget : c.anim;
    if (u32(index) >= animNum || anims[index].frameNum == 0) continue;
    const u32 last = anims[index].frameNum - 1;
    if (c.position >= float(last)) {
      c.inUse = 0;
      c.currentFrame = int(last);
    }
  }
}

// The hits are chained through a fixed array, newest first, and the next call overwrites them.
// Null means that there were none.
sNotifyHit* cAnimController::GetNotifies() {
  for (sNotifyHit& h : notifyHits) h.next = nullptr;
  int filled = 0;
  sNotifyHit* newest = nullptr;
  for (sAnimChannel& c : channels) {
    if (c.currentFrame == c.lastFrame) continue;
    const int index = c.blending ? c.blendTarget : c.anim;
    if (index < 0 || u32(index) >= animNum) {
      logWrite("dwFrom too big: 0x%x 0x%x", u32(index), animNum);
      return nullptr;
    }
    const sCAAnim& a = anims[index];
    const int notifyNum = a.notifies ? (a.notifyNum < ANIM_NOTIFY_MAX ? a.notifyNum : ANIM_NOTIFY_MAX) : 0;
    for (int n = 0; n < notifyNum; ++n) {
      const sAnimNotify& notify = a.notifies[n];
      // Both counts come from animation data and are held to the array sizes before indexing.
      const u32 frameNum = notify.frameNum < ANIM_NOTIFY_FRAMES ? notify.frameNum : ANIM_NOTIFY_FRAMES;
      for (u32 f = 0; f < frameNum; ++f) {
        const int frame = notify.frames[f];
        // The window leaves out the last reported frame and includes the current one: after 3,
        // standing on 6 reports marks on 4, 5 and 6.
        if (!(c.lastFrame < frame && frame <= c.currentFrame)) continue;
        if (filled == ANIM_NOTIFY_MAX) {
          logWrite("too much notify!");
          continue;
        }
        sNotifyHit& h = notifyHits[filled++];
        h.kind = notify.kind;
        h.frame = frame;
        h.next = newest;
        newest = &h;
      }
    }
    // Closes the window, so another call without an Update in between reports nothing for this
    // channel.
    c.lastFrame = c.currentFrame;
  }
  return newest;
}

void cAnimController::DebugSkeleton(bool world) {
  if (!hasBones) return;
  debugSegment = 0;
  for (u32 i = 0; i < orderNum && debugSegment < DEBUG_SEGMENT_MAX; ++i) {
    const int bone = order[i];
    // The world variant shows the animated pose placed by the skeleton's matrix, the other one the
    // bones' own matrices. Bones beyond the segment limit are not drawn.
    cMatrix end = world ? model->GetBoneWorldMatrix(bone) : model->GetBoneOwnMatrix(bone);
    if (world) end.Concat(model->GetSkeletonMatrix());
    cMatrix begin = model->GetBoneBindPose(bone).parentRelRest;
    begin.Concat(end);
    sDebugSegment& s = DebugSegments[debugSegment++];
    s.from = begin.GetTranslate();
    s.to = end.GetTranslate();
    cGameEngine::AddEvent(EV_SESSION_DEBUG_LINE, &s);
  }
}

void cAnimController::DebugDrawSkeleton() { DebugSkeleton(false); }
void cAnimController::DebugDrawSkeletonWorld() { DebugSkeleton(true); }
