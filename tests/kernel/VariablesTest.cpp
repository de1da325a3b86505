#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/Crc32.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/PackWriter.h"
#include "kernel/Variables.h"
#include "tests/common/TestCommon.h"

namespace {
class VariablesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Earlier cases of the same process may have left variables behind (the engine publishes its own).
    cVariables::Clear();
    logOpen();
    cFileManager::Init(true);
  }
  void TearDown() override {
    cVariables::Clear();
    cFileManager::Done();
  }
  test::cTempDir dir;
};

}  // namespace

TEST_F(VariablesTest, CfgValuesAreTextsWithTheirNumbers) {
  test::WriteFile("Autoexec/Autoexec.cfg",
                  "// settings\nSound.EffectVolume 80\nGraphics.Gamma 1.25; Player.Name \"Kis Pista\"\n"
                  "Controls.InvertMouse,1 /* off */ Network.Bandwidth @8000@\nDangling");
  cVariables::AddCfgFile("Autoexec\\Autoexec.cfg");
  EXPECT_EQ(cVariables::GetInt("Sound.EffectVolume"), 80);
  EXPECT_EQ(cVariables::GetFloat("sound.effectvolume"), 80.0f);
  EXPECT_STREQ(cVariables::GetString("SOUND.EFFECTVOLUME"), "80");
  EXPECT_EQ(cVariables::GetInt("Graphics.Gamma"), 1);
  EXPECT_FLOAT_EQ(cVariables::GetFloat("Graphics.Gamma"), 1.25f);
  EXPECT_STREQ(cVariables::GetString("Player.Name"), "Kis Pista");
  EXPECT_EQ(cVariables::GetInt("Controls.InvertMouse"), 1);
  EXPECT_EQ(cVariables::GetInt("Network.Bandwidth"), 8000);
  EXPECT_STREQ(cVariables::GetString("Dangling"), "Dangling");  // an odd last name takes itself as its value

  cVariables::CreateAVar("Sound.EffectVolume", 50);
  EXPECT_EQ(cVariables::GetInt("Sound.EffectVolume"), 50);
  EXPECT_EQ(cVariables::GetFloat("Sound.EffectVolume"), 50.0f);
  EXPECT_STREQ(cVariables::GetString("Sound.EffectVolume"), "80");  // the int leaves the text

  cVariables::AddCfgFile("AUTOEXEC/autoexec.cfg");  // the same file again: loaded again, remembered once
  EXPECT_EQ(cVariables::GetInt("Sound.EffectVolume"), 80);
  int files = 0;
  for (sCfgFiles* f = cVariables::CfgFiles; f; f = f->next) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(VariablesTest, MissingAndTextlessReadsAreSafe) {
  EXPECT_EQ(cVariables::GetInt("Nope"), 0);
  EXPECT_EQ(cVariables::GetFloat("Nope"), 0.0f);
  EXPECT_STREQ(cVariables::GetString("Nope"), "");
  cVariables::CreateAVar("Count", 3);
  ASSERT_NE(cVariables::GetString("Count"), nullptr);
  EXPECT_STREQ(cVariables::GetString("Count"), "");
  EXPECT_EQ(cVariables::CreateAVar("X", static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(cVariables::FindAVar("X"), nullptr);
  cVariables::AddCfgFile("missing.cfg");  // sets nothing, says nothing
  cVariables::AddCfgFile(nullptr);
}

TEST_F(VariablesTest, SettersKeepIntFloatAndTextInStep) {
  cVar* v = cVariables::CreateAVar("Graphics.Gamma", 2.75f);
  EXPECT_EQ(v->ivalue, 2);
  v->SetFloat(-2.75f);
  EXPECT_EQ(v->ivalue, -2);
  v->SetFloat(1e20f);
  EXPECT_EQ(v->ivalue, 2147483647);
  *v = "12.5abc";
  EXPECT_EQ(v->ivalue, 12);
  EXPECT_FLOAT_EQ(v->fvalue, 12.5f);
  *v = 7;
  EXPECT_EQ(v->text, nullptr);
  EXPECT_EQ(v->fvalue, 7.0f);
  // A float equal to the stored one changes nothing; a different one sets both numbers.
  v->ivalue = 99;
  cVariables::CreateAVar("Graphics.Gamma", 7.0f);
  EXPECT_EQ(v->ivalue, 99);
  cVariables::CreateAVar("Graphics.Gamma", 8.5f);
  EXPECT_EQ(v->ivalue, 8);
  v->SetVName("Graphics.Other");
  EXPECT_EQ(v->hash, NameHash("GRAPHICS.OTHER"));
}

TEST_F(VariablesTest, NamesDifferingOnlyInAtoZCaseAreOneVariable) {
  cVariables::CreateAVar("abc", 1);
  cVariables::CreateAVar("ABC", 2);
  EXPECT_EQ(cVariables::GetInt("aBc"), 2);
  cVariables::CreateAVar("n\xE9v", 3);
  cVariables::CreateAVar("n\xC9v", 4);  // 0x80-0xFF are not folded
  EXPECT_EQ(cVariables::GetInt("n\xE9v"), 3);
  EXPECT_EQ(cVariables::GetInt("n\xC9v"), 4);
}

TEST_F(VariablesTest, AHashCollisionIsRefused) {
  // CRC is linear: two 4-byte names whose xor is a codeword of the CRC collide. With start value 0 and no
  // inversion, appending four bytes that equal the running hash (little-endian) drives the hash to 0, so any two
  // such names share the hash 0.
  auto zeroing = [](const std::string& prefix) {
    const u32 h = NameHash(prefix.c_str());
    std::string name = prefix;
    for (int i = 0; i < 4; ++i) name.push_back(static_cast<char>((h >> (8 * i)) & 0xFF));
    return name;
  };
  std::string a, b;
  for (char c = 'A'; c <= 'Z' && b.empty(); ++c) {
    const std::string n = zeroing(std::string("Var") + c);
    bool usable = n.find('\0') == std::string::npos;
    for (char ch : n.substr(4)) usable = usable && !(ch >= 'a' && ch <= 'z');  // folding would change the bytes
    if (!usable) continue;
    if (a.empty())
      a = n;
    else
      b = n;
  }
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(NameHash(a.c_str()), NameHash(b.c_str()));
  ASSERT_NE(cVariables::CreateAVar(a.c_str(), 1), nullptr);
  EXPECT_EQ(cVariables::CreateAVar(b.c_str(), 2), nullptr);
  EXPECT_EQ(cVariables::GetInt(a.c_str()), 1);
  EXPECT_EQ(cVariables::FindAVar(b.c_str()), nullptr);
  cVar mine(b.c_str(), 5, 0);
  EXPECT_EQ(cVariables::RegisterAVar(&mine), 0);
  EXPECT_EQ(cVariables::ChangeAVar(&mine), 1);  // the registered variable of that hash takes the values
  EXPECT_EQ(cVariables::GetInt(a.c_str()), 5);
}

// Registering a listed variable again is refused and leaves the list whole, the variables after it included.
TEST_F(VariablesTest, RegisteringAListedVariableAgainKeepsTheList) {
  cVar first("First", 1, 0), second("Second", 2, 0), third("Third", 3, 0);
  for (cVar* v : {&first, &second, &third}) ASSERT_EQ(cVariables::RegisterAVar(v), 1);
  EXPECT_EQ(cVariables::RegisterAVar(&first), 0);
  EXPECT_EQ(cVariables::RegisterAVar(&second), 0);
  std::vector<std::string> names;
  for (const cVar* v = cVariables::First; v; v = v->next) names.push_back(v->name);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_EQ(cVariables::GetInt("Third"), 3);
  // Dropping the last and adding anew keeps the order too.
  cVariables::UnregisterAVar(&third);
  cVariables::CreateAVar("Fourth", 4);
  names.clear();
  for (const cVar* v = cVariables::First; v; v = v->next) names.push_back(v->name);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Fourth"}));
  cVariables::UnregisterAll();
}

TEST_F(VariablesTest, LivePointersSeeLaterChanges) {
  s32* volume = nullptr;
  float* gamma = nullptr;
  const char* name = nullptr;
  cVariables::GetIntPointer("Sound.EffectVolume", &volume);
  cVariables::GetFloatPointer("Graphics.Gamma", &gamma);
  cVariables::GetStringPointer("Player.Name", &name);
  EXPECT_EQ(*volume, 0);
  EXPECT_STREQ(name, "unknown");
  test::WriteFile("scene.cfg", "Sound.EffectVolume 65 Graphics.Gamma 0.5 Player.Name Bela");
  cVariables::AddCfgFile("scene.cfg");
  EXPECT_EQ(*volume, 65);
  EXPECT_EQ(*gamma, 0.5f);
  EXPECT_STREQ(name, "unknown");  // a text pointer is the text at the time of the call, and stays readable
  cVariables::GetStringPointer("Player.Name", &name);
  EXPECT_STREQ(name, "Bela");
  cVariables::ReloadCfgFiles();
  EXPECT_STREQ(name, "Bela");

  // Asking again for the same pointer records it once.
  cVar* v = cVariables::FindAVar("Sound.EffectVolume");
  for (int i = 0; i < 5; ++i) cVariables::GetIntPointer("Sound.EffectVolume", &volume);
  int bindings = 0;
  for (cVar::sBinding* b = v->bindings; b; b = b->next) ++bindings;
  EXPECT_EQ(bindings, 1);
  cVariables::CreateAVar("NoText", 1);
  cVariables::GetStringPointer("NoText", &name);
  EXPECT_STREQ(name, "");
}

TEST_F(VariablesTest, UnregisterFreesOnlyWhatTheRegistryMade) {
  cVar own("Mine", 4, 0);
  ASSERT_EQ(cVariables::RegisterAVar(&own), 1);
  cVariables::CreateAVar("Theirs", 1);
  cVariables::UnregisterAVar(&own);  // dropped from the list, not freed (ASan would see a bad free)
  EXPECT_EQ(cVariables::FindAVar("Mine"), nullptr);
  EXPECT_STREQ(own.name, "Mine");
  cVariables::UnregisterAVar(&own);  // not registered: nothing
  cVariables::UnregisterAVar("Theirs");
  EXPECT_EQ(cVariables::FindAVar("Theirs"), nullptr);
  ASSERT_EQ(cVariables::RegisterAVar(&own), 1);
  cVariables::CreateAVar("Other", 2);
  cVariables::UnregisterAll();
  EXPECT_EQ(cVariables::First, nullptr);
  EXPECT_EQ(cVariables::RegisterAVar(nullptr), 0);
}

TEST_F(VariablesTest, PointerSlotIsSetOnlyByCode) {
  int renderer = 0;
  void (*killBot)(int) = [](int) {};
  cVariables::SetPtr("System.Render", &renderer);
  cVariables::SetPtr("Network.KillBot", reinterpret_cast<void*>(killBot));
  test::WriteFile("evil.cfg",
                  "System.Render 4198400\nNetwork.KillBot 0x41414141\nNetwork.Send 12345\nGlobal_WIN32_hWnd 7");
  cVariables::AddCfgFile("evil.cfg");
  EXPECT_EQ(cVariables::GetPtr("system.render"), &renderer);
  EXPECT_EQ(cVariables::GetPtr("Network.KillBot"), reinterpret_cast<void*>(killBot));
  EXPECT_EQ(cVariables::GetPtr("Network.Send"), nullptr);  // a cfg-made variable holds no address
  EXPECT_EQ(cVariables::GetPtr("Global_WIN32_hWnd"), nullptr);
  EXPECT_EQ(cVariables::GetPtr("Missing"), nullptr);
  cVariables::SetPtr("System.Render", nullptr);
  EXPECT_EQ(cVariables::GetPtr("System.Render"), nullptr);
}

TEST_F(VariablesTest, CfgFilesComeFromPacksAndRefuseOverlongTexts) {
  cPackWriter w;
  w.Add("Scene/Level1/scene.cfg", "Scene.Fog 3 " + std::string(300, 'v') + " 1 Scene.After 4", true);
  ASSERT_TRUE(w.Save("Game.Cod"));
  ASSERT_TRUE(cFileManager::AddPack("Game.Cod", w.IntegritySum()));
  cVariables::AddCfgFile("Scene\\Level1\\scene.cfg");
  EXPECT_EQ(cVariables::GetInt("Scene.Fog"), 3);
  EXPECT_EQ(cVariables::GetInt("Scene.After"), 4);
  EXPECT_NE(test::ReadFile("debug.log").find("***\tCfg: too long name or value in Scene\\Level1\\scene.cfg"),
            std::string::npos);
}

TEST_F(VariablesTest, DumpListsEveryVariable) {
  cVariables::Dump();  // an empty list logs nothing
  EXPECT_EQ(test::ReadFile("debug.log"), "");
  cVariables::CreateAVar("A", "x");
  cVariables::CreateAVar("B", 2);
  cVariables::Dump();
  EXPECT_EQ(test::ReadFile("debug.log"),
            "\n---------------------------------\n---\tVariable system dump  ---\n"
            "---------------------------------\n\tA\t= x\n\tB\t= 2 (2)\n---------------------------------\n");
}
