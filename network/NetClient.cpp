/*
 * Keeps one game client's link to a server, from the search for servers through the login
 * handshake to the disconnect. Login picks the address and StartTry opens a channel for it;
 * SendOutMessages then repeats the opening request, while ProcessMessages reads the socket and
 * hands each datagram to the NAT code, the connectionless handlers or the channel's commands. The
 * state field steers all of this: idle, trying, connected, logged in, disconnecting. Init must run
 * before Start, and Start before a login or a search. Disconnected and Done clear the started
 * flag, so Start is needed again after either.
 */
#include "network/NetClient.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "network/NetHooks.h"
#include "network/NetServer.h"
#include "platform/listing/ListingSettings.h"
#include "platform/win/Clock.h"

namespace {
// Together with MAX_TRIES this bounds a login: 50 requests, one each 1250 ms, so an unanswered
// login ends about 62.5 seconds after its first request.
constexpr u32 TRY_INTERVAL_MS = 1250;
constexpr u32 MAX_TRIES = 50;
constexpr u32 PING_INTERVAL_MS = 1000;
constexpr u32 MAX_PINGS = 30;
// Send intervals in milliseconds, indexed by the Network.Bandwidth setting: level 0 gives 83,
// level 3 gives 1.
constexpr s32 CLIENT_INTERVALS[4] = {83, 30, 30, 1};
constexpr const char* DEFAULT_USER_INFO = "\"UNKNOWNPLAYER\"";
}  // namespace

cNetClient::cNetClient()
    : lastTryTime(0),
      tries(0),
      state(NET_CLIENT_IDLE),
      started(0),
      transport(nullptr),
      channel(nullptr),
      element(nullptr),
      receive(nullptr),
      foundCount(0),
      printCount(0),
      boxes(nullptr),
      searching(0),
      browser(nullptr),
      browserActive(0),
      natUnderway(0),
      natCookie(0),
      listed(nullptr),
      bandwidthLevel(-1),
      disconnectReason(0),
      sentNumbers{},
      sentCount(0) {
  std::memset(&socket, 0, sizeof(socket));
  // Start opens a socket only where it finds this mark, so the zero left by memset would pass for
  // an open socket.
  socket.socket = winsock::INVALID_SOCKET;
  std::memset(&serverAddress, 0, sizeof(serverAddress));
  std::memset(&sender, 0, sizeof(sender));
  std::memset(&login, 0, sizeof(login));
  std::memset(found, 0, sizeof(found));
  std::memset(printed, 0, sizeof(printed));
  CopyTextField(userInfo, DEFAULT_USER_INFO);
  secretKey[0] = 0;
}

// If Init was not called, transport is still null and Done returns without touching anything.
cNetClient::~cNetClient() { Done(); }

// Sets the pointers to null without freeing what they held, so it belongs after construction or
// after Done, not on a client in use.
void cNetClient::Init(cNetwork* network) {
  started = 0;
  state = NET_CLIENT_IDLE;
  transport = network;
  channel = nullptr;
  element = nullptr;
  receive = nullptr;
  socket.socket = winsock::INVALID_SOCKET;
  boxes = nullptr;
  foundCount = 0;
  printCount = 0;
  parser.Init(NET_PARSER_TOKEN_SIZE);
  login.playerInfos = nullptr;
  CopyTextField(userInfo, DEFAULT_USER_INFO);
  searching = 0;
  browserActive = 0;
  natUnderway = 0;
  CopyTextField(secretKey, listing::Settings().secretKey);
  // -1 matches none of the levels 0 to 3, so BandwithManager applies and announces the configured
  // level the first time it sees a channel.
  bandwidthLevel = -1;
}

// Can be called again after a disconnect: the socket, receive buffer and message boxes are created
// only where they are absent, and the started flag is raised again.
void cNetClient::Start() {
  if (!transport) return;
  started = 1;
  if (socket.socket == winsock::INVALID_SOCKET) socket = transport->OpenSocket(NET_CLIENT_PORT);
  // Another game on this machine may hold the client's port; any free port serves, as servers answer the sender.
  if (socket.socket == winsock::INVALID_SOCKET) {
    socket = transport->OpenSocket(0);
    if (socket.socket != winsock::INVALID_SOCKET)
      logWrite("---\tcNetClient: port %d is taken, the client uses another.", NET_CLIENT_PORT);
  }
  serverAddress.type = 1;
  sender.type = 1;
  if (!receive) receive = new cNetBuffer;
  receive->SetMaxSizeBits(NET_RECEIVE_BITS);
  if (!boxes) boxes = new cNetMessageBoxes("cNetClient", false);
  searching = 0;
}

// The transport closes the channel before the memory goes. The element pointer is dropped too,
// because GetNextPacket filled it from this channel; a null channel also ends the loop in
// ExecuteCommand.
void cNetClient::FreeChannel() {
  if (!channel) return;
  transport->CloseChannel(channel);
  delete channel;
  channel = nullptr;
  element = nullptr;
}

// Transport stays set, so a second call, such as the destructor's after an explicit one, runs
// through again and finds the pointers null and the socket marked invalid. The channel goes first
// because closing it needs the transport.
void cNetClient::Done() {
  if (!transport) return;
  FreeChannel();
  delete boxes;
  boxes = nullptr;
  delete receive;
  receive = nullptr;
  delete[] login.playerInfos;
  login.playerInfos = nullptr;
  login.maxPlayers = 0;
  if (socket.socket != winsock::INVALID_SOCKET) transport->CloseSocket(socket);
  socket.socket = winsock::INVALID_SOCKET;
  parser.Done();
  started = 0;
  searching = 0;
  foundCount = 0;
  browserActive = 0;
  listing::cServerBrowser::Free(browser);
  browser = nullptr;
  ClearServers();
  nat.Cleanup();
  natUnderway = 0;
}

// Turns the text "host" or "host:port" into serverAddress and starts the handshake. A login
// already being tried is left alone. The failures found here end through Disconnected(1), which
// also clears the started flag.
void cNetClient::Login(const char* text) {
  if (!started || !text || state == NET_CLIENT_TRYING) return;
  if (state == NET_CLIENT_CONNECTED || state == NET_CLIENT_LOGGED_IN) Disconnect(0);
  state = NET_CLIENT_TRYING;

  // The parsing works on a copy because the colon is overwritten with a terminator to cut off the
  // host.
  char copy[NET_OOB_TEXT_SIZE];
  CopyTextField(copy, text);
  char* host = copy;
  while (*host == ' ' || *host == '\t') ++host;
  u32 port = 0;
  bool portValid = true;
  // The whole remaining text must match, so "localhost" with a port after it takes the ordinary
  // host path below.
  if (std::strcmp(host, "localhost") == 0) {
    serverAddress = transport->OwnPeer();
    logWrite("---\tcNetClient: own server.");
    StartTry();
    return;
  }
  if (char* colon = std::strchr(host, ':')) {
    *colon = 0;
    // The range is tested after each digit, so the number cannot overflow: "host:70000" runs
    // through 7, 70, 700 and 7000 and turns invalid at 70000. Digits end at the first other
    // character, and a colon with no digits leaves 0, which later becomes the server port.
    for (const char* d = colon + 1; std::isdigit(u8(*d)) && portValid; ++d) {
      port = port * 10 + u32(*d - '0');
      portValid = port <= 65535;
    }
  }
  // A login that names no reachable host ends at once, so the menus learn of it.
  if (!*host || !portValid) {
    logWrite("---\tcNetClient: no host to connect to: \"%.64s\"", text);
    Disconnected(1);
    return;
  }
  u32 address;
  // The first character decides: a host that starts with a digit is read as a numeric address and
  // is not looked up by name.
  if (std::isdigit(u8(*host))) {
    address = transport->StringToAddress(host);
    if (address == winsock::INADDR_NONE) {
      logWrite("---\tcNetClient: not an address: \"%.64s\"", host);
      Disconnected(1);
      return;
    }
  } else {
    address = transport->GetHostByName(host);
  }
  if (address == 0 && transport->GetMyAddress() != 0) {
    logWrite("---\tcNetClient: host not found: \"%.64s\"", host);
    Disconnected(1);
    return;
  }
  // Port 0 is the loopback mark, never a socket's: a remote server without a port is on the server port.
  serverAddress = sNetAddress{1, address, winsock::htons(u16(port ? port : NET_SERVER_PORT))};
  // The port is already in network byte order here, as is publicPort in the list, so the two
  // compare directly. A listed server may need another route than the address typed in.
  if (listing::sListedServer* server = SearchServerInList(address, serverAddress.port)) {
    LoginListed(server);
    return;
  }
  logWrite("---\tcNetClient: IP connect.");
  StartTry();
}

// Chooses between three routes: the private address when both sides share a public one, the public
// address when the server takes direct connections, and NAT negotiation otherwise. The browser
// exists here, because servers enter the list through its callback and the list is emptied
// whenever the browser is freed.
void cNetClient::LoginListed(listing::sListedServer* server) {
  // Equal public addresses mean both machines sit behind the same NAT, so the server is reached on
  // its private address inside that network.
  if (listing::ServerHasPrivateAddress(server) && server->publicAddress == browser->OwnPublicAddress()) {
    logWrite("---\tcNetClient: same nat.");
    serverAddress = sNetAddress{1, server->privateAddress, server->privatePort};
    StartTry();
    return;
  }
  if (listing::ServerDirectConnect(server)) {
    logWrite("---\tcNetClient: DirectConnect");
    serverAddress = sNetAddress{1, server->publicAddress, server->publicPort};
    StartTry();
    return;
  }
  logWrite("---\tcNetClient: Nat negotative cookie send.");
  // The same number goes to the server through the browser and into nat.Begin, which lets the
  // negotiation pair the two ends.
  natCookie = timeGetTime();
  char address[32];
  CopyTextField(address, listing::ServerGetPublicAddress(server));
  browser->SendNatCookie(address, winsock::ntohs(server->publicPort), int(natCookie));
  // Negotiation runs on the game's own socket, so the NAT mapping it opens is the one the channel
  // will use. The try starts later, when cc reports success.
  nat.Begin(socket.socket, int(natCookie), 0, cNetServer::progress_callback, cc, this);
  natUnderway = 1;
}

// Static callback of the NAT negotiation; the user pointer carries the client that began it.
// Success takes the negotiated address and starts the ordinary try. The three failures go to
// Logout(2), which for a client still trying leads through Disconnect to Disconnected(2) at once.
void cNetClient::cc(int result, winsock::SOCKET, const listing::sNatAddress* remote, void* user) {
  cNetClient* client = static_cast<cNetClient*>(user);
  char text[32] = "";
  // A failed negotiation may bring no remote address, so the text stays empty and the port is
  // logged as 0.
  if (remote) CopyTextField(text, client->transport->AddressToString(remote->address, 0));
  logWrite("---\tcNetClient: Nat connected: result: %d, remoteaddr: %s, remoteport: %d\n", result, text,
           remote ? int(winsock::ntohs(remote->port)) : 0);
  switch (result) {
    case listing::NAT_SUCCESS:
      if (!remote) return;
      client->serverAddress = sNetAddress{1, remote->address, remote->port};
      client->natUnderway = 0;
      client->StartTry();
      client->nat.Cleanup();
      break;
    case listing::NAT_DEADBEAT_PARTNER:
      logWrite("--- cNetClient: Nat deadbeatpartner");
      client->natUnderway = 0;
      client->Logout(2);
      break;
    case listing::NAT_INIT_TIMEOUT:
      logWrite("--- cNetClient: Nat init timeout");
      client->natUnderway = 0;
      client->Logout(2);
      break;
    case listing::NAT_UNKNOWN_ERROR:
      logWrite("--- cNetClient: Nat unknownerror");
      client->natUnderway = 0;
      client->Logout(2);
      break;
    default:
      break;
  }
}

// Starts the handshake from scratch with serverAddress, which the caller must have set. The old
// channel is freed here, and the first request goes out with the next ResendTry.
void cNetClient::StartTry() {
  // Puts the last try 1251 ms into the past, more than the 1250 ms interval, so ResendTry sends at
  // once instead of waiting a full interval.
  lastTryTime = timeGetTime() - TRY_INTERVAL_MS - 1;
  tries = 0;
  FreeChannel();
  channel = new sNetChannel;
  transport->OpenChannel(channel, serverAddress, socket, 0, 0.0f);
  transport->SetDebugChannel(channel);
  channel->unansweredPings = 0;
  // Forgets the numbers of the previous login, so a late answer to that one no longer matches in
  // Sent.
  sentCount = 0;
  // -2 means that no reject has been noted. -1 cannot serve for that, as it is a value a drop
  // without a named reason can leave.
  unprovenReason = -2;
  // The level is applied again to the new channel.
  bandwidthLevel = -1;
}

void cNetClient::ResendTry() {
  if (state != NET_CLIENT_TRYING || !channel) return;
  const u32 now = timeGetTime();
  // The unsigned difference stays right when the millisecond clock wraps: a try at 4294967000 and
  // a clock of 1000 give 1296, so the next one is due.
  if (now - lastTryTime < TRY_INTERVAL_MS) return;
  lastTryTime = now;
  ++tries;
  // Tries 1 to 50 send; the pass that counts 51 gives up. It reports the reason from a reject that
  // lacked the login's number if there was one, otherwise 1.
  if (tries <= MAX_TRIES) {
    transport->SendOOBData(channel, serverAddress, NET_OOB_TRY, int(std::strlen(NET_OOB_TRY)) + 1);
    return;
  }
  Disconnected(unprovenReason >= -1 ? unprovenReason : 1);
  state = NET_CLIENT_IDLE;
}

// Answers and channel packets count only from the server's address and port (the own server's: the loopback mark).
bool cNetClient::FromServer() const {
  return sender.address == serverAddress.address && sender.port == serverAddress.port;
}

// Handles a datagram sent outside any channel. Its first token picks the handler, which reads the
// remaining tokens from the same parser, so the order in which a handler takes them is the message
// format.
void cNetClient::Connectionless() {
  char text[NET_OOB_TEXT_SIZE];
  receive->ReadString(text, sizeof(text));
  parser.ParseString(text);
  if (!parser.GetToken(true)) {
    receive->Clean();
    return;
  }
  const char* word = parser.Token();
  if (std::strcmp(word, NET_OOB_INFO) == 0) {
    // Found-server answers come from any server, and only while a search runs.
    const char* rest = parser.GetActBufferPos();
    // Steps over the separator after the word; at the end of the text there is none to skip.
    if (searching && rest) ServerFound(*rest ? rest + 1 : rest);
  } else if (FromServer()) {
    if (std::strcmp(word, NET_OOB_REJECT) == 0)
      Rejected();
    else if (std::strcmp(word, NET_OOB_TRY_THIS) == 0)
      Connect();
    else if (std::strcmp(word, NET_OOB_CONNECTED) == 0)
      Connected();
  }
  receive->Clean();
}

// The event carries a pointer into the found array, so entries are not reused within a search.
// Once the array is full, further answers are dropped until SearchServer sets the count back to 0.
void cNetClient::ServerFound(const char* text) {
  if (foundCount >= NET_FOUND_SERVERS) return;
  char* entry = found[foundCount++];
  CopyTextField(entry, NET_TEXT_SIZE, text);
  NetPostEvent(EV_NET_SERVER_FOUND, entry);
}

namespace {
struct sRejectReason {
  int code;
  int reason;  // the disconnect reason posted; -1: the one the server names
};
constexpr sRejectReason RejectReasons[] = {
    {NET_REJECT_VERSION, 4}, {NET_REJECT_RANDOMID, 1}, {NET_REJECT_FULL, 6}, {NET_REJECT_DROP, -1}};

// Tests the first character after an optional minus. The sign must be accepted because the login
// number travels as signed text: "-5" is read and cast to 4294967291, which is how sentNumbers
// holds it. A lone "-" fails.
bool IsNumber(const char* token) {
  if (*token == '-') ++token;
  return std::isdigit(u8(*token));
}
}  // namespace

// A reject ends only a login under way: any code while trying, a drop while the server info is awaited. In any
// other state it cannot be the server's answer, so it is forged or stale and changes nothing. It must also name the
// number of this login (after the drop reason where the code has one): anyone can forge the server's address, but
// only who saw the handshake knows the number. A reject without it (a server of an older build, or a forgery) does
// not end the login; its reason is reported should the login run out of tries.
void cNetClient::Rejected() {
  // Taken before any token is read, so the log line further down shows the whole text after the
  // reject word.
  const char* rest = parser.GetActBufferPos();
  const int code = parser.GetToken(true) ? parser.GetTokenAsInt() : 0;
  if (state != NET_CLIENT_TRYING && !(state == NET_CLIENT_CONNECTED && code == NET_REJECT_DROP)) {
    transport->LogFrom(sender, "---\tcNetClient: reject %d ignored in state %d", code, int(state));
    return;
  }
  int reason = -2;  // none: a code without a reason
  // A drop carries one token more than the other codes: its reason comes first and then the
  // number, so it must be read here to leave the parser at the number. For a full server the
  // reason is 6 from the table and the next token is already the number.
  for (const sRejectReason& r : RejectReasons)
    if (r.code == code) reason = r.reason >= 0 ? r.reason : (parser.GetToken(true) ? parser.GetTokenAsInt() : -1);
  const bool haveNumber = parser.GetToken(true) && IsNumber(parser.Token());
  const u32 number = haveNumber ? u32(parser.GetTokenAsInt()) : 0;
  // While trying, any number still remembered from this login counts, since the reject may answer
  // an earlier request. Once connected, only the token the server confirmed does.
  const bool proven = haveNumber && (state == NET_CLIENT_TRYING ? Sent(number) : channel && number == channel->token);
  if (!proven) {
    transport->LogFrom(sender, "---\tcNetClient: reject %d without this login's number ignored", code);
    if (reason != -2) unprovenReason = reason;
    return;
  }
  logWrite("---\tRejected: %s", rest && *rest ? rest + 1 : "");
  // A code outside the table ends the login without this event. Unlike Disconnected, this path
  // leaves the started flag set, so a new login can follow without another Start.
  if (reason != -2) NetPostEvent(EV_NET_DISCONNECTED, reinterpret_cast<void*>(intptr_t(reason)));
  state = NET_CLIENT_IDLE;
}

// Second step of the handshake: the server has handed out a number, and the client returns it with
// its protocol version and user info.
void cNetClient::Connect() {
  // Only a client that is still trying answers: a late or repeated "try_this" must not start a second login.
  if (state != NET_CLIENT_TRYING || !channel || !parser.GetToken(true)) return;
  const s32 number = parser.GetTokenAsInt();
  // Numbers are kept in a ring, where a new one replaces the oldest when it is full. A repeated
  // number is not stored again, as copies would push out others that may still be answered, but
  // the request below is sent each time in case the earlier one was lost.
  if (!Sent(u32(number))) sentNumbers[sentCount++ % SENT_NUMBERS] = u32(number);
  char text[NET_OOB_TEXT_SIZE];
  // The user info is held to 490 characters, so the request stays within the server's 1023.
  std::snprintf(text, sizeof(text), "%s %d %d %s", NET_OOB_CONNECT, NET_PROTOCOL_VERSION, number, userInfo);
  transport->SendOOBData(channel, serverAddress, text, int(std::strlen(text)) + 1);
}

// Looks only at slots filled since StartTry. Without the sentCount bound, an unused slot holding 0
// would match a number 0 that was never sent.
bool cNetClient::Sent(u32 number) const {
  for (u32 i = 0; i < sentCount && i < u32(SENT_NUMBERS); ++i)
    if (sentNumbers[i] == number) return true;
  return false;
}

// Last step of the handshake: the server must echo a number this login sent. A repeated
// confirmation returns quietly, so the server info is not requested twice.
void cNetClient::Connected() {
  if (state == NET_CLIENT_CONNECTED || state == NET_CLIENT_LOGGED_IN) return;
  if (state != NET_CLIENT_TRYING || !channel) {
    transport->LogFrom(sender, "---\tcNetClient: unknown connection!");
    return;
  }
  const bool haveToken = parser.GetToken(true);
  const u32 token = haveToken ? u32(parser.GetTokenAsInt()) : 0;
  if (!haveToken || !Sent(token)) {
    transport->LogFrom(sender, "---\tcNetClient: connected with a token never sent, ignored");
    return;
  }
  // Kept as the proof a later drop has to carry; Rejected compares against it once connected.
  channel->token = token;
  logWrite("---\tcNetClient: connected to %s", transport->AddressToString(sender.address, 0));
  Reliable(NETCMD_C2S_GET_SERVERINFO);
  state = NET_CLIENT_CONNECTED;
}

// Queues a reliable message that starts with a 4-bit command, the width ExecuteCommand reads back.
// Callers append the arguments to the returned buffer in the order the other side reads them, and
// do not free it.
cNetBuffer* cNetClient::Reliable(u32 command) {
  cNetBuffer* b = transport->AttachReliable(channel);
  b->WriteUnsignedINT(command, 4);
  return b;
}

// Empties the socket first, then runs the server browser and the NAT negotiation, and last checks
// whether a connected server has gone silent.
void cNetClient::ProcessMessages() {
  if (!started) return;
  BandwithManager();
  boxes->BeginPump();
  // The started flag is tested for each datagram because a command in the previous one may have
  // ended the connection.
  while (started && transport->ReadData(socket.socket, receive, &sender, 1)) {
    // Negotiation packets share the game socket and do not have its bit layout, so they are picked
    // out before any bit is read. The size test keeps the comparison within the data received.
    if (receive->GetSize() >= 6 && std::memcmp(receive->GetBuffer(), NET_NATNEG_MAGIC, 6) == 0) {
      nat.ProcessData(receive->GetBuffer(), receive->GetSize(), sender.address, sender.port);
      continue;
    }
    // The first two bits sort a game datagram: a first bit of 1 is refused, then a second bit of 0
    // means connectionless text and 1 means channel data.
    if (receive->ReadBit()) {
      transport->Refuse(NET_REFUSED_MALFORMED, sender);
      continue;
    }
    if (!receive->ReadBit()) {
      Connectionless();
      continue;
    }
    if (!channel || !FromServer()) {
      transport->Refuse(NET_REFUSED_UNKNOWN_PEER, sender);
      continue;
    }
    if (!transport->ProcessMessage(channel, receive)) continue;
    if (state == NET_CLIENT_IDLE)
      transport->LogFrom(sender, "***\tUNAUTHORIZED COMMAND FROM SERVER.");
    else
      ExecuteCommand();
  }
  if (browserActive && browser) {
    browser->Think();
    if (browser->ListReceived() != listReported) {
      listReported = browser->ListReceived();
      logWrite("---\tcNetClient: server list: %d of %d", listReported, browser->ListTotal());
    }
  }
  nat.Think();
  // Done may have run during the calls above, and it deletes the boxes.
  if (!boxes) return;
  boxes->EndPump(state == NET_CLIENT_CONNECTED || state == NET_CLIENT_LOGGED_IN);
  if ((state != NET_CLIENT_CONNECTED && state != NET_CLIENT_LOGGED_IN) || !channel) return;

  const u32 now = timeGetTime();
  // A server that still sends but acknowledges nothing would pass the silence test below while the
  // queue of reliables kept growing, so the queue length has its own limit.
  if (cNetwork::QueuedReliables(channel) > NET_MAX_QUEUED_RELIABLES) {
    logWrite("---\tcNetClient: server acknowledges nothing!");
    Logout(3);
    return;
  }
  if (now - channel->lastReceiveTime <= PING_INTERVAL_MS) return;
  if (channel->unansweredPings < MAX_PINGS) {
    logWrite("---\tcNetClient: server pinged (%d).", int(channel->unansweredPings));
    transport->SendPing(channel);
    NetPostEvent(EV_NET_SERVER_SILENT, nullptr);
    // Restarts the silence clock, so pings go out about a second apart instead of on each pass. If
    // nothing arrives, 30 pings are followed by one more silent interval and the logout comes
    // after roughly 31 seconds.
    channel->lastReceiveTime = now;
    ++channel->unansweredPings;
  } else {
    logWrite("---\tcNetClient: server timeout!");
    Logout(3);
  }
}

// Sends for the current state: handshake requests while trying, channel data once connected, and
// the farewell while disconnecting.
void cNetClient::SendOutMessages() {
  if (!started || state == NET_CLIENT_IDLE) return;
  ResendTry();
  if (!channel) return;
  if (state == NET_CLIENT_CONNECTED || state == NET_CLIENT_LOGGED_IN) {
    if (transport->CanSend(channel)) transport->SendData(channel);
  } else if (state == NET_CLIENT_DISCONNECTING) {
    // Disconnecting ends with the first send that goes out, without waiting for an
    // acknowledgement.
    if (transport->CanSend(channel)) {
      transport->SendData(channel);
      // Reports the reason that Disconnect stored when it queued the farewell.
      Disconnected(disconnectReason);
    } else if (channel->outgoingSequence - channel->acknowledgedSequence >= NET_MAX_UNACKED) {
      Disconnected(disconnectReason);
    }
  }
}

// Runs the commands of one received packet in order. The channel is tested on each round because a
// handler can lead to its release.
void cNetClient::ExecuteCommand() {
  while (channel && transport->GetNextPacket(channel, receive, &element)) {
    if (!element) continue;
    const u32 command = element->ReadUnsignedINT(4);
    if (command == NETCMD_END) break;
    switch (command) {
      case NETCMD_DATA: Data(); break;
      case NETCMD_NOP: break;
      case NETCMD_S2C_SERVERINFO: ParseServerInfo(); break;
      case NETCMD_S2C_DISCONNECT: {
        const s32 reason = s32(element->ReadUnsignedINT(32));
        Disconnected(reason);
        return;
      }
      case NETCMD_S2C_CONFIGS: SetConfigs(); break;
      case NETCMD_S2C_PRINT: Printf(); break;
      case NETCMD_S2C_RCOMMAND: RCommand(); break;
      case NETCMD_REMOTE_BANDWIDTH: RemoteBandwith(); break;
      default:
        transport->LogFrom(sender, "---\tcNetClient: unknown command (%d) from %s", int(command),
                           transport->AddressToString(sender.address, 0));
        break;
    }
    // A handler may have ended the connection, and the rest of the packet then belongs to a dead
    // login.
    if (!started) return;
  }
}

// Takes the server's description and completes the login. The fields must be read in the order
// they were written. A second server info is ignored once logged in, so the player array handed
// out with the event is not replaced under its users.
void cNetClient::ParseServerInfo() {
  if (state == NET_CLIENT_LOGGED_IN) return;
  const u32 version = element->ReadUnsignedINT(16);
  if (version != u32(NET_PROTOCOL_VERSION)) {
    logWrite("---\tcNetClient: Server version %d not %d!", int(version), NET_PROTOCOL_VERSION);
    Disconnect(4);
    return;
  }
  const u32 slot = element->ReadUnsignedINT(16);
  u32 places = element->ReadUnsignedINT(16);
  char host[NET_NAME_SIZE];
  char map[NET_NAME_SIZE];
  element->ReadString(host, sizeof(host));
  element->ReadString(map, sizeof(map));
  const u32 gameType = element->ReadUnsignedINT(16);
  // Clamped before the slot test, so slot and array size agree on the same limit. With 3 places
  // the slots are 0 to 2, and slot 3 is turned away below.
  if (places > u32(NET_MAX_PLAYERS)) places = NET_MAX_PLAYERS;
  // A server info without a place for this client is one this client cannot play with.
  if (places == 0 || slot >= places) {
    logWrite("---\tcNetClient: Server info with slot %u of %u places!", slot, places);
    Disconnect(4);
    return;
  }
  login.version = u16(version);
  login.slot = u16(slot);
  login.maxPlayers = u16(places);
  CopyTextField(login.hostName, host);
  CopyTextField(login.mapName, map);
  login.gameType = u16(gameType);
  delete[] login.playerInfos;
  login.playerInfos = new sPlayerInfo[places]();
  for (u32 i = 0; i < places; ++i) login.playerInfos[i].slot = u16(i);
  NetPostEvent(EV_NET_LOGIN_ACCEPTED, &login);
  state = NET_CLIENT_LOGGED_IN;
}

// Stores one player's user info. Both fields are read before any test. A text that ran past the
// end of the message, or a slot outside the array, changes nothing.
void cNetClient::SetConfigs() {
  const u32 slot = element->ReadUnsignedINT(16);
  char text[NET_USER_INFO_SIZE];
  element->ReadString(text, sizeof(text));
  if (!login.playerInfos) {
    logWrite("---\tcNetClient: ServerInfo.Configs not found!");
    return;
  }
  if (element->Owerflowed() || slot >= login.maxPlayers) {
    transport->LogFrom(sender, "---\tcNetClient: configuration for slot %u of %d dropped!", slot,
                       int(login.maxPlayers));
    return;
  }
  sPlayerInfo& info = login.playerInfos[slot];
  std::memset(info.userInfo, 0, sizeof(info.userInfo));
  CopyTextField(info.userInfo, text);
  info.slot = u16(slot);
  NetPostEvent(EV_NET_PLAYER_INFO, &info);
}

// The event points into a ring of NET_FOUND_SERVERS texts, so a printed text holds until that many
// further prints have come.
void cNetClient::Printf() {
  char* entry = printed[printCount % NET_FOUND_SERVERS];
  ++printCount;
  if (printCount < 0) printCount = 0;
  element->ReadString(entry, NET_TEXT_SIZE);
  NetPostEvent(EV_NET_PRINT, entry);
}

void cNetClient::Data() {
  const int bits = element->GetReadableBits();
  if (bits > NET_MESSAGE_MAX_BITS) {
    transport->LogFrom(sender, "***\tcNetClient: bufferlen %d", bits);
    element->SkipBits(bits);
    return;
  }
  boxes->Take(NET_TARGET_SERVER, element);
}

// Sends bits chosen by the server back to it as a reliable message from this client. No command is
// written in front, so the bits have to bring their own.
void cNetClient::RCommand() {
  const u32 n = element->ReadUnsignedINT(8);
  if (int(n) > element->GetReadableBits()) {
    transport->LogFrom(sender, "---\tcNetClient: remote command of %u bits cut short, dropped", n);
    element->SkipBits(element->GetReadableBits());
    return;
  }
  // The count is read from 8 bits, so at most 255 bits arrive and 32 bytes, or 256 bits, hold
  // them.
  u8 bits[32];
  element->ReadBits(bits, int(n));
  cNetBuffer* b = transport->AttachReliable(channel);
  b->WriteBits(bits, int(n));
}

void cNetClient::RemoteBandwith() {
  const u32 interval = element->ReadUnsignedINT(32);
  // The server may slow this channel down, not stall it.
  channel->peerInterval = interval > NET_MAX_PEER_INTERVAL_MS ? NET_MAX_PEER_INTERVAL_MS : interval;
  transport->UpdateSendInterval(channel);
}

// Applies a changed bandwidth setting and tells the server. The remembered level keeps the message
// from being queued again on each pass.
void cNetClient::BandwithManager() {
  if (!channel) return;
  const s32 level = cVariables::GetInt("Network.Bandwidth");
  if (level == bandwidthLevel) return;
  bandwidthLevel = level;
  // A level outside 0 to 3 keeps the channel's present interval, and that value is announced
  // below.
  if (level >= 0 && level <= 3) channel->ownInterval = u32(CLIENT_INTERVALS[level]);
  transport->UpdateSendInterval(channel);
  cNetBuffer* b = Reliable(NETCMD_REMOTE_BANDWIDTH);
  b->WriteDword(channel->ownInterval);
}

// With no confirmed connection there is nobody to tell, so the client ends at once. Otherwise the
// farewell is queued and SendOutMessages finishes the job. A repeated call while disconnecting
// keeps the first reason.
void cNetClient::Disconnect(int reason) {
  if (!started || state == NET_CLIENT_DISCONNECTING) return;
  disconnectReason = reason;
  if (state == NET_CLIENT_IDLE || state == NET_CLIENT_TRYING) {
    Disconnected(reason);
    return;
  }
  Reliable(NETCMD_C2S_DISCONNECT)->WriteDword(u32(reason));
  state = NET_CLIENT_DISCONNECTING;
}

// Final step of a disconnect. Clear drops the started flag, so a second call returns early and the
// events are not posted twice. The reason travels as the pointer's value, not as an address to
// read from.
void cNetClient::Disconnected(int reason) {
  if (!started) return;
  NetPostEvent(EV_NET_DISCONNECTED, reinterpret_cast<void*>(intptr_t(reason)));
  logWrite("---\tcNetClient: disconnected.");
  Clear();
  NetPostEvent(EV_NET_CLIENT_LOST, reinterpret_cast<void*>(intptr_t(reason)));
}

// The channel itself stays allocated, since callers further up, such as ExecuteCommand, may still
// be using it; FreeChannel releases it at the next try or in Done.
void cNetClient::Clear() {
  if (!started) return;
  logWrite("---\tcNetClient: clear.");
  state = NET_CLIENT_IDLE;
  if (channel && channel->delivery) channel->delivery->Clean();
  // The objects leave the dead channel now, while they live: their owners find no active client to leave later.
  while (channel && channel->objects) transport->RemoveInteligentObjectToChannel(channel, channel->objects);
  started = 0;
}

// Ends the connection from any state. While disconnecting, Disconnect would ignore the call, so
// this goes straight to Disconnected and cuts the wait short. The event posted first carries a
// null value, and the actual reason follows with Disconnected.
void cNetClient::Logout(int reason) {
  if (!started) return;
  logWrite("---\tcNetClient: logout.");
  NetPostEvent(EV_NET_DISCONNECTED, nullptr);
  if (state == NET_CLIENT_IDLE || state == NET_CLIENT_DISCONNECTING)
    Disconnected(reason);
  else
    Disconnect(reason);
}

// Joins the server in this process without a handshake: the channel counts as connected at once
// and each slot is prepared locally. Start still has to come first, as ProcessMessages uses the
// buffer and message boxes created there.
void cNetClient::DedicatedLogin() {
  if (!transport) return;
  serverAddress = transport->OwnPeer();
  FreeChannel();
  channel = new sNetChannel;
  transport->OpenChannel(channel, serverAddress, socket, 0, 0.0f);
  state = NET_CLIENT_CONNECTED;
  started = 1;
  login.maxPlayers = NET_MAX_PLAYERS;
  delete[] login.playerInfos;
  login.playerInfos = new sPlayerInfo[NET_MAX_PLAYERS]();
  for (int i = 0; i < NET_MAX_PLAYERS; ++i) login.playerInfos[i].slot = u16(i);
}

// Before the connection stands the text is only stored, and Connect sends it with the request;
// afterwards a change goes to the server at once.
void cNetClient::SetUserInfo(const char* text) {
  std::memset(userInfo, 0, sizeof(userInfo));
  CopyTextField(userInfo, NET_USER_INFO_CHARS + 1, text);
  if (started && channel && (state == NET_CLIENT_CONNECTED || state == NET_CLIENT_LOGGED_IN))
    Reliable(NETCMD_C2S_SET_CONFIG)->WriteString(userInfo);
}

void cNetClient::GetFullConfig() {
  // The comparison relies on the order of the state values, not just on their names.
  if (!started || !channel || state < NET_CLIENT_TRYING) return;
  cNetBuffer* b = Reliable(NETCMD_C2S_GET_CONFIG);
  b->WriteWord(0);
  b->WriteWord(login.maxPlayers);
}

// The message is emptied only after it was attached to the channel. When the client cannot send,
// the caller's message keeps its content.
void cNetClient::Send(sNetMessage* message) {
  if (!started || state == NET_CLIENT_IDLE || state == NET_CLIENT_DISCONNECTING || !channel || !message ||
      message->buffer.GetSizeBits() == 0)
    return;
  AttachGameMessage(*transport, channel, *message);
  message->buffer.Clean();
}

void cNetClient::AddInteligentObject(cNetInteligentObject* object) {
  if (state != NET_CLIENT_IDLE && channel) transport->AddInteligentObjectToChannel(channel, object);
}

// Has no state test, so an object can leave as long as the channel exists, even after the login
// ended.
void cNetClient::RemoveInteligentObject(cNetInteligentObject* object) {
  if (channel) transport->RemoveInteligentObjectToChannel(channel, object);
}

// Starts a new search in place of the previous one. The list is emptied before the browser is
// freed because its nodes point at the browser's servers. Resetting foundCount means texts from
// the earlier search get overwritten.
void cNetClient::SearchServer(bool internet) {
  if (!started) return;
  browserActive = 0;
  ClearServers();
  listing::cServerBrowser::Free(browser);
  const char* game = listing::Settings().gameName;
  browser = listing::cServerBrowser::New(game, game, secretKey, 0, internet ? 10 : 30, 1, SBCallback, this);
  listReported = 0;
  searching = 1;
  foundCount = 0;
  browserActive = 1;
  if (internet) {
    static const u8 fields[] = {listing::KEY_HOSTNAME,  listing::KEY_NUMPLAYERS, listing::KEY_MAXPLAYERS,
                                listing::KEY_MAPNAME,   listing::KEY_GAMEVER,    listing::KEY_GAMETYPE};
    browser->Update(true, true, fields, int(sizeof(fields)), nullptr);
  } else {
    browser->LANUpdate(true, NET_SERVER_PORT, NET_SERVER_PORT);
  }
}

void cNetClient::SBCallback(listing::cServerBrowser* browser, int reason, listing::sListedServer* server,
                            void* user) {
  cNetClient* client = static_cast<cNetClient*>(user);
  switch (reason) {
    case listing::REASON_ADDED:
    case listing::REASON_UPDATED:
      // A server without a host name has not delivered its details yet; it is added when an update
      // brings the name.
      if (*listing::ServerGetStringValue(server, listing::KEY_HOSTNAME, "")) client->AddServer(server);
      break;
    case listing::REASON_DELETED:
      client->RemoveServer(server);
      break;
    case listing::REASON_QUERY_ERROR:
      logWrite("Query Error: %s\n", browser->ErrorText());
      break;
    default:
      break;
  }
}

namespace {
// A remote name in a found-server text: cut to its field, quotes and control characters blanked, so the text's
// fields stay where the menus look for them.
void CleanName(char* dst, size_t capacity, const char* src) {
  CopyTextField(dst, capacity, src);
  // The casts matter where char is signed: a letter above 127 would otherwise be negative, count
  // as less than 32 and be blanked.
  for (char* c = dst; *c; ++c)
    if (*c == '"' || u8(*c) < 32 || u8(*c) == 127) *c = ' ';
}
}  // namespace

// Lists a server of the same protocol version, both as a text for the event and as a node that
// Login can find by address.
void cNetClient::AddServer(listing::sListedServer* server) {
  if (listing::ServerGetIntValue(server, listing::KEY_GAMEVER, 0) != NET_PROTOCOL_VERSION) return;
  if (foundCount >= NET_FOUND_SERVERS) return;
  char host[NET_HOST_NAME_SIZE];
  char map[NET_NAME_SIZE];
  CleanName(host, sizeof(host), listing::ServerGetStringValue(server, listing::KEY_HOSTNAME, "unknown"));
  CleanName(map, sizeof(map), listing::ServerGetStringValue(server, listing::KEY_MAPNAME, "unknwon"));
  // Any sender can answer a search: the counts are kept to what a server can hold.
  auto bounded = [](int value) { return value < 0 ? 0 : value > NET_MAX_PLAYERS ? NET_MAX_PLAYERS : value; };
  // Negative counts become 0 and larger ones NET_MAX_PLAYERS, so -3 is shown as 0.
  const int maxPlayers = bounded(listing::ServerGetIntValue(server, listing::KEY_MAXPLAYERS, 0));
  const int players = bounded(listing::ServerGetIntValue(server, listing::KEY_NUMPLAYERS, 0));
  char* entry = found[foundCount++];
  // The host name is padded on the left to 16 characters, so "Arena" gets 11 spaces inside its
  // quotes; a longer name is not cut by this.
  std::snprintf(entry, NET_TEXT_SIZE, "%s:%d \"%16s\" %i/%i \"%s\" %d %d", listing::ServerGetPublicAddress(server),
                int(winsock::ntohs(server->publicPort)), host, players, maxPlayers, map, listing::ServerGetPing(server),
                listing::ServerGetIntValue(server, listing::KEY_GAMETYPE, 9999));
  NetPostEvent(EV_NET_SERVER_FOUND, entry);
  // Drops an earlier node for the same address and port, so a server that is added and then
  // updated has one node, the newest.
  ClearServerFromList(server->publicAddress, server->publicPort);
  listed = new sListedNode{server, listed};
}

// Deletes the nodes only; the servers they point to belong to the browser.
void cNetClient::ClearServers() {
  while (listed) {
    sListedNode* next = listed->next;
    delete listed;
    listed = next;
  }
}

// Walks the links rather than the nodes, so the head is unlinked like any other node. Stopping at
// the first match is enough, because AddServer calls this before each insert and so keeps one node
// per address and port.
void cNetClient::ClearServerFromList(u32 address, u16 port) {
  for (sListedNode** link = &listed; *link; link = &(*link)->next) {
    sListedNode* node = *link;
    if (node->server->publicAddress != address || node->server->publicPort != port) continue;
    *link = node->next;
    delete node;
    return;
  }
}

// Returns the browser's own server object, or null when none matches; the pointer must not be kept
// beyond the browser. The port is expected in network byte order.
listing::sListedServer* cNetClient::SearchServerInList(u32 address, u16 port) const {
  for (const sListedNode* node = listed; node; node = node->next)
    if (node->server->publicAddress == address && node->server->publicPort == port) return node->server;
  return nullptr;
}
