/*
 * Connects the bot plug-in with the game in both directions. HandOverAiCallbacks gives the plug-in
 * the functions of the unnamed namespace; those that take a player slot first pass it through
 * BotSlot, which yields a table index or refuses it, and then call the game's message functions or
 * cBase::Respawn. KillBotVarCallback goes the other way: it asks the plug-in for a bot and checks
 * the answer against the same slot table.
 */
#include "game/AiCallbacks.h"

#include <cstdint>
#include <functional>

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "kernel/AiPlugin.h"
#include "kernel/FileManager.h"
#include "kernel/Vector.h"

tOcclusionQuery OcclusionQuery = nullptr;

namespace {
// Flips with every request for either team, from program start on.
int KillBotAlternation = 0;

// The slot number of a bot's slot record, or -1: the plug-in never acts in a human player's name, nor through a
// record that is not one of the player slots.
int BotSlot(const sPlayerSlot* slot) {
  const sPlayerSlot* first = cBase::PlayerSlots;
  // std::less orders pointers even when they belong to different objects, where a plain < promises
  // nothing. The range must be settled before the subtraction below, which is only defined inside
  // the array.
  if (!slot || std::less<const sPlayerSlot*>()(slot, first) ||
      !std::less<const sPlayerSlot*>()(slot, first + MAX_PLAYERS))
    return -1;
  const int index = int(slot - first);
  // Both the bot flag and a name are required; ResetRecords zeroes both, so a cleared slot gives
  // -1.
  return cBase::PlayerSlots[index].bot && cBase::PlayerSlots[index].name[0] ? index : -1;
}

// A refused slot becomes null here, and the two respawn callbacks still make their call with it;
// the other slot callbacks drop the request instead.
sPlayerSlot* BotRecord(sPlayerSlot* slot) { return BotSlot(slot) < 0 ? nullptr : slot; }

cFile* AiOpenFile(const char* name, int mode) { return name ? cFileManager::Open(name, mode, "", 0) : nullptr; }

void AiCloseFile(cFile* file) {
  if (file) cFileManager::Close(file);
}

void AiSendTeamCommand(sPlayerSlot* slot, int menu, int item) {
  const int n = BotSlot(slot);
  if (n >= 0) SendTeamCommand(n, menu, item);
}

void AiRespawn(sPlayerSlot* slot, sBaseRecord* base, int cast) {
  cBase::Respawn(BotRecord(slot), base, cast, -1, nullptr);
}

void AiRespawnWithWeapons(sPlayerSlot* slot, sBaseRecord* base, int cast, const int* weapons) {
  sWeaponIdPair pairs[WEAPON_PAIRS];
  // The plug-in's weapons are a flat list of 2 * WEAPON_PAIRS numbers: pair 1 comes from elements
  // 2 and 3. Without a list each pair becomes {-1, 0}.
  for (int i = 0; i < WEAPON_PAIRS; ++i) pairs[i] = weapons ? sWeaponIdPair{weapons[2 * i], weapons[2 * i + 1]} : sWeaponIdPair{-1, 0};
  cBase::Respawn(BotRecord(slot), base, cast, -1, pairs);
}

int AiSelectWeapon(sPlayerSlot* slot, int weaponSlot) {
  const int n = BotSlot(slot);
  return n < 0 ? 0 : SendWeaponSelect(n, weaponSlot);
}

void AiReload(sPlayerSlot* slot) {
  const int n = BotSlot(slot);
  if (n >= 0) SendReload(n);
}

int AiEnterVehicle(sPlayerSlot* slot) {
  const int n = BotSlot(slot);
  return n < 0 ? 0 : SendEnterVehicle(n);
}

int AiExitVehicle(sPlayerSlot* slot) {
  const int n = BotSlot(slot);
  return n < 0 ? 0 : SendExitVehicle(n);
}

int AiChangeSeat(sPlayerSlot* slot, int seat) {
  const int n = BotSlot(slot);
  return n < 0 ? 0 : SendChangeSeat(n, seat);
}

int AiCallHk(sPlayerSlot* slot) {
  const int n = BotSlot(slot);
  return n >= 0 && SendCallHk(n) ? 1 : 0;
}

float AiGetOcclusion(float x1, float y1, float z1, float x2, float y2, float z2) {
  // Without a registered query the answer is 0, which counts as fully blocked.
  return OcclusionQuery ? OcclusionQuery(cVector(x1, y1, z1), cVector(x2, y2, z2)) : 0.0f;
}
}  // namespace

void HandOverAiCallbacks() {
  if (!AiPlugin) return;
  AiPlugin->SetRespawnCallback(AiRespawn);
  AiPlugin->SetRespawnWithWeaponsCallback(AiRespawnWithWeapons);
  AiPlugin->SetReloadCallback(AiReload);
  AiPlugin->SetWeaponSelectCallback(AiSelectWeapon);
  AiPlugin->SetEnterVehicleCallback(AiEnterVehicle);
  AiPlugin->SetChangeSeatCallback(AiChangeSeat);
  AiPlugin->SetExitVehicleCallback(AiExitVehicle);
  AiPlugin->SetOcclusionCallback(AiGetOcclusion);
  AiPlugin->SetCallHkCallback(AiCallHk);
  AiPlugin->SetTeamCommandCallback(AiSendTeamCommand);
  AiPlugin->SetFileOpenCallback(AiOpenFile);
  AiPlugin->SetFileCloseCallback(AiCloseFile);
}

int KillBotVarCallback(int team) {
  if (!AiPlugin) return -1;
  // The turn is used up before the plug-in is asked, so a request that finds no bot still passes
  // it on: successive calls with -1 ask for red, green, red. Calls naming a team leave the
  // alternation alone.
  if (team == -1) {
    team = KillBotAlternation ? TEAM_GREEN : TEAM_RED;
    KillBotAlternation ^= 1;
  }
  const int* answer = AiPlugin->PickBotToKill(team);
  if (!answer) return -1;
  // The plug-in answers through a pointer; the number is copied once, so the value checked is the
  // value returned.
  const int slot = *answer;
  // Only a bot's slot may be dropped: the server would otherwise disconnect whoever holds the slot.
  if (slot < 0 || slot >= MAX_PLAYERS || !cBase::PlayerSlots[slot].bot || !cBase::PlayerSlots[slot].name[0]) return -1;
  return slot;
}
