#include <gtest/gtest.h>

#include <string>

#include "launcher/Config.h"
#include "tests/common/TestCommon.h"

namespace {

std::string Text(const tString& s) { return s.GetText() ? s.GetText() : ""; }

// Every text of the record as "field=text" for the non-empty ones.
std::string Filled(const cLocal& l) {
  const struct {
    const char* name;
    const tString& text;
  } fields[] = {{"langid", l.langid},         {"appname", l.appname},
                {"play", l.play},             {"options", l.options},
                {"exit", l.exit},             {"optionsdlgname", l.optionsdlgname},
                {"vsync", l.vsync},           {"dynamicva", l.dynamicva},
                {"trilinear", l.trilinear},   {"adapters", l.adapters},
                {"resolution", l.resolution}, {"renderesettings", l.renderesettings},
                {"apprunerror", l.apprunerror}, {"dllloaderror", l.dllloaderror}};
  std::string out;
  for (const auto& f : fields)
    if (f.text.GetText()) out += std::string(out.empty() ? "" : " ") + f.name + "=" + Text(f.text);
  return out;
}

TEST(LauncherTexts, LoadsTheLocalSection) {
  const struct {
    const char* file;
    const char* filled;
  } cases[] = {
      {"cLocal { appname \"Two words\" }", "appname=Two words"},
      {"CLOCAL { APPNAME x Play @a b@ }", "appname=x play=a b"},
      {"cLocal { exit \"E\" play", "play=play exit=E"},                     // the last key gets its own name
      {"cLocal { exit E exit F }", "exit=F"},                              // the last of two wins
      {"\"{\" \"{\" cLocal { appname A } } }", ""},                        // quoted braces count: two deep
      {"\"{x\" cLocal { appname A } }", "appname=A"},                      // one deep is read
      {"{ cLocal { appname A } }", "appname=A"},
      {"{ { cLocal { appname A } } }", ""},
      {"{ other } cLocal { appname A }", ""},                              // reading ended at the first block
      {"cLocal { appname A } { x } cLocal { play P }", "appname=A"},
      {"cLocal { junk appname A { play P } exit X }", "appname=A exit=X"}, // deeper blocks are passed over
      {"cLocal { appname \"\xE9t\xE9\" } // comment", "appname=\xE9t\xE9"},  // Latin-1 bytes kept as they are
      {"cLocal { appname \"open", "appname=open"},                        // what was read of an unclosed text
  };
  for (const auto& c : cases) {
    test::cTempDir dir;
    test::WriteFile(dir.File("lang.txt"), c.file);
    cConfig config;
    EXPECT_TRUE(config.Load()) << c.file;
    EXPECT_EQ(Filled(config.local), c.filled) << c.file;
  }
}

TEST(LauncherTexts, MissingFileLeavesEveryTextEmpty) {
  test::cTempDir dir;
  cConfig config;
  EXPECT_FALSE(config.Load());
  EXPECT_EQ(Filled(config.local), "");
  // The record is the loader's only content: the options library gets its address.
  EXPECT_EQ(static_cast<void*>(&config), static_cast<void*>(&config.local));
}

TEST(LauncherTexts, TheShippedFileGivesEveryText) {
  test::cTempDir dir;
  test::WriteFile(dir.File("lang.txt"), test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/lang.txt"));
  cConfig config;
  ASSERT_TRUE(config.Load());
  const cLocal& l = config.local;
  for (const tString* s : {&l.langid, &l.appname, &l.play, &l.options, &l.exit, &l.optionsdlgname, &l.vsync,
                           &l.dynamicva, &l.trilinear, &l.adapters, &l.resolution, &l.renderesettings,
                           &l.apprunerror, &l.dllloaderror})
    EXPECT_GT(s->GetLength(), 1);
  EXPECT_EQ(Text(l.play), "Play");
  EXPECT_EQ(Text(l.renderesettings), "Renderer settings");
  EXPECT_EQ(Text(l.appname), "Ravonix 3 - Duskreach launcher");
}

}  // namespace
