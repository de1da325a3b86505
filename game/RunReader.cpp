// The reader of received runs, shared by the server's and the clients' message handling. A message reaches its
// handler only when all of its fields were read and sane, so no handler ever acts on part of a message.
#include "game/GameMessages.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "network/NetBuffer.h"

namespace {
constexpr int ID_SPACE = 1 << MSG_ID_BITS;
tGameMessageHandler Handlers[2][ID_SPACE] = {};

// Lines caused by what a peer sends are limited per sender: at most a few a second, the rest counted.
constexpr u32 LOG_WINDOW_MS = 1000;
constexpr int LOG_LINES_PER_WINDOW = 8;
constexpr int LOG_SOURCES = 35;  // 32 slots, the dedicated server's own client, the server, anything else
struct sLogBudget {
  u32 windowStart;
  int lines;
  int held;
};
sLogBudget Budgets[LOG_SOURCES] = {};

int SourceIndex(int sender) {
  if (sender >= 0 && sender < 32) return sender;
  if (sender == 0xFFFF) return 32;
  return sender == -1 ? 33 : 34;
}

bool MayLog(int sender) {
  sLogBudget& b = Budgets[SourceIndex(sender)];
  const u32 now = cGameEngine::GetSimulatedTime();
  if (now - b.windowStart >= LOG_WINDOW_MS || b.lines == 0) {
    if (b.held) logWrite("***\tgame messages from %d: %d log lines held back", sender, b.held);
    b = {now, 0, 0};
  }
  if (b.lines < LOG_LINES_PER_WINDOW) {
    ++b.lines;
    return true;
  }
  ++b.held;
  return false;
}

const char* const DropReasons[] = {"", "cut short", "with a bad float", "with a bad weapon count"};
}  // namespace

void SetGameMessageHandler(eGameDirection direction, int id, tGameMessageHandler handler) {
  if (id > MSG_END && id < ID_SPACE) Handlers[direction][id] = handler;
}

void ClearGameMessageHandlers() {
  for (auto& table : Handlers)
    for (tGameMessageHandler& h : table) h = nullptr;
}

void ReadMessageRun(cNetBuffer& b, eGameDirection direction, int sender) {
  sGameMessageHandlers table{};
  for (int id = 0; id < ID_SPACE; ++id) table.handlers[id] = Handlers[direction][id];
  ReadMessageRun(b, direction, sender, table);
}

bool ReadMessageRun(cNetBuffer& b, eGameDirection direction, int sender, const sGameMessageHandlers& table) {
  if (b.Owerflowed()) {
    if (MayLog(sender)) logWrite("***\tOWERFLOWED server message!");
    b.ClearOwerflow();
  }
  int last = -1, beforeLast = -1;
  bool ended = false;
  sGameMessage m;
  while (b.GetReadableBits() >= MSG_ID_BITS) {
    const int id = int(b.ReadUnsignedINT(MSG_ID_BITS));
    beforeLast = last;
    last = id;
    if (id == MSG_END) {
      b.SetReadPosBits(b.GetSizeBits());
      ended = true;
      break;
    }
    // An unknown id reads nothing more: the next 6 bits are the next id.
    if (!MessageLayout(direction, id)) continue;
    const eMessageRead result = ReadMessageFields(b, direction, id, m);
    if (result == MESSAGE_READ_OK) {
      if (tGameMessageHandler h = table.handlers[id]) h(m, sender);
      continue;
    }
    if (table.dropped) table.dropped(id, result, sender);
    if (MayLog(sender)) logWrite("***\tgame message %d from %d %s, dropped", id, sender, DropReasons[result]);
    // Past a cut message or a count that cannot be followed nothing of the run can be trusted.
    if (result != MESSAGE_READ_BAD_FLOAT) {
      b.ClearOwerflow();
      b.SetReadPosBits(b.GetSizeBits());
      break;
    }
  }
  if (ended || !MayLog(sender)) return ended;
  if (direction == GAME_TO_SERVER)
    logWrite("***\tClamped server message! last messageid: %d, %d-%d (%dbyte)", beforeLast, b.GetReadPosBits(),
             b.GetSizeBits(), b.GetReadPos());
  else
    logWrite("***\tClamped client message! last messageid: %d", beforeLast);
  return false;
}
