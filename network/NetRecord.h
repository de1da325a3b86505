// What the car, soldier and HK replication records share: the id and enable flag, the two times (simulated
// milliseconds) behind the priority, the readers that take a record whole or not at all, and the per-client
// managers whose slots the server relays to one client each.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "network/NetBuffer.h"
#include "network/NetInteligentObject.h"

class cNetClient;
class cNetServer;

enum eNetChannel { NET_CHANNEL_CAR = 0, NET_CHANNEL_HUMAN = 1, NET_CHANNEL_HK = 2 };

// Raw floats larger in size than this (or not finite) make a received record refused.
constexpr float NET_RECORD_MAX_FLOAT = 1e6f;

class cNetRecord : public cNetInteligentObject {
 public:
  void SetID(int value) { id = value; }
  int GetID() const { return id; }
  void SetEnable(bool value) { enable = value; }
  bool GetEnable() const { return enable; }
  s32 GetFirstChange() const { return firstChange; }
  u32 GetLastPack() const { return lastPack; }
  // The first change becomes now (a slot newly bound to an object).
  void SetFirstChangeNow();

 protected:
  explicit cNetRecord(u32 channel) : channel(channel) {}
  // Writes the channel and the id and stamps the last pack; false, writing nothing, when disabled or clean.
  bool BeginPack(cNetBuffer* buffer);
  // The age of the oldest pending change, or -1 with nothing dirty.
  int Age(int bias) const;
  // A change begins: with nothing dirty yet, the first change is now.
  void BeginChange();
  // Takes `bits` after a record was read whole and valid; otherwise logs and takes nothing.
  bool Commit(bool valid, u32 bits, const char* kind);

  s32 id = 0;
  bool enable = false;
  s32 firstChange = 0;
  u32 lastPack = 0;

 private:
  u32 channel;
};

// Reads the fields of one received record; any raw float that is not finite or too large, or a read past the end
// of the message, marks the whole record bad.
class cRecordReader {
 public:
  explicit cRecordReader(cNetBuffer* buffer) : b(buffer), bad(buffer->Owerflowed()) {}
  bool Bit() { return b->ReadBit(); }
  u32 Bits(int n) { return b->ReadUnsignedINT(n); }
  float Small() { return b->ReadSmallFloat(); }
  cVector SmallVector() { return b->ReadVector(); }
  float Raw();
  cVector RawVector();
  bool Valid() const { return !bad && !b->Owerflowed(); }

 private:
  cNetBuffer* b;
  bool bad;
};

// Refused records are logged at most once a second per kind, with the count since; this forgets the counts.
void ClearRecordRefusalLog();
// Whether a refused record of `kind` (a constant text) may be logged now: at most once a second per kind, with the
// refusals not logged since in `unlogged`. Peers decide how many bad records come.
bool AllowRecordRefusalLine(const char* kind, u32* unlogged);

void WriteRaw(cNetBuffer* buffer, float value);
void WriteRawVector(cNetBuffer* buffer, const cVector& value);

// The server layer while it runs (through the published "Network.Send" record), else null.
cNetServer* ActiveNetServer();
// The client layer while it runs, else null.
cNetClient* ActiveNetClient();
// Enables a body's record under its id and hands it to the running client. Registered only once the client takes
// it: without a client it returns null, and the next pack tries again.
cNetClient* RegisterWithActiveClient(cNetRecord* record, u32 bodyId);
// Whether records packed on this machine reach anyone: a client's go to its server, a server's only to its remote
// clients (its own client's records come back to it and go no further). Without a session they count as heard.
bool PackedRecordsHeard();

// Slots of one kind registered for one client. A slot is free while its id is -1.
template <class tRecord, int tSlots>
class cNetRecordManager {
 public:
  static constexpr int SLOTS = tSlots;
  cNetRecordManager() {
    for (tRecord& s : slots) {
      s.SetID(-1);
      s.SetEnable(false);
    }
  }
  ~cNetRecordManager() { Done(); }
  cNetRecordManager(const cNetRecordManager&) = delete;
  cNetRecordManager& operator=(const cNetRecordManager&) = delete;

  void SetID(int value) { id = value; }
  int GetID() const { return id; }
  tRecord& Slot(int i) { return slots[i]; }
  const tRecord& Slot(int i) const { return slots[i]; }

  void Init();
  void Reset();
  void Done();
  void SetEnable(bool value) {
    for (tRecord& s : slots) s.SetEnable(value);
  }
  void Clear(int objectId);
  void Recive(const tRecord* record);

 protected:
  tRecord* Find(int objectId) {
    for (tRecord& s : slots)
      if (s.GetID() == objectId) return &s;
    return nullptr;
  }
  tRecord slots[tSlots];
  int id = -1;
};
