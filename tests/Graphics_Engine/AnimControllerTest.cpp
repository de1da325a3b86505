#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/Bone.h"
#include "tests/Graphics_Engine/AnimFixture.h"

namespace {

using test::WriteFile;

struct sJoint {
  const char* name;
  float x;            // translation along x
  float rotZ = 0.0f;  // degrees about Z
};

std::string Matrix(const sJoint& j) {
  cMatrix m;
  m.Zrotate(j.rotZ);
  m.SetTranslate(cVector(j.x, 0.0f, 0.0f));
  std::string t = "{";
  for (float v : m.m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.6f", v);
    t += buf;
  }
  return t + " }";
}

// An ANM file with one Time block per entry of `frames` at 10 frames per second.
std::string Anm(const std::vector<std::vector<sJoint>>& frames, const std::string& notifies = "") {
  std::string t = "Animation { MaxTimeValue " + std::to_string(frames.size()) + " Fps 10\n";
  for (const auto& frame : frames) {
    t += " Time 0 {";
    for (const sJoint& j : frame)
      t += " Joint { Name " + std::string(j.name) + " TransformationMatrix " + Matrix(j) + " }";
    t += " }\n";
  }
  return t + "}\n" + (notifies.empty() ? "" : "AnimationNotify { " + notifies + " }\n");
}

enum { WALK = 1, ONCE, ADD, FAR, TURN, EMPTY, MANY };

class AnimControllerTest : public test::AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    test::BuildChain(skel);
    // Four frames walking spine and hands along x; notifies at frames 1 and 3.
    WriteFile("walk.anm", Anm({{{"spine", 0}, {"hands", 0}},
                               {{"spine", 1}, {"hands", 10}},
                               {{"spine", 2}, {"hands", 20}},
                               {{"spine", 3}, {"hands", 30}}},
                              "NotifyNum 2 Notify { Name Footstep_Left FrameNum 1 Frame 1 }"
                              " Notify { Name Footstep_Right FrameNum 1 Frame 3 }"));
    WriteFile("once.anm", Anm({{{"spine", 5}}, {{"spine", 6}}}));
    WriteFile("add.anm", Anm({{{"spine", 0}}, {{"spine", 2}}}));
    WriteFile("far.anm", Anm({{{"spine", 8}},
                              {{"spine", 8}},
                              {{"spine", 8}},
                              {{"spine", 8}},
                              {{"spine", 8}},
                              {{"spine", 8}},
                              {{"spine", 8}},
                              {{"spine", 8}}}));
    WriteFile("turn.anm", Anm({{{"spine", 0, 0}}, {{"spine", 0, 90}}}));
    WriteFile("empty.anm", "Animation { Fps 10 }");
    std::string many;
    for (int n = 0; n < 5; ++n) many += " Notify { Name Fire FrameNum 4 Frame 1 2 3 4 }";
    std::vector<std::vector<sJoint>> twenty(20, std::vector<sJoint>{{"spine", 0}});
    WriteFile("many.anm", Anm(twenty, many));
    WriteFile("anim.lib",
              "AnimationLib {\n AnimNum 7\n"
              " Anim { Name WALK File walk.anm Speed 1 Len 2 }\n"
              " Anim { Name ONCE File once.anm }\n Anim { Name ADD File add.anm }\n"
              " Anim { Name FAR File far.anm }\n Anim { Name TURN File turn.anm }\n"
              " Anim { Name EMPTY File empty.anm }\n Anim { Name MANY File many.anm "
              "}\n}\n");
    Attach(ctrl, skel);
  }
  void TearDown() override {
    ctrl.Done();
    AnimTest::TearDown();
  }
  static void Attach(cAnimController& c, test::cTestSkeleton& s) {
    c.Init(&s);
    const char* names[] = {"WALK", "ONCE", "ADD", "FAR", "TURN", "EMPTY", "MANY"};
    for (int i = 0; i < 7; ++i) c.AddAnimState(WALK + i, names[i]);
    c.AddAnimState(-1, "END");
    c.LoadAnimationLib("anim.lib");
  }
  void At(u32 ms) {
    cTimer::LastTime = ms;
    ctrl.Update(&skel);
  }
  // The mixed local translation of a bone (written to the bone's own matrix by the update).
  cVector Local(int bone) const { return skel.bones[bone].local.GetTranslate(); }

  test::cTestSkeleton skel;
  cAnimController ctrl;
};

TEST_F(AnimControllerTest, LibraryStatesAndBindPose) {
  ASSERT_EQ(ctrl.GetAnimNum(), 7u);
  EXPECT_EQ(ctrl.FindAnim(TURN), 4);
  EXPECT_EQ(ctrl.FindAnim(99), -1);
  EXPECT_FLOAT_EQ(ctrl.GetAnims()[0].moveSpeed, 2.0f / 4 * 10);
  // Rest: every skinning matrix is the identity, and the rest pose puts each bone back at its own matrix.
  skel.bones[1].own.Zrotate(30.0f);
  skel.bones[1].own.SetTranslate(cVector(0, 1, 0));
  skel.bones[2].own.Xrotate(-45.0f);
  skel.bones[2].own.SetTranslate(cVector(0.5f, 2, 1));
  cAnimController fresh;
  fresh.Init(&skel);
  cTimer::LastTime = 5000;
  fresh.Update(&skel);
  for (const auto& b : skel.bones)
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(b.skinning.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << b.name << i;
  fresh.Done();
}

TEST_F(AnimControllerTest, PlayOnceLoopAndKeep) {
  ASSERT_TRUE(ctrl.SetAnim(0, ONCE, ANIM_PLAY_ONCE));
  At(1050);
  EXPECT_FLOAT_EQ(Local(1).x, 5.5f);  // halfway between the two keys
  EXPECT_EQ(ctrl.GetAnim(0), ONCE);
  At(1300);  // past the end: holds the last frame, then leaves use
  EXPECT_FLOAT_EQ(Local(1).x, 6.0f);
  EXPECT_EQ(ctrl.GetAnim(0), -1);
  EXPECT_EQ(ctrl.GetChannel(0).currentFrame, 1);
  At(1400);
  EXPECT_FLOAT_EQ(Local(1).x, 0.0f);  // back to rest
  EXPECT_FLOAT_EQ(Local(1).y, 1.0f);

  ASSERT_TRUE(ctrl.SetAnim(0, ONCE, ANIM_PLAY_KEEP));
  At(1600);  // a step past the end still holds the last frame
  At(1700);
  EXPECT_EQ(ctrl.GetAnim(0), -1);
  EXPECT_FLOAT_EQ(Local(1).x,
                  6.0f);  // kept: still in the mix with its last frame

  ASSERT_TRUE(ctrl.SetAnim(0, WALK, ANIM_PLAY_LOOP));
  At(2050);  // position 3.5: from frame 3 back toward frame 0
  EXPECT_NEAR(Local(1).x, 1.5f, 1e-5);
  EXPECT_EQ(ctrl.GetAnim(0), WALK);
  EXPECT_EQ(ctrl.GetChannel(0).loopCount, 0);
  At(2150);
  EXPECT_EQ(ctrl.GetChannel(0).loopCount, 1);
  EXPECT_FLOAT_EQ(Local(1).x, 0.5f);
}

TEST_F(AnimControllerTest, SlerpBetweenKeysAndFixedPhase) {
  ASSERT_TRUE(ctrl.SetAnim(0, TURN, ANIM_PLAY_LOOP));
  At(1050);
  const cMatrix& m = skel.bones[1].local;
  EXPECT_NEAR(m.m[0], std::cos(M_PI / 4),
              1e-4);  // 45 degrees, halfway between 0 and 90
  EXPECT_NEAR(std::fabs(m.m[1]), std::sin(M_PI / 4), 1e-4);
  ASSERT_TRUE(ctrl.SetPhase(0, 1.0f));
  At(1051);
  EXPECT_NEAR(skel.bones[1].local.m[0], 0.0f, 1e-4);
}

TEST_F(AnimControllerTest, AdditiveAndWeightedChannels) {
  ASSERT_TRUE(ctrl.SetAnim(0, WALK, ANIM_PLAY_LOOP));
  ASSERT_TRUE(ctrl.SetAnim(1, ADD, ANIM_PLAY_ADDITIVE));
  ctrl.SetChannelMode(1, ANIM_PLAY_LOOP, 1.0f);
  At(1050);  // walk 0.5 plus (add 1.0 minus its frame 0)
  EXPECT_FLOAT_EQ(Local(1).x, 1.5f);
  EXPECT_FLOAT_EQ(Local(2).x, 5.0f);  // the additive animation has no hands key

  ctrl.StopChannel(1);
  ASSERT_TRUE(ctrl.SetAnim(2, FAR, ANIM_PLAY_LOOP));
  ctrl.SetChannelMode(2, ANIM_PLAY_LOOP, 0.25f);
  At(1100);  // walk at 1.0, blended a quarter toward 8
  EXPECT_FLOAT_EQ(Local(1).x, 1.0f * 0.75f + 8.0f * 0.25f);
}

TEST_F(AnimControllerTest, LastUsedBoneLeavesTheSubtreeToChannelZero) {
  ASSERT_TRUE(ctrl.SetAnim(0, WALK, ANIM_PLAY_LOOP));
  ASSERT_TRUE(ctrl.SetAnim(1, FAR, ANIM_PLAY_LOOP));
  ctrl.SetChannelMode(1, ANIM_PLAY_LOOP, 1.0f);
  ctrl.SetLastUsedBone(1, "hands");
  ctrl.SetLastUsedBone(1, "tail");
  EXPECT_TRUE(Logged("!!!\tSetLastUsedBone: tail bone not found!"));
  At(1100);
  EXPECT_FLOAT_EQ(Local(1).x, 8.0f);   // spine: channel 1
  EXPECT_FLOAT_EQ(Local(2).x, 10.0f);  // hands: channel 0
  const sAnimChannel& c = ctrl.GetChannel(1);
  EXPECT_EQ(c.mask[0] + c.mask[1] * 2 + c.mask[2] * 4 + c.mask[3] * 8, 3);
}

// A channel at weight 1 poses a bone exactly as the full slerp toward it does, on the side of the sphere the slerp
// picks (an additive channel after it adds to that sign), and a channel at weight 0 leaves the pose alone.
TEST_F(AnimControllerTest, WeightOneAndZeroBlendsPoseAsTheFullBlendDoes) {
  WriteFile("a.anm", Anm({{{"spine", 1, -100}}}));
  WriteFile("b.anm", Anm({{{"spine", 2, 100}}}));
  WriteFile("c.anm", Anm({{{"spine", 3, 20}}}));
  WriteFile("d.anm", Anm({{{"spine", 4, 30}}}));
  WriteFile("blend.lib",
            "AnimationLib {\n AnimNum 4\n Anim { Name A File a.anm }\n Anim { Name B File b.anm }\n"
            " Anim { Name C File c.anm }\n Anim { Name D File d.anm }\n}\n");
  test::cTestSkeleton s;
  test::BuildChain(s);
  cAnimController c;
  c.Init(&s);
  const char* names[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) c.AddAnimState(i, names[i]);
  c.AddAnimState(-1, "END");
  c.LoadAnimationLib("blend.lib");
  ASSERT_EQ(c.GetAnimNum(), 4u);
  const auto key = [&](int anim) { return c.GetAnims()[anim].keys[1]; };
  ASSERT_LT(QuaternionDot(key(0).localRot, key(1).localRot), 0.0f) << "A and B lie on opposite sides";
  struct sCase {
    int base, over;
    float weight;
    bool additive;
  };
  const sCase cases[] = {{0, 1, 1.0f, true},  {0, 1, 1.0f, false}, {2, 3, 1.0f, true},
                         {2, 1, 1.0f, true},  {0, 1, 0.0f, false}, {0, 1, 0.0f, true}};
  u32 now = 2000;
  for (const sCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.base << " " << k.over << " " << k.weight << " " << k.additive);
    for (int ch = 0; ch < 3; ++ch) c.StopChannel(ch);
    ASSERT_TRUE(c.SetAnim(0, k.base, ANIM_PLAY_LOOP));
    ASSERT_TRUE(c.SetAnim(1, k.over, ANIM_PLAY_LOOP));
    c.SetChannelMode(1, ANIM_PLAY_LOOP, k.weight);
    if (k.additive) ASSERT_TRUE(c.SetAnim(2, 2, ANIM_PLAY_ADDITIVE));
    for (int ch = 0; ch < 3; ++ch) c.SetPhase(ch, 0.0f);  // exactly on the keys
    cTimer::LastTime = now += 10;
    c.Update(&s);
    cQuaternion rot = key(k.base).localRot;
    QuaternionSlerp(rot, rot, key(k.over).localRot, k.weight);
    cVector trans = key(k.base).localTrans * (1.0f - k.weight) + key(k.over).localTrans * k.weight;
    if (k.additive) {
      rot += key(2).localRot;
      rot.Normalize();
      trans += key(2).localTrans;
    }
    cMatrix expected = rot.ToMatrix();
    expected.SetTranslate(trans);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(s.bones[1].local.m[i], expected.m[i]) << i;
  }
  c.Done();
}

// A model nobody looks at gets the bones that play reads, and the bones they hang from, exactly as a drawn one
// does, through mixing and cross-fades; the other bones and every skinning matrix are left alone.
TEST_F(AnimControllerTest, PosingForPlayWritesTheNamedBonesAndTheirParentsAsAFullPoseDoes) {
  test::cTestSkeleton lean;
  test::BuildChain(lean);
  cAnimController forPlay;
  Attach(forPlay, lean);
  forPlay.PoseForPlay({1});
  EXPECT_EQ(forPlay.GetPosedBoneNum(), 2u);
  const auto both = [&](u32 ms) {
    cTimer::LastTime = ms;
    ctrl.Update(&skel);
    forPlay.Update(&lean);
  };
  for (cAnimController* c : {&ctrl, &forPlay}) {
    ASSERT_TRUE(c->SetAnim(0, WALK, ANIM_PLAY_LOOP));
    ASSERT_TRUE(c->SetAnim(1, FAR, ANIM_PLAY_LOOP));
    c->SetChannelMode(1, ANIM_PLAY_LOOP, 0.25f);
  }
  both(1030);
  for (cAnimController* c : {&ctrl, &forPlay}) ASSERT_TRUE(c->BlendToAnim(0, TURN, ANIM_PLAY_LOOP, 100));
  both(1070);
  both(1180);
  const auto same = [](const cMatrix& a, const cMatrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; };
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(same(lean.bones[b].world, skel.bones[b].world));
    EXPECT_TRUE(same(lean.bones[b].local, skel.bones[b].local));
    EXPECT_TRUE(same(lean.bones[b].skinning, test::cTestSkeleton::Identity()));
    EXPECT_EQ(lean.bones[b].time, 1180u);
  }
  EXPECT_FALSE(same(skel.bones[1].skinning, test::cTestSkeleton::Identity()));
  for (int b = 2; b < 4; ++b) {
    EXPECT_EQ(lean.bones[b].time, 0u);
    EXPECT_EQ(skel.bones[b].time, 1180u);
  }
  forPlay.Done();
}

// A held update moves the channels' time as a full one does (ends, notifies) and writes no bone; the bones come
// at PoseNow, bit for bit as the full update wrote them, and a cross-fade begun under a held pose starts from the
// channel's pose of its last update, as it does without holding.
TEST_F(AnimControllerTest, AHeldPoseFollowsAtPoseNowAsTheFullUpdateWroteIt) {
  test::cTestSkeleton lean;
  test::BuildChain(lean);
  cAnimController held;
  Attach(held, lean);
  held.HoldPose(true);
  const auto same = [&](int b) {
    return std::memcmp(lean.bones[b].world.m, skel.bones[b].world.m, sizeof(cMatrix)) == 0 &&
           std::memcmp(lean.bones[b].local.m, skel.bones[b].local.m, sizeof(cMatrix)) == 0 &&
           lean.bones[b].time == skel.bones[b].time;
  };
  const auto notifies = [](cAnimController& c) {
    int kinds = 0;
    for (sNotifyHit* h = c.GetNotifies(); h; h = h->next) kinds |= 1 << h->kind;
    return kinds;
  };
  for (cAnimController* c : {&ctrl, &held}) {
    ASSERT_TRUE(c->SetAnim(0, WALK, ANIM_PLAY_LOOP));
    ASSERT_TRUE(c->SetAnim(1, ONCE, ANIM_PLAY_ONCE));
    c->SetChannelMode(1, ANIM_PLAY_ONCE, 0.5f);
  }
  // Steps: the time, whether a cross-fade to TURN begins before it (the second one while the first still runs).
  const std::vector<std::pair<u32, bool>> steps = {{1030, false}, {1140, false}, {1170, true},
                                                   {1200, true},  {1260, false}, {1390, false}};
  for (const auto& [ms, blend] : steps) {
    SCOPED_TRACE(ms);
    if (blend)
      for (cAnimController* c : {&ctrl, &held}) ASSERT_TRUE(c->BlendToAnim(0, TURN, ANIM_PLAY_LOOP, 100));
    cTimer::LastTime = ms;
    ctrl.Update(&skel);
    const u32 before = lean.bones[1].time;
    held.Update(&lean);
    EXPECT_EQ(lean.bones[1].time, before);  // no bone written
    EXPECT_TRUE(held.IsPoseBehind());
    EXPECT_EQ(notifies(held), notifies(ctrl));
    for (int ch = 0; ch < 2; ++ch) EXPECT_EQ(held.GetAnim(ch), ctrl.GetAnim(ch));
    if (ms == 1140 || ms >= 1260) {
      held.PoseNow();
      EXPECT_FALSE(held.IsPoseBehind());
      for (int b = 0; b < 4; ++b) EXPECT_TRUE(same(b)) << b;
    }
  }
  // The physics asks through the skeleton's root bone.
  cBone root;
  EXPECT_FALSE(root.CatchUpPose());
  root.poser = &held;
  cTimer::LastTime = 1400;
  ctrl.Update(&skel);
  held.Update(&lean);
  EXPECT_TRUE(root.IsPoseBehind());
  EXPECT_TRUE(root.CatchUpPose());
  EXPECT_FALSE(root.IsPoseBehind());
  EXPECT_FALSE(root.CatchUpPose());
  for (int b = 0; b < 4; ++b) EXPECT_TRUE(same(b)) << b;
  // Let go, the next update poses at once.
  held.HoldPose(false);
  cTimer::LastTime = 1420;
  ctrl.Update(&skel);
  held.Update(&lean);
  EXPECT_FALSE(held.IsPoseBehind());
  for (int b = 0; b < 4; ++b) EXPECT_TRUE(same(b)) << b;
  held.Done();
}

TEST_F(AnimControllerTest, BlendStartsAndTheSmoothStep) {
  cAnimController other;
  Attach(other, skel);
  ctrl.SetAnim(0, WALK, ANIM_PLAY_LOOP);
  other.BlendToAnim(0, WALK, ANIM_PLAY_LOOP, 0);
  // Field by field: the padding between the flags and the counts may hold anything.
  const auto timing = [](const sAnimChannel& c) {
    return std::make_tuple(c.blendEnd, c.start, c.elapsed, c.prevElapsed, c.blendTarget, c.anim, c.stateId, c.position,
                           c.blending, c.plain, c.inUse, c.loop, c.additive, c.keep, c.holdTime, c.loopCount,
                           c.currentFrame, c.lastFrame);
  };
  EXPECT_EQ(timing(ctrl.GetChannel(0)), timing(other.GetChannel(0)));
  other.Done();

  ASSERT_TRUE(ctrl.BlendToAnim(1, FAR, ANIM_PLAY_LOOP,
                               200));  // idle channel: no cross-fade
  EXPECT_EQ(ctrl.GetChannel(1).blending, 0);
  EXPECT_TRUE(ctrl.IsBlendDone(1));
  ctrl.StopChannel(1);

  ASSERT_TRUE(ctrl.BlendToAnim(0, FAR, ANIM_PLAY_LOOP, 100));
  EXPECT_FALSE(ctrl.IsBlendDone(0));
  At(1050);  // f = 0.5 -> s = 0.5, from walk's frame 0 (x 0) toward 8
  EXPECT_FLOAT_EQ(Local(1).x, 4.0f);
  At(1075);  // f = 0.75 -> s = 0.84375
  EXPECT_NEAR(Local(1).x, 8.0f * 0.84375f, 1e-4);
  At(1101);
  EXPECT_TRUE(ctrl.IsBlendDone(0));
  EXPECT_EQ(ctrl.GetChannel(0).anim, ctrl.FindAnim(FAR));
  EXPECT_FALSE(ctrl.BlendToAnim(0, 99, ANIM_PLAY_LOOP, 100));
}

TEST_F(AnimControllerTest, BlendInPhaseKeepsThePhase) {
  ctrl.SetAnim(0, WALK, ANIM_PLAY_LOOP);
  At(1250);  // position 2.5 of 4
  ASSERT_TRUE(ctrl.BlendToAnimInPhase(0, FAR, 100));
  EXPECT_FLOAT_EQ(ctrl.GetChannel(0).position,
                  4.0f);  // frame 2 of 4 is frame 4 of 8
  EXPECT_EQ(ctrl.GetChannel(0).blending, 1);
  EXPECT_EQ(ctrl.GetChannel(0).loop, 1);
}

TEST_F(AnimControllerTest, AnimationsWithoutFramesNeverDivide) {
  ASSERT_TRUE(ctrl.SetAnim(0, EMPTY, ANIM_PLAY_LOOP));
  At(1100);
  EXPECT_TRUE(Logged("***\tMAXFRAME == 0: empty.anm"));
  ASSERT_TRUE(ctrl.BlendToAnimInPhase(0, WALK, 100));  // from no frames: starts at 0
  EXPECT_FLOAT_EQ(ctrl.GetChannel(0).position, 0.0f);
  ASSERT_TRUE(ctrl.BlendToAnim(0, EMPTY, ANIM_PLAY_LOOP,
                               100));  // toward no frames: ends at once
  EXPECT_TRUE(ctrl.IsBlendDone(0));
  ASSERT_TRUE(ctrl.BlendToAnimInPhase(0, EMPTY, 100));
  At(1200);
  ASSERT_TRUE(ctrl.SetAnim(1, WALK, ANIM_PLAY_LOOP));
  ASSERT_TRUE(ctrl.BlendToAnimInPhase(1, WALK, 0));  // a zero-length fade ends on the next update
  At(1300);
  EXPECT_TRUE(ctrl.IsBlendDone(1));
}

TEST_F(AnimControllerTest, AimAnglesAndFreeOrientation) {
  skel.bones[1].angles = cVector(0, 0, float(M_PI / 2));
  At(1000);
  const cMatrix turned = skel.bones[1].world;
  EXPECT_NEAR(std::fabs(turned.m[1]), 1.0f, 1e-5);  // the x axis turned onto y
  EXPECT_NEAR(turned.m[0], 0.0f, 1e-5);
  EXPECT_NEAR(turned.m[13], 1.0f, 1e-5);  // translation unchanged
  EXPECT_EQ(skel.bones[1].poseLocal, nullptr);

  skel.bones[1].angles = cVector(0, 0, 0);
  skel.bones[2].free = true;
  At(1020);
  ASSERT_NE(skel.bones[2].poseOrientation, nullptr);
  ASSERT_EQ(skel.bones[2].poseLocal, &ctrl.GetPoses()[2].local);
  cMatrix frame;
  frame.Xrotate(90.0f);
  *skel.bones[2].poseOrientation = frame;  // as a ragdoll writes it
  At(1040);
  const cMatrix& w = skel.bones[2].world;
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(w.m[i], frame.m[i], 1e-5) << i;
  EXPECT_NEAR(w.m[13], 2.0f,
              1e-5);  // the local translation through the parent's world matrix
  EXPECT_EQ(skel.bones[3].poseLocal, nullptr);
  EXPECT_EQ(skel.bones[3].GetTime(), 4294967276u);  // 1020 - 1040, unsigned
}

TEST_F(AnimControllerTest, NotifiesInTheWindow) {
  ctrl.SetAnim(0, WALK, ANIM_PLAY_LOOP);
  At(1150);  // current frame 2: frame 1 passed
  sNotifyHit* h = ctrl.GetNotifies();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, 2);
  EXPECT_EQ(h->frame, 1);
  EXPECT_EQ(h->next, nullptr);
  EXPECT_EQ(ctrl.GetNotifies(), nullptr);  // nothing new without an update
  At(1250);
  h = ctrl.GetNotifies();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, 1);
  EXPECT_EQ(h->frame, 3);
  // Updates every 10 ms land on each frame: a notify is reported on reaching its frame, not again on leaving it.
  std::vector<int> seen;
  for (u32 t = 1260; t <= 2100; t += 10) {
    At(t);
    for (h = ctrl.GetNotifies(); h; h = h->next) seen.push_back(h->frame);
  }
  ASSERT_GE(seen.size(), 4u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;

  ctrl.SetAnim(1, MANY, ANIM_PLAY_LOOP);
  ctrl.SetChannelMode(1, ANIM_PLAY_LOOP, 0.0f);
  At(2650);  // 550 ms of the second channel
  int n = 0;
  for (h = ctrl.GetNotifies(); h; h = h->next) ++n;
  EXPECT_EQ(n, 16);
  EXPECT_TRUE(Logged("too much notify!"));
}

TEST_F(AnimControllerTest, ModelWithoutBones) {
  test::cTestSkeleton none;
  cAnimController c;
  EXPECT_TRUE(c.Init(&none));
  EXPECT_EQ(Count("***\tBone not found!\tTestModel"), 1u);
  EXPECT_FALSE(c.AddAnimState(1, "WALK"));
  c.LoadAnimationLib("anim.lib");
  EXPECT_EQ(c.GetAnimNum(), 0u);
  EXPECT_FALSE(c.SetAnim(0, WALK, ANIM_PLAY_LOOP));
  EXPECT_FALSE(c.BlendToAnim(0, WALK, ANIM_PLAY_LOOP, 100));
  EXPECT_FALSE(c.SetChannelMode(0, 1, 1.0f));
  EXPECT_FALSE(c.Update(&none));
  EXPECT_FALSE(c.SetFrozen(true));
  EXPECT_FALSE(c.Done());
  EXPECT_EQ(Count("***\tBone not found!"), 1u);

  // Bones but no root bone: the same.
  test::cTestSkeleton rootless;
  test::BuildChain(rootless);
  rootless.root = -1;
  cAnimController r;
  r.Init(&rootless);
  EXPECT_FALSE(r.HasBones());
}

TEST_F(AnimControllerTest, LibraryErrors) {
  cAnimController c;
  c.Init(&skel);
  c.LoadAnimationLib("missing.lib");
  EXPECT_TRUE(Logged("***\tLIB file not found! missing.lib"));
  WriteFile("wrong.lib", "AnimLib { AnimNum 1 }");
  c.LoadAnimationLib("wrong.lib");
  EXPECT_TRUE(Logged("***\tWrong LIB file format!"));
  WriteFile("early.lib", "AnimationLib { Anim { Name WALK File walk.anm } AnimNum 1 }");
  c.LoadAnimationLib("early.lib");
  EXPECT_TRUE(Logged("***\tAnimNum error!"));
  WriteFile("over.lib",
            "AnimationLib { AnimNum 1 AnimNum 900000 Anim { File "
            "walk.anm } Anim { File once.anm } }");
  c.LoadAnimationLib("over.lib");
  EXPECT_EQ(Count("***\tAnimNum error!"), 2u);
  EXPECT_EQ(c.GetAnimNum(), 1u);
  EXPECT_TRUE(Logged("***\tAnimNum refused: 900000 over.lib"));
  c.Done();
}

TEST_F(AnimControllerTest, StateTableCopyAndBoneCount) {
  cAnimController copy;
  Attach(copy, skel);
  copy.Done();
  copy.Init(&skel);
  ctrl.CopyAnimsTo(&copy);
  EXPECT_EQ(copy.GetAnimNum(), 7u);
  EXPECT_EQ(copy.GetAnims(), ctrl.GetAnims()) << "the list is shared, not copied";
  EXPECT_EQ(copy.GetAnimStateNum(), 0);
  EXPECT_TRUE(copy.SetAnim(0, ONCE, ANIM_PLAY_ONCE));
  // A copy outlives its template's list: the template reading another library leaves the copy's as it was.
  cAnimController other;
  Attach(other, skel);
  other.CopyAnimsTo(&copy);
  EXPECT_EQ(copy.GetAnims(), other.GetAnims());
  other.Done();
  EXPECT_EQ(copy.GetAnimNum(), 7u);
  EXPECT_TRUE(copy.SetAnim(0, ONCE, ANIM_PLAY_ONCE));
  copy.Done();

  for (int i = 8; i < ANIM_STATE_MAX; ++i) EXPECT_TRUE(ctrl.AddAnimState(i, "S"));
  EXPECT_FALSE(ctrl.AddAnimState(600, "LATE"));
  EXPECT_TRUE(Logged("*** 600 anim state not enough. Can't set the 'LATE' anim."));

  // A model with another bone count does not take animations read for four bones.
  test::cTestSkeleton small;
  small.Add("root", -1);
  small.Add("spine", 0);
  cAnimController c;
  Attach(c, small);
  EXPECT_TRUE(Logged("***\tAnimation read for 4 bones, model has 2: walk.anm"));
  EXPECT_TRUE(c.SetAnim(0, WALK, ANIM_PLAY_LOOP));
  cTimer::LastTime = 1100;
  c.Update(&small);
  EXPECT_TRUE(Logged("***\tMAXFRAME == 0: walk.anm"));
  c.Done();
}

}  // namespace
