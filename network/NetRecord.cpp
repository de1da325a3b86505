/*
 * Holds the common steps of the replication records. A derived record calls BeginPack before it
 * writes its fields. On receipt it reads through cRecordReader, then hands the verdict and the
 * dirty bits to Commit, so one bad field rejects the whole record. The free functions reach the
 * running server or client through the published network record, and give null while that side is
 * not active.
 */
#include "network/NetRecord.h"

#include <bit>
#include <cmath>

#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "network/Comm.h"
#include "network/NetLogLimit.h"
#include "network/NetServer.h"

namespace {
cNetLogLimit RefusalLog;
}  // namespace

void ClearRecordRefusalLog() { RefusalLog.Clear(); }
bool AllowRecordRefusalLine(const char* kind, u32* unlogged) {
  return RefusalLog.Allow(0, 0, kind, cGameEngine::GetSimulatedTime(), unlogged);
}

bool cNetRecord::BeginPack(cNetBuffer* buffer) {
  if (!enable || !GetMask()) return false;
  lastPack = cGameEngine::GetSimulatedTime();
  buffer->WriteUnsignedINT(channel, 2);
  buffer->WriteUnsignedINT(u32(id), 8);
  return true;
}

int cNetRecord::Age(int bias) const {
  if (!GetMask()) return -1;
  // Ages grow until the mask is cleared: a first change at 1000 ms, read at 1250 ms with a bias of
  // 20, gives 270.
  return int(s32(cGameEngine::GetSimulatedTime()) - firstChange) + bias;
}

void cNetRecord::SetFirstChangeNow() { firstChange = s32(cGameEngine::GetSimulatedTime()); }

void cNetRecord::BeginChange() {
  // Later changes leave the time alone, so it keeps marking the oldest one still pending.
  if (!GetMask()) SetFirstChangeNow();
}

bool cNetRecord::Commit(bool valid, u32 bits, const char* kind) {
  if (!valid) {
    // Refusals follow what peers send: a stream of bad records must not become a stream of log lines.
    u32 unlogged = 0;
    if (AllowRecordRefusalLine(kind, &unlogged))
      logWrite("***\t%s: record %d refused: cut short or with a bad value (%u more)", kind, id, unlogged);
    return false;
  }
  BeginChange();
  AddMask(bits);
  return true;
}

float cRecordReader::Raw() {
  const float value = std::bit_cast<float>(b->ReadUnsignedINT(32));
  // The value is still returned, so callers must ask Valid before they use it.
  if (!std::isfinite(value) || std::fabs(value) > NET_RECORD_MAX_FLOAT) bad = true;
  return value;
}

cVector cRecordReader::RawVector() {
  cVector v;
  v.x = Raw();
  v.y = Raw();
  v.z = Raw();
  return v;
}

void WriteRaw(cNetBuffer* buffer, float value) { buffer->WriteUnsignedINT(std::bit_cast<u32>(value), 32); }

void WriteRawVector(cNetBuffer* buffer, const cVector& value) {
  WriteRaw(buffer, value.x);
  WriteRaw(buffer, value.y);
  WriteRaw(buffer, value.z);
}

cNetServer* ActiveNetServer() {
  const cNetworkSend* record = cGameEngine::NetworkRecord();
  if (!record || !record->ServerActive || !record->Session) return nullptr;
  return &record->Session->server;
}

cNetClient* ActiveNetClient() {
  const cNetworkSend* record = cGameEngine::NetworkRecord();
  if (!record || !record->ClientActive || !record->Session) return nullptr;
  return &record->Session->client;
}

bool PackedRecordsHeard() {
  const cNetServer* server = ActiveNetServer();
  if (!server) return true;
  int remote = 0;
  server->RemoteClientsCaughtUp(&remote);
  return remote > 0;
}

cNetClient* RegisterWithActiveClient(cNetRecord* record, u32 bodyId) {
  record->SetEnable(true);
  // Only the low 8 bits survive, matching the 8 that BeginPack writes: body 0x1234 becomes id
  // 0x34.
  record->SetID(int(bodyId & 0xFF));
  cNetClient* client = ActiveNetClient();
  if (client) client->AddInteligentObject(record);
  return client;
}
