// The records through which game messages cross between the game rules and the session layers, and the message
// boxes in which a session layer collects received messages into batches for the game.
#pragma once
#include <memory>
#include <vector>

#include "kernel/MemoryPool.h"
#include "kernel/Types.h"
#include "network/NetBuffer.h"
#include "network/Network.h"

constexpr s32 NET_TARGET_SERVER = -1;
constexpr s32 NET_TARGET_ALL = -2;
constexpr s32 NET_TARGET_DEDICATED_OWN = 0xFFFF;
constexpr u32 NET_KIND_UNRELIABLE = 2;

struct sNetMessage {
  s32 target = 0;
  u32 kind = 0;
  u8 inUse = 0;
  cNetBuffer buffer;
};

class cNetDatas_MemoryPool;

// A batch of received messages: `count` boxes from `first` on, in one box array. The receiver deletes it.
struct sNetDatas {
  u32 count;
  sNetMessage* first;
  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);
  static cNetDatas_MemoryPool& mem_pool();
};
DECLARE_MEMORY_POOL(cNetDatas_MemoryPool, sNetDatas)

struct sPlayerInfo {
  u16 slot;
  char userInfo[500];
};

struct sLoginInfo {
  u16 slot;
  u16 version;
  char hostName[250];
  char mapName[250];
  u16 gameType;
  u16 maxPlayers;
  sPlayerInfo* playerInfos;
};

// The growing set of message boxes of one session layer. Boxes are used in groups of 16 of which 15 are written,
// so a batch never holds more than 15 messages. A group is made when it is first needed and stays where it is
// while the set grows, so the batches handed to the game keep pointing at their boxes. A pump's batches are
// limited in all and per sender, so a flood is dropped here instead of filling the game task's mailbox.
class cNetMessageBoxes {
 public:
  static constexpr int INITIAL_BOXES = 2560;
  static constexpr int GROUP = 16;
  static constexpr int PER_BATCH = 15;
  static constexpr int GROWTH = 128;
  static constexpr int MAX_BATCHES_PER_PUMP = 32;
  static constexpr int MAX_MESSAGES_PER_SENDER = 150;

  // `owner` names the layer in log lines ("cNetServer" or "cNetClient"); the server logs the new box count,
  // the client the count before the growth.
  explicit cNetMessageBoxes(const char* owner, bool logNewCount);
  ~cNetMessageBoxes();
  cNetMessageBoxes(const cNetMessageBoxes&) = delete;
  cNetMessageBoxes& operator=(const cNetMessageBoxes&) = delete;

  void BeginPump();
  // The box for the next received message from `sender` (marked in use, buffer clean), or null when the pump's
  // or the sender's limit is reached (the message is dropped and logged once per pump and sender).
  sNetMessage* NextBox(s32 sender);
  // Hands out the pump's last batch (posted with EV_NET_DATA) or, with post false, releases its boxes.
  void EndPump(bool post);
  // Copies the rest of a received element into the next box of `sender`; false when the pump's limits dropped it.
  bool Take(s32 sender, cNetBuffer* element);

  int Count() const { return count; }
  // Groups made so far: only those traffic has needed at once.
  int MadeGroups() const;

 private:
  void FindFreeGroup();
  void Flush(bool post);
  sNetMessage& Box(int index) { return groups[size_t(index / GROUP)][index % GROUP]; }
  static int SenderIndex(s32 sender);
  // A dropped-message line, at most once a second per sender and kind, with the count of those not written.
  void LogDrop(s32 sender, const char* format);

  const char* owner;
  bool logNewCount;
  std::vector<std::unique_ptr<sNetMessage[]>> groups;  // count / GROUP places
  int count;
  int batchStart;
  int cursor;
  int batchesThisPump;
  bool floodLogged;
  u16 perSender[67];
  bool senderLogged[67];
  cNetLogLimit dropLog;
};

// Queues a game message on a channel: kind 2 as a datagram, any other kind as a reliable, the payload being
// NETCMD_DATA and the message bits. Returns the queued element, or null (logged) for a message that would not fit
// one element. The caller empties the message.
cNetBuffer* AttachGameMessage(cNetwork& network, sNetChannel* channel, const sNetMessage& message);
