/*
 * Opens the packs of the assembled run folder with the integrity value from the generated header,
 * then reads a function and a config file through them. It skips itself when the header value or
 * Game.Cod is absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Function.h"
#include "kernel/OneZipFile.h"
#include "kernel/Variables.h"
#include "tests/common/TestCommon.h"

namespace {
// The tests run in build/testrun/<program>; the assembled run folder and the generated header are beside it.
const std::string BUILD = std::filesystem::absolute("../..").string();
}  // namespace

TEST(RunFolder, TheAssembledPacksOpenWithTheCompiledInValue) {
  const std::string header = test::ReadFile(BUILD + "/generated/GameCodIntegrityValue.h");
  const size_t at = header.find("GAME_COD_INTEGRITY ");
  if (at == std::string::npos || !std::filesystem::exists(BUILD + "/run/Game.Cod"))
    GTEST_SKIP() << "the run folder is not assembled in this build";
  // The name and its space take 19 characters, so parsing starts at the hexadecimal number.
  const u32 value = static_cast<u32>(std::strtoul(header.c_str() + at + 19, nullptr, 16));

  test::cTempDir dir;
  logOpen();  // the log stays out of the run folder
  std::filesystem::current_path(BUILD + "/run");
  cFileManager::Init(true);
  EXPECT_TRUE(cFileManager::AddPack("Language.cod", 0));
  // A sum that is off by one is refused, and the refusal must not block the correct attempt that
  // follows.
  EXPECT_FALSE(cFileManager::AddPack("Game.Cod", value + 1));
  ASSERT_TRUE(cFileManager::AddPack("Game.Cod", value));
  cFunction slide("menu\\slide.fv");
  EXPECT_FLOAT_EQ(slide.Value(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(slide.Value(1), 1);
  cVariables::AddCfgFile("Autoexec\\Autoexec.cfg");
  EXPECT_STREQ(cVariables::GetString("Network.Bandwidth"), "2");
  cVariables::Clear();
  cFileManager::Done();
  // Leaves the run folder before dir is destroyed.
  std::filesystem::current_path(dir.Path());
}
