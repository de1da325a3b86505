// The client side of the listing kit, on its own socket: the local-network search (a broadcast query to the
// server port that every server on the segment answers) and the internet search (the master's list, then a query
// of each listed server). Every server it reports stays valid until the browser is freed.
#pragma once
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
  u32 queryTime;
  u32 token;
  // A server on the browser's own network is queried at its private address too.
  bool privateQueried;
  u32 privateToken;
  u32 privateQueryTime;
  int ping;
  bool hasKey[MAX_KEY];
  char keys[MAX_KEY][MAX_TEXT + 1];
  sListedServer* next;
};

class cServerBrowser;
typedef void (*tBrowserCallback)(cServerBrowser* browser, int reason, sListedServer* server, void* user);

class cServerBrowser {
 public:
  static cServerBrowser* New(const char* queryFor, const char* queryFrom, const char* secretKey, int fromVersion,
                             int maxConcurrent, int queryVersion, tBrowserCallback callback, void* user);
  static void Free(cServerBrowser* browser);

  // The internet list through the master; the fields are the keys asked for.
  int Update(bool async, bool disconnectOnComplete, const u8* fields, int fieldCount, const char* filter);
  int LANUpdate(bool async, int startPort, int endPort);
  void Think();
  const char* ErrorText() const { return errorText; }
  u32 OwnPublicAddress() const { return ownPublicAddress; }
  // Sends a NAT cookie to a listed server through the master.
  void SendNatCookie(const char* address, int port, int cookie);
  int ServerCount() const { return count; }
  // One datagram that arrived on the browser's socket (the periodic step reads them; tests and the fuzz target
  // hand them over directly).
  void Handle(const u8* data, int length, u32 address, u16 port);
  // The browser socket's port (network byte order).
  u16 LocalPort() const;

  // Bounds of one browser.
  static constexpr int MAX_SERVERS = 512;
  static constexpr u32 QUERY_TIMEOUT_MS = 2000;
  static constexpr u32 MASTER_TIMEOUT_MS = 3000;
  static constexpr int MAX_LIST_ENTRIES = 200;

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

  char gameName[32] = {0};
  int maxConcurrent = 10;
  tBrowserCallback callback = nullptr;
  void* user = nullptr;
  winsock::SOCKET socket = winsock::INVALID_SOCKET;
  sListedServer* first = nullptr;
  int count = 0;
  bool lan = false;
  bool waitingForMaster = false;
  u32 masterAskedAt = 0;
  u32 ownPublicAddress = 0;
  u32 nextToken = 1;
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
