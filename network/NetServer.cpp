/*
 * Runs the server end of the session protocol over one datagram socket. Init supplies the
 * transport and Start builds the table of places; after that ProcessMessages and SendOutMessages
 * have to be called again and again. The first drains the socket through Route into the handshake,
 * the listing layer or the commands of a channel, and the second sends what was queued. A place
 * goes from free to connected, and a dropped remote client usually spends some zombie time before
 * its place is free again. User infos are indexed like the places.
 */
#include "network/NetServer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "network/NetHooks.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/win/Clock.h"

namespace {
// Each ping restarts this wait, so a client that sends nothing is pinged about every 2 seconds, 30
// times, and dropped roughly 62 seconds after its last packet.
constexpr u32 PING_INTERVAL_MS = 2000;
constexpr u32 MAX_PINGS = 30;
constexpr u32 ZOMBIE_MS = 1500;
// A client whose packets keep coming while the server's window to it stays full this long reads nothing it is
// sent; an honest one acknowledges within its round trip, even on a lossy network.
constexpr u32 STALL_MS = 10000;
// Milliseconds between sends, indexed by the Network.Bandwidth level: level 0 gives 200 ms and
// level 3 gives 1 ms. SetBandwith checks the range before it indexes.
constexpr s32 SERVER_INTERVALS[4] = {200, 30, 2, 1};
constexpr u8 REQUEST_SERVER_INFO = 1;
constexpr u8 REQUEST_CONFIG = 2;
constexpr u8 CONFIG_DISTRIBUTED = 4;

bool StartsWith(const cNetBuffer* b, const u8* prefix, int bytes) {
  return b->GetSize() >= bytes && std::memcmp(b->GetBuffer(), prefix, size_t(bytes)) == 0;
}

// An admin's setting, or the fallback when it is not set at all (a setting of 0 is kept).
int Setting(const char* name, int fallback) {
  const cVar* v = cVariables::FindAVar(name);
  return v ? v->ivalue : fallback;
}

// A reject to a client of this protocol carries the number the client logged in with (its session token), after
// the drop reason where the code has one: "reject <code> [<reason>] <number> <text>". Nobody who did not see the
// handshake knows the number, so the client takes no forged reject. Older clients get the old form.
void RejectText(char* out, size_t size, int code, int reason, u32 number, const char* text) {
  // Code 4 with reason 3 and number 77 reads "reject 4 3 77 Drop client.", while code 3 reads
  // "reject 3 77 Server is full!". The code therefore decides which field holds the number.
  if (code == NET_REJECT_DROP)
    std::snprintf(out, size, "%s %d %d %u %s", NET_OOB_REJECT, code, reason, number, text);
  else
    std::snprintf(out, size, "%s %d %u %s", NET_OOB_REJECT, code, number, text);
}

// A user info entering from outside is cut to its limit.
void CopyUserInfo(char* dst, const char* text) {
  CopyTextField(dst, NET_USER_INFO_CHARS + 1, text);
}
}  // namespace

cNetServer::cNetServer()
    : started(0),
      transport(nullptr),
      answerChannel(nullptr),
      element(nullptr),
      receive(nullptr),
      slots(nullptr),
      humanPlayers(0),
      listedPlayers(0),
      ownAddress(0),
      locked(0),
      userInfos(nullptr),
      boxes(nullptr),
      dedicatedPresent(0),
      dedicatedChannel(nullptr),
      bandwidthLevel(-1),
      mapChanging(0),
      sendRotation(0),
      reportingActive(0) {
  std::memset(&socket, 0, sizeof(socket));
  socket.socket = winsock::INVALID_SOCKET;
  std::memset(&description, 0, sizeof(description));
  std::memset(&sender, 0, sizeof(sender));
  std::memset(&dedicatedLogin, 0, sizeof(dedicatedLogin));
  std::memset(kickBars, 0, sizeof(kickBars));
  secretKey[0] = 0;
}

cNetServer::~cNetServer() { Done(); }

// Overwrites the pointers without freeing what they held, so a server that has run must go through
// Done first. A bandwidthLevel of -1 makes BandwithManager treat any level from 0 up as a change.
void cNetServer::Init(cNetwork* network) {
  locked = 0;
  mapChanging = 0;
  started = 0;
  transport = network;
  socket.socket = winsock::INVALID_SOCKET;
  answerChannel = nullptr;
  element = nullptr;
  receive = nullptr;
  slots = nullptr;
  userInfos = nullptr;
  boxes = nullptr;
  parser.Init(NET_PARSER_TOKEN_SIZE);
  sendRotation = 0;
  CopyTextField(secretKey, listing::Settings().secretKey);
  reportingActive = 0;
  bandwidthLevel = -1;
}

// Does nothing without a transport or a description, or when already started. The socket comes
// first because the channels and the reporting use it. The reporting comes last because it also
// needs the own address.
void cNetServer::Start(const sServerInfo* info) {
  if (!transport || !info || started) return;
  started = 1;
  description = *info;
  description.hostName[NET_HOST_NAME_SIZE - 1] = 0;
  description.mapName[NET_NAME_SIZE - 1] = 0;
  // The game rules have 32 player slots; every loop over the places follows this number.
  if (description.maxPlayers > NET_MAX_PLAYERS) description.maxPlayers = NET_MAX_PLAYERS;
  humanPlayers = 0;
  listedPlayers = 0;

  socket = transport->OpenSocket(NET_SERVER_PORT);
  answerChannel = new sNetChannel;
  transport->OpenChannel(answerChannel, sNetAddress{1, 0, 0}, socket, 1, 0.0f);
  sender = sNetAddress{1, 0, 0};
  receive = new cNetBuffer;
  receive->SetMaxSizeBits(NET_RECEIVE_BITS);
  slots = new sNetClientSlot[description.maxPlayers ? description.maxPlayers : 1]();
  ownAddress = transport->GetMyAddress();
  if (!challenge.Init()) logWrite("***\tcNetServer: the system's random source failed, handshakes are guessable");
  userInfos = new char[description.maxPlayers ? description.maxPlayers : 1][NET_USER_INFO_SIZE]();
  boxes = new cNetMessageBoxes("cNetServer", true);

  StartReporting();
  if (description.locked) locked = 1;
}

// Reporting shares the game's socket, so its queries arrive through Route like all other traffic.
// On failure reportingActive stays 0 and the game runs on without a listing. The static callbacks
// get this object back through the user pointer.
void cNetServer::StartReporting() {
  const listing::sQueryCallbacks callbacks = {serverkey_callback, playerkey_callback, teamkey_callback,
                                              keylist_callback,   count_callback,     adderror_callback};
  const int result = report.Start(socket.socket, NET_SERVER_PORT, listing::Settings().gameName, secretKey,
                                  description.publicList != 0, true, callbacks, this);
  if (result != 0) {
    logWrite("***\tCan't init GameSpy: %d", result);
    return;
  }
  reportingActive = 1;
  report.SetClientMessageCallback(cm_callback);
  report.SetNatNegotiationCallback(nn_callback);
  report.SetPrivateAddress(ownAddress, NET_SERVER_PORT);
}

// The reporting took its public flag at its start: it starts again without the master, so an unlisted game sends
// no more heartbeats and drops off the internet list, while the local network still finds it.
void cNetServer::Unlist() {
  if (!description.publicList) return;
  // Must change before StartReporting, which passes the flag on; otherwise the new start would be
  // public again.
  description.publicList = 0;
  if (!reportingActive) return;
  report.Shutdown();
  reportingActive = 0;
  StartReporting();
}

// Nulls the caller's pointer, so a second call does nothing and later tests see that the channel
// is gone. The transport lets go of it before the memory is deleted.
void cNetServer::FreeChannel(sNetChannel*& channel) {
  if (!channel) return;
  transport->CloseChannel(channel);
  delete channel;
  channel = nullptr;
}

// The goodbyes come before every release because they still need the channels and the socket.
// After ShutDown started is 0, so they are not repeated here.
void cNetServer::Done() {
  if (!transport) return;
  // A server closed without a shutdown (the program ends) still tells its remote clients, which would otherwise
  // wait for their time-out.
  if (started && slots) SendGoodbyes();
  if (reportingActive) report.Shutdown();
  reportingActive = 0;
  nat.Cleanup();
  FreeChannel(answerChannel);
  delete receive;
  receive = nullptr;
  delete[] userInfos;
  userInfos = nullptr;
  delete boxes;
  boxes = nullptr;
  if (socket.socket != winsock::INVALID_SOCKET) transport->CloseSocket(socket);
  socket.socket = winsock::INVALID_SOCKET;
  if (slots)
    for (int i = 0; i < description.maxPlayers; ++i) FreeChannel(slots[i].channel);
  delete[] slots;
  slots = nullptr;
  FreeChannel(dedicatedChannel);
  delete[] dedicatedLogin.playerInfos;
  dedicatedLogin.playerInfos = nullptr;
  dedicatedPresent = 0;
  element = nullptr;
  parser.Done();
  started = 0;
}

// Slot -1 stands for the dedicated server's own client, which has a channel but no place in the
// table. Other numbers outside the table give null, so callers need only test the result.
sNetChannel* cNetServer::ChannelOf(int slot) const {
  if (slot == -1) return dedicatedPresent ? dedicatedChannel : nullptr;
  return ValidSlot(slot) ? slots[slot].channel : nullptr;
}

// All waiting datagrams are read before the time-outs are checked, so a client whose packet was
// already waiting is not judged by an older receive time. Held user infos come last, after drops
// have cancelled those of clients that left.
void cNetServer::ProcessMessages() {
  if (!started) return;
  BandwithManager();
  boxes->BeginPump();
  while (transport->ReadData(socket.socket, receive, &sender, 0)) Route();
  boxes->EndPump(true);
  nat.Think();
  CheckTimeouts();
  DistributePendingConfigs();
}

// One received datagram: NAT negotiation and the listing kit's own queries go to the listing layer (queries only
// while it reports); everything else, FE FD packets of the channels included, is an out-of-band text or a channel
// packet.
void cNetServer::Route() {
  const u8* data = receive->GetBuffer();
  const int length = receive->GetSize();
  if (StartsWith(receive, NET_NATNEG_MAGIC, 6)) {
    nat.ProcessData(data, length, sender.address, sender.port);
    return;
  }
  if (receive->GetSizeBits() >= 16 && StartsWith(receive, NET_QUERY_PREFIX, 2) &&
      listing::IsListingPacket(data, length)) {
    if (Reporting()) report.ParseQuery(data, length, sender.address, sender.port);
    return;
  }
  // The first two bits sort what is left: a set first bit is refused as malformed, then a clear
  // second bit means out-of-band text and a set one a channel packet. Reading consumes them, so
  // the order of the tests matters.
  if (receive->ReadBit()) {
    transport->Refuse(NET_REFUSED_MALFORMED, sender);
    return;
  }
  if (!receive->ReadBit()) {
    Connectionless();
    return;
  }
  for (int i = 0; i < description.maxPlayers; ++i) {
    sNetClientSlot& s = slots[i];
    if (s.state == NET_SLOT_FREE || s.bot || !s.channel) continue;
    if (s.channel->address.address != sender.address || s.channel->address.port != sender.port) continue;
    if (transport->ProcessMessage(s.channel, receive) && s.state != NET_SLOT_ZOMBIE) ExecuteCommand(i);
    return;
  }
  if (dedicatedPresent && dedicatedChannel && transport->IsOwnPeer(sender)) {
    if (transport->ProcessMessage(dedicatedChannel, receive)) ExecuteCommand(-1);
    return;
  }
  transport->Refuse(NET_REFUSED_UNKNOWN_PEER, sender);
}

// Any text other than "try" and "connect" is dropped without an answer. Connect goes on reading
// tokens from the same parser, so nothing may parse another text in between.
void cNetServer::Connectionless() {
  char text[NET_OOB_TEXT_SIZE];
  receive->ReadString(text, sizeof(text));
  parser.ParseString(text);
  if (parser.GetToken(true)) {
    if (std::strcmp(parser.Token(), NET_OOB_TRY) == 0) {
      SendTry();
    } else if (std::strcmp(parser.Token(), NET_OOB_CONNECT) == 0) {
      Connect();
    }
  }
  receive->Clean();
}

void cNetServer::Answer(const char* format, ...) {
  char text[NET_OOB_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  transport->SendOOBData(answerChannel, sender, text, int(std::strlen(text)) + 1);
}

void cNetServer::Reject(int code, int reason, u32 number, const char* text) {
  char line[NET_OOB_TEXT_SIZE];
  RejectText(line, sizeof(line), code, reason, number, text);
  transport->SendOOBData(answerChannel, sender, line, int(std::strlen(line)) + 1);
}

// First half of the handshake: the number is issued for this address, port and time, and Connect
// asks for it back. While the server is locked or changes its map, outsiders get no answer, but a
// client of this program does.
void cNetServer::SendTry() {
  if ((locked || mapChanging) && !transport->IsOwnPeer(sender)) return;
  Answer("%s %u", NET_OOB_TRY_THIS, challenge.Issue(sender.address, sender.port, timeGetTime()));
}

bool cNetServer::RemoteClientsCaughtUp(int* remote) const {
  bool caughtUp = true;
  int count = 0;
  for (int i = 0; slots && i < description.maxPlayers; ++i) {
    const sNetClientSlot& s = slots[i];
    if (s.state != NET_SLOT_CONNECTED || s.bot || !s.channel || IsOwnPeer(s.channel)) continue;
    ++count;
    if (cNetwork::QueuedReliables(s.channel) != 0) caughtUp = false;
  }
  if (remote) *remote = count;
  return caughtUp;
}

// The state lasts from Connect until the channel takes its first packet. The slot is not
// range-checked here, so callers must pass a valid one.
bool cNetServer::Pending(int slot) const {
  const sNetClientSlot& s = slots[slot];
  return s.state == NET_SLOT_CONNECTED && !s.bot && s.channel && !IsOwnPeer(s.channel) &&
         s.channel->incomingSequence == 0;
}

// Address 0 means any source. Ages are unsigned differences, so the choice holds when the
// millisecond clock wraps: with now at 50, a start of 4294967246 is 100 ms old and beats a start
// of 20, which is 30 ms old.
bool cNetServer::GiveUpOldestPending(u32 address) {
  const u32 now = timeGetTime();
  int oldest = -1;
  for (int i = 0; i < description.maxPlayers; ++i) {
    if (!Pending(i) || (address && slots[i].channel->address.address != address)) continue;
    if (oldest < 0 || now - slots[i].connectTime > now - slots[oldest].connectTime) oldest = i;
  }
  if (oldest < 0) return false;
  GiveUpPending(oldest);
  return true;
}

// Address 0 counts every source. Bots, zombies and clients of this program are left out, so a
// player who has just been dropped no longer uses up the share of the address.
int cNetServer::PlacesOf(u32 address, bool pendingOnly) const {
  int count = 0;
  for (int i = 0; i < description.maxPlayers; ++i) {
    const sNetClientSlot& s = slots[i];
    if (s.state != NET_SLOT_CONNECTED || s.bot || !s.channel || IsOwnPeer(s.channel)) continue;
    if (address && s.channel->address.address != address) continue;
    count += pendingOnly ? Pending(i) : 1;
  }
  return count;
}

// Needs a pending slot, since the log line reads its channel. DropClient leaves a remote client's
// channel in place as a zombie, and it is then freed here. No server info went out yet, so the
// client is told by an out-of-band reject.
void cNetServer::GiveUpPending(int slot) {
  transport->LogFrom(slots[slot].channel->address, "---\tcNetServer: %d handshake given up.", slot);
  DropClient(slot, 3);
  // Its channel never carried anything: the place is free at once, without zombie time.
  sNetClientSlot& s = slots[slot];
  FreeChannel(s.channel);
  s.state = NET_SLOT_FREE;
}

// Second half of the handshake. The order matters: the version, then the number, and only then the
// bars and the places, so that nothing is dropped or reserved for an address that has not sent its
// number back.
void cNetServer::Connect() {
  const int version = parser.GetToken(true) ? parser.GetTokenAsInt() : 0;
  const char* address = transport->AddressToString(sender.address, 0);
  if (version != NET_PROTOCOL_VERSION) {
    // %x prints hexadecimal, so version 852 goes out as 354.
    Answer("%s %d Requested protocol version: %x", NET_OOB_REJECT, NET_REJECT_VERSION, NET_PROTOCOL_VERSION);
    transport->LogFrom(sender, "---\tcNetServer: rejected connection from %s, client version: %x", address, version);
    return;
  }
  const bool haveNumber = parser.GetToken(true);
  const u32 number = haveNumber ? u32(parser.GetTokenAsInt()) : 0;
  // The user info starts one character after the challenge, never past the text's end.
  char userInfo[NET_USER_INFO_SIZE];
  userInfo[0] = 0;
  const char* rest = parser.GetActBufferPos();
  if (haveNumber && rest && *rest) CopyUserInfo(userInfo, rest + 1);

  // Only who received the number at this address and port can send it back: a forged source cannot.
  if (!haveNumber) {
    Answer("%s %d No randomId!", NET_OOB_REJECT, NET_REJECT_RANDOMID);
    transport->LogFrom(sender, "---\tcNetServer: rejected connection from %s, no randomId!", address);
    return;
  }
  if (!challenge.Valid(number, sender.address, sender.port, timeGetTime())) {
    Reject(NET_REJECT_RANDOMID, 0, number, "Wrong randomId!");
    transport->LogFrom(sender, "---\tcNetServer: rejected connection from %s, wrong randomId!", address);
    return;
  }

  if (Barred(sender.address, timeGetTime())) {
    Reject(NET_REJECT_DROP, NET_REJECT_DROP, number, "You were kicked!");
    transport->LogFrom(sender, "---\tcNetServer: rejected connection from %s, kicked a while ago", address);
    return;
  }
  for (int i = 0; i < description.maxPlayers; ++i) {
    sNetClientSlot& s = slots[i];
    if (s.bot || !s.channel || s.channel->address.address != sender.address ||
        s.channel->address.port != sender.port)
      continue;
    if (s.state == NET_SLOT_CONNECTED) {
      // A late or repeated request of the same handshake: the channel has carried nothing yet, so the client
      // only missed the answer, which names the token already agreed.
      if (s.channel->incomingSequence == 0) {
        Answer("%s %u", NET_OOB_CONNECTED, s.channel->token);
        return;
      }
      // A valid request after real traffic means that the client has started over. The old session
      // is dropped and this request gets no "connected"; a remote client's place is now a zombie,
      // so it can log in only after CheckTimeouts has freed it.
      transport->LogFrom(sender, "---\tcNetServer: %d reconnected.", i);
      DropClient(i, 1);
      return;
    }
    if (s.state == NET_SLOT_ZOMBIE) {
      transport->LogFrom(sender, "---\tcNetServer: %d zombied.", i);
      Reject(NET_REJECT_RANDOMID, 0, number, "You are in zombie time!");
      return;
    }
  }

  // One address holds only a few unfinished handshakes, and all addresses together only a few more; a full
  // server gives up its oldest unfinished one before it turns anyone away, so silent handshakes cannot keep
  // players out.
  if (PlacesOf(sender.address, true) >= NET_PENDING_PER_ADDRESS) GiveUpOldestPending(sender.address);
  if (PlacesOf(0, true) >= NET_PENDING_IN_ALL) GiveUpOldestPending(0);
  // An address with 2 pending handshakes has already lost its oldest, so that one no longer counts
  // here. With the default of 4, a fifth client from one address is turned away; a setting of 0 or
  // less lifts the limit.
  const int placesHere = Setting(NET_PLACES_PER_ADDRESS_VARIABLE, NET_PLACES_PER_ADDRESS);
  if (placesHere > 0 && !transport->IsOwnPeer(sender) && PlacesOf(sender.address, false) >= placesHere) {
    Reject(NET_REJECT_FULL, 0, number, "Too many players from one address!");
    transport->LogFrom(sender, "---\tcNetServer: rejected connection from %s, too many players from it", address);
    return;
  }
  int slot = -1;
  for (int i = 0; i < description.maxPlayers && slot < 0; ++i)
    if (slots[i].state == NET_SLOT_FREE) slot = i;
  if (slot < 0 && GiveUpOldestPending(0)) {
    for (int i = 0; i < description.maxPlayers && slot < 0; ++i)
      if (slots[i].state == NET_SLOT_FREE) slot = i;
  }
  if (slot < 0) {
    // Removing a bot frees a place for a later request. This one ends without an answer, and
    // nothing is reserved for its sender.
    if (KillABot(-1) >= 0) return;
    Reject(NET_REJECT_FULL, 0, number, "Server is full!");
    transport->LogFrom(sender, "---\tcNetServer: connection rejected!");
    return;
  }

  sNetClientSlot& s = slots[slot];
  FreeChannel(s.channel);
  s.channel = new sNetChannel;
  transport->OpenChannel(s.channel, sender, socket, 1, 0.0f);
  s.channel->token = number;
  // The extra log lines follow the client the admin names ("Network.DebugSlot", the slot counted from 1), never
  // whoever connected last.
  if (slot + 1 == cVariables::GetInt(NET_DEBUG_SLOT_VARIABLE)) transport->SetDebugChannel(s.channel);
  SetBandwith(s.channel);
  Answer("%s %u", NET_OOB_CONNECTED, number);
  s.infoSent = 0;
  s.channel->unansweredPings = 0;
  s.bot = 0;
  // ChangeConfig skips places that are not connected, so the newcomer gets no user info ahead of
  // its server info. SendFullConfig gives it all of them once it asks.
  s.state = NET_SLOT_FREE;
  s.requestsSeen = 0;
  s.configPending = 0;
  s.connectTime = timeGetTime();
  s.stalled = 0;
  ChangeConfig(slot, userInfo);
  s.state = NET_SLOT_CONNECTED;
  SendGameSpyUpdate();
}

// Each element begins with a 4-bit command; null elements are skipped and NETCMD_END ends the
// reading. The channel pointer is kept for the comparison after each command, since a drop can
// delete the channel.
void cNetServer::ExecuteCommand(int slot) {
  if (slot >= 0 && (!ValidSlot(slot) || slots[slot].bot)) return;
  sNetChannel* channel = ChannelOf(slot);
  while (channel && transport->GetNextPacket(channel, receive, &element)) {
    if (!element) continue;
    const u32 command = element->ReadUnsignedINT(4);
    if (command == NETCMD_END) break;
    switch (command) {
      case NETCMD_DATA: Data(slot); break;
      case NETCMD_NOP: break;
      case NETCMD_C2S_TEXT: {
        char discarded[NET_TEXT_SIZE];
        element->ReadString(discarded, sizeof(discarded));
        break;
      }
      case NETCMD_C2S_GET_SERVERINFO: Get_ServerInfo(slot); break;
      case NETCMD_C2S_DISCONNECT: Disconnect(slot); break;
      case NETCMD_C2S_GET_CONFIG: Get_Config(slot); break;
      case NETCMD_C2S_SET_CONFIG: Set_Config(slot); break;
      case NETCMD_REMOTE_BANDWIDTH: RemoteBandwith(slot); break;
      default:
        transport->LogFrom(sender, "---\tcNetServer: unknown command (%d) from %s", int(command),
                           transport->AddressToString(channel->address.address, 0));
        element->Clean();
        // The own client cannot be dropped; the rest of its packet is not read.
        if (slot < 0) return;
        DropClient(slot, NET_REJECT_DROP);
        break;
    }
    // A command may have freed the channel (a client of this program that disconnected); its element went
    // with it.
    if (ChannelOf(slot) != channel) return;
  }
}

// A message over 4000 bits is skipped whole, not cut. The dedicated own client's messages are
// filed under a target of their own instead of -1.
void cNetServer::Data(int slot) {
  const int bits = element->GetReadableBits();
  if (bits > NET_MESSAGE_MAX_BITS) {
    transport->LogFrom(sender, "***\tcNetServer: bufferlen %d, clientid: %d", bits, slot);
    element->SkipBits(bits);
    return;
  }
  boxes->Take(slot == -1 ? NET_TARGET_DEDICATED_OWN : slot, element);
}

// Requests that make the server queue answers are taken once a second per client; a repeat within the second is
// dropped (the first answer is still on its way).
bool cNetServer::RequestTooSoon(int slot, u8 kind, u32* last, const char* line) {
  const u32 now = timeGetTime();
  sNetClientSlot& s = slots[slot];
  // The bit is tested before the time, so a first request passes whatever last holds. Dropped
  // repeats do not move last: requests at 0, 900 and 1000 ms are taken, dropped and taken.
  if ((s.requestsSeen & kind) && now - *last < NET_REQUEST_INTERVAL_MS) {
    transport->LogFrom(sender, line, slot);
    return true;
  }
  s.requestsSeen |= kind;
  *last = now;
  return false;
}

void cNetServer::Get_ServerInfo(int slot) {
  if (slot == -1) return;
  if (!ValidSlot(slot) || slots[slot].state != NET_SLOT_CONNECTED || slots[slot].bot || !slots[slot].channel) {
    transport->LogFrom(sender, "---\tcNetServer: get_serverinfo command not valid!");
    return;
  }
  sNetClientSlot& s = slots[slot];
  if (RequestTooSoon(slot, REQUEST_SERVER_INFO, &s.lastServerInfoRequest,
                     "---\tcNetServer: server info request from %d repeated within a second, dropped")) return;
  cNetBuffer* b = transport->AttachReliable(s.channel);
  b->WriteUnsignedINT(NETCMD_S2C_SERVERINFO, 4);
  b->WriteWord(NET_PROTOCOL_VERSION);
  b->WriteWord(u32(slot));
  b->WriteWord(description.maxPlayers);
  b->WriteString(description.hostName);
  b->WriteString(description.mapName);
  b->WriteWord(description.gameType);
  SendFullConfig(slot);
  // From here on DropClient tells this client with a reliable disconnect instead of an out-of-band
  // reject.
  s.infoSent = 1;
}

void cNetServer::Disconnect(int slot) {
  if (slot == -1 || !ValidSlot(slot) || slots[slot].bot) return;
  if (slots[slot].state != NET_SLOT_CONNECTED) {
    transport->LogFrom(sender, "---\tcNetServer: %d cliens try to disconnect.", slot);
    return;
  }
  const s32 reason = s32(element->ReadUnsignedINT(32));
  // Cleared before the drop: a client of this program loses its channel, and the element with it.
  element->Clean();
  DropClient(slot, reason);
}

// Queues the user infos from first up to but not including end, leaving out empty ones. With 32
// places a request for 0 to 40 covers 0 to 31, and a first at or past the end queues nothing. The
// dedicated own client has no one-second limit.
void cNetServer::Get_Config(int slot) {
  u32 first = element->ReadUnsignedINT(16);
  u32 end = element->ReadUnsignedINT(16);
  if (element->Owerflowed()) return;
  if (end > description.maxPlayers) end = description.maxPlayers;
  sNetChannel* channel = ChannelOf(slot);
  if (!channel) return;
  if (slot >= 0 && RequestTooSoon(slot, REQUEST_CONFIG, &slots[slot].lastConfigRequest,
                                 "---\tcNetServer: configuration request from %d repeated within a second, dropped"))
    return;
  for (; first < end; ++first)
    if (userInfos[first][0]) QueueConfig(channel, int(first), userInfos[first]);
  transport->SendData(channel);
}

void cNetServer::Set_Config(int slot) {
  char text[NET_USER_INFO_SIZE];
  element->ReadString(text, sizeof(text));
  if (slot == -1 || !ValidSlot(slot)) return;
  text[NET_USER_INFO_CHARS] = 0;
  // Must come before the comparison below. If another place holds "abc", this one was stored as
  // "abc-2", and a repeated "abc" has to become "abc-2" again to count as no change.
  MakeDistinct(slot, text);
  sNetClientSlot& s = slots[slot];
  // Every change fans out to every client, so a client's changes go out at most once a second, the latest
  // text winning; a text equal to the slot's own changes nothing.
  if (std::strcmp(text, userInfos[slot]) == 0) {
    // Going back to the current text also cancels a change still held back, which would otherwise
    // go out later.
    s.configPending = 0;
    return;
  }
  const u32 now = timeGetTime();
  if ((s.requestsSeen & CONFIG_DISTRIBUTED) && now - s.lastConfigChange < NET_REQUEST_INTERVAL_MS) {
    CopyUserInfo(s.pendingConfig, text);
    s.configPending = 1;
    return;
  }
  s.requestsSeen |= CONFIG_DISTRIBUTED;
  s.lastConfigChange = now;
  s.configPending = 0;
  ChangeConfig(slot, text);
  SendGameSpyUpdate();
}

// Sends what Set_Config held back once a second has passed since the last change. Changes at 0,
// 300 and 600 ms go out as two: the first at once, and the text from 600 ms in the first pump at
// or after 1000 ms.
void cNetServer::DistributePendingConfigs() {
  const u32 now = timeGetTime();
  for (int i = 0; i < description.maxPlayers; ++i) {
    sNetClientSlot& s = slots[i];
    if (!s.configPending || now - s.lastConfigChange < NET_REQUEST_INTERVAL_MS) continue;
    s.configPending = 0;
    if (s.state != NET_SLOT_CONNECTED) continue;
    s.lastConfigChange = now;
    ChangeConfig(i, s.pendingConfig);
    SendGameSpyUpdate();
  }
}

void cNetServer::QueueConfig(sNetChannel* channel, int slot, const char* text) {
  cNetBuffer* b = transport->AttachReliable(channel);
  b->WriteUnsignedINT(NETCMD_S2C_CONFIGS, 4);
  b->WriteWord(u32(slot));
  b->WriteString(text);
}

// Numbers a text that another occupied place already uses: a second "abc" becomes "abc-2", a third
// "abc-3". An empty text may be shared and stays as it is. The buffer must hold
// NET_USER_INFO_CHARS + 1 characters.
void cNetServer::MakeDistinct(int slot, char* text) const {
  if (!text[0]) return;
  auto taken = [&](const char* candidate) {
    for (int i = 0; i < description.maxPlayers; ++i)
      if (i != slot && slots[i].state != NET_SLOT_FREE && std::strcmp(userInfos[i], candidate) == 0) return true;
    return false;
  };
  if (!taken(text)) return;
  // Copied aside because snprintf must not read from the buffer it writes.
  char given[NET_USER_INFO_SIZE];
  CopyUserInfo(given, text);
  // One more number than there are other places: one of them is free.
  for (int n = 2; n <= description.maxPlayers + 1; ++n) {
    // The text is cut to 486 characters; with the dash and a number of at most 33 it reaches 489,
    // so the number is never cut off.
    std::snprintf(text, NET_USER_INFO_CHARS + 1, "%.*s-%d", NET_USER_INFO_CHARS - 4, given, n);
    if (!taken(text)) return;
  }
}

// Stores the text, makes it distinct and queues it to the clients, including the changed one if it
// is connected. It reads the slot states and the bot flag, so callers must have both right before
// the call.
void cNetServer::ChangeConfig(int slot, const char* text) {
  if (!ValidSlot(slot)) return;
  CopyUserInfo(userInfos[slot], text);
  MakeDistinct(slot, userInfos[slot]);
  const bool bot = slots[slot].bot != 0;
  // A bot's user info never goes to a client of this program: the game there already knows its bots.
  if (dedicatedPresent && dedicatedChannel && (!bot || !IsOwnPeer(dedicatedChannel)))
    QueueConfig(dedicatedChannel, slot, userInfos[slot]);
  for (int i = 0; i < description.maxPlayers; ++i) {
    const sNetClientSlot& s = slots[i];
    if (s.state != NET_SLOT_CONNECTED || s.bot || !s.channel) continue;
    if (!bot || !IsOwnPeer(s.channel)) QueueConfig(s.channel, slot, userInfos[slot]);
  }
}

// Sends empty texts too, unlike Get_Config, so the client also learns which places have none.
void cNetServer::SendFullConfig(int slot) {
  if (!ValidSlot(slot)) return;
  const sNetClientSlot& s = slots[slot];
  if (s.state != NET_SLOT_CONNECTED || !s.channel || s.bot) return;
  for (int i = 0; i < description.maxPlayers; ++i) QueueConfig(s.channel, i, userInfos[i]);
}

void cNetServer::RemoteBandwith(int slot) {
  const u32 interval = element->ReadUnsignedINT(32);
  sNetChannel* channel = slot == -1 ? nullptr : ChannelOf(slot);
  if (!channel) return;
  // A peer may slow its own channel down, not stall it.
  channel->peerInterval = interval > NET_MAX_PEER_INTERVAL_MS ? NET_MAX_PEER_INTERVAL_MS : interval;
  SetBandwith(channel);
}

// A level outside 0 to 3 leaves the channel's own interval as it was. The transport is still asked
// to update, because the peer's interval may have changed.
void cNetServer::SetBandwith(sNetChannel* channel) {
  if (bandwidthLevel >= 0 && bandwidthLevel <= 3) channel->ownInterval = u32(SERVER_INTERVALS[bandwidthLevel]);
  transport->UpdateSendInterval(channel);
}

void cNetServer::BandwithManager() {
  const s32 level = cVariables::GetInt("Network.Bandwidth");
  if (level == bandwidthLevel) return;
  bandwidthLevel = level;
  for (int i = 0; i < description.maxPlayers; ++i) {
    sNetClientSlot& s = slots[i];
    if (s.state != NET_SLOT_CONNECTED || s.bot || !s.channel) continue;
    SetBandwith(s.channel);
    cNetBuffer* b = transport->AttachReliable(s.channel);
    b->WriteUnsignedINT(NETCMD_REMOTE_BANDWIDTH, 4);
    b->WriteDword(s.channel->ownInterval);
  }
}

// Tells the client in the form that fits its progress: an out-of-band reject before the server
// info went out, a reliable disconnect after it. Bots and clients of this program free their place
// at once, while a remote client becomes a zombie and keeps its channel for the notice. The
// channel may be gone afterwards, so callers must look it up again.
void cNetServer::DropClient(int slot, int reason) {
  if (!ValidSlot(slot)) return;
  sNetClientSlot& s = slots[slot];
  // A drop that outside traffic brought about is logged under the limit of its peer.
  if (s.channel && !s.bot)
    transport->LogFrom(s.channel->address, "---\tcNetServer: %d client disconnected.", slot);
  else
    logWrite("---\tcNetServer: %d client disconnected.", slot);
  if (s.bot) {
    FreeChannel(s.channel);
    s.state = NET_SLOT_FREE;
  } else if (s.channel) {
    const bool own = IsOwnPeer(s.channel);
    // For a client of this program the loopback queues are emptied first, so the drop itself still reaches it.
    if (own) transport->ClearLoopback();
    if (!s.infoSent) {
      char text[64];
      RejectText(text, sizeof(text), NET_REJECT_DROP, reason, s.channel->token, "Drop client.");
      transport->SendOOBData(s.channel, s.channel->address, text, int(std::strlen(text)) + 1);
    } else {
      cNetBuffer* b = transport->AttachReliable(s.channel);
      b->WriteUnsignedINT(NETCMD_S2C_DISCONNECT, 4);
      b->WriteDword(u32(reason));
    }
    transport->SendData(s.channel);
    if (own) {
      FreeChannel(s.channel);
      s.state = NET_SLOT_FREE;
    } else {
      s.state = NET_SLOT_ZOMBIE;
    }
  } else {
    s.state = NET_SLOT_FREE;
  }
  s.configPending = 0;
  // The state has already changed, so the leaving client gets no copy of its emptied text. The bot
  // flag must still stand here, because ChangeConfig uses it to pass over clients of this program.
  ChangeConfig(slot, "");
  s.bot = 0;
  SendGameSpyUpdate();
}

// Bots and clients of this program cannot be kicked and give false. A bar time of 0 or less drops
// the client without barring its address.
bool cNetServer::Kick(int slot) {
  if (!ValidSlot(slot)) return false;
  const sNetClientSlot& s = slots[slot];
  if (s.state != NET_SLOT_CONNECTED || s.bot || !s.channel || IsOwnPeer(s.channel)) return false;
  transport->LogFrom(s.channel->address, "---\tcNetServer: %d kicked.", slot);
  const s32 seconds = Setting(NET_KICK_BAR_VARIABLE, NET_KICK_BAR_S);
  if (seconds > 0) {
    const u32 now = timeGetTime();
    // One day is 86400000 ms, far below the 2147483647 that a signed difference can hold, so
    // Barred sees the end as still ahead.
    const u32 ms = u32(seconds > 86400 ? 86400 : seconds) * 1000u;
    // The same address keeps one bar; otherwise a free entry, or the one that ends first.
    sKickBar* bar = &kickBars[0];
    for (sKickBar& b : kickBars) {
      if (b.address == s.channel->address.address) {
        bar = &b;
        break;
      }
      if (s32(b.until - now) < s32(bar->until - now)) bar = &b;
    }
    *bar = sKickBar{s.channel->address.address, now + ms};
  }
  DropClient(slot, NET_REJECT_DROP);
  return true;
}

// The signed difference works across a clock wrap: an end at 500 with now at 4294967196 lies 600
// ms ahead. Address 0 marks an unused entry.
bool cNetServer::Barred(u32 address, u32 now) const {
  for (const sKickBar& b : kickBars)
    if (b.address && b.address == address && s32(b.until - now) > 0) return true;
  return false;
}

// Names a login rather than a place: the address fills the upper 32 bits and the token the lower,
// so a caller can notice that a slot has changed hands. 0 means no client with a channel is
// connected there.
u64 cNetServer::Session(int slot) const {
  if (!ValidSlot(slot)) return 0;
  const sNetClientSlot& s = slots[slot];
  if (s.state != NET_SLOT_CONNECTED || s.bot || !s.channel) return 0;
  return u64(s.channel->address.address) << 32 | s.channel->token;
}

// Whether the client keeps sending while it acknowledges nothing of the server's full window.
bool cNetServer::ReadsNothing(sNetClientSlot& s, u32 now) {
  const sNetChannel* c = s.channel;
  // Any opening of the window ends the stall, so the ten seconds must be unbroken.
  if (c->outgoingSequence - c->acknowledgedSequence < NET_MAX_UNACKED) {
    s.stalled = 0;
    return false;
  }
  if (!s.stalled) {
    s.stalled = 1;
    s.stallStart = now;
    // Remembers how far the client had sent, because a drop needs both more than 10 seconds of
    // full window and more than NET_MAX_UNACKED further packets. A client that has gone silent
    // fails the second test and is left to the pings.
    s.stallSequence = c->incomingSequence;
    return false;
  }
  return now - s.stallStart > STALL_MS && c->incomingSequence - s.stallSequence > NET_MAX_UNACKED;
}

// A place is dropped at most once per pump, since every drop ends its turn. While connected, a
// client of this program is held only to the limit on queued reliables, not to the stall or ping
// rules.
void cNetServer::CheckTimeouts() {
  const u32 now = timeGetTime();
  for (int i = 0; i < description.maxPlayers; ++i) {
    sNetClientSlot& s = slots[i];
    if (Pending(i) && now - s.connectTime > NET_PENDING_TIMEOUT_MS) {
      GiveUpPending(i);
      continue;
    }
    if (s.state == NET_SLOT_CONNECTED && !s.bot && s.channel) {
      if (cNetwork::QueuedReliables(s.channel) > NET_MAX_QUEUED_RELIABLES) {
        logWrite("---\tcNetServer: %d client acknowledges nothing!", i);
        DropClient(i, 3);
        continue;
      }
      if (!IsOwnPeer(s.channel) && ReadsNothing(s, now)) {
        logWrite("---\tcNetServer: %d client reads nothing!", i);
        DropClient(i, 3);
        continue;
      }
      if (IsOwnPeer(s.channel) || now - s.channel->lastReceiveTime <= PING_INTERVAL_MS) continue;
      if (s.channel->unansweredPings < MAX_PINGS) {
        logWrite("---\tcNetServer: %d client pinged (%d).", i, int(s.channel->unansweredPings));
        transport->SendPing(s.channel);
        // Without this the next pump would ping again at once instead of 2 seconds later.
        s.channel->lastReceiveTime = now;
        ++s.channel->unansweredPings;
      } else {
        logWrite("---\tcNetServer: %d client timeout!", i);
        DropClient(i, 3);
      }
    } else if (s.state == NET_SLOT_ZOMBIE) {
      if (s.channel && now - s.channel->lastSendTime <= ZOMBIE_MS) continue;
      s.state = NET_SLOT_FREE;
      if (!s.bot) FreeChannel(s.channel);
    }
  }
}

// Zombies are served too, so that their last notice gets out. The start moves on by one each call:
// with 4 places and a rotation of 1 the order is 1, 2, 3, 0. With no places the division by count
// never runs.
void cNetServer::SendOutMessages() {
  if (!started) return;
  if (Reporting()) report.Think();
  if (dedicatedPresent && dedicatedChannel && transport->CanSend(dedicatedChannel))
    transport->SendData(dedicatedChannel);
  const int count = description.maxPlayers;
  for (int i = 0; i < count; ++i) {
    sNetClientSlot& s = slots[(i + sendRotation) % count];
    if ((s.state == NET_SLOT_CONNECTED || s.state == NET_SLOT_ZOMBIE) && !s.bot && s.channel &&
        transport->CanSend(s.channel))
      transport->SendData(s.channel);
  }
  ++sendRotation;
  if (sendRotation < 0) sendRotation = 0;
}

// Returns the element's sequence number, but only for a single target and a kind other than
// unreliable; a broadcast that went out also gives -1. The buffer is emptied even when the target
// slot is a bot or not connected. It keeps its content when the call is refused at the start or
// the target is out of range.
int cNetServer::Send(sNetMessage* message) {
  if (!started || !message || message->buffer.GetSizeBits() == 0) return -1;
  int number = -1;
  if (message->target == NET_TARGET_ALL) {
    if (dedicatedPresent && dedicatedChannel) AttachGameMessage(*transport, dedicatedChannel, *message);
    for (int i = 0; i < description.maxPlayers; ++i) {
      const sNetClientSlot& s = slots[i];
      if (s.state == NET_SLOT_CONNECTED && !s.bot && s.channel) AttachGameMessage(*transport, s.channel, *message);
    }
  } else if (ValidSlot(message->target)) {
    const sNetClientSlot& s = slots[message->target];
    if (s.state == NET_SLOT_CONNECTED && !s.bot && s.channel) {
      const cNetBuffer* e = AttachGameMessage(*transport, s.channel, *message);
      if (e && message->kind != NET_KIND_UNRELIABLE) number = int(e->GetSeq());
    }
  } else {
    return -1;
  }
  message->buffer.Clean();
  return number;
}

void cNetServer::SendToDedicatedClient(sNetMessage* message) {
  if (!started || !dedicatedPresent || !dedicatedChannel || !message || message->buffer.GetSizeBits() == 0) return;
  AttachGameMessage(*transport, dedicatedChannel, *message);
  message->buffer.Clean();
}

void cNetServer::AddInteligentObject(int slot, cNetInteligentObject* object) {
  if (!ValidSlot(slot) || slots[slot].state == NET_SLOT_FREE || slots[slot].bot) return;
  transport->AddInteligentObjectToChannel(slots[slot].channel, object);
}

void cNetServer::RemoveInteligentObject(int slot, cNetInteligentObject* object) {
  if (!ValidSlot(slot) || slots[slot].bot) return;
  transport->RemoveInteligentObjectToChannel(slots[slot].channel, object);
}

// Seats a bot in the first free place, without a channel. Its flag is set before ChangeConfig, so
// clients of this program are not sent its user info.
int cNetServer::BotLogin(const char* name, int) {
  if (!started) return -1;
  for (int i = 0; i < description.maxPlayers; ++i) {
    sNetClientSlot& s = slots[i];
    if (s.state != NET_SLOT_FREE) continue;
    FreeChannel(s.channel);
    s.bot = 1;
    s.infoSent = 0;
    s.configPending = 0;
    ChangeConfig(i, name ? name : "");
    s.state = NET_SLOT_CONNECTED;
    SendGameSpyUpdate();
    return i;
  }
  logWrite("---\tcNetServer: BotLogin: server is full!");
  return -1;
}

// The callback published as a variable picks the bot, and its answer counts only if it names a
// connected one. Connect takes the -1 as a sign that no place can be won.
int cNetServer::KillABot(int team) {
  const tKillBotCallback kill = reinterpret_cast<tKillBotCallback>(cVariables::GetPtr(NET_KILLBOT_VARIABLE));
  if (!kill || !started) return -1;
  const int slot = kill(team);
  if (!ValidSlot(slot) || !slots[slot].bot || slots[slot].state != NET_SLOT_CONNECTED) return -1;
  DropClient(slot, 0);
  return slot;
}

bool cNetServer::KillABotByID(int slot) {
  if (!ValidSlot(slot) || !slots[slot].bot || slots[slot].state != NET_SLOT_CONNECTED) return false;
  DropClient(slot, 0);
  return true;
}

int cNetServer::GetPing(int slot) const {
  if (!ValidSlot(slot)) return -1;
  const sNetClientSlot& s = slots[slot];
  if (s.state != NET_SLOT_CONNECTED || !s.channel) return -1;
  return int(s.channel->roundTrip);
}

// Until MapLoadingDone, outsiders who ask for a challenge number get no answer. A null name keeps
// the old map name.
void cNetServer::ChangeMap(const char* name) {
  mapChanging = 1;
  if (name) {
    std::memset(description.mapName, 0, sizeof(description.mapName));
    CopyTextField(description.mapName, name);
  }
  SendGameSpyUpdate();
}

void cNetServer::MapLoadingDone() {
  mapChanging = 0;
  SendGameSpyUpdate();
}

// Logs in a client of this program without a handshake and outside the table; a second call does
// nothing until Done. The event gets a pointer to a member whose playerInfos array stays the
// server's to delete.
void cNetServer::DedicatedLogin() {
  if (!started || dedicatedPresent) return;
  dedicatedLogin.slot = 0xFFFF;
  dedicatedLogin.version = NET_PROTOCOL_VERSION;
  dedicatedLogin.maxPlayers = description.maxPlayers;
  dedicatedLogin.gameType = description.gameType;
  CopyTextField(dedicatedLogin.hostName, description.hostName);
  CopyTextField(dedicatedLogin.mapName, description.mapName);
  delete[] dedicatedLogin.playerInfos;
  dedicatedLogin.playerInfos = new sPlayerInfo[description.maxPlayers ? description.maxPlayers : 1]();
  for (int i = 0; i < description.maxPlayers; ++i) dedicatedLogin.playerInfos[i].slot = u16(i);
  dedicatedPresent = 1;
  sender = transport->OwnPeer();
  dedicatedChannel = new sNetChannel;
  transport->OpenChannel(dedicatedChannel, sender, socket, 1, 0.0f);
  dedicatedChannel->unansweredPings = 0;
  SetBandwith(dedicatedChannel);
  NetPostEvent(EV_NET_DEDICATED_ACCEPTED, &dedicatedLogin);
}

// Nothing is put in front of the bytes, so they must already begin with their 4-bit command.
void cNetServer::Multicast(const void* data, int bytes) {
  if (!started || !data || bytes <= 0) return;
  auto queue = [&](sNetChannel* channel) {
    cNetBuffer* b = transport->AttachReliable(channel);
    b->WriteBits(data, bytes * 8);
  };
  if (dedicatedPresent && dedicatedChannel) queue(dedicatedChannel);
  for (int i = 0; i < description.maxPlayers; ++i) {
    const sNetClientSlot& s = slots[i];
    if (s.state == NET_SLOT_CONNECTED && !s.bot && s.channel) queue(s.channel);
  }
}

void cNetServer::Multicast(const cNetBuffer* buffer) {
  if (buffer) Multicast(buffer->GetBuffer(), buffer->GetSize());
}

// Recounts from the states, so it must follow each change of them: 5 humans and 3 bots give 5
// human and 8 listed players, and zombies are in neither. The listed number is the one that
// queries report.
void cNetServer::SendGameSpyUpdate() {
  humanPlayers = 0;
  listedPlayers = 0;
  for (int i = 0; i < description.maxPlayers; ++i) {
    if (slots[i].state != NET_SLOT_CONNECTED) continue;
    ++listedPlayers;
    if (!slots[i].bot) ++humanPlayers;
  }
  if (reportingActive) report.StateChanged();
}

// Bots are dropped and queued data is sent first, then the goodbyes. The channels and the socket
// remain until Done, but with started at 0 both pumps do nothing.
void cNetServer::ShutDown() {
  if (!started) return;
  NetPostEvent(EV_NET_DISCONNECTED, nullptr);
  for (int i = 0; i < description.maxPlayers; ++i) {
    sNetClientSlot& s = slots[i];
    if (s.state != NET_SLOT_CONNECTED) continue;
    if (s.bot)
      DropClient(i, 3);
    else if (s.channel)
      transport->SendData(s.channel);
  }
  SendGoodbyes();
  started = 0;
  NetPostEvent(EV_NET_SERVER_SHUTDOWN, nullptr);
}

// Every connected client hears that the server goes (four times, as datagrams: nothing waits for their answer),
// and its place becomes a zombie.
void cNetServer::SendGoodbyes() {
  // The rounds are the outer loop, so a client's four copies are spread out between those of the
  // others. The states change only afterwards, because the loop skips places that are not
  // connected.
  for (int round = 0; round < 4; ++round)
    for (int i = 0; i < description.maxPlayers; ++i) {
      sNetClientSlot& s = slots[i];
      if (s.state != NET_SLOT_CONNECTED || s.bot || !s.channel) continue;
      cNetBuffer* b = transport->AttachDatagram(s.channel);
      b->WriteUnsignedINT(NETCMD_S2C_DISCONNECT, 4);
      b->WriteDword(3);
      transport->SendData(s.channel);
    }
  for (int i = 0; i < description.maxPlayers; ++i)
    if (slots[i].state == NET_SLOT_CONNECTED) slots[i].state = NET_SLOT_ZOMBIE;
}

void cNetServer::serverkey_callback(int key, listing::cKeyBuffer* buffer, void* user) {
  const cNetServer* server = static_cast<const cNetServer*>(user);
  const sServerInfo& d = server->description;
  switch (key) {
    case listing::KEY_HOSTNAME: buffer->AddString(d.hostName); break;
    case listing::KEY_GAMEVER: buffer->AddInt(NET_PROTOCOL_VERSION); break;
    case listing::KEY_MAPNAME: buffer->AddString(d.mapName); break;
    case listing::KEY_GAMETYPE: buffer->AddInt(d.gameType); break;
    case listing::KEY_NUMPLAYERS: buffer->AddInt(server->listedPlayers); break;
    case listing::KEY_MAXPLAYERS: buffer->AddInt(d.maxPlayers); break;
    default: buffer->AddString(""); break;
  }
}

void cNetServer::playerkey_callback(int, int, listing::cKeyBuffer* buffer, void*) { buffer->AddString(""); }
void cNetServer::teamkey_callback(int, int, listing::cKeyBuffer* buffer, void*) { buffer->AddString(""); }

// Only type 0 has keys. Each key added here needs its case in serverkey_callback, or it is
// reported as an empty string.
void cNetServer::keylist_callback(int type, listing::cKeyList* keys, void*) {
  if (type != 0) return;
  for (const int key : {listing::KEY_HOSTNAME, listing::KEY_GAMEVER, listing::KEY_MAPNAME, listing::KEY_GAMETYPE,
                        listing::KEY_NUMPLAYERS, listing::KEY_MAXPLAYERS})
    keys->Add(key);
}

int cNetServer::count_callback(int, void*) { return 0; }

void cNetServer::adderror_callback(int code, const char* text, void*) {
  logWrite("***\tcNetServer: error adding server: %d, %s\n", code, text ? text : "");
}

void cNetServer::cm_callback(const u8*, int length, void*) { logWrite("Got %d bytes from client\n", length); }

void cNetServer::progress_callback(int state, void*) { logWrite("---\tNatNagotiate: got state update: %d\n", state); }

// Negotiates on the game's own socket. Its datagrams come in through Route, which hands them to
// nat, and ProcessMessages drives it on with nat.Think.
void cNetServer::nn_callback(int cookie, void* user) {
  cNetServer* server = static_cast<cNetServer*>(user);
  logWrite("---\tcNetServer: Got natneg cookie: %d\n", cookie);
  server->nat.Begin(server->socket.socket, cookie, 1, progress_callback, cc, server);
}

// The address found is ignored: the client still has to log in through the ordinary handshake.
void cNetServer::cc(int result, winsock::SOCKET, const listing::sNatAddress*, void*) {
  logWrite("---\tNatNagotiate: got completed update: %d\n", result);
}
