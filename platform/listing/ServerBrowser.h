// The client side of the listing kit, on its own socket: the local-network search (a broadcast query to the
// server port that every server on the segment answers) and the internet search (the master's list, then a query
// of each listed server). Every server it reports stays valid until the browser is freed.
#pragma once
#include <unordered_map>

#include "platform/Types.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/QueryReport.h"
#include "platform/net/Winsock.h"

namespace listing {

enum eBrowserReason { REASON_ADDED = 0, REASON_UPDATED = 1, REASON_DELETED = 3, REASON_QUERY_ERROR = 5 };

struct sListedServer {
  u32 publicAddress;  // network byte order
  u16 publicPort;     // network byte order
  u32 privateAddress;
  u16 privatePort;
  bool answered;
  bool queried;
  bool deleted;  // reported gone: queried and never answered
  u32 queryTime;
  u32 token;
  // A server on the browser's own network is queried at its private address too.
  bool privateQueried;
  u32 privateToken;
  u32 privateQueryTime;
  int ping;
  bool hasKey[MAX_KEY];
  // The values, allocated with the first answer: a long list of servers not yet queried stays small.
  char (*keys)[MAX_TEXT + 1];
  sListedServer* next;
};

class cServerBrowser;
typedef void (*tBrowserCallback)(cServerBrowser* browser, int reason, sListedServer* server, void* user);

class cServerBrowser {
 public:
  static cServerBrowser* New(const char* queryFor, const char* queryFrom, const char* secretKey, int fromVersion,
                             int maxConcurrent, int queryVersion, tBrowserCallback callback, void* user);
  static void Free(cServerBrowser* browser);

  // The internet list through the master, page by page; the fields are the keys asked for.
  int Update(bool async, bool disconnectOnComplete, const u8* fields, int fieldCount, const char* filter);
  int LANUpdate(bool async, int startPort, int endPort);
  void Think();
  const char* ErrorText() const { return errorText; }
  u32 OwnPublicAddress() const { return ownPublicAddress; }
  // Sends a NAT cookie to a listed server through the master.
  void SendNatCookie(const char* address, int port, int cookie);
  int ServerCount() const { return count; }
  // How far the master's list has come: servers received, and the master's total (0 before the first page or
  // from a master that does not page).
  int ListReceived() const { return listReceived; }
  int ListTotal() const { return listTotal; }
  bool ListComplete() const { return !waitingForMaster; }
  // One datagram that arrived on the browser's socket (the periodic step reads them; tests and the fuzz target
  // hand them over directly).
  void Handle(const u8* data, int length, u32 address, u16 port);
  // The browser socket's port (network byte order).
  u16 LocalPort() const;
  // The nonce the current local-network search's broadcast carried; an answer must carry it back.
  u32 SearchNonce() const { return lanNonce; }

  // Bounds of one browser; the most servers it keeps is a setting.
  static constexpr u32 QUERY_TIMEOUT_MS = 2000;
  static constexpr u32 MASTER_TIMEOUT_MS = 3000;
  static constexpr int MAX_LIST_ENTRIES = MAX_PAGE_ENTRIES;

  // Test hook: every server counts as neither on the browser's network nor reachable directly, so a login to it
  // takes the NAT negotiation.
  static bool ForceNat;

 private:
  cServerBrowser() = default;
  ~cServerBrowser();
  sListedServer* Find(u32 address, u16 port) const;
  sListedServer* FindByPrivateQuery(u32 address, u16 port, u32 token) const;
  sListedServer* Add(u32 address, u16 port);
  void Query(sListedServer* server, u32 address, u16 port);
  void Error(const char* text);
  void RequestPage(u32 offset);
  void TakeList(cPacketReader& r);

  char gameName[32] = {0};
  int maxConcurrent = 10;
  tBrowserCallback callback = nullptr;
  void* user = nullptr;
  winsock::SOCKET socket = winsock::INVALID_SOCKET;
  sListedServer* first = nullptr;
  std::unordered_map<u64, sListedServer*> index;
  int count = 0;
  int maxServers = 0;
  u32 pageOffset = 0;
  int listReceived = 0;
  int listTotal = 0;
  bool lan = false;
  bool waitingForMaster = false;
  u32 masterAskedAt = 0;
  u32 ownPublicAddress = 0;
  u32 lanNonce = 0;
  u32 lanQueryTime = 0;
  char errorText[64] = {0};
};

// Values of a reported server, with the defaults the caller gives.
const char* ServerGetStringValue(const sListedServer* server, int key, const char* fallback);
int ServerGetIntValue(const sListedServer* server, int key, int fallback);
int ServerGetPing(const sListedServer* server);
const char* ServerGetPublicAddress(const sListedServer* server);  // dotted text, valid until the next call
bool ServerHasPrivateAddress(const sListedServer* server);
// A server that answered this browser's own query can be reached directly.
bool ServerDirectConnect(const sListedServer* server);

}  // namespace listing
