#include "platform/listing/NatNegotiation.h"

#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/ListingSocket.h"
#include "platform/win/Clock.h"

namespace listing {

void cNatNegotiation::Begin(winsock::SOCKET socket, int cookie, int party, tNatProgress progress,
                            tNatCompleted completed, void* user) {
  // A bounded list: a flood of cookies cannot grow it.
  int count = 0;
  for (const sNegotiation* n = first; n; n = n->next) ++count;
  if (count >= MAX_NEGOTIATIONS) return;
  if (progress) progress(0, user);
  const u32 now = timeGetTime();
  sNegotiation* n = new sNegotiation{socket, u32(cookie), party ? 1 : 0, progress, completed, user, STATE_INIT,
                                     false, 0, {0, 0}, now, 0, 0, first};
  first = n;
  // Without a master nobody can introduce us: it ends at the next periodic step.
  if (Settings().masterAddress) SendInit(n, now);
}

void cNatNegotiation::SendInit(sNegotiation* n, u32 now) {
  n->lastSent = now;
  const sSettings& settings = Settings();
  cPacketWriter w(NAT_MAGIC, NAT_INIT);
  w.U32(n->cookie);
  w.U8(u32(n->party));
  w.PadTo(NAT_INIT_BYTES);
  // The master that passed the cookie on is the one that answers; the others know nothing of it.
  for (int i = 0; i < settings.masterCount; ++i)
    SendTo(n->socket, settings.masterAddresses[i], settings.masterPorts[i], w.Data(), w.Length());
}

void cNatNegotiation::SendPing(sNegotiation* n, u32 now) {
  n->lastSent = now;
  cPacketWriter w(NAT_MAGIC, NAT_PING);
  w.U32(n->shared);
  w.U8(u32(n->party));
  SendTo(n->socket, n->peer.address, n->peer.port, w.Data(), w.Length());
}

void cNatNegotiation::ProcessData(const u8* data, int length, u32 fromAddress, u16 fromPort) {
  cPacketReader r(data, length, NAT_MAGIC);
  if (!r.Ok()) return;
  const u32 now = timeGetTime();
  const sSettings& settings = Settings();
  const bool fromMaster = IsMaster(settings, fromAddress, fromPort);
  const u8 type = r.Type();
  const u32 cookie = r.U32();
  if (type == NAT_ACK) {
    const u32 party = r.U8();
    if (!fromMaster || !r.Ok()) return;
    for (sNegotiation* n = first; n; n = n->next)
      if (n->cookie == cookie && n->party == int(party) && n->state == STATE_INIT) n->acknowledged = true;
    return;
  }
  if (type == NAT_CONNECT) {
    const u32 shared = r.U32();
    const u32 address = r.U32();
    const u16 port = winsock::htons(u16(r.U16()));
    if (!fromMaster || !r.Ok() || address == 0 || port == 0) return;
    for (sNegotiation* n = first; n; n = n->next) {
      if (n->cookie != cookie || n->state == STATE_DONE) continue;
      // The introduction: each one (the server registers until one comes) opens our router toward the partner
      // with one datagram; the client keeps sending until the partner answers.
      if (n->state == STATE_INIT) {
        n->state = STATE_PUNCH;
        n->started = now;
        n->shared = shared;
        n->peer = {address, port};
        if (n->progress) n->progress(1, n->user);
      }
      if (n->shared == shared && n->peer.address == address && n->peer.port == port) SendPing(n, now);
    }
    return;
  }
  if (type != NAT_PING) return;
  const u32 party = r.U8();
  if (!r.Ok()) return;
  for (sNegotiation* n = first; n; n = n->next) {
    // Only the partner the master named, with the master's cookie, from the other party.
    if (n->state == STATE_INIT || n->shared != cookie || int(party) == n->party || n->peer.address != fromAddress ||
        n->peer.port != fromPort)
      continue;
    // The server answers each datagram of its partner (a bounded number) and is otherwise quiet; the client
    // answers the first, so that the server learns the path is open whoever heard the other first.
    if ((n->party == 1 || n->state != STATE_DONE) && n->answers < MAX_ANSWERS) {
      ++n->answers;
      SendPing(n, now);
    }
    if (n->state == STATE_DONE) return;
    n->state = STATE_DONE;
    n->started = now;
    const sNatAddress remote = n->peer;
    const tNatCompleted completed = n->completed;
    void* user = n->user;
    const winsock::SOCKET s = n->socket;
    // The callback may clean up: nothing of n is touched after it.
    if (completed) completed(NAT_SUCCESS, s, &remote, user);
    return;
  }
}

void cNatNegotiation::Think() {
  const u32 now = timeGetTime();
  const bool master = Settings().masterAddress != 0;
  // Completions may begin or clean up negotiations: the ended ones are taken off the list first.
  struct sEnded {
    tNatCompleted completed;
    winsock::SOCKET socket;
    void* user;
    int result;
  } ended[MAX_NEGOTIATIONS];
  int endedCount = 0;
  for (sNegotiation** link = &first; *link;) {
    sNegotiation* n = *link;
    const u32 age = now - n->started;
    int result = -1;
    if (!master && n->state != STATE_DONE)
      result = NAT_UNKNOWN_ERROR;
    else if (n->state == STATE_INIT && age > INIT_TIMEOUT_MS)
      result = n->acknowledged ? NAT_DEADBEAT_PARTNER : NAT_INIT_TIMEOUT;
    else if (n->state == STATE_PUNCH && age > PUNCH_TIMEOUT_MS)
      result = NAT_DEADBEAT_PARTNER;
    const bool gone = result >= 0 || (n->state == STATE_DONE && age > LINGER_MS);
    if (gone) {
      if (result >= 0 && endedCount < MAX_NEGOTIATIONS) ended[endedCount++] = {n->completed, n->socket, n->user, result};
      *link = n->next;
      delete n;
      continue;
    }
    if (now - n->lastSent >= RESEND_MS) {
      if (n->state == STATE_INIT) SendInit(n, now);
      if (n->state == STATE_PUNCH && n->party == 0) SendPing(n, now);
    }
    link = &n->next;
  }
  for (int i = 0; i < endedCount; ++i)
    if (ended[i].completed) ended[i].completed(ended[i].result, ended[i].socket, nullptr, ended[i].user);
}

void cNatNegotiation::Cleanup() {
  while (first) {
    sNegotiation* next = first->next;
    delete first;
    first = next;
  }
}

int cNatNegotiation::Pending() const {
  int n = 0;
  for (const sNegotiation* s = first; s; s = s->next)
    if (s->state != STATE_DONE) ++n;
  return n;
}

}  // namespace listing
