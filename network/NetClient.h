// The client side of a network session: joins a server through the out-of-band handshake, keeps one channel to
// it, executes its commands, keeps the player-info records of all places, collects the server's game messages for
// the game rules, pings a silent server and reports every outcome as an event.
#pragma once
#include "kernel/FileParser.h"
#include "kernel/Types.h"
#include "network/NetMessage.h"
#include "network/NetProtocol.h"
#include "network/Network.h"
#include "platform/listing/NatNegotiation.h"
#include "platform/listing/ServerBrowser.h"

class cNetInteligentObject;

class cNetClient {
 public:
  cNetClient();
  ~cNetClient();
  cNetClient(const cNetClient&) = delete;
  cNetClient& operator=(const cNetClient&) = delete;

  void Init(cNetwork* network);
  void Start();
  void Done();

  // "host[:port]": a host without a port (or port 0) is joined on the server port; "localhost" without a port is
  // this program's own server, reached through the loopback queues.
  void Login(const char* text);
  void DedicatedLogin();
  void Logout(int reason);
  void Disconnect(int reason);
  void Disconnected(int reason);
  void Clear();
  void SetUserInfo(const char* text);
  void GetFullConfig();
  void Send(sNetMessage* message);
  void AddInteligentObject(cNetInteligentObject* object);
  void RemoveInteligentObject(cNetInteligentObject* object);
  // Starts a server search; the texts found stay valid until the next search or Done.
  void SearchServer(bool internet);

  void ProcessMessages();
  void SendOutMessages();

  bool IsStarted() const { return started != 0; }
  int State() const { return state; }
  const sNetChannel* Channel() const { return channel; }
  const sNetAddress& ServerAddress() const { return serverAddress; }
  const sLoginInfo& LoginRecord() const { return login; }
  const char* UserInfo() const { return userInfo; }
  int Tries() const { return int(tries); }
  int FoundCount() const { return foundCount; }
  bool BrowserActive() const { return browserActive != 0; }
  bool NatUnderway() const { return natUnderway != 0; }
  listing::cServerBrowser* Browser() const { return browser; }

  static void SBCallback(listing::cServerBrowser* browser, int reason, listing::sListedServer* server, void* client);
  static void cc(int result, winsock::SOCKET socket, const listing::sNatAddress* remote, void* client);

 private:
  bool FromServer() const;
  void Connectionless();
  void ServerFound(const char* text);
  void Rejected();
  void Connect();
  void Connected();
  // True for a challenge this login answered with.
  bool Sent(u32 number) const;
  void StartTry();
  void ResendTry();
  void ExecuteCommand();
  void ParseServerInfo();
  void SetConfigs();
  void Printf();
  void Data();
  void RCommand();
  void RemoteBandwith();
  void BandwithManager();
  void FreeChannel();
  cNetBuffer* Reliable(u32 command);
  void AddServer(listing::sListedServer* server);
  void RemoveServer(listing::sListedServer*) {}
  void ClearServers();
  void ClearServerFromList(u32 address, u16 port);
  listing::sListedServer* SearchServerInList(u32 address, u16 port) const;
  // Login's choice for a server of the current list: same network, direct, or a NAT negotiation.
  void LoginListed(listing::sListedServer* server);

  struct sListedNode {
    listing::sListedServer* server;
    sListedNode* next;
  };

  u32 lastTryTime;
  u32 tries;
  s32 state;
  u8 started;
  cNetwork* transport;
  sSocketAddr socket;
  sNetChannel* channel;
  cNetBuffer* element;
  cNetBuffer* receive;
  sNetAddress serverAddress;
  sNetAddress sender;
  cFileParser parser;
  sLoginInfo login;
  s32 foundCount;
  char found[NET_FOUND_SERVERS][NET_TEXT_SIZE];
  s32 printCount;
  char printed[NET_FOUND_SERVERS][NET_TEXT_SIZE];
  char userInfo[NET_USER_INFO_SIZE];
  cNetMessageBoxes* boxes;
  u8 searching;
  listing::cServerBrowser* browser;
  u8 browserActive;
  // How much of the master's list the log has reported, so a long list shows its progress page by page.
  s32 listReported = 0;
  u8 natUnderway;
  char secretKey[7];
  u32 natCookie;
  sListedNode* listed;
  listing::cNatNegotiation nat;
  s32 bandwidthLevel;
  s32 disconnectReason;
  // The challenges this login answered with; "connected" must name one of them as the session token, so an
  // answer forged by someone who never saw the handshake is not taken.
  static constexpr int SENT_NUMBERS = 4;
  u32 sentNumbers[SENT_NUMBERS];
  u32 sentCount;
  // The disconnect reason of the last reject that did not name this login's number (-2: none).
  s32 unprovenReason = -2;
};
