/*
 * Packs the respawn clock and team scores whose dirty bits are raised into one run of messages,
 * opened by the channel number and closed by MSG_END.
 */
#include "game/NetTeamScoreState.h"

#include "game/GameMessages.h"
#include "network/NetBuffer.h"

namespace {
void WriteMessage(cNetBuffer* b, const sGameMessage& m) { WriteMessageFields(*b, GAME_TO_CLIENT, m); }
}  // namespace

u32 cNetTeamScoreState::Pack(cNetBuffer* b) {
  const u32 mask = GetMask();
  // Tests just the three known bits, so any other bit alone can't produce an empty run.
  if (!b || !(mask & (RESPAWN_CLOCK | RED_SCORE | GREEN_SCORE))) return 0;
  b->WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  if (mask & RESPAWN_CLOCK) WriteMessage(b, sGameMessage(MSG_SV_RESPAWN_CLOCK).U(u32(respawnClock)));
  if (mask & RED_SCORE) WriteMessage(b, sGameMessage(MSG_SV_TEAM_SCORE).U(0).S(redScore));
  if (mask & GREEN_SCORE) WriteMessage(b, sGameMessage(MSG_SV_TEAM_SCORE).U(1).S(greenScore));
  b->WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  return 1;
}
