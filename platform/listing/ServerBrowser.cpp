/*
 * Runs internet and local-network server searches over one datagram socket and reports what it
 * finds through a callback. Update or LANUpdate starts a search; after that the caller must keep
 * calling Think, which drains the socket into Handle, watches the timeouts and sends the next
 * queries. In an internet search the master's pages pass through TakeList into the server list,
 * Think queries those entries a few at a time, and Handle matches answers to queries by token. The
 * list owns the servers and the index only points at them, so entries stay put until the
 * destructor runs.
 */
#include "platform/listing/ServerBrowser.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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
  // With a limit of 0 Think would never send a query, since it sends only while fewer than the
  // limit are outstanding.
  b->maxConcurrent = concurrent < 1 ? 1 : concurrent;
  b->callback = cb;
  b->user = u;
  b->socket = OpenSocket(0, 0);
  b->maxServers = Settings().maxServers;
  return b;
}

void cServerBrowser::Free(cServerBrowser* browser) { delete browser; }

// Walks the list, not the index, because the list owns the servers; keys is null for a server that
// never answered, which delete[] accepts.
cServerBrowser::~cServerBrowser() {
  if (socket != winsock::INVALID_SOCKET) winsock::closesocket(socket);
  while (first) {
    sListedServer* next = first->next;
    delete[] first->keys;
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
  if (!Settings().masterAddress) {
    Error("no master server");
    return 1;
  }
  // Only the progress counters start over: servers from an earlier search stay listed, and
  // TakeList skips those it meets again.
  listReceived = listTotal = 0;
  RequestPage(0);
  return 0;
}

void cServerBrowser::RequestPage(u32 offset) {
  const sSettings& settings = Settings();
  cPacketWriter w(PACKET_LIST_REQUEST);
  w.Text(gameName);
  w.U8(LIST_VERSION);
  w.U32(offset);
  // The master never answers with more than it was sent: room for a whole page.
  w.PadTo(LIST_REQUEST_BYTES);
  SendTo(socket, settings.masterAddress, settings.masterPort, w.Data(), w.Length());
  // TakeList accepts a paged answer only for this offset, and the timeout starts afresh with each
  // page asked for.
  pageOffset = offset;
  waitingForMaster = true;
  masterAskedAt = timeGetTime();
}

int cServerBrowser::LANUpdate(bool, int startPort, int endPort) {
  lan = true;
  // At most 17 ports are tried: 6500 to 6600 becomes 6500 to 6516.
  if (endPort - startPort > 16) endPort = startPort + 16;
  // A fresh nonce per search: answers to an earlier search, or forged ones, do not carry it.
  lanNonce = RandomU32();
  lanQueryTime = timeGetTime();
  for (int port = startPort; port <= endPort; ++port) {
    cPacketWriter w(PACKET_QUERY);
    w.U32(lanNonce);
    SendTo(socket, Settings().broadcastAddress, winsock::htons(u16(port)), w.Data(), w.Length());
  }
  return 0;
}

sListedServer* cServerBrowser::Find(u32 address, u16 port) const {
  // The key packs address and port into 48 bits without overlap: address 0x0100007F and port
  // 0x1234 give 0x0100007F1234.
  const auto it = index.find((u64(address) << 16) | port);
  return it == index.end() ? nullptr : it->second;
}

// Scans the list, as the index knows servers only by public address and port, while this answer
// comes from the private one.
sListedServer* cServerBrowser::FindByPrivateQuery(u32 address, u16 port, u32 token) const {
  for (sListedServer* s = first; s; s = s->next)
    if (s->privateQueried && s->privateToken == token && s->privateAddress == address && s->privatePort == port)
      return s;
  return nullptr;
}

// Returns null at the limit, which callers must expect. It does not look for duplicates, so Find
// has to come first.
sListedServer* cServerBrowser::Add(u32 address, u16 port) {
  if (count >= maxServers) return nullptr;
  sListedServer* s = new sListedServer;
  std::memset(s, 0, sizeof(*s));
  s->publicAddress = address;
  s->publicPort = port;
  s->ping = 9999;
  s->next = first;
  first = s;
  index[(u64(address) << 16) | port] = s;
  ++count;
  return s;
}

void cServerBrowser::Query(sListedServer* server, u32 address, u16 port) {
  server->queried = true;
  server->queryTime = timeGetTime();
  server->token = RandomU32();
  cPacketWriter w(PACKET_QUERY);
  w.U32(server->token);
  SendTo(socket, address, port, w.Data(), w.Length());
}

// One page of the master's list, read whole before anything is taken: a cut or overlong page changes nothing.
void cServerBrowser::TakeList(cPacketReader& r) {
  const u32 own = r.U32();
  r.U16();
  const u32 n = r.U16();
  if (!r.Ok() || n > u32(MAX_LIST_ENTRIES)) return;
  u32 addresses[MAX_LIST_ENTRIES];
  u16 ports[MAX_LIST_ENTRIES];
  for (u32 i = 0; i < n; ++i) {
    addresses[i] = r.U32();
    ports[i] = winsock::htons(u16(r.U16()));
  }
  if (!r.Ok()) return;
  // A paged master says where the page lies; an older one sends its first page only.
  const bool paged = r.Remaining() >= LIST_TAIL_BYTES && r.U8() == LIST_VERSION;
  const u32 offset = paged ? r.U32() : 0;
  const u32 total = paged ? r.U32() : n;
  // Offset and count must fit in the total: with offset 100 and total 130, 30 entries pass and 31
  // do not. An offset past the total leaves room for 0, so only an empty page passes. The page
  // must also be the one last asked for, which drops repeats of earlier pages.
  if (paged && (offset != pageOffset || total > 0x1000000u || n > total - (offset < total ? offset : total))) return;
  waitingForMaster = false;
  ownPublicAddress = own;
  for (u32 i = 0; i < n; ++i)
    if (!Find(addresses[i], ports[i])) Add(addresses[i], ports[i]);
  // This is the position reached in the master's list, so it also counts entries that were already
  // known or found no room.
  listReceived = int(offset + n);
  listTotal = int(total);
  // The next page while there is one and room for it; an empty page ends the walk (the list shrank).
  if (paged && n > 0 && offset + n < total && count < maxServers) RequestPage(offset + n);
}

void cServerBrowser::Handle(const u8* data, int length, u32 address, u16 port) {
  cPacketReader r(data, length);
  if (!r.Ok()) return;
  const sSettings& settings = Settings();
  if (r.Type() == PACKET_LIST) {
    if (waitingForMaster && address == settings.masterAddress && port == settings.masterPort) TakeList(r);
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
    // An unknown key is skipped only after its text was read, so the next pair starts at the right
    // byte; of a repeated key the last value wins.
    if (key < u32(MAX_KEY)) {
      hasKey[key] = true;
      std::memcpy(keys[key], value, sizeof(value));
    }
  }
  if (!r.Ok()) return;
  sListedServer* s = Find(address, port);
  // Answers count only from servers this browser queried, with the nonce of that query; a local-network search
  // takes an answer from anyone that carries its broadcast's nonce.
  if (lan) {
    if (token != lanNonce) return;
    // Found by the broadcast: it has answered, so it is not queried again.
    if (!s) s = Add(address, port);
    if (!s) return;
    s->queried = true;
    s->queryTime = lanQueryTime;
    s->token = token;
  } else if (!s) {
    s = FindByPrivateQuery(address, port, token);
  }
  if (!s) return;
  const bool privateAnswer = !lan && s->privateQueried && s->privateToken == token;
  // The queried test matters because an unqueried server's token is still 0, a value a packet
  // could carry too.
  if (!lan && !privateAnswer && (!s->queried || s->token != token)) return;
  const bool again = s->answered;
  s->answered = true;
  s->ping = int(timeGetTime() - (privateAnswer ? s->privateQueryTime : s->queryTime));
  if (s->ping < 0 || s->ping > 9999) s->ping = 9999;
  s->privateAddress = privateAddress;
  s->privatePort = winsock::htons(privatePort);
  std::memcpy(s->hasKey, hasKey, sizeof(hasKey));
  if (!s->keys) s->keys = new char[MAX_KEY][MAX_TEXT + 1];
  std::memcpy(s->keys, keys, sizeof(keys));
  // Members are still used after this call, so the callback must not free the browser.
  if (callback) callback(this, again ? REASON_UPDATED : REASON_ADDED, s, user);
  // Sharing our public address suggests a common router, so the private address is tried, once per
  // server. Its answer comes back through FindByPrivateQuery, is reported as an update and
  // replaces the ping.
  if (!lan && !s->privateQueried && s->privateAddress && s->publicAddress == ownPublicAddress) {
    s->privateQueried = true;
    s->privateToken = RandomU32();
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
  // At most 256 datagrams are taken per call, so a busy socket cannot hold up the timeouts below;
  // the rest wait for the next call.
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
  for (sListedServer* s = first; s; s = s->next) {
    if (!s->queried || s->answered || s->deleted) continue;
    if (now - s->queryTime < QUERY_TIMEOUT_MS) {
      ++outstanding;
    } else {
      // A listed server that never answered is reported gone; its handle stays valid until the browser goes.
      s->deleted = true;
      if (callback) callback(this, REASON_DELETED, s, user);
    }
  }
  // Fills only the free slots: with a limit of 10 and 7 outstanding, 3 queries go out. Private
  // queries are not counted, as their servers have already answered.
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
  if (!s || key < 0 || key >= MAX_KEY || !s->hasKey[key] || !s->keys) return fallback;
  return s->keys[key];
}

int ServerGetIntValue(const sListedServer* s, int key, int fallback) {
  const char* text = ServerGetStringValue(s, key, nullptr);
  // strtol would turn empty text into 0 without an error, so it is caught here.
  if (!text || !*text) return fallback;
  // The whole value must be a number that fits: "850x" is not the version 850, and a huge one is no count.
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // Where long has 64 bits, 3000000000 parses without setting errno and only the INT_MAX test
  // stops it.
  if (errno || *end || value < INT_MIN || value > INT_MAX) return fallback;
  return int(value);
}

int ServerGetPing(const sListedServer* s) { return s && s->answered ? s->ping : 9999; }

const char* ServerGetPublicAddress(const sListedServer* s) { return s ? winsock::inet_ntoa(s->publicAddress) : ""; }

bool ServerHasPrivateAddress(const sListedServer* s) {
  return s && s->answered && s->privateAddress != 0 && !cServerBrowser::ForceNat;
}

bool ServerDirectConnect(const sListedServer* s) { return s && s->answered && !cServerBrowser::ForceNat; }

}  // namespace listing
