/*
 * Checks how cAnimManager turns ANM text into key and notify tables, and what it does with damaged
 * or oversized input. Most tests write a small file into the fixture's temporary folder, load it
 * into a fresh sCAAnim, then compare that record and the lines in debug.log with what the text
 * should give. Joints are matched by name against a four-bone chain, which has to be registered
 * before the first load. The last test instead reads a whole library through cAnimController and
 * plays its first animation.
 */
#include <cstring>
#include <filesystem>
#include <string>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/AnimManager.h"
#include "tests/Graphics_Engine/AnimFixture.h"

namespace {

using test::AnmText;
using test::WriteFile;

class AnimManagerTest : public test::AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    test::BuildChain(skel);
    // The joint lookup uses this skeleton, and the bone count sets the row width of the key table:
    // the key of bone b in frame f is at f * 4 + b.
    cAnimManager::SetPrimitive(&skel);
    cAnimManager::SetBoneNum(skel.GetSkeletonBoneNum());
  }
  // Writes the text under the given name, overwriting what was there, and loads it. The record
  // starts zeroed apart from stateId, and it is returned even when the load fails, since
  // EXPECT_TRUE does not stop the test. The copy shares the key and notify tables with the
  // manager.
  sCAAnim Load(const std::string& file, const std::string& text, int stateId = 7) {
    WriteFile(file, text);
    sCAAnim a{};
    a.stateId = stateId;
    EXPECT_TRUE(cAnimManager::LoadAnim(file.c_str(), 0, &a)) << file;
    return a;
  }

  test::cTestSkeleton skel;
};

TEST_F(AnimManagerTest, SameFileSharesKeysAndKeepsEachCallersState) {
  const sCAAnim first = Load("walk.anm", AnmText(2, 2, {"root", "spine"}), 3);
  // Load has just replaced walk.anm with an empty file, so a second read could not yield the two
  // frames.
  const sCAAnim second = Load("walk.anm", "", 9);  // found by name: the file is not read again
  EXPECT_EQ(first.keys, second.keys);
  EXPECT_EQ(first.notifies, second.notifies);
  EXPECT_EQ(second.stateId, 9);
  EXPECT_EQ(first.stateId, 3);
  EXPECT_EQ(cAnimManager::dwActualAnim, 1u);
  EXPECT_EQ(cAnimManager::SearchAnim("walk.anm"), 0);
  EXPECT_EQ(first.frameNum, 2u);
  EXPECT_EQ(first.fps, 10u);
  EXPECT_EQ(first.boneNum, 4u);
  // Key (frame 1, bone 1) from the second joint of the second Time block; bones the file skips stay invalid.
  const sAnimKey& k = first.keys[1 * 4 + 1];
  // AnmText puts the frame in x and the joint's index in y, so frame 1, joint 1 gives (1, 1, 0).
  EXPECT_EQ(k.valid, 1);
  EXPECT_FLOAT_EQ(k.localTrans.x, 1.0f);
  EXPECT_FLOAT_EQ(k.localTrans.y, 1.0f);
  EXPECT_EQ(first.keys[1 * 4 + 3].valid, 0);
}

TEST_F(AnimManagerTest, MissingFileFailsEveryTimeAndLeavesTheSlotFree) {
  sCAAnim a{};
  EXPECT_FALSE(cAnimManager::LoadAnim("gone.anm", 0, &a));
  EXPECT_FALSE(cAnimManager::LoadAnim("gone.anm", 0, &a));
  EXPECT_EQ(Count("***\tANM file not found! gone.anm"), 2u);
  EXPECT_EQ(cAnimManager::SearchAnim("gone.anm"), -1);
  EXPECT_EQ(cAnimManager::dwActualAnim, 0u);
  // A name longer than its field is refused, not cut to another file's name.
  const std::string longName(140, 'a');
  // A file exists under the first 127 characters of the long name, so a manager that cut the name
  // there would find it and load the wrong animation.
  WriteFile(longName.substr(0, 127), AnmText(1, 1, {"root"}));
  EXPECT_FALSE(cAnimManager::LoadAnim(longName.c_str(), 0, &a));
  EXPECT_EQ(cAnimManager::dwActualAnim, 0u);
}

TEST_F(AnimManagerTest, UnknownJointLeavesItsKeyInvalidAndRefusesTheMatrix) {
  const std::string text =
      "Animation { MaxTimeValue 1 Fps 30 Time 0 {"
      " Joint { Name tail TransformationMatrix { 1 0 0 0 0 1 0 0 0 0 1 0 5 5 5 "
      "1 } }"
      " Joint { Name spine TransformationMatrix { 1 0 0 0 0 1 0 0 0 0 1 0 2 3 "
      "4 1 } }"
      " Joint { TransformationMatrix { 1 0 0 0 0 1 0 0 0 0 1 0 9 9 9 1 } } } }";
  const sCAAnim a = Load("joint.anm", text);
  EXPECT_TRUE(Logged("tail bone not found! joint.anm"));
  EXPECT_EQ(Count("BAZZEGNINCS NAME"),
            2u);  // after the unknown name, and after a matrix without a name
  // Root is never named in the file, so this also shows that neither the tail matrix nor the
  // nameless one fell into key 0.
  EXPECT_EQ(a.keys[0].valid, 0);
  EXPECT_EQ(a.keys[1].valid, 1);
  // Still 4, not 9: the matrix without a name does not inherit spine from the joint before it.
  EXPECT_FLOAT_EQ(a.keys[1].localTrans.z, 4.0f);
}

TEST_F(AnimManagerTest, TheSlotAfterTheLastFails) {
  sCAAnim a{};
  // One pass more than there are slots. Each name is new because a repeated one would share a slot
  // and never fill the table.
  for (int i = 0; i <= ANIM_SET_MAX; ++i) {
    const std::string name = "a" + std::to_string(i) + ".anm";
    WriteFile(name, "Animation { MaxTimeValue 1 }");
    EXPECT_EQ(cAnimManager::LoadAnim(name.c_str(), 0, &a), i < ANIM_SET_MAX) << i;
  }
  EXPECT_TRUE(Logged("***\tFree animset not found!"));
}

TEST_F(AnimManagerTest, NotifyKindsAndNotifyBlocks) {
  const struct {
    const char* name;
    int kind;
  } kinds[] = {
      {"Off", 0},   {"Footstep_Right", 1}, {"Footstep_Left", 2}, {"Reload1", 4}, {"Reload3", 6}, {"Reload5", 8},
      {"Fire", 10}, {"ShowGrenade", 11},   {"Anim_End", 12},     {"End", 0},     {"reload3", 0}, {"Jump", 0}};
  // Matching is case sensitive: Reload3 gives 6 but reload3 gives 0, the same value as Off and
  // unknown names.
  for (const auto& k : kinds) EXPECT_EQ(GetNotifyKind(k.name), k.kind) << k.name;

  const sCAAnim none = Load("plain.anm", AnmText(1, 1, {"root"}));
  // Without a notify block the count is the full table, not zero, so code that walks the entries
  // has to go by frameNum, which is 0 in each of them.
  EXPECT_EQ(none.notifyNum, ANIM_NOTIFY_MAX);
  for (int i = 0; i < ANIM_NOTIFY_MAX; ++i) EXPECT_EQ(none.notifies[i].frameNum, 0u);

  const sCAAnim two = Load("two.anm", AnmText(4, 4, {"root"}, false,
                                              " NotifyNum 2\n Notify { Name Reload3 FrameNum 2 Frame 1 3 }\n"
                                              " Notify { Name Nothing FrameNum 1 Frame 2 }\n"));
  ASSERT_EQ(two.notifyNum, 2);
  EXPECT_STREQ(two.notifies[0].name, "Reload3");
  EXPECT_EQ(two.notifies[0].kind, 6);
  EXPECT_EQ(two.notifies[0].frameNum, 2u);
  EXPECT_EQ(two.notifies[0].frames[1], 3);
  EXPECT_EQ(two.notifies[1].kind, 0);
}

TEST_F(AnimManagerTest, TimeBlocksOutsideTheTableAreDropped) {
  // Three Time blocks for two frames, and one before MaxTimeValue: nothing is stored outside the table.
  const std::string early =
      "Animation { Time 0 { Joint { Name root TransformationMatrix { 1 0 0 0 0 "
      "1 0 0 0 0 1 0 7 7 7 1 } } } "
      "MaxTimeValue 2 }";
  const sCAAnim a = Load("early.anm", early);
  EXPECT_TRUE(Logged("FC>MAXFRAME: 0 > 0"));
  EXPECT_EQ(a.frameNum, 2u);
  EXPECT_EQ(a.keys[0].valid, 0);

  const sCAAnim b = Load("late.anm", AnmText(2, 3, {"root"}));
  // The message shows the block's index, then the frame count. Two frames allow indices 0 and 1,
  // so the third block is dropped when its index equals the count, and frame 1 keeps its own x of
  // 1.
  EXPECT_TRUE(Logged("FC>MAXFRAME: 2 > 2"));
  EXPECT_FLOAT_EQ(b.keys[1 * 4].localTrans.x, 1.0f);
}

TEST_F(AnimManagerTest, HostileFilesStayInsideTheirRecords) {
  // A huge frame count, a repeated one, a frame count that times the bones is too large.
  const sCAAnim huge = Load("huge.anm", "Animation { MaxTimeValue 2000000000 Fps 30 }");
  EXPECT_EQ(huge.frameNum, 0u);
  EXPECT_EQ(huge.keys, nullptr);
  EXPECT_TRUE(Logged("***\tMaxTimeValue out of range: 2000000000 huge.anm"));
  const sCAAnim wide = Load("wide.anm",
                            "Animation { MaxTimeValue 30000 }");  // 30000 x 4 keys is allowed
  EXPECT_EQ(wide.frameNum, 30000u);
  const sCAAnim twice = Load("twice.anm", "Animation { MaxTimeValue 2 MaxTimeValue 9 Fps -4 }");
  EXPECT_EQ(twice.frameNum, 2u);
  EXPECT_EQ(twice.fps, 0u);
  const sCAAnim blocks = Load("blocks.anm", "Animation { MaxTimeValue 3 } Animation { MaxTimeValue 5 }");
  EXPECT_EQ(blocks.frameNum, 3u);
  // One repeat comes from twice.anm and one from blocks.anm, so the first value holds across
  // separate Animation blocks too.
  EXPECT_EQ(Count("***\tMaxTimeValue repeated, ignored:"), 2u);

  // 17 notifies, one with 9 frames, an over-long notify name.
  std::string notifies;
  const std::string longName(300, 'n');
  notifies += " Notify { Name " + longName + " FrameNum 9 Frame 1 2 3 4 5 6 7 8 9 }\n";
  for (int i = 1; i < 17; ++i) notifies += " Notify { Name Fire FrameNum 1 Frame " + std::to_string(i) + " }\n";
  const sCAAnim many = Load("many.anm", AnmText(1, 1, {"root"}, false, notifies));
  EXPECT_EQ(many.notifyNum, ANIM_NOTIFY_MAX);
  EXPECT_EQ(std::strlen(many.notifies[0].name), size_t(ANIM_NAME_SIZE - 1));
  EXPECT_EQ(many.notifies[0].frameNum, 4u);
  EXPECT_EQ(many.notifies[0].frames[3], 4);
  EXPECT_EQ(many.notifies[1].frames[0],
            1);  // the frames beyond four were consumed, not read as keys
  // Entry 0 has the long name and entries 1 to 15 hold frames 1 to 15; the seventeenth notify,
  // with frame 16, is the one dropped.
  EXPECT_EQ(many.notifies[15].frames[0], 15);
  EXPECT_TRUE(Logged("***\tToo many notifies, dropped: many.anm"));
  EXPECT_TRUE(Logged("***\tNotify frames beyond 4 dropped: many.anm"));

  // A matrix value that overflows a float, and a file cut inside a matrix.
  const std::string inf = "1" + std::string(60, '0');
  const sCAAnim bad = Load("inf.anm",
                           "Animation { MaxTimeValue 1 Time 0 { "
                           "Joint { Name root TransformationMatrix "
                           "{ 1 0 0 0 0 1 0 0 0 0 1 0 " +
                               inf + " 0 0 1 } } } }");
  EXPECT_FLOAT_EQ(bad.keys[0].localTrans.x, 0.0f);
  EXPECT_TRUE(Logged("***\tMatrix value not finite: inf.anm"));
  const std::string full = AnmText(2, 2, {"root", "spine", "hands"}, true);
  // The cuts fall inside the word Animation, at a third and half of the text, and just before the
  // closing brace of the Animation block. A truncated file still counts as loaded.
  for (size_t cut : {size_t(7), full.size() / 3, full.size() / 2, full.size() - 3}) {
    const std::string name = "cut" + std::to_string(cut) + ".anm";
    WriteFile(name, full.substr(0, cut));
    sCAAnim a{};
    EXPECT_TRUE(cAnimManager::LoadAnim(name.c_str(), 0, &a)) << cut;
  }
}

}  // namespace

namespace {

// The demo character's library: every animation found, every joint one of the character's bones, the notifies of
// walking and reloading with their kinds.
using DemoAnimTest = test::AnimTest;

TEST_F(DemoAnimTest, DemoCharacterLibrary) {
  std::filesystem::copy(RAVX_DEMO_CHARACTER, dir.Path(), std::filesystem::copy_options::recursive);
  test::cTestSkeleton brannoc;
  test::BuildDemoCharacter(brannoc);
  cAnimController c;
  test::AttachWithStates(c, brannoc, {"IDLE", "WALK", "HAND_M4_RELOAD"}, "CA\\Casts\\Brannoc\\Tps\\anim.lib");
  ASSERT_EQ(c.GetAnimNum(), 3u);
  EXPECT_EQ(Log().find("***"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("not found"), std::string::npos) << Log();
  const sCAAnim* walk = c.GetAnims() + c.FindAnim(1);
  EXPECT_EQ(walk->frameNum, 8u);
  // Speed is length divided by frame count, times frames per second: 1.6 / 8 * 10 = 2.
  EXPECT_FLOAT_EQ(walk->moveSpeed, 1.6f / 8 * 10);
  ASSERT_EQ(walk->notifyNum, 2);
  EXPECT_EQ(walk->notifies[0].kind, 2);
  EXPECT_EQ(walk->notifies[1].kind, 1);
  const sCAAnim* reload = c.GetAnims() + c.FindAnim(2);
  ASSERT_EQ(reload->notifyNum, 2);
  EXPECT_EQ(reload->notifies[0].kind, 4);
  EXPECT_EQ(reload->notifies[1].kind, 5);
  for (u32 f = 0; f < walk->frameNum; ++f)
    for (u32 b = 0; b < 3; ++b) EXPECT_EQ(walk->keys[f * 3 + b].valid, 1) << f << " " << b;
  // The rest pose of the files is the character's: frame 0 of the idle loop is the bind pose.
  c.SetAnim(0, 0, ANIM_PLAY_LOOP);
  // The clock has not moved since SetAnim, so the pose is exactly frame 0 with no blend toward
  // frame 1.
  c.Update(&brannoc);
  for (const auto& b : brannoc.bones)
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(b.skinning.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-3f) << b.name << i;
  c.Done();
}

}  // namespace
