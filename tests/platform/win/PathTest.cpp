/*
 * Covers the two steps from a Windows-style path to one on disk. The normaliser is checked on
 * plain strings, the resolver against files made in a temporary folder, where it takes on the
 * stored case of each part it finds.
 */
#include <gtest/gtest.h>

#include "platform/win/Path.h"
#include "tests/common/TestCommon.h"

TEST(Path, NormaliserTable) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Autoexec\\Autoexec.cfg", "Autoexec/Autoexec.cfg"},
      {"fv\\\\HK\\HKspeed.fv", "fv/HK/HKspeed.fv"},
      {"Scene//Level1///scene.sca", "Scene/Level1/scene.sca"},
      {"profiles\\x.pro   ", "profiles/x.pro"},
      {"a/\\b\\/c", "a/b/c"},
      {"/abs\\dir\\", "/abs/dir/"},
      {"  lead", "  lead"},
      {"", ""},
  };
  // Runs of mixed separators become one slash and trailing blanks go, while leading blanks and a
  // final slash stay.
  for (const auto& c : cases) EXPECT_EQ(platform::NormalizePath(c.in), c.out) << c.in;
}

TEST(Path, ResolverMatchesCaseInsensitivelyAndKeepsNewNames) {
  test::cTempDir dir;
  test::WriteFile("Data/Sound22/Shot.WAV", "x");
  test::WriteFile("Data/exact/file.txt", "x");
  // Differs from its neighbour by case alone, so this needs a case-sensitive file system.
  test::WriteFile("Data/exact/FILE.txt", "y");

  EXPECT_EQ(platform::ResolvePath("data\\SOUND22\\shot.wav"), "Data/Sound22/Shot.WAV");
  EXPECT_EQ(platform::ResolvePath("DATA/Exact/FILE.txt"), "Data/exact/FILE.txt");  // exact wins over a fold
  EXPECT_EQ(platform::ResolvePath("data/sound22/new.log"), "Data/Sound22/new.log");
  // From the first part not found, the rest stays as written.
  EXPECT_EQ(platform::ResolvePath("data/missing/deeper/f.txt"), "Data/missing/deeper/f.txt");
  EXPECT_EQ(platform::ResolvePath(dir.Path() + "/DATA/sound22/SHOT.wav"), dir.Path() + "/Data/Sound22/Shot.WAV");
  EXPECT_EQ(platform::ResolvePath("data\\sound22\\"), "Data/Sound22/");
  EXPECT_TRUE(platform::EqualNoCase("Game.Cod", "GAME.cod"));
  EXPECT_FALSE(platform::EqualNoCase("Game.Cod", "Game.Co"));
}
