// A whole Mission match in one process: red (the listen server's own client, slot 0) attacks, green (the remote
// client, slot 1) defends an ordered mission of two objectives: capture the neutral Hill, then carry the Terminal's
// data to the red base. The scripted players only move and shoot; the server's tick runs the mission: the capture,
// the download, the carrier's death and the dropped data taken up again, the delivery and the attackers' win, which
// both machines receive.
#include <string>
#include <vector>

#include "game/Missions.h"
#include "game/OwnedText.h"
#include "tests/game/session/GameTaskMatch.h"

namespace test {
namespace {

constexpr int RED_BASE = 1, GREEN_BASE = 2, HILL = 3, TERMINAL = 41;
const cVector RED_AT(-20, 0, 0), GREEN_AT(20, 0, 0), HILL_AT(0, 0, 25), TERMINAL_AT(0, 0, -25);

class MissionMatch : public cGameTaskMatchTest {
 protected:
  MissionMatch() { gameMode = GAME_MODE_MISSION; }

  // The scene state a mission file and the scene's game-play file would give: bases with respawn points, the
  // Terminal, and the objectives.
  void LoadMission() {
    ASSERT_EQ(cBase::AddBase(RED_BASE, "RedBase", 0, TEAM_RED, RED_AT.x, RED_AT.y, RED_AT.z, 10), RED_BASE);
    ASSERT_EQ(cBase::AddBase(GREEN_BASE, "GreenBase", 0, TEAM_GREEN, GREEN_AT.x, GREEN_AT.y, GREEN_AT.z, 10),
              GREEN_BASE);
    ASSERT_EQ(cBase::AddBase(HILL, "Hill", 1, TEAM_SPECTATOR, HILL_AT.x, HILL_AT.y, HILL_AT.z, 10), HILL);
    ASSERT_EQ(cBase::AddRespawnPoint(11, "RedBase", -25, 0, 0, 0, 0, 1, TEAM_RED), 11);
    ASSERT_EQ(cBase::AddRespawnPoint(21, "GreenBase", 25, 0, 0, 0, 0, 1, TEAM_GREEN), 21);
    sMissionObjectRecord* terminal = new sMissionObjectRecord{};
    terminal->id = TERMINAL;
    terminal->name = CopyOwnedText("Terminal");
    terminal->matrix.Ident();
    terminal->matrix.SetTranslate(TERMINAL_AT);
    terminal->active = 1;
    terminal->state = RECORD_BUILT;
    cBase::MissionObjects = terminal;
    cBase::MissionTeam = TEAM_RED;
    cBase::ObjectivesInOrder = 1;
    StartMissionObjectives(2);
    MissionObjectives[0].type = OBJECTIVE_BASE;
    MissionObjectives[0].base = cBase::FindBaseById(HILL);
    MissionObjectives[0].greyOccupationTime = 2000;
    MissionObjectives[0].enemyOccupationTime = 2000;
    MissionObjectives[1].type = OBJECTIVE_DOWNLOAD;
    MissionObjectives[1].base = cBase::FindBaseById(RED_BASE);
    MissionObjectives[1].missionObjectId = TERMINAL;
    MissionObjectives[1].downloadTime = 1500;
  }
  static sSoldierRecord* Of(int slot) { return cBase::PlayerSlots[slot].soldier; }
  static void Move(int slot, const cVector& to) { Of(slot)->control->GetBody()->position = to; }
  static std::string Done() {
    return std::string(1, char('0' + MissionObjectives[0].done)) + char('0' + MissionObjectives[1].done);
  }
};

TEST_F(MissionMatch, ScriptedPlayersPlayAnOrderedMissionToTheAttackersWin) {
  ASSERT_NE(GameTask, nullptr);
  ASSERT_EQ(cBase::CurrentGameMode, GAME_MODE_MISSION);
  ListenServerPlayers();
  LoadMission();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(OpenMatch());
  Spawn(0, RED_BASE);
  Spawn(1, GREEN_BASE);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(cBase::ModeRulesRunning);

  // The attacker holds the Hill alone: after the grey occupation time it is red's, and the first objective done.
  Move(0, HILL_AT + cVector(2, 0, 0));
  Play(1500);
  EXPECT_EQ(Done(), "00");
  Play(1000);
  EXPECT_EQ(Done(), "10");
  EXPECT_EQ(cBase::FindBaseById(HILL)->team, TEAM_RED);

  // At the Terminal for the download time: the attacker carries the data.
  Move(0, TERMINAL_AT + cVector(0, 0, 3));
  Play(2000);
  EXPECT_EQ(Of(0)->pickupCarried, 1);

  // The defender shoots the carrier on its way home: the data falls where it died.
  const cVector fell = TERMINAL_AT + cVector(10, 0, 0);
  Move(0, fell);
  Play(100);
  Of(0)->control->AddDamage(1.0f, true, u32(1 + 1));
  Play(1000);
  EXPECT_EQ(Of(0), nullptr);
  EXPECT_EQ(cBase::PickupMarkers[0].id, 100);  // the first soldier's id
  EXPECT_EQ(Done(), "10");

  // A new attacker takes it up within the 15 s and brings it home; the last objective ends the match.
  Spawn(0, RED_BASE);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Of(0)->pickupCarried, 0);
  Move(0, fell + cVector(1, 0, 0));
  Play(200);
  EXPECT_EQ(Of(0)->pickupCarried, 1);
  EXPECT_EQ(cBase::PickupMarkers[0].id, -1);
  Move(0, RED_AT + cVector(0, 0, 2));
  Play(600);
  EXPECT_EQ(Done(), "11");
  EXPECT_EQ(Of(0)->pickupCarried, 0) << "the delivered data is spent";
  EXPECT_EQ(cBase::GameOverFlag, 1);
  EXPECT_EQ(GameOverReason, 0);
  EXPECT_EQ(GameOverWinner, TEAM_RED);
  EXPECT_TRUE(Showed("winner 0 0"));
  // The capture 1 and the delivery 5; the death without a killer of the team's own cost nothing here.
  EXPECT_EQ(cBase::PlayerSlots[0].score, 6);
  EXPECT_EQ(cBase::Teams[TEAM_RED].score, 6);

  // Both machines saw the mission's messages and the one end, the attackers' win.
  const std::string over = std::to_string(MSG_SV_GAME_OVER) + ": 0 " + std::to_string(TEAM_RED) + " 25";
  for (const std::vector<sNetMessage>* boxes : {&HostBoxes, &RemoteBoxes}) {
    SCOPED_TRACE(boxes == &HostBoxes ? "host" : "remote");
    const std::vector<std::string> saw = GameMessagesIn(*boxes);
    EXPECT_EQ(Count(saw, MSG_SV_OBJECTIVE_DONE), 2);
    EXPECT_EQ(Count(saw, MSG_SV_BASE_CAPTURED), 1);
    EXPECT_EQ(Count(saw, MSG_SV_PICKUP_TAKEN), 2);
    EXPECT_EQ(Count(saw, MSG_SV_PICKUP_DROPPED), 1);
    EXPECT_EQ(Count(saw, MSG_SV_PICKUP_REMOVED), 1);
    EXPECT_EQ(std::count(saw.begin(), saw.end(), over), 1);
  }
  ResetMissionState();
}

}  // namespace
}  // namespace test
