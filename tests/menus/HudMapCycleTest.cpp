// The host's map cycle: the next-map delay on the injected clock and the choice of the cycle's next scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/TextField.h"
#include "menus/FrontEndGlobals.h"
#include "tests/menus/HudFixture.h"

namespace {

// Drives the HUD's change to the next map and reads the result from the global scene name, cycle
// index and request flags. StartNextMap steps through MapCycleList, looks the name up in
// SceneTable and either starts the scene or asks for the menu. The delay and the end screen's
// countdown follow SimulatedTime, which the tests set by hand. Since the cycle, flags and scene
// table are globals, they are emptied before and after a test.
class HudMapCycle : public cHudTest {
 protected:
  void SetUp() override {
    cHudTest::SetUp();
    Start();
    StartHud();
    Clear();
    // Blanking the table first leaves Alpha and Beta as the only scenes a lookup can find.
    for (sSceneData& s : SceneTable) s = sSceneData{};
    const char* scenes[][2] = {{"Alpha", "alpha"}, {"Beta", "beta"}};
    for (int i = 0; i < 2; ++i) {
      CopyTextField(SceneTable[i].displayName, scenes[i][0]);
      CopyTextField(SceneTable[i].folderName, scenes[i][1]);
    }
  }
  void TearDown() override {
    Clear();
    for (sSceneData& s : SceneTable) s = sSceneData{};
    cBase::FreeLoginCopies();  // the map changes' copies of the login
    cVariables::UnregisterAVar("EnableRender");
    cHudTest::TearDown();
  }
  // The cycle and the flags; the scene table stays.
  static void Clear() {
    // Zeroed entries are empty names, and these mark where the cycle ends.
    std::memset(MapCycleList, 0, sizeof MapCycleList);
    std::memset(CurrentSceneName, 0, sizeof CurrentSceneName);
    MapCycleIndex = 0;
    ReturnToMenuRequest = TeamChoicePending = MissionInfoPending = 0;
  }
  static void Cycle(std::initializer_list<const char*> names) {
    int i = 0;
    // Fills from slot 0 and leaves later slots alone, so the list has to be empty beforehand for
    // the cycle to end after the last name.
    for (const char* name : names) CopyTextField(MapCycleList[i++], name);
  }
  static int InLog(const std::string& text) {
    const std::string log = ReadFile("debug.log");
    int n = 0;
    // The log keeps lines from earlier steps, so callers compare counts from before and after.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
};

// From index 1 of two scenes the next slot is past the end and the cycle wraps to 0. An empty slot
// with a name after it is no end: "empty item" stops at index 1 and fails. A failed lookup still
// leaves the new name and index in place.
TEST_F(HudMapCycle, TheCycleMovesOnWrapsAndFailsBackToTheMenu) {
  const struct {
    const char* what;
    std::vector<const char*> cycle;
    int index;
    const char* scene;  // CurrentSceneName afterwards
    int nextIndex;
    bool backToMenu;
    const char* logLine;
  } rows[] = {
      {"next", {"Alpha", "Beta"}, 0, "Beta", 1, false, "---\tNext Level: beta"},
      {"last wraps", {"Alpha", "Beta"}, 1, "Alpha", 0, false, "---\tNext Level: alpha"},
      {"one scene replays", {"Beta"}, 0, "Beta", 0, false, "---\tNext Level: beta"},
      {"damaged index", {"Alpha", "Beta"}, -7, "Alpha", 0, false, "---\tNext Level: alpha"},
      {"no list", {}, 0, "", 1, true, "List Not Found..."},
      {"unknown scene", {"Alpha", "Nowhere"}, 0, "Nowhere", 1, true, "Level Not Found..."},
      {"empty item", {"Alpha", "", "Beta"}, 0, "", 1, true, "Level Not Found..."},
  };
  for (const auto& r : rows) {
    Clear();
    for (size_t i = 0; i < r.cycle.size(); ++i) CopyTextField(MapCycleList[i], r.cycle[i]);
    MapCycleIndex = r.index;
    // A successful row leaves the flag at 1, and an unforced start would then be ignored in the
    // next row.
    hud->NextMapFlag = 0;
    const int logged = InLog(r.logLine);
    hud->StartNextMap(0);
    EXPECT_STREQ(CurrentSceneName, r.scene) << r.what;
    EXPECT_EQ(MapCycleIndex, r.nextIndex) << r.what;
    EXPECT_EQ(ReturnToMenuRequest, r.backToMenu ? 1 : 0) << r.what;
    EXPECT_EQ(hud->NextMapFlag, r.backToMenu ? 0 : 1) << r.what;
    EXPECT_EQ(InLog(r.logLine) - logged, 1) << r.what;
    // Only a scene that is found leaves the choice of team to come; the missing list raises it too.
    EXPECT_EQ(TeamChoicePending, std::string(r.logLine) != "Level Not Found..." ? 1 : 0) << r.what;
  }
}

TEST_F(HudMapCycle, ASecondStartNeedsForceAndMissionGamesRaiseTheBriefing) {
  Cycle({"Alpha", "Beta"});
  // Shown first, so that the check below proves the start hides it.
  Element(HUD_PAGE_SCORE_BOARD, "txtNextMap")->SetVisible(true);
  hud->StartNextMap(0);
  EXPECT_STREQ(CurrentSceneName, "Beta");
  EXPECT_FALSE(Shown(HUD_PAGE_SCORE_BOARD, "txtNextMap"));
  EXPECT_EQ(MissionInfoPending, 0);

  // Cleared so that a repeated start would be noticed if it raised the choice again.
  TeamChoicePending = 0;
  hud->StartNextMap(0);
  EXPECT_STREQ(CurrentSceneName, "Beta");
  EXPECT_EQ(MapCycleIndex, 1);
  EXPECT_EQ(TeamChoicePending, 0);

  SetGameMode(GAME_MODE_MISSION);
  // The argument 1 forces the start although one is already under way; from index 1 the cycle
  // wraps to Alpha.
  hud->StartNextMap(1);
  EXPECT_STREQ(CurrentSceneName, "Alpha");
  EXPECT_EQ(MissionInfoPending, 1);
  EXPECT_EQ(TeamChoicePending, 1);
}

TEST_F(HudMapCycle, TheNextMapIsDueOnceAfterTheDelay) {
  EXPECT_FALSE(hud->IsNextMapDue());
  cGameEngine::SimulatedTime = 20000;
  hud->StartNextMapTimer(5000);
  cGameEngine::SimulatedTime = 25000;
  // The delay ends at 20000 + 5000 = 25000, and the map is due only once the clock has passed that
  // moment.
  EXPECT_FALSE(hud->IsNextMapDue());
  cGameEngine::SimulatedTime = 25001;
  EXPECT_TRUE(hud->IsNextMapDue());
  // The first positive answer uses the timer up, so a caller that polls starts the map once.
  EXPECT_FALSE(hud->IsNextMapDue());
  // Starting the next map stops a running delay.
  hud->StartNextMapTimer(0);
  // Without this start, the zero delay set at 25001 would be due by 40000.
  hud->StartNextMap(1);
  cGameEngine::SimulatedTime = 40000;
  EXPECT_FALSE(hud->IsNextMapDue());
}

// A joined player's end screen counts down to the server's map change, in whole seconds rounded up, down to 0.
TEST_F(HudMapCycle, AJoinedPlayersEndScreenCountsDownToTheServersMapChange) {
  const auto shown = [&] {
    auto* label = dynamic_cast<cLabel*>(Element(HUD_PAGE_SCORE_BOARD, "txtMapChangeTime"));
    // The placeholder tells a missing label from one with an empty caption.
    return label ? std::string(label->GetCaption()) : std::string("<none>");
  };
  cGameEngine::SimulatedTime = 50000;
  hud->ShowMapChangeIn(25);
  EXPECT_EQ(shown(), "25");
  const struct {
    u32 at;
    // The change is at 50000 + 25000 = 75000. At 52500 there are 22500 ms left, which rounds up to
    // 23, and after 75000 the text stays at 0 instead of going negative.
    const char* text;
  } rows[] = {{52500, "23"}, {74000, "1"}, {75000, "0"}, {90000, "0"}};
  for (const auto& row : rows) {
    cGameEngine::SimulatedTime = row.at;
    hud->Update();
    EXPECT_EQ(shown(), row.text) << row.at;
  }
}

}  // namespace
