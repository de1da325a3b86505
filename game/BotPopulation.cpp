// The bot population of a server: bots are added one per team and tick up to the teams' targets, and one is taken
// out when a player takes its place.
#include <cstdio>
#include <cstring>

#include "game/Base.h"
#include "game/NameList.h"
#include "game/ServerRules.h"
#include "game/ServerValidation.h"
#include "kernel/AiPlugin.h"
#include "kernel/Log.h"
#include "network/NetMessage.h"
#include "network/NetRecord.h"
#include "network/NetServer.h"

namespace {
int Target(const s32* setting) { return setting ? *setting : 0; }

// The server's player capacity, held to the rules' slots.
int Capacity() {
  const int count = cBase::LoginInfo ? cBase::LoginInfo->maxPlayers : 0;
  return count < MAX_PLAYERS ? count : MAX_PLAYERS;
}

// A slot the network layer answered is used only when the rules have it.
bool RulesSlot(int slot, const char* operation) {
  if (slot < 0) return false;
  if (slot < MAX_PLAYERS) return true;
  logWrite("***\tPopulateBots: %s answered slot %d, no player slot, ignored.", operation, slot);
  return false;
}

bool NameInUse(const char* name) {
  for (const sPlayerSlot& p : cBase::PlayerSlots)
    if (p.name[0] && std::strncmp(p.name, name, PLAYER_NAME_SIZE - 1) == 0) return true;
  return false;
}

// The list's next name not on the board logs in as a bot of the team; when the list runs short, a number sets the
// name apart, as every player on the board must be told apart. The list moves on even when the server is full.
void AddBot(cNameList& names, const char* fallback, int team) {
  const char* listed = names.NextFree(fallback, NameInUse);
  char name[PLAYER_NAME_SIZE] = {};
  std::snprintf(name, sizeof(name), "%s", listed);
  // One more name than there are slots: at most MAX_PLAYERS of them can be in use.
  for (int n = 2; NameInUse(name) && n <= MAX_PLAYERS + 1; ++n)
    std::snprintf(name, sizeof(name), "%.*s-%d", PLAYER_NAME_SIZE - 5, listed, n);
  cNetServer* server = ActiveNetServer();
  const int slot = server ? server->BotLogin(name, 1) : -1;
  if (RulesSlot(slot, "BotLogin")) cBase::SetPlayerInfo(slot, name, true, team);
}
}  // namespace

void PopulateBots(bool add, int team, int excludedSlot) {
  if (!AiPlugin) return;
  int count[TEAM_COUNT] = {};
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    const sPlayerSlot& p = cBase::PlayerSlots[slot];
    if (slot == excludedSlot || !p.name[0]) continue;
    const int made = ServerSlots[slot].soldierTeam;
    const int team = made ? made - 1 : p.team;
    if (team >= 0 && team < TEAM_COUNT) ++count[team];
  }
  int& red = count[TEAM_RED];
  int& green = count[TEAM_GREEN];
  const int redTarget = Target(cBase::RedBotNumber);
  const int greenTarget = Target(cBase::GreenBotNumber);
  if (!add) {
    // Only a player taking a bot's place takes a bot out: a bot's own spawn that did would churn the bots.
    if (excludedSlot >= 0 && excludedSlot < MAX_PLAYERS && cBase::PlayerSlots[excludedSlot].bot) return;
    const bool full = (team == TEAM_RED && red >= redTarget) || (team == TEAM_GREEN && green >= greenTarget);
    if (!full) return;
    cNetServer* server = ActiveNetServer();
    const int slot = server ? server->KillABot(team) : -1;
    if (RulesSlot(slot, "KillABot")) cBase::SetPlayerInfo(slot, nullptr, true, TEAM_SPECTATOR);
    return;
  }
  const int capacity = Capacity();
  auto full = [&] { return red + green + count[TEAM_SPECTATOR] >= capacity; };
  if (full()) return;
  if (green < greenTarget) {
    AddBot(cBase::HumanNames, "Human AI", TEAM_GREEN);
    ++green;
  }
  if (full() || red >= redTarget) return;
  AddBot(cBase::MachineNames, "Ravonix AI", TEAM_RED);
}
