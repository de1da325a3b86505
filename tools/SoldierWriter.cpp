#include "tools/SoldierWriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "kernel/Matrix.h"
#include "kernel/Vector.h"
#include "physics/BlockWriter.h"
#include "physics/PhObject.h"
#include "tools/WeaponWriter.h"
#include "world/SoldierAnimStates.h"

namespace soldier {
namespace {

constexpr float PI = 3.14159265f;
constexpr float FK_HALF_WIDTH = 0.6f, FK_HEIGHT = 1.8f;
// The skeleton below is laid out facing -z. The game takes a soldier model's forward to be +x: it draws both the
// third-person body and the first-person arms with the body's matrix turned about y, puts the first-person camera
// on the arms' head bone and shoots along the weapon bone mapped the same way. So both views' files are written
// turned about y by this much; arms left as laid out would look and hold the gun a quarter turn off the walk.
// The camera looks along the head bone's +z, so the layout's points and joint turns are also written a half turn
// about y (Front) while the bones keep their axes; without it the arms and the gun sat behind the eye and the
// third-person body faced away from its walk.
constexpr float VIEW_TURN_DEGREES = 90.0f;

struct sBoneDef {
  const char* name;
  int parent;
  float x, y, z;
  const char* zone;  // hit zone of the segment from the parent to this bone ("" none)
  bool sphere;
};

// The skeleton: the model's forward is -z, its right +x (the renderer's frame is left-handed, so the right hand and
// the gun in it show on the right of a view from behind, as the first-person arms hold it). "spinebone2" and its
// children belong to the aim and hands channels, "hands" and its children to the hands channel.
enum {
  HIPS, LEFT_THIGH, LEFT_CALF, RIGHT_THIGH, RIGHT_CALF, SPINE, SPINE2, HEAD, HANDS, LEFT_ARM, LEFT_FOREARM, RIGHT_ARM,
  RIGHT_FOREARM, RIGHT_WRIST, BONES
};
constexpr sBoneDef kBones[BONES] = {
    {"Soldier|Hips", -1, 0, 1.0f, 0, "", false},
    {"Soldier|LeftThigh", HIPS, -0.12f, 0.95f, 0, "", false},
    {"Soldier|LeftCalf", LEFT_THIGH, -0.12f, 0.5f, 0, "legs", false},
    {"Soldier|RightThigh", HIPS, 0.12f, 0.95f, 0, "", false},
    {"Soldier|RightCalf", RIGHT_THIGH, 0.12f, 0.5f, 0, "legs", false},
    {"Soldier|Spine", HIPS, 0, 1.1f, 0, "body", false},
    {"spinebone2", SPINE, 0, 1.35f, 0, "body", false},
    {"Soldier|head", SPINE2, 0, 1.6f, 0, "head", true},
    {"hands", SPINE2, 0, 1.45f, 0, "", false},
    {"Soldier|LeftArm", HANDS, -0.22f, 1.45f, 0, "", false},
    {"Soldier|LeftForearm", LEFT_ARM, -0.22f, 1.2f, -0.1f, "arms", false},
    {"Soldier|RightArm", HANDS, 0.22f, 1.45f, 0, "", false},
    {"Soldier|RightForearm", RIGHT_ARM, 0.22f, 1.2f, -0.1f, "arms", false},
    {"right_wrist", RIGHT_FOREARM, 0.15f, 1.2f, -0.4f, "arms", false},
};

// A box from a to b around the segment, skinned to one bone.
struct sLimb {
  int bone;
  cVector a, b;
  float r;
};

// A laid-out point or offset turned to face the bones' +z.
cVector Front(const cVector& v) { return cVector(-v.x, v.y, -v.z); }

cVector Pos(int bone) { return Front(cVector(kBones[bone].x, kBones[bone].y, kBones[bone].z)); }

// The turn of a view's files (see VIEW_TURN_DEGREES); both views turn alike.
cMatrix ViewTurn() {
  cMatrix t;
  t.Yrotate(VIEW_TURN_DEGREES);
  return t;
}

// A laid-out point or direction in the view's frame.
cVector Turned(cVector v) {
  v.Rotate_w0(ViewTurn());
  return v;
}

// A matrix of the model's space (a bone's rest, the root joint's pose) in the view's frame; the other joints' poses
// are relative to their parents and turn with them.
cMatrix Turned(cMatrix m) {
  m.Concat(ViewTurn());
  return m;
}

std::string F(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", std::fabs(v) < 5e-5f ? 0.0f : v);
  return buf;
}

std::string V(const cVector& v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }

std::string MatrixText(const cMatrix& m) {
  std::string t;
  for (int i = 0; i < 16; ++i) t += (i ? " " : "") + F(m.m[i]);
  return t;
}

void Corners(const sLimb& l, cVector out[8]) {
  cVector d = l.b - l.a;
  const cVector axis = std::fabs(d.y) > std::fabs(d.x) + std::fabs(d.z) ? cVector(1, 0, 0) : cVector(0, 1, 0);
  cVector u = ~(d % axis), v = ~(d % u);
  u *= l.r;
  v *= l.r;
  const cVector ends[2] = {l.a, l.b};
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < 4; ++k) out[e * 4 + k] = ends[e] + u * (k & 1 ? 1.0f : -1.0f) + v * (k & 2 ? 1.0f : -1.0f);
}

// ---- animation ----

// The joints each kind of state moves.
const std::vector<int> kBodyJoints = {HIPS, LEFT_THIGH, LEFT_CALF, RIGHT_THIGH, RIGHT_CALF, SPINE};
const std::vector<int> kAimJoints = {SPINE2};
const std::vector<int> kHandJoints = {HANDS, LEFT_ARM, LEFT_FOREARM, RIGHT_ARM, RIGHT_FOREARM, RIGHT_WRIST};

struct sJointPose {
  float rx = 0, ry = 0, rz = 0;  // degrees
  cVector offset{0, 0, 0};
};

struct sClip {
  int frames = 4;
  float len = 0;
  std::vector<int> joints;
  std::vector<std::pair<std::string, int>> notifies;
  // The pose of joint j at frame f.
  sJointPose (*pose)(int joint, int frame, int frames, int variant) = nullptr;
  int variant = 0;
};

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool Starts(const std::string& s, const char* part) { return s.rfind(part, 0) == 0; }

float Cycle(int f, int n) { return std::sin(2.0f * PI * float(f) / float(n)); }
float Ramp(int f, int n) { return n > 1 ? float(f) / float(n - 1) : 0.0f; }
float Hump(int f, int n) { return std::sin(PI * Ramp(f, n)); }

// Variants of the body clips.
enum { STAND, WALKING, RUNNING, CROUCHED, CROUCH_MOVE, LYING, LYING_MOVE, STEP_RIGHT, STEP_LEFT, JUMPING, DYING,
       SEATED, GUN_LEFT_TURN, GUN_RIGHT_TURN };

// A positive tilt swings a thigh forward and a calf's foot backward; the spine leans forward on a negative one.
sJointPose BodyPose(int j, int f, int n, int variant) {
  sJointPose p;
  const float s = Cycle(f, n);
  const bool crouch = variant == CROUCHED || variant == CROUCH_MOVE;
  const bool lie = variant == LYING || variant == LYING_MOVE;
  const bool moving = variant == WALKING || variant == RUNNING || variant == CROUCH_MOVE || variant == LYING_MOVE;
  const float swing = variant == RUNNING ? 45.0f : lie ? 15.0f : 30.0f;
  // A turn on the spot is a step of the legs alone, the leg on the turn's side lifted: the hips carry the head, and
  // with it the first-person eye, which must stay on the aim.
  const bool step = variant == STEP_LEFT || variant == STEP_RIGHT;
  const bool stepping = step && (variant == STEP_LEFT) == (j == LEFT_THIGH || j == LEFT_CALF);
  switch (j) {
    case HIPS:
      if (crouch) p.offset.y = -0.35f;
      if (lie) {
        p.rx = -85.0f;
        p.offset.y = -0.8f;
      }
      if (variant == GUN_LEFT_TURN) p.ry = 15.0f * Hump(f, n);
      if (variant == GUN_RIGHT_TURN) p.ry = -15.0f * Hump(f, n);
      if (variant == JUMPING) p.offset.y = 0.5f * Hump(f, n);
      if (variant == DYING) {
        p.rx = 85.0f * Ramp(f, n);
        p.offset.y = -0.85f * Ramp(f, n);
      }
      if (variant == SEATED) p.offset.y = -0.45f;
      if (moving) p.offset.y += 0.02f * std::fabs(s);
      break;
    case LEFT_THIGH:
    case RIGHT_THIGH: {
      const float side = j == LEFT_THIGH ? 1.0f : -1.0f;
      if (crouch) p.rx = 70.0f;
      if (variant == SEATED) p.rx = 90.0f;
      if (moving) p.rx += swing * s * side;
      if (variant == JUMPING) p.rx = 40.0f * Hump(f, n);
      if (step) p.ry = (variant == STEP_LEFT ? 20.0f : -20.0f) * Hump(f, n);
      if (stepping) p.rx = 25.0f * Hump(f, n);
      break;
    }
    case LEFT_CALF:
    case RIGHT_CALF: {
      const float side = j == LEFT_CALF ? 1.0f : -1.0f;
      if (crouch) p.rx = -110.0f;
      if (variant == SEATED) p.rx = -90.0f;
      if (moving) p.rx -= swing * std::fmax(0.0f, -s * side);
      if (variant == JUMPING) p.rx = -60.0f * Hump(f, n);
      if (stepping) p.rx = -40.0f * Hump(f, n);
      break;
    }
    case SPINE:
      p.rx = crouch ? -20.0f : 2.0f * s;
      break;
    default:
      break;
  }
  return p;
}

// How far the up-down pose turns each way: the soldier control's whole pitch range, so that the phase the game sets
// from the pitch ratio raises the gun (and the first-person eye on the same bone) by the control's own pitch.
constexpr float AIM_REACH_DEGREES = 72.0f;

// The up-down pose: frame 0 looks up, the last frame down. In the files' frame (the layout written a half turn about
// y) a positive turn about x raises the front.
sJointPose AimPose(int, int f, int n, int) {
  sJointPose p;
  p.rx = AIM_REACH_DEGREES * (1.0f - 2.0f * Ramp(f, n));
  return p;
}

enum { HOLD, HOLD_MOVE, FIRE, SECONDARY, THROW, HOLSTER, RELOAD, WHEEL, REST };

// The throw's right arm, turned from the hold: up and back over the shoulder, then forward to the release (the
// "Fire" notify; its pose holds across the frame before it, as the notify may come with either), where the held
// grenade points 30 degrees above the aim, and on through. The game launches the grenade along the hand, so a
// release with the arm still wound up threw it backwards.
constexpr float kThrowTurn[] = {0, 75, 150, 95, 30, 30, -15, 0};
constexpr int THROW_FRAMES = int(sizeof kThrowTurn / sizeof kThrowTurn[0]);

float ThrowTurn(int f, int n) {
  const int k = n > 1 ? f * (THROW_FRAMES - 1) / (n - 1) : 0;
  return kThrowTurn[k < 0 ? 0 : k >= THROW_FRAMES ? THROW_FRAMES - 1 : k];
}

sJointPose HandPose(int j, int f, int n, int variant) {
  sJointPose p;
  const float s = Cycle(f, n);
  switch (j) {
    case HANDS:
      if (variant == HOLD_MOVE) p.offset.y = 0.015f * s;
      if (variant == WHEEL) p.rz = -30.0f + 60.0f * Ramp(f, n);
      break;
    case RIGHT_ARM:
      p.rx = variant == REST ? 0.0f : -20.0f;
      if (variant == HOLSTER) p.rx += 50.0f * Hump(f, n);
      if (variant == THROW) p.rx = -20.0f + ThrowTurn(f, n);
      break;
    case RIGHT_FOREARM:
      if (variant == FIRE) p.offset.z = 0.03f * Hump(f, n);
      break;
    case LEFT_ARM:
      p.rx = variant == REST ? 0.0f : -15.0f;
      if (variant == SECONDARY) p.offset.z = 0.03f * Hump(f, n);
      break;
    case LEFT_FOREARM:
      if (variant == RELOAD) p.rx = 40.0f * Hump(f, n);
      break;
    case RIGHT_WRIST:
      // The wrist takes back the raised arm's tilt, so that the gun lies level along the aim.
      p.rx = variant == REST ? 0.0f : 20.0f;
      if (variant == RELOAD) p.rz = 25.0f * Hump(f, n);
      break;
    default:
      break;
  }
  return p;
}

// Seats move the legs and the hands: "SIT" turns the hands over its frames (the steering), "PASSENGER" rests them.
sJointPose SeatPose(int j, int f, int n, int variant) {
  for (int b : kBodyJoints)
    if (b == j) return BodyPose(j, f, n, SEATED);
  return HandPose(j, f, n, variant);
}

// The hand states by their offset from the weapon's base: frames, motion and the distance a play covers.
struct sHandClip {
  int frames, variant;
  float len;
};
constexpr sHandClip kHandClips[SOLDIER_HAND_STATES] = {
    {4, HOLD, 0},         {8, HOLD_MOVE, 1.1f},  {6, HOLD_MOVE, 3.0f},  {3, FIRE, 0},          {6, HOLSTER, 0},
    {6, HOLSTER, 0},      {12, RELOAD, 0},       {4, HOLD, 0},          {8, HOLD_MOVE, 0.4f},  {8, HOLD_MOVE, 0.4f},
    {8, HOLD_MOVE, 0.4f}, {8, HOLD_MOVE, 0.4f},  {3, FIRE, 0},          {6, HOLSTER, 0},       {6, HOLSTER, 0},
    {12, RELOAD, 0},      {3, SECONDARY, 0},     {3, SECONDARY, 0},
};

sClip HandClip(int action, bool grenade) {
  sClip c;
  c.joints = kHandJoints;
  c.pose = HandPose;
  const sHandClip& h = kHandClips[action >= 0 && action < SOLDIER_HAND_STATES ? action : 0];
  c.frames = h.frames;
  c.variant = h.variant;
  c.len = h.len;
  if (h.variant == RELOAD)
    c.notifies = {{"Reload1", 2}, {"Reload2", 4}, {"Reload3", 6}, {"Reload4", 8}, {"Reload5", 10}};
  if (h.variant == FIRE && grenade) {  // a throw: the grenade leaves the hand, then the next one is shown
    c.frames = THROW_FRAMES;
    c.variant = THROW;
    c.notifies = {{"Fire", 5}, {"ShowGrenade", 7}};
  }
  return c;
}

sClip ClipOf(const sAnimSpec& spec) {
  if (spec.handAction >= 0) return HandClip(spec.handAction, spec.grenade);
  const std::string& s = spec.state;
  sClip c;
  c.joints = kBodyJoints;
  c.pose = BodyPose;
  if (Has(s, "UPDOWN")) {
    c.frames = 9;
    c.joints = kAimJoints;
    c.pose = AimPose;
  } else if (Starts(s, "HANDS_")) {
    c.frames = 9;
    c.joints = kHandJoints;
    c.pose = HandPose;
    c.variant = HOLD;
  } else if (s == "SIT" || s == "DRIVER" || s == "PASSENGER") {
    c.frames = 5;
    c.joints = kBodyJoints;
    c.joints.insert(c.joints.end(), kHandJoints.begin(), kHandJoints.end());
    c.pose = SeatPose;
    c.variant = s == "PASSENGER" ? REST : WHEEL;
  } else if (Has(s, "DEATH")) {
    c.frames = 8;
    c.variant = DYING;
  } else if (s == "RIGHT_STEP" || s == "LEFT_STEP") {
    c.frames = 5;
    c.variant = s == "RIGHT_STEP" ? STEP_RIGHT : STEP_LEFT;
  } else if (Starts(s, "LEFT_")) {
    c.frames = 5;
    c.variant = GUN_LEFT_TURN;
  } else if (Starts(s, "RIGHT_")) {
    c.frames = 5;
    c.variant = GUN_RIGHT_TURN;
  } else if (s == "JUMP") {
    c.frames = 6;
    c.variant = JUMPING;
  } else if (s == "CROUCH_IDLE") {
    c.variant = CROUCHED;
  } else if (Starts(s, "CROUCH")) {
    c.frames = 8;
    c.variant = CROUCH_MOVE;
    c.len = 0.8f;
  } else if (s == "LAY_IDLE") {
    c.variant = LYING;
  } else if (Starts(s, "LAY_")) {
    c.frames = 8;
    c.variant = LYING_MOVE;
    c.len = 0.4f;
  } else if (Has(s, "RUNNING")) {
    c.frames = 6;
    c.variant = RUNNING;
    c.len = 3.0f;
    c.notifies = {{"Footstep_Left", 1}, {"Footstep_Right", 4}};
  } else if (Has(s, "WALK")) {
    c.frames = 8;
    c.variant = WALKING;
    c.len = 1.1f;
    c.notifies = {{"Footstep_Left", 2}, {"Footstep_Right", 6}};
  }
  return c;
}

// The first-person arms hold the gun where the eye sees it: the game hangs the arms model from the third-person
// body's "spinebone2" (it lifts the model to that bone), so they are laid out with that bone at their origin, the
// head bone (the eye) just above it. Their hand bones stand as the arms hold the gun, in the skeleton's layout
// (forward -z, the eye at 1.6 m; the renderer's frame is left-handed, so +x shows on the view's right): the right
// wrist, where the gun hangs, 0.16 m right of the eye, 0.2 m below it and 0.32 m ahead, so that the gun runs from
// the lower right corner towards the middle; the elbows low and
// wide, so that the forearms come up from below to the grip and under the fore-end instead of running along the
// gun; the hand states' tilts are taken from this hold. The third-person files keep the skeleton's layout.
struct sHeldBone {
  int bone;
  float x, y, z;
};
constexpr sHeldBone kHeldArms[] = {
    {HANDS, 0, 1.45f, 0},           {LEFT_ARM, -0.2f, 1.35f, 0.05f},       {LEFT_FOREARM, -0.02f, 1.2f, -0.35f},
    {RIGHT_ARM, 0.2f, 1.35f, 0.05f}, {RIGHT_FOREARM, 0.26f, 1.2f, -0.12f}, {RIGHT_WRIST, 0.16f, 1.4f, -0.32f},
};

bool UnderHands(int bone) {
  for (int b = bone; b >= 0; b = kBones[b].parent)
    if (b == HANDS) return true;
  return false;
}

// How far the first-person files move the whole layout: "spinebone2" to the origin.
cVector ViewOffset(bool firstPerson) { return firstPerson ? cVector(0, 0, 0) - Pos(SPINE2) : cVector(0, 0, 0); }

// A bone's rest place in a view's files.
cVector BonePos(int bone, bool firstPerson) {
  if (firstPerson)
    for (const sHeldBone& h : kHeldArms)
      if (h.bone == bone) return Front(cVector(h.x, h.y, h.z)) + ViewOffset(true);
  return Pos(bone) + ViewOffset(firstPerson);
}

cVector RestLocal(int bone, bool firstPerson) {
  const int parent = kBones[bone].parent;
  const cVector at = BonePos(bone, firstPerson);
  return parent < 0 ? at : at - BonePos(parent, firstPerson);
}

// The boxes of a view, in its files' frame before the view's turn. The third-person body's right wrist box is the
// gun in hand; the first-person hands are a grip under the gun and the left hand under its fore-end, the forearms
// ending just below the gun so that they hold it without hiding it.
std::vector<sLimb> Limbs(bool firstPerson) {
  if (firstPerson) {
    const cVector o = ViewOffset(true);
    const auto held = [&](float x, float y, float z) { return Front(cVector(x, y, z)) + o; };
    const auto at = [&](int bone) { return BonePos(bone, true); };
    return {
        {LEFT_ARM, at(LEFT_ARM), at(LEFT_FOREARM), 0.05f},
        {LEFT_FOREARM, at(LEFT_FOREARM), held(0.1f, 1.33f, -0.52f), 0.045f},
        {RIGHT_ARM, at(RIGHT_ARM), at(RIGHT_FOREARM), 0.05f},
        {RIGHT_FOREARM, at(RIGHT_FOREARM), held(0.16f, 1.29f, -0.3f), 0.045f},
        {RIGHT_WRIST, held(0.16f, 1.27f, -0.3f), held(0.16f, 1.35f, -0.33f), 0.03f},
    };
  }
  return {
      {HIPS, Front(cVector(0, 0.88f, 0)), Front(cVector(0, 1.1f, 0)), 0.16f},
      {LEFT_THIGH, Pos(LEFT_THIGH), Pos(LEFT_CALF), 0.07f},
      {LEFT_CALF, Pos(LEFT_CALF), Front(cVector(-0.12f, 0.05f, 0)), 0.06f},
      {RIGHT_THIGH, Pos(RIGHT_THIGH), Pos(RIGHT_CALF), 0.07f},
      {RIGHT_CALF, Pos(RIGHT_CALF), Front(cVector(0.12f, 0.05f, 0)), 0.06f},
      {SPINE, Pos(SPINE), Pos(SPINE2), 0.15f},
      {SPINE2, Pos(SPINE2), Front(cVector(0, 1.52f, 0)), 0.18f},
      {HEAD, Front(cVector(0, 1.56f, 0)), Front(cVector(0, 1.82f, 0)), 0.11f},
      {LEFT_ARM, Pos(LEFT_ARM), Pos(LEFT_FOREARM), 0.05f},
      {LEFT_FOREARM, Pos(LEFT_FOREARM), Front(cVector(-0.1f, 1.22f, -0.4f)), 0.045f},
      {RIGHT_ARM, Pos(RIGHT_ARM), Pos(RIGHT_FOREARM), 0.05f},
      {RIGHT_FOREARM, Pos(RIGHT_FOREARM), Pos(RIGHT_WRIST), 0.045f},
      {RIGHT_WRIST, Front(cVector(0.15f, 1.24f, -0.3f)), Front(cVector(0.15f, 1.24f, -0.75f)), 0.03f},  // the gun
  };
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string t;
  std::istringstream in(text);
  while (in >> t) out.push_back(t);
  return out;
}

}  // namespace

std::vector<unsigned char> FKBlock() {
  std::vector<cVector> points;
  for (int i = 0; i < 8; ++i)
    points.push_back(cVector(i & 1 ? FK_HALF_WIDTH : -FK_HALF_WIDTH, i & 2 ? FK_HEIGHT : 0.0f,
                             i & 4 ? FK_HALF_WIDTH : -FK_HALF_WIDTH));
  // Each side as two triangles; the fourth word is unused.
  static const u16 kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<u16> faces;
  for (const auto& q : kQuads) faces.insert(faces.end(), {q[0], q[1], q[2], 0, q[0], q[2], q[3], 0});
  cPhObject body;
  body.SetPoints(points.data(), int(points.size()));
  body.SetFaces(faces.data(), int(faces.size()) / 4);
  cBlockWriter writer;
  if (!body.Serialize(&writer)) return {};
  return writer.Bytes();
}

std::string ModelText(const std::string& name, bool firstPerson) {
  std::ostringstream o;
  o << "// " << (firstPerson ? "First-person arms" : "Third-person body")
    << " of the demo soldier, written by ravx_soldier.\ncPrimitive {\n  Name \"" << name << "\"\n  Version 1.0\n"
    << "  TextureLibrary \"Scene\\\\Demo\"\n  BoneNumber " << BONES << "\n";
  for (int b = 0; b < BONES; ++b) {
    o << "  cBone {\n    Name \"" << kBones[b].name << "\"\n";
    std::vector<int> children;
    for (int c = 0; c < BONES; ++c)
      if (kBones[c].parent == b) children.push_back(c);
    o << "    ChildNumber " << children.size() << "\n";
    if (!children.empty()) {
      o << "    Childs {";
      for (int c : children) o << " \"" << kBones[c].name << "\"";
      o << " }\n";
    }
    cMatrix m;
    m.Ident();
    m.SetTranslate(BonePos(b, firstPerson));
    o << "    Matrix { " << MatrixText(Turned(m)) << " }\n";
    if (*kBones[b].zone) {
      if (kBones[b].sphere) {
        o << "    Target { Type " << kBones[b].zone << " Vectors { 0 0 0 0.12 0 0 } Sphere { Pos 0.4 Size 1 } }\n";
      } else {
        o << "    Target { Type " << kBones[b].zone << " Vectors { 0 0 0 0.08 0 0 } Cylinder { Stretch 1 Length 1 } }\n";
      }
    }
    o << "  }\n";
  }
  o << "  RootBone \"" << kBones[HIPS].name << "\"\n";
  const std::vector<sLimb> limbs = Limbs(firstPerson);
  const size_t vertexNum = limbs.size() * 8;
  std::string coords, normals, uvs, indices;
  cVector lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
  for (size_t i = 0; i < limbs.size(); ++i) {
    cVector corners[8];
    Corners(limbs[i], corners);
    const cVector centre = Turned((limbs[i].a + limbs[i].b) * 0.5f);
    for (int k = 0; k < 8; ++k) {
      corners[k] = Turned(corners[k]);
      coords += " " + V(corners[k]);
      normals += " " + V(~(corners[k] - centre));
      uvs += std::string(" ") + (k & 1 ? "1" : "0") + " " + (k & 4 ? "1" : "0");
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::fmin(lo[a], corners[k][a]);
        hi[a] = std::fmax(hi[a], corners[k][a]);
      }
    }
    // Six faces of two triangles over the corners (bit 0: u, bit 1: v, bit 2: end), each turning about its outward
    // normal as (b - a) x (c - a), as the level's faces do: the renderer culls the faces that turn the other way.
    static const int kFaces[12][3] = {{0, 3, 1}, {0, 2, 3}, {4, 7, 6}, {4, 5, 7}, {0, 5, 4}, {0, 1, 5},
                                      {2, 7, 3}, {2, 6, 7}, {0, 6, 2}, {0, 4, 6}, {1, 7, 5}, {1, 3, 7}};
    for (const auto& t : kFaces)
      for (int k : t) indices += " " + std::to_string(i * 8 + size_t(k));
  }
  o << "  MeshNumber 1\n  cMesh {\n    Name \"Body\"\n";
  o << "    SubMeshNumber 1\n    cSubMesh {\n      Name \"Body_sub\"\n"
    << "      Shader { Type DIFFUSE BaseTexture base.tga }\n      Type TriangleList\n      VertexNumber " << vertexNum
    << "\n      Coordinates {" << coords << " }\n      Normals {" << normals << " }\n      Textcoord0 {" << uvs
    << " }\n      IndexNumber " << limbs.size() * 36 << "\n      Indices {" << indices << " }\n"
    << "      WeightmapNumber " << limbs.size() << "\n";
  for (size_t i = 0; i < limbs.size(); ++i) {
    o << "      Weightmap { BoneName \"" << kBones[limbs[i].bone].name << "\" Weights {";
    for (size_t v = 0; v < vertexNum; ++v) o << (v / 8 == i ? " 1" : " 0");
    o << " } }\n";
  }
  o << "    }\n  }\n  LocatorNumber 1\n  cLocator { ID 0 Position { " << V(Turned(BonePos(HEAD, firstPerson)))
    << " } Direction { " << V(Turned(Front(cVector(0, 0, -1)))) << " } }\n"
    << "  cBoundingBox { cMin { " << V(lo) << " } cMax { " << V(hi) << " } }\n";
  // The FK machine's body is the model's physics block, where the scene looks for it.
  if (name == "Fk" && !firstPerson) o << weapon::PhysicsText(FKBlock());
  o << "}\n";
  return o.str();
}

std::string AnmText(const sAnimSpec& spec, bool firstPerson) {
  const sClip c = ClipOf(spec);
  std::ostringstream o;
  o << "// " << spec.state << ", written by ravx_soldier.\nAnimation\n{\n\tMaxTimeValue " << c.frames << "\n\tFps 10\n";
  for (int f = 0; f < c.frames; ++f) {
    o << "\tTime " << f * 160 << "\n\t{\n";
    for (int j : c.joints) {
      sJointPose p = c.pose(j, f, c.frames, c.variant);
      // The first-person arms are laid out holding the gun: their tilts count from the hold.
      if (firstPerson && UnderHands(j)) p.rx -= HandPose(j, 0, 1, HOLD).rx;
      cMatrix m;
      m.Ident();
      // The half turn of the layout turns a joint's tilts about x and z the other way; its turn about y stays.
      m.Rotate(-p.rx, p.ry, -p.rz);
      m.SetTranslate(RestLocal(j, firstPerson) + Front(p.offset));
      if (j == HIPS) m = Turned(m);
      o << "\t\tJoint { Name \"" << kBones[j].name << "\" TransformationMatrix { " << MatrixText(m) << " } }\n";
    }
    o << "\t}\n";
  }
  o << "}\n";
  if (!c.notifies.empty()) {
    o << "AnimationNotify\n{\n\tNotifyNum " << c.notifies.size() << "\n";
    for (const auto& [name, frame] : c.notifies)
      o << "\tNotify { Name " << name << " FrameNum 1 Frame " << frame << " }\n";
    o << "}\n";
  }
  return o.str();
}

std::string LibText(const std::string& folder, const std::vector<sAnimSpec>& anims) {
  std::ostringstream o;
  o << "// The soldier's animations by state, written by ravx_soldier.\nAnimationLib\n{\n\tAnimNum " << anims.size()
    << "\n";
  for (const sAnimSpec& a : anims)
    o << "\tAnim { Name " << a.state << " File " << (a.ownFolder.empty() ? folder : a.ownFolder) << "\\" << a.state
      << ".anm Speed 1.0 Len "
      << F(ClipOf(a).len) << " }\n";
  o << "}\n";
  return o.str();
}

std::vector<sAnimSpec> DemoStates(const std::vector<std::string>& weapons) {
  std::vector<int> bases;
  for (const std::string& w : weapons) bases.push_back(HandStateBaseOf(w.c_str()));
  const int gun = 47;  // "M2_360", the demo vehicles' gun
  std::vector<sAnimSpec> out;
  for (const auto& [id, name] : SoldierAnimStateList()) {
    if (id < 0) continue;
    sAnimSpec spec;
    spec.state = name;
    bool wanted = id <= 41 || (id >= gun && id < gun + 5);
    for (size_t i = 0; i < bases.size(); ++i)
      if (bases[i] > 0 && id >= bases[i] && id < bases[i] + SOLDIER_HAND_STATES) {
        wanted = true;
        spec.handAction = id - bases[i];
        spec.grenade = weapons[i] == "GRENADE";
      }
    if (wanted) out.push_back(spec);
  }
  return out;
}

std::vector<std::string> MissingStates(const std::string& libText, const std::vector<std::string>& weapons) {
  std::set<std::string> named;
  const std::vector<std::string> t = Tokens(libText);
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == "Name") named.insert(t[i + 1]);
  std::vector<std::string> missing;
  for (const sAnimSpec& a : DemoStates(weapons))
    if (!named.count(a.state)) missing.push_back(a.state);
  for (const std::string& w : weapons)
    if (HandStateBaseOf(w.c_str()) == 0) missing.push_back("hand states of " + w);
  return missing;
}

std::vector<std::string> CastWeapons(const std::string& castText) {
  std::vector<std::string> out;
  const std::vector<std::string> t = Tokens(castText);
  bool inWeapon = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == "cWeapon") inWeapon = true;
    if (t[i] == "}") inWeapon = false;
    if (inWeapon && t[i] == "Name" && i + 1 < t.size()) out.push_back(t[i + 1]);
  }
  return out;
}

bool WriteView(const std::string& out, const std::string& anmFolder, bool writeAnms, bool firstPerson,
               const std::string& name, const std::vector<sAnimSpec>& anims) {
  auto write = [&out](const std::string& file, const std::string& text) {
    std::ofstream f(out + "/" + file, std::ios::binary);
    f << text;
    return bool(f);
  };
  bool ok = write("model.sca", ModelText(name, firstPerson)) && write("anim.lib", LibText(anmFolder, anims));
  for (const sAnimSpec& a : anims)
    if (writeAnms || !a.ownFolder.empty()) ok = ok && write(a.state + ".anm", AnmText(a, firstPerson));
  return ok;
}

}  // namespace soldier
