/*
 * Collects changed slot values as dirty bits and packs them for the clients. Set stores a value
 * and raises its slot's bit; Pack writes the current value of each marked slot, so several changes
 * before a Pack go out as one.
 */
#include "game/NetPlayerScoreState.h"

#include "game/GameMessages.h"
#include "game/NetPlayerDeathsState.h"
#include "network/NetBuffer.h"

void cNetPlayerValueState::Set(int slot, int value) {
  if (slot < 0 || slot >= MAX_PLAYERS || values[slot] == value) return;
  values[slot] = value;
  AddMask(SlotBit(slot));
}

u32 cNetPlayerValueState::Pack(cNetBuffer* b) {
  const u32 mask = GetMask();
  // Without a change not even the channel header is written.
  if (!b || !mask) return 0;
  b->WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  for (int slot = 0; slot < MAX_PLAYERS; ++slot)
    if (mask & SlotBit(slot))
      WriteMessageFields(*b, GAME_TO_CLIENT, sGameMessage(messageId).U(u32(slot)).S(values[slot]));
  b->WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  return 1;
}

cNetPlayerScoreState::cNetPlayerScoreState() : cNetPlayerValueState(MSG_SV_PLAYER_SCORE) {}
cNetPlayerDeathsState::cNetPlayerDeathsState() : cNetPlayerValueState(MSG_SV_PLAYER_DEATHS) {}
