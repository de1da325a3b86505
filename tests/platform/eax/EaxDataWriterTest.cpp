// The data-set tool: a text description in game units becomes a data set in the library's units.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/eax/EaxDataSet.h"
#include "tests/common/TestCommon.h"

#ifdef RAVX_EAXDATA_TOOL
namespace {

// Returns the tool's status, leaving out untouched when it is not 0. The command names its files
// relatively, so it relies on the working folder being the one that dir.File points into. A 0
// means that the tool succeeded; an image that then fails to read is reported by the expectation,
// not by the return value.
int RunTool(const std::string& description, sEaxDataSet& out) {
  test::cTempDir dir;
  test::WriteFile(dir.File("level.txt"), description);
  const std::string command = std::string(RAVX_EAXDATA_TOOL) + " level.txt level.eal 2>/dev/null";
  const int status = std::system(command.c_str());
  if (status != 0) return status;
  const std::string image = test::ReadFile(dir.File("level.eal"));
  std::string why;
  EXPECT_TRUE(EaxDataRead(reinterpret_cast<const u8*>(image.data()), image.size(), out, &why)) << why;
  return 0;
}

TEST(EaxDataWriter, WritesTheDescribedDataSet) {
  sEaxDataSet d;
  ASSERT_EQ(RunTool("# the yard and its shed\n"
                    "factors 1 0.5 2\n"
                    "geometry -3000 0.2 0.4 -800 0.1\n"
                    "environment Yard 24 -10 0 -10 10 5 10 plain\n"
                    "environment Shed 25 1 0 1 3 2.5 3 ROOM DecayTime 0.7 Room -200\n"
                    "occluder 0 0 0 0.5 3 4 -2500 0.25 0.5 -1000 0.3\n",
                    d),
            0);
  ASSERT_EQ(d.environments.size(), 2u);
  EXPECT_EQ(d.environments[0].name, "Yard");
  EXPECT_EQ(d.environments[0].box.min[0], -100.0f);     // ten times the game's units
  EXPECT_EQ(d.environments[0].props.Environment, 19u);  // PLAIN
  EXPECT_FLOAT_EQ(d.environments[1].props.DecayTime, 0.7f);
  EXPECT_EQ(d.environments[1].props.Room, -200);
  // The Shed line names only DecayTime and Room, so the size still comes from the ROOM preset.
  EXPECT_FLOAT_EQ(d.environments[1].props.EnvironmentSize, 1.9f);
  EXPECT_EQ(d.attributes.RolloffFactor, 0.5f);
  EXPECT_EQ(d.geometry.occlusion, -3000);
  ASSERT_EQ(d.occluders.size(), 1u);
  // The box's far z corner is 4 in the description, and 4 times 10 gives 40.
  EXPECT_EQ(d.occluders[0].box.max[2], 40.0f);
  EXPECT_EQ(d.occluders[0].values.obstruction, -1000);
}

TEST(EaxDataWriter, RefusesBadDescriptions) {
  // Each text holds a single line, so a refusal can only come from that line. The last one puts a
  // letter where a number belongs.
  const char* bad[] = {
      "environment Yard 32 0 0 0 1 1 1 PLAIN\n",          // id past the preset table
      "environment Yard 1 0 0 0 1 1 1 NOSUCHROOM\n",      // unknown preset
      "environment Yard 1 0 0 0 1 1 1 PLAIN Room 500\n",  // out of range
      "environment Yard 1 0 0 0 1 1 1 PLAIN Colour 5\n",  // unknown property
      "occluder 0 0 0 1 1\n",                             // short line
      "factors 1 x 1\n",
  };
  for (const char* text : bad) {
    sEaxDataSet d;
    EXPECT_NE(RunTool(text, d), 0) << text;
  }
}

}  // namespace
#endif
