// The shipped voice lines: every team command of every voice and every announcer line the language file holds
// finds its own sample in the shipped global sounds, and the sample loads.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "tests/sound/SoundEventFixture.h"

namespace {

class ShippedVoices : public test::cSoundEventTest {
 public:
  void PutLevelFiles() override {
    const std::string data = RAVX_SOUND_DATA;
    Put("Sound/globalsounds.dat", test::ReadFile(data + "/globalsounds.dat"));
    for (const auto& f : std::filesystem::directory_iterator(data + "/Samples/Voice"))
      Put("Sound/Samples/Voice/" + f.path().filename().string(), test::ReadFile(f.path().string()));
  }
  // The file of the global entry at index, or "" for none.
  static std::string FileOf(int index) {
    return index >= 0 ? std::string(SoundEffects.GlobalSounds[index].def.filename) : std::string();
  }
};

TEST_F(ShippedVoices, EveryCommandAndAnnouncementHasItsOwnLoadedSample) {
  std::set<std::string> files;
  // Team commands: 4 menus of 9 items, for the two sides and the single-player cast's voice (team 2).
  for (int team = 0; team < 3; ++team) {
    for (int menu = 0; menu < 4; ++menu) {
      for (int item = 0; item < 9; ++item) {
        const std::string file = FileOf(SoundEffects.FindFastMessageSound(menu, item, team));
        EXPECT_NE(file, "") << "command " << menu << " " << item << " of team " << team;
        files.insert(file);
      }
    }
  }
  // Announcer lines are posted by their text's key: 6x00-8x99, the hundreds digit 1 for the machines (team 0).
  std::ifstream language(RAVX_SOUND_DATA "/../Language/MenuDatas/English.lng");
  const std::regex keyLine(R"(^([678][01]\d\d)\s)");
  int announcements = 0;
  for (std::string line; std::getline(language, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, keyLine)) continue;
    const int key = std::stoi(m[1]);
    const int team = (key / 100) % 10 == 1 ? 0 : 1;
    const std::string file = FileOf(SoundEffects.FindGameMessageSound(key, team));
    EXPECT_NE(file, "") << "announcement " << key << " of team " << team;
    files.insert(file);
    ++announcements;
  }
  EXPECT_EQ(announcements, 49);
  files.erase("");
  EXPECT_EQ(files.size(), size_t(3 * 36 + announcements));
}

}  // namespace
