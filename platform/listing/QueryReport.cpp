/*
 * Answers list queries on the game server's socket and announces a public server to the masters.
 * Start must succeed before ParseQuery or Think does anything; the owner then passes incoming
 * datagrams to ParseQuery and calls Think periodically, which sends the heartbeats. Queries are
 * taken from any source within the limiter's allowance, while challenges and cookies count only
 * when they come from a configured master.
 */
#include "platform/listing/QueryReport.h"

#include <cstdio>
#include <cstring>

#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/ListingSocket.h"
#include "platform/win/Clock.h"

namespace listing {

void cKeyBuffer::AddString(const char* value) {
  const size_t n = std::strlen(text);
  // Appends at the current end and cuts to what is left, so the text holds at most 255 characters
  // and stays terminated.
  std::snprintf(text + n, sizeof(text) - n, "%s", value ? value : "");
}

void cKeyBuffer::AddInt(int value) {
  char number[16];
  std::snprintf(number, sizeof(number), "%d", value);
  AddString(number);
}

int cQueryReport::Start(winsock::SOCKET s, int, const char* game, const char*, bool publicServer, bool,
                        const sQueryCallbacks& cb, void* u) {
  if (s == winsock::INVALID_SOCKET) return QUERY_BAD_SOCKET;
  // Answer calls these two callbacks without a check, so they are mandatory.
  if (!game || !cb.serverKey || !cb.keyList) return QUERY_BAD_ARGUMENTS;
  socket = s;
  std::snprintf(gameName, sizeof(gameName), "%s", game);
  isPublic = publicServer;
  callbacks = cb;
  user = u;
  active = true;
  // Makes the first Think send a heartbeat at once instead of after HEARTBEAT_MS.
  heartbeatDue = true;
  limiter.Reset(timeGetTime());
  return QUERY_OK;
}

void cQueryReport::Answer(u32 token, u32 address, u16 port) {
  cPacketWriter w(PACKET_ANSWER);
  w.U32(token);
  w.U32(privateAddress);
  w.U16(privatePort);
  cKeyList keys;
  callbacks.keyList(0, &keys, user);
  // The count goes ahead of the key and text pairs, so the key list must be complete first;
  // cKeyList holds at most MAX_KEY entries, which fits the byte.
  w.U8(u32(keys.count));
  for (int i = 0; i < keys.count; ++i) {
    cKeyBuffer value;
    callbacks.serverKey(keys.keys[i], &value, user);
    w.U8(u32(keys.keys[i]));
    w.Text(value.Text());
  }
  SendTo(socket, address, port, w.Data(), w.Length());
  ++answersSent;
}

void cQueryReport::ParseQuery(const u8* data, int length, u32 fromAddress, u16 fromPort) {
  if (!active) return;
  cPacketReader r(data, length);
  if (!r.Ok()) return;
  const sSettings& settings = Settings();
  const bool fromMaster = IsMaster(settings, fromAddress, fromPort);
  switch (r.Type()) {
    case PACKET_QUERY: {
      const u32 token = r.U32();
      // The token is tested first, so a truncated query is never put to the limiter.
      if (r.Ok() && limiter.Allow(fromAddress, timeGetTime())) Answer(token, fromAddress, fromPort);
      break;
    }
    case PACKET_CHALLENGE: {
      const u32 challenge = r.U32();
      if (!r.Ok() || !fromMaster) break;
      cPacketWriter w(PACKET_CHALLENGE_REPLY);
      // Echoing the challenge shows the master that this server receives at the address it sends
      // from.
      w.U32(challenge);
      w.Text(gameName);
      SendTo(socket, fromAddress, fromPort, w.Data(), w.Length());
      break;
    }
    case PACKET_COOKIE_FORWARD: {
      const u32 cookie = r.U32();
      if (r.Ok() && fromMaster && natNegotiation) natNegotiation(int(cookie), user);
      break;
    }
    default:
      break;
  }
}

void cQueryReport::Heartbeat(u32 now) {
  const sSettings& settings = Settings();
  // Recorded for a private server too; otherwise the heartbeat would stay due and Think would come
  // here on every step.
  lastHeartbeat = now;
  heartbeatDue = false;
  if (!isPublic) return;
  // To every master: each keeps the whole list.
  cPacketWriter w(PACKET_HEARTBEAT);
  w.Text(gameName);
  for (int i = 0; i < settings.masterCount; ++i)
    SendTo(socket, settings.masterAddresses[i], settings.masterPorts[i], w.Data(), w.Length());
}

void cQueryReport::Think() {
  if (!active) return;
  const u32 now = timeGetTime();
  // The unsigned difference survives the clock's wrap: from 0xFFFFFFFB to 5 it gives 10.
  if (heartbeatDue || now - lastHeartbeat >= HEARTBEAT_MS) Heartbeat(now);
}

// A changed state goes to the master with the next periodic step, at most once a second.
void cQueryReport::StateChanged() {
  if (active && timeGetTime() - lastHeartbeat >= 1000) heartbeatDue = true;
}

void cQueryReport::Shutdown() {
  // With active cleared, ParseQuery and Think return at once until the next Start.
  active = false;
  socket = winsock::INVALID_SOCKET;
}

}  // namespace listing
