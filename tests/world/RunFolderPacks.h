// The packs and the loose menu and settings files of the assembled run folder, copied into a test's own folder and
// opened, for the tests that run the scene task on the demo content.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/Types.h"

namespace test {

inline void OpenRunFolderPacks(const std::string& build, u32 packValue) {
  const std::string run = build + "/run";
  for (const char* name : {"Game.Cod", "Language.cod"}) std::filesystem::copy_file(run + "/" + name, name);
  for (const char* folder : {"MenuDatas", "Autoexec"})
    std::filesystem::copy(run + "/" + folder, folder, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(cFileManager::AddPack("Language.cod", 0));
  ASSERT_TRUE(cFileManager::AddPack("Game.Cod", packValue));
}

}  // namespace test
