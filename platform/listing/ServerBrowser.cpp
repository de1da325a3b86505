#include "platform/listing/ServerBrowser.h"

#include <cstdio>
#include <cstring>

#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/ListingSocket.h"
#include "platform/win/Clock.h"

namespace listing {

bool cServerBrowser::ForceNat = false;

cServerBrowser* cServerBrowser::New(const char* queryFor, const char*, const char*, int, int concurrent, int,
                                    tBrowserCallback cb, void* u) {
  cServerBrowser* b = new cServerBrowser;
  std::snprintf(b->gameName, sizeof(b->gameName), "%s", queryFor ? queryFor : "");
  b->maxConcurrent = concurrent < 1 ? 1 : concurrent;
  b->callback = cb;
  b->user = u;
  b->socket = OpenSocket(0, 0);
  return b;
}

void cServerBrowser::Free(cServerBrowser* browser) { delete browser; }

cServerBrowser::~cServerBrowser() {
  if (socket != winsock::INVALID_SOCKET) winsock::closesocket(socket);
  while (first) {
    sListedServer* next = first->next;
    delete first;
    first = next;
  }
}

void cServerBrowser::Error(const char* text) {
  std::snprintf(errorText, sizeof(errorText), "%s", text);
  if (callback) callback(this, REASON_QUERY_ERROR, nullptr, user);
}

int cServerBrowser::Update(bool, bool, const u8*, int, const char*) {
  lan = false;
  const sSettings& settings = Settings();
  if (!settings.masterAddress) {
    Error("no master server");
    return 1;
  }
  cPacketWriter w(PACKET_LIST_REQUEST);
  w.Text(gameName);
  SendTo(socket, settings.masterAddress, settings.masterPort, w.Data(), w.Length());
  waitingForMaster = true;
  masterAskedAt = timeGetTime();
  return 0;
}

int cServerBrowser::LANUpdate(bool, int startPort, int endPort) {
  lan = true;
  if (endPort - startPort > 16) endPort = startPort + 16;
  for (int port = startPort; port <= endPort; ++port) {
    cPacketWriter w(PACKET_QUERY);
    w.U32(timeGetTime());
    SendTo(socket, Settings().broadcastAddress, winsock::htons(u16(port)), w.Data(), w.Length());
  }
  return 0;
}

sListedServer* cServerBrowser::Find(u32 address, u16 port) const {
  for (sListedServer* s = first; s; s = s->next)
    if (s->publicAddress == address && s->publicPort == port) return s;
  return nullptr;
}

sListedServer* cServerBrowser::FindByPrivateQuery(u32 address, u16 port, u32 token) const {
  for (sListedServer* s = first; s; s = s->next)
    if (s->privateQueried && s->privateToken == token && s->privateAddress == address && s->privatePort == port)
      return s;
  return nullptr;
}

sListedServer* cServerBrowser::Add(u32 address, u16 port) {
  if (count >= MAX_SERVERS) return nullptr;
  sListedServer* s = new sListedServer;
  std::memset(s, 0, sizeof(*s));
  s->publicAddress = address;
  s->publicPort = port;
  s->ping = 9999;
  s->next = first;
  first = s;
  ++count;
  return s;
}

void cServerBrowser::Query(sListedServer* server, u32 address, u16 port) {
  server->queried = true;
  server->queryTime = timeGetTime();
  server->token = nextToken++;
  cPacketWriter w(PACKET_QUERY);
  w.U32(server->token);
  SendTo(socket, address, port, w.Data(), w.Length());
}

void cServerBrowser::Handle(const u8* data, int length, u32 address, u16 port) {
  cPacketReader r(data, length);
  if (!r.Ok()) return;
  const sSettings& settings = Settings();
  if (r.Type() == PACKET_LIST) {
    if (!waitingForMaster || address != settings.masterAddress || port != settings.masterPort) return;
    const u32 own = r.U32();
    r.U16();
    const u32 n = r.U16();
    if (!r.Ok() || n > u32(MAX_LIST_ENTRIES)) return;
    // Read whole before anything is taken: a cut or overlong list changes nothing.
    u32 addresses[MAX_LIST_ENTRIES];
    u16 ports[MAX_LIST_ENTRIES];
    for (u32 i = 0; i < n; ++i) {
      addresses[i] = r.U32();
      ports[i] = winsock::htons(u16(r.U16()));
    }
    if (!r.Ok()) return;
    waitingForMaster = false;
    ownPublicAddress = own;
    for (u32 i = 0; i < n; ++i)
      if (!Find(addresses[i], ports[i])) Add(addresses[i], ports[i]);
    return;
  }
  if (r.Type() != PACKET_ANSWER) return;
  const u32 token = r.U32();
  const u32 privateAddress = r.U32();
  const u16 privatePort = u16(r.U16());
  const u32 keyCount = r.U8();
  if (!r.Ok() || keyCount > u32(MAX_KEY)) return;
  bool hasKey[MAX_KEY] = {};
  char keys[MAX_KEY][MAX_TEXT + 1] = {};
  for (u32 i = 0; i < keyCount; ++i) {
    const u32 key = r.U8();
    char value[MAX_TEXT + 1];
    r.Text(value, sizeof(value));
    if (key < u32(MAX_KEY)) {
      hasKey[key] = true;
      std::memcpy(keys[key], value, sizeof(value));
    }
  }
  if (!r.Ok()) return;
  sListedServer* s = Find(address, port);
  // Answers count only from servers this browser queried; a local-network search takes any answer to its
  // broadcast.
  if (!s && lan) {
    // Found by the broadcast: it has answered, so it is not queried again.
    s = Add(address, port);
    if (s) {
      s->queried = true;
      s->queryTime = token;
      s->token = token;
    }
  }
  if (!s && !lan) s = FindByPrivateQuery(address, port, token);
  if (!s) return;
  const bool privateAnswer = !lan && s->privateQueried && s->privateToken == token;
  if (!lan && !privateAnswer && (!s->queried || s->token != token)) return;
  const bool again = s->answered;
  s->answered = true;
  s->ping = int(timeGetTime() - (privateAnswer ? s->privateQueryTime : s->queryTime));
  if (s->ping < 0 || s->ping > 9999) s->ping = 9999;
  s->privateAddress = privateAddress;
  s->privatePort = winsock::htons(privatePort);
  std::memcpy(s->hasKey, hasKey, sizeof(hasKey));
  std::memcpy(s->keys, keys, sizeof(keys));
  if (callback) callback(this, again ? REASON_UPDATED : REASON_ADDED, s, user);
  if (!lan && !s->privateQueried && s->privateAddress && s->publicAddress == ownPublicAddress) {
    s->privateQueried = true;
    s->privateToken = nextToken++;
    s->privateQueryTime = timeGetTime();
    cPacketWriter w(PACKET_QUERY);
    w.U32(s->privateToken);
    SendTo(socket, s->privateAddress, s->privatePort, w.Data(), w.Length());
  }
}

void cServerBrowser::Think() {
  u8 data[MAX_PACKET_BYTES];
  u32 address;
  u16 port;
  for (int n = 0; n < 256; ++n) {
    const int got = Receive(socket, data, sizeof(data), &address, &port);
    if (got < 0) break;
    Handle(data, got, address, port);
  }
  const u32 now = timeGetTime();
  if (waitingForMaster && now - masterAskedAt > MASTER_TIMEOUT_MS) {
    waitingForMaster = false;
    Error("the master server did not answer");
  }
  int outstanding = 0;
  for (sListedServer* s = first; s; s = s->next)
    if (s->queried && !s->answered && now - s->queryTime < QUERY_TIMEOUT_MS) ++outstanding;
  for (sListedServer* s = first; s && outstanding < maxConcurrent; s = s->next)
    if (!s->queried) {
      Query(s, s->publicAddress, s->publicPort);
      ++outstanding;
    }
}

u16 cServerBrowser::LocalPort() const {
  winsock::SOCKADDR_IN local;
  int length = sizeof(local);
  if (socket == winsock::INVALID_SOCKET || winsock::getsockname(socket, &local, &length) != 0) return 0;
  return local.sin_port;
}

void cServerBrowser::SendNatCookie(const char* address, int port, int cookie) {
  const sSettings& settings = Settings();
  if (!settings.masterAddress) return;
  cPacketWriter w(PACKET_COOKIE);
  w.U32(winsock::inet_addr(address));
  w.U16(u32(port));
  w.U32(u32(cookie));
  SendTo(socket, settings.masterAddress, settings.masterPort, w.Data(), w.Length());
}

const char* ServerGetStringValue(const sListedServer* s, int key, const char* fallback) {
  if (!s || key < 0 || key >= MAX_KEY || !s->hasKey[key]) return fallback;
  return s->keys[key];
}

int ServerGetIntValue(const sListedServer* s, int key, int fallback) {
  const char* text = ServerGetStringValue(s, key, nullptr);
  if (!text || !*text) return fallback;
  int value = 0;
  return std::sscanf(text, "%d", &value) == 1 ? value : fallback;
}

int ServerGetPing(const sListedServer* s) { return s && s->answered ? s->ping : 9999; }

const char* ServerGetPublicAddress(const sListedServer* s) { return s ? winsock::inet_ntoa(s->publicAddress) : ""; }

bool ServerHasPrivateAddress(const sListedServer* s) {
  return s && s->answered && s->privateAddress != 0 && !cServerBrowser::ForceNat;
}

bool ServerDirectConnect(const sListedServer* s) { return s && s->answered && !cServerBrowser::ForceNat; }

}  // namespace listing
