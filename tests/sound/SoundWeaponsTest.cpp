// The weapon sound sets loaded with a level: the two-dimensional FIRE copy, EMPTYWEAPON in 2D, cast numbers, and
// the room checks of a set.
#include <cstring>

#include "tests/sound/SoundEffectsFixture.h"

namespace {

// Each test writes a weapon list and the definition files it names, calls LoadLevel once and
// inspects the result. The list holds pairs of name and id, and a set found by such a pair has
// parallel arrays of definitions and sample numbers. The samples' properties are read from
// cSoundManager and the complaints from the log. Files have to be in place before LoadLevel, which
// reads them in that call.
class SoundWeapons : public test::cSoundEffectsTest {
 protected:
  void SetUp() override {
    cSoundEffectsTest::SetUp();
    PutVolumes();
    // A collsubtype is stored as the position of its name in this list: Brannoc 0, Infiltrator 1,
    // Fk 2.
    Put("Sound/Casts/casts.dat", "{ Brannoc Infiltrator Fk }");
    for (const char* s : {"fire", "reload", "empty", "change"}) PutSample(std::string("Sound/Samples/") + s + ".wav");
  }
  static void PutWeapon(const std::string& name, const std::string& text) {
    Put("Sound/Weapons/" + name + "/weapon.dat", text);
  }
  // Finds a set by name and id together, as one name may be listed with several ids. The skip test
  // stands last in the condition, so it counts down on full matches alone; skip 1 gives the second
  // match. Returns null if there is none.
  static const sWeaponSoundSet* Find(const char* name, int id, int skip = 0) {
    for (const sWeaponSoundSet& set : SoundEffects.Weapons)
      if (set.inUse && !std::strcmp(set.name, name) && set.id == id && skip-- == 0) return &set;
    return nullptr;
  }
};

TEST_F(SoundWeapons, FireGetsATwoDimensionalCopyAndEmptyWeaponLoadsIn2D) {
  Put("Sound/Weapons/weapons.dat", "{ M4 2 GRENADE 200 }");
  PutWeapon("M4",
            "{ type FIRE filename Sound/Samples/fire.wav collsubtype Fk volume 220 distance 3 300 }"
            "{ type RELOAD filename Sound/Samples/reload.wav collsubtype Nobody }"
            "{ type EMPTYWEAPON filename Sound/Samples/empty.wav hw3d ENABLE }");
  SoundEffects.LoadLevel("Demo");
  // Counts the pairs in the list, so GRENADE is included although its definition file does not
  // exist and it gets no set.
  EXPECT_EQ(SoundEffects.WeaponSetsRead, 2);
  EXPECT_TRUE(Logged("***\tWeapon Sound22/Sound/Weapons/GRENADE/weapon.dat not found!"));
  const sWeaponSoundSet* m4 = Find("M4", 2);
  ASSERT_NE(m4, nullptr);
  // Three definitions and the copy of FIRE, which is placed right behind its original and moves
  // RELOAD to index 2.
  ASSERT_EQ(m4->count, 4);
  EXPECT_EQ(m4->defs[0].type, 6);
  EXPECT_EQ(m4->defs[1].type, 7);
  EXPECT_EQ(m4->defs[2].type, 10);
  EXPECT_EQ(m4->defs[3].type, 21);
  EXPECT_EQ(m4->defs[0].collsubtype, 2);  // the third name of casts.dat
  EXPECT_EQ(m4->defs[1].collsubtype, 2);
  // Nobody is not in the cast list, which gives -1.
  EXPECT_EQ(m4->defs[2].collsubtype, -1);
  const sSample* samples = cSoundManager::Samples;
  // Both entries use the same file, but one sample cannot be 3D and 2D at once, so the copy has
  // its own. Distance and volume are carried over from the FIRE definition.
  EXPECT_NE(m4->samples[0], m4->samples[1]);
  EXPECT_EQ(samples[m4->samples[0]].hw3d, 1);
  EXPECT_EQ(samples[m4->samples[1]].hw3d, 0);
  EXPECT_STREQ(samples[m4->samples[1]].name, "Sound22/Sound/Samples/fire.wav");
  EXPECT_FLOAT_EQ(samples[m4->samples[1]].maxDistance, 300.0f);
  EXPECT_EQ(samples[m4->samples[1]].volume, 220);
  // The file asks for hw3d ENABLE, but this weapon type is forced to 2D in both the definition and
  // the sample.
  EXPECT_EQ(m4->defs[3].hw3d, 0);
  EXPECT_EQ(samples[m4->samples[3]].hw3d, 0);
  EXPECT_EQ(Find("GRENADE", 200), nullptr);

  SoundEffects.Done();
  EXPECT_EQ(LoadedFrom(""), 0);
  // Done must also drop the definitions, or the slot would keep a pointer into a level that is
  // gone.
  EXPECT_EQ(SoundEffects.Weapons[0].defs, nullptr);
}

TEST_F(SoundWeapons, AWeaponNamedTwiceTakesTwoSetsSharingTheirSamples) {
  Put("Sound/Weapons/weapons.dat", "{ M4 2 M4 102 }");
  PutWeapon(
      "M4",
      "{ type RELOAD filename Sound/Samples/reload.wav } { type CHANGEWEAPON filename Sound/Samples/change.wav }");
  SoundEffects.LoadLevel("Demo");
  const sWeaponSoundSet* first = Find("M4", 2);
  const sWeaponSoundSet* second = Find("M4", 102);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->count, 2);
  EXPECT_EQ(first->samples[0], second->samples[0]);
  EXPECT_EQ(first->samples[1], second->samples[1]);
  // Two sets of two entries make four uses, yet two samples are loaded: the same file with the
  // same settings is shared.
  EXPECT_EQ(LoadedFrom("Sound22/Sound/Samples/"), 2);
}

TEST_F(SoundWeapons, EntriesWithoutRoomAreLoggedAndDropped) {
  Put("Sound/Weapons/weapons.dat", "{ M4 2 PISTOL 14 }");
  // Two FIRE definitions: the second one's copy has no room.
  PutWeapon("M4", "{ type FIRE filename Sound/Samples/fire.wav } { type FIRE filename Sound/Samples/empty.wav }");
  // A definition without a file: the FIRE copy after it has no room.
  PutWeapon("PISTOL", "{ type RELOAD } { type FIRE filename Sound/Samples/fire.wav }");
  SoundEffects.LoadLevel("Demo");
  const sWeaponSoundSet* m4 = Find("M4", 2);
  ASSERT_NE(m4, nullptr);
  // The first FIRE, its copy and the second FIRE fill the three entries. The copy of the second is
  // dropped, and the definition itself stays.
  EXPECT_EQ(m4->count, 3);
  EXPECT_EQ(m4->defs[2].type, 6);
  const sWeaponSoundSet* pistol = Find("PISTOL", 14);
  ASSERT_NE(pistol, nullptr);
  // RELOAD takes an entry even without a file, so FIRE gets the second and last one and its copy
  // is dropped.
  EXPECT_EQ(pistol->count, 2);
  EXPECT_EQ(pistol->defs[1].type, 6);
  EXPECT_TRUE(Logged("***\tWeapon error."));
}

TEST_F(SoundWeapons, RandomFilesMakeOneEntryEachAndLongNamesAreCut) {
  const std::string longName(80, 'W');
  Put("Sound/Weapons/weapons.dat", "{ M4 2 " + longName + " 7 }");
  PutWeapon(
      "M4",
      "{ type FIRE randomfiles 2 randomfilename Sound/Samples/fire.wav randomfilename Sound/Samples/reload.wav }");
  SoundEffects.LoadLevel("Demo");
  const sWeaponSoundSet* m4 = Find("M4", 2);
  ASSERT_NE(m4, nullptr);
  // The two random files become two entries of the same definition.
  ASSERT_EQ(m4->count, 2);  // no FIRE copy for random files
  EXPECT_STREQ(m4->defs[1].filename, "Sound22/Sound/Samples/reload.wav");
  // The name is stored, cut to 66 characters, although the test writes no definition file for it.
  EXPECT_EQ(std::strlen(SoundEffects.Weapons[1].name), 66u);
  EXPECT_TRUE(Logged("***\tWeapon name cut: " + longName.substr(0, 66)));
}

TEST_F(SoundWeapons, AtMostThirtyTwoSets) {
  std::string list = "{";
  // The ids run from 0 to 39 so that each pair can be found on its own.
  for (int i = 0; i < 40; ++i) list += " M4 " + std::to_string(i);
  Put("Sound/Weapons/weapons.dat", list + " }");
  PutWeapon("M4", "{ type RELOAD filename Sound/Samples/reload.wav }");
  SoundEffects.LoadLevel("Demo");
  // The count goes on past the limit: 40 pairs are read, but ids 0 to 31 get the 32 sets and the
  // rest are passed over.
  EXPECT_EQ(SoundEffects.WeaponSetsRead, 40);
  EXPECT_NE(Find("M4", 31), nullptr);
  EXPECT_EQ(Find("M4", 32), nullptr);
  SoundEffects.ReleaseWeapons();
  // The last slot is checked because a release loop that ends one too early would miss it.
  EXPECT_EQ(SoundEffects.Weapons[31].defs, nullptr);
}

}  // namespace
