// A whole team-deathmatch match in one process: a listen server whose own client holds slot 0 (red) and a remote
// client in slot 1 (green), over the simulated loopback network, with the game task and a stand-in for the scene task
// on the real task engine. Soldiers come from real respawn requests and are built by the scene's stand-in; the test
// plays the fight by setting a soldier's health to 0 with its killer, and the server's own tick decides everything
// else: the kill, the scores, the removal, and the end of the match at the frag limit. A map change then leaves the
// game as a fresh one. One process has one set of game records, so the remote machine's boxes are kept as they
// arrive and read at the end into fresh records, where its view of the scores must equal the server's.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/session/GameTaskMatch.h"
#include "world/Gamma.h"

namespace test {
namespace {

constexpr int FRAG_LIMIT = 3;

class MatchSession : public cGameTaskMatchTest {
 protected:
  MatchSession() {
    gameMode = GAME_MODE_TDM;
    fragLimit = FRAG_LIMIT;
  }
};

TEST_F(MatchSession, ATeamDeathmatchEndsAtTheFragLimitOnBothMachinesAndTheMapChangeLeavesNothing) {
  ASSERT_NE(GameTask, nullptr);
  ASSERT_EQ(cBase::CurrentGameMode, GAME_MODE_TDM);
  ASSERT_EQ(cBase::FragLimit, FRAG_LIMIT);
  // The listen server: its scene state as its game-play files give it, then its own client and the remote one.
  ListenServerPlayers();
  ASSERT_EQ(cBase::AddTdmRespawnPoint(11, -10, 0, 0, 0, 0, 1, TEAM_RED), 11);
  ASSERT_EQ(cBase::AddTdmRespawnPoint(21, 10, 0, 0, 0, 0, 1, TEAM_GREEN), 21);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(OpenMatch());

  // The fight: red 3 : green 1, each death followed by a new soldier, until the frag limit.
  Spawn(0);
  Spawn(1);
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    int victim, killer;
  } script[] = {{1, 0}, {0, 1}, {1, 0}, {1, 0}};
  // The host's red soldier looks through its scope's gamma; the map change must bring the normal one back.
  EXPECT_EQ(GammaMode, GAMMA_MODE_SYNTHAR);
  for (const auto& fight : script) {
    SCOPED_TRACE("slot " + std::to_string(fight.killer) + " kills slot " + std::to_string(fight.victim));
    EXPECT_EQ(cBase::GameOverFlag, 0);
    Kill(fight.victim, fight.killer);
    if (HasFatalFailure()) return;
    if (!cBase::GameOverFlag) Spawn(fight.victim);
    if (HasFatalFailure()) return;
  }
  Play(400);
  EXPECT_EQ(cBase::GameOverFlag, 1);
  EXPECT_EQ(cBase::ModeRulesRunning, 0);
  EXPECT_EQ(LogCount("---\tEnd of game: Fraglimit."), 1);
  const std::string server = Scores();
  // The frag that ends the match scores, and the death it causes counts though its kill message comes back after
  // the end: the board holds every logged death.
  EXPECT_EQ(server, "over 1 team0 3 team1 1 team2 0 slot0 3/1 slot1 1/3");
  EXPECT_EQ(LogCount("---\tDeath: slot "), 4);
  // The final board, logged at the end, has it too, and no later board follows.
  EXPECT_EQ(LogCount("---\tFinal score: slot 1 "), 1);
  EXPECT_EQ(LogCount(": score 1 deaths 3\n"), 1);
  EXPECT_EQ(built, 5);
  EXPECT_EQ(removed, 4);
  // The listen server's own client saw the end and showed it.
  const std::string over = std::to_string(MSG_SV_GAME_OVER) + ": 2 " + std::to_string(TEAM_RED) + " 25";
  const std::vector<std::string> hostSaw = GameMessagesIn(HostBoxes);
  EXPECT_EQ(Count(hostSaw, MSG_SV_CREATE_SOLDIER), 5);
  EXPECT_EQ(Count(hostSaw, MSG_SV_KILL), 4);
  EXPECT_EQ(std::count(hostSaw.begin(), hostSaw.end(), over), 1);
  EXPECT_TRUE(Showed("winner 2 0"));

  // A change of map: every record goes back, the server keeps running.
  cBase::ChangeMap("Demo");
  cGameEngine::TickUntilDelivered(EV_NET_LOGIN_ACCEPTED);
  EXPECT_EQ(MapChangePending, 1);
  EXPECT_EQ(IsServer, 1);
  EXPECT_EQ(GammaMode, GAMMA_MODE_NORMAL);
  EXPECT_EQ(FreeRecords(), MAX_SOLDIERS);
  EXPECT_EQ(Listed(), 0);
  EXPECT_EQ(cBase::GameOverFlag, 0);
  EXPECT_EQ(cBase::ModeRulesRunning, 1);
  for (int slot : {0, 1}) EXPECT_EQ(cBase::PlayerSlots[slot].soldier, nullptr);

  // The remote machine: the same end, and the same scores once its boxes are read into fresh records.
  const std::vector<std::string> remoteSaw = GameMessagesIn(RemoteBoxes);
  EXPECT_EQ(Count(remoteSaw, MSG_SV_CREATE_SOLDIER), 5);
  EXPECT_EQ(Count(remoteSaw, MSG_SV_KILL), 4);
  EXPECT_EQ(std::count(remoteSaw.begin(), remoteSaw.end(), over), 1);
  cGameEngine::StopTimer(GAME_TICK_TIMER);  // the replay below is not a game of this machine
  cBase::ReleaseRecords();
  cBase::ResetRecords();
  ResetClientReader();
  IsServer = 0;
  LocalPlayerSlot = 1;
  cBase::CurrentGameMode = GAME_MODE_TDM;
  for (int slot : {0, 1}) Use(slot, TEAM_SPECTATOR);
  hud.matchCalls.clear();
  if (!ServerHub) {
    ServerHub = new cServer;
    ServerHub->Init();
  }
  for (sNetMessage& box : RemoteBoxes) DispatchBox(box);
  EXPECT_EQ(Scores(), server);
  EXPECT_TRUE(Showed("winner 2 0"));
  EXPECT_EQ(ClientDropCount(DROP_SLOT) + ClientDropCount(DROP_RANGE), 0);
}

// The scoreboard's ping: the remote player's is its channel's round trip; the listen server's own player has no
// network path, and its figure says so rather than the time the two loops of one program take to answer each other.
TEST_F(MatchSession, TheHostsOwnPlayerShowsNoPing) {
  ListenServerPlayers();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(OpenMatch());
  Play(9000);  // the ping step visits every slot in turn
  std::vector<std::string> pings[2];
  for (const std::string& m : GameMessagesIn(HostBoxes))
    for (int slot : {0, 1})
      if (m.rfind(std::to_string(MSG_SV_PING) + ": " + std::to_string(slot) + " ", 0) == 0) pings[slot].push_back(m);
  ASSERT_FALSE(pings[0].empty());
  ASSERT_FALSE(pings[1].empty());
  for (const std::string& m : pings[0]) EXPECT_EQ(m, std::to_string(MSG_SV_PING) + ": 0 0");
  EXPECT_EQ(cBase::PlayerSlots[0].ping, 0);
  EXPECT_EQ(pings[1].back(), std::to_string(MSG_SV_PING) + ": 1 " + std::to_string(net.machines[0]->server().GetPing(1)));
}

}  // namespace
}  // namespace test
