// The server side of a network session: the out-of-band handshake of joining clients, one slot per player place
// with a channel for each connected client, the clients' commands, the distribution of the slots' user infos,
// drops, zombies and time-outs, bandwidth levels, bots and the dedicated server's own client.
#pragma once
#include "kernel/FileParser.h"
#include "kernel/Types.h"
#include "network/NetChallenge.h"
#include "network/NetMessage.h"
#include "network/NetProtocol.h"
#include "network/Network.h"
#include "platform/listing/NatNegotiation.h"
#include "platform/listing/QueryReport.h"

class cNetInteligentObject;

// The game rules' bot-removal function, published through the pointer slot of "Network.KillBot": given a team
// (-1 = any bot) it returns the slot of a bot that may be removed, or -1.
typedef int (*tKillBotCallback)(int team);
constexpr const char* NET_KILLBOT_VARIABLE = "Network.KillBot";
// The slot (counted from 1) whose channel writes the extra log lines; 0 for none. Set by the admin.
constexpr const char* NET_DEBUG_SLOT_VARIABLE = "Network.DebugSlot";
// The places one address may hold at once (NET_PLACES_PER_ADDRESS when unset; 0 or less: no limit).
constexpr const char* NET_PLACES_PER_ADDRESS_VARIABLE = "Network.PlacesPerAddress";
// Seconds a kicked client's address may not log in again (NET_KICK_BAR_S when unset; 0: no bar).
constexpr const char* NET_KICK_BAR_VARIABLE = "Network.KickBar";

// The description of a game to host, copied whole by Start.
struct sServerInfo {
  s32 dedicated;   // 1 for a dedicated server
  s32 publicList;  // non-zero: listed on the internet server list
  char hostName[NET_HOST_NAME_SIZE];
  u16 maxPlayers;
  char mapName[NET_NAME_SIZE];
  u16 gameType;
  s32 locked;  // non-zero: start locked
};

struct sNetClientSlot {
  s32 state;  // eNetSlotState
  u8 bot;
  sNetChannel* channel;
  u8 infoSent;
  // Request limits: the last accepted answer-making request of each kind, and a user info change waiting for
  // its turn to be distributed.
  u32 lastServerInfoRequest;
  u32 lastConfigRequest;
  u32 lastConfigChange;
  u8 requestsSeen;  // bit 0: server info, bit 1: configuration, bit 2: a change was distributed
  u8 configPending;
  char pendingConfig[NET_USER_INFO_SIZE];
  u32 connectTime;  // when the handshake gave the slot its channel
  // The channel's window of unacknowledged packets is full since stallStart, when the client had sent up to
  // stallSequence: a client that keeps sending without acknowledging reads nothing of what it is sent.
  u8 stalled;
  u32 stallStart;
  u32 stallSequence;
};

class cNetServer {
 public:
  cNetServer();
  ~cNetServer();
  cNetServer(const cNetServer&) = delete;
  cNetServer& operator=(const cNetServer&) = delete;

  void Init(cNetwork* network);
  void Start(const sServerInfo* info);
  void Done();
  void ShutDown();

  void ProcessMessages();
  void SendOutMessages();

  int Send(sNetMessage* message);
  void SendToDedicatedClient(sNetMessage* message);
  void AddInteligentObject(int slot, cNetInteligentObject* object);
  void RemoveInteligentObject(int slot, cNetInteligentObject* object);
  int BotLogin(const char* name, int flag);
  int KillABot(int team);
  bool KillABotByID(int slot);
  // Drops a remote player's client for what it sent; its player is shown that he was kicked. The server's own
  // client and bots are never kicked. False when the slot holds no such client (already dropped, say).
  bool Kick(int slot);
  void ChangeConfig(int slot, const char* text);
  void SendFullConfig(int slot);
  int GetPing(int slot) const;
  // Who holds a remote player's place: its address and session token in one number, 0 for a place without a
  // remote client. A rename keeps it; a new client in the place has another.
  u64 Session(int slot) const;
  void ChangeMap(const char* name);
  void MapLoadingDone();
  void Lock() { locked = 1; }
  bool isDedicated() const { return description.dedicated == 1; }
  void DedicatedLogin();
  void Multicast(const void* data, int bytes);
  void Multicast(const cNetBuffer* buffer);
  void SendGameSpyUpdate();
  void SendInfo() {}

  bool IsStarted() const { return started != 0; }
  int MaxPlayers() const { return started ? description.maxPlayers : 0; }
  const sNetClientSlot* Slot(int slot) const { return ValidSlot(slot) ? &slots[slot] : nullptr; }
  // Every remote client has acknowledged every reliable message sent to it so far; `remote` gets their number.
  bool RemoteClientsCaughtUp(int* remote = nullptr) const;
  const char* UserInfo(int slot) const { return ValidSlot(slot) ? userInfos[slot] : ""; }
  int HumanPlayers() const { return humanPlayers; }
  // Humans and bots: the count the server list shows, as a player in the game sees it.
  int ListedPlayers() const { return listedPlayers; }
  const sServerInfo& Description() const { return description; }
  bool DedicatedClientPresent() const { return dedicatedPresent != 0; }
  const sNetChannel* DedicatedChannel() const { return dedicatedChannel; }
  bool IsLocked() const { return locked != 0; }
  bool MapChanging() const { return mapChanging != 0; }
  bool ReportingActive() const { return reportingActive != 0; }
  // A single-player game keeps off the public list.
  void Unlist();

  // The listing kit's callbacks, with the server as user data.
  static void serverkey_callback(int key, listing::cKeyBuffer* buffer, void* server);
  static void playerkey_callback(int key, int index, listing::cKeyBuffer* buffer, void* server);
  static void teamkey_callback(int key, int index, listing::cKeyBuffer* buffer, void* server);
  static void keylist_callback(int type, listing::cKeyList* keys, void* server);
  static int count_callback(int type, void* server);
  static void adderror_callback(int code, const char* text, void* server);
  static void cm_callback(const u8* data, int length, void* server);
  static void nn_callback(int cookie, void* server);
  static void cc(int result, winsock::SOCKET socket, const listing::sNatAddress* remote, void* server);
  // Logs a negotiation's progress (both layers use it).
  static void progress_callback(int state, void* user);

 private:
  bool ValidSlot(int slot) const { return slots && slot >= 0 && slot < description.maxPlayers; }
  bool IsOwnPeer(const sNetChannel* channel) const { return channel && transport->IsOwnPeer(channel->address); }
  // A remote slot whose handshake is done but whose channel has carried nothing yet.
  bool Pending(int slot) const;
  // Gives up the oldest pending slot (of one address, or of any when `address` is 0); false when there is none.
  bool GiveUpOldestPending(u32 address);
  // Whether a kick bars the address from logging in at `now`.
  bool Barred(u32 address, u32 now) const;
  // The remote places in use (pending ones included), of one address or of any when `address` is 0.
  int PlacesOf(u32 address, bool pendingOnly) const;
  // Frees a slot whose handshake never carried a channel packet.
  void GiveUpPending(int slot);
  sNetChannel* ChannelOf(int slot) const;
  void Route();
  void SendGoodbyes();
  void Connectionless();
  void SendTry();
  void Connect();
  void Answer(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Answers a login of this protocol with a reject that names its number (`reason`: the drop reason of code 4).
  void Reject(int code, int reason, u32 number, const char* text);
  void ExecuteCommand(int slot);
  void Data(int slot);
  void Get_ServerInfo(int slot);
  void Disconnect(int slot);
  void Get_Config(int slot);
  void Set_Config(int slot);
  void RemoteBandwith(int slot);
  void BandwithManager();
  void SetBandwith(sNetChannel* channel);
  void CheckTimeouts();
  bool ReadsNothing(sNetClientSlot& s, u32 now);
  void DistributePendingConfigs();
  void DropClient(int slot, int reason);
  void QueueConfig(sNetChannel* channel, int slot, const char* text);
  // Numbers a user info another place already shows, as every player on the board must be told apart.
  void MakeDistinct(int slot, char* text) const;
  // `line`: the log line's format, with the slot for its one number.
  bool RequestTooSoon(int slot, u8 kind, u32* last, const char* line);
  void FreeChannel(sNetChannel*& channel);
  void StartReporting();
  bool Reporting() const { return reportingActive && !locked && !mapChanging; }

  u8 started;
  cNetwork* transport;
  sSocketAddr socket;
  sNetChannel* answerChannel;
  cNetBuffer* element;
  cNetBuffer* receive;
  sNetClientSlot* slots;
  cNetChallenge challenge;
  s32 humanPlayers;
  s32 listedPlayers;
  sServerInfo description;
  sNetAddress sender;
  cFileParser parser;
  u32 ownAddress;
  u8 locked;
  char (*userInfos)[NET_USER_INFO_SIZE];
  cNetMessageBoxes* boxes;
  u8 dedicatedPresent;
  sLoginInfo dedicatedLogin;
  sNetChannel* dedicatedChannel;
  s32 bandwidthLevel;
  s32 mapChanging;
  s32 sendRotation;
  char secretKey[7];
  u8 reportingActive;
  listing::cQueryReport report;
  listing::cNatNegotiation nat;
  struct sKickBar {
    u32 address;
    u32 until;
  };
  sKickBar kickBars[NET_KICK_BARS];
};
