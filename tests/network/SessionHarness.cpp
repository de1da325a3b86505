/*
 * Runs whole client and server sessions in one process over a simulated link and a manual clock.
 * Run moves the clock in 20 ms steps, pumps each machine and then polls the live probes, so a test
 * decides when time passes. Events reach the shared posted list through a hook, and Count, Reasons
 * and Last search it. Probes talk to the network layer directly, without a client. SetUp installs
 * the clock, hook and link before a test makes machines, and TearDown destroys the machines before
 * removing them.
 */
#include "tests/network/SessionHarness.h"

#include <algorithm>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"

namespace test {

std::vector<sPosted> cSessionTest::posted;

namespace {

// The game's side of EV_NET_DATA: read every box, clear it, free the batch.
void Record(u32 id, void* data) {
  sPosted p{id, data, {}, {}, 0};
  if (id == EV_NET_DATA && data) {
    sNetDatas* datas = static_cast<sNetDatas*>(data);
    for (u32 i = 0; i < datas->count; ++i) {
      sNetMessage& m = datas->first[i];
      if (!m.inUse) continue;
      // Only the first used box keeps its bytes; senders and the message count cover all of them.
      if (p.messages == 0) p.message.assign(m.buffer.GetBuffer(), m.buffer.GetBuffer() + m.buffer.GetSize());
      p.senders.push_back(m.target);
      ++p.messages;
      m.inUse = 0;
    }
    delete datas;
    // The batch is gone, so the stored event must not keep its address.
    p.data = nullptr;
  }
  cSessionTest::posted.push_back(std::move(p));
}
}  // namespace

sProbe::sProbe(const char* address, int port) {
  InitWithAddress(net, address);
  socket = net.OpenSocket(port);
  // The list holds plain pointers, so a probe must not move while it lives.
  live.push_back(this);
  net.OpenChannel(&channel, sNetAddress{1, winsock::inet_addr("127.0.1.1"), winsock::htons(NET_SERVER_PORT)}, socket,
                  0, 0.0f);
}

sProbe::~sProbe() {
  // Leaving the list first keeps Run from polling a closed socket.
  live.erase(std::find(live.begin(), live.end(), this));
  net.CloseChannel(&channel);
  net.CloseSocket(socket);
  net.Done();
}

void sProbe::Say(const std::string& text, const char* to, int port) {
  // The length includes the closing zero, so "try" is sent as four characters.
  net.SendOOBData(&channel, sNetAddress{1, winsock::inet_addr(to), winsock::htons(u16(port))}, text.c_str(),
                  int(text.size()) + 1);
}

void sProbe::Raw(const cNetBuffer& packet, const char* to, int port) {
  // The shared buffer may hold bits of an earlier packet, which would go out ahead of this one.
  net.SharedBuffer().Clean();
  net.SharedBuffer().SetMaxSize(cNetBuffer::AREA_BYTES);
  net.SharedBuffer().WriteNetBuffer(&packet);
  net.Send(&channel, sNetAddress{1, winsock::inet_addr(to), winsock::htons(u16(port))});
}

std::vector<sProbe*> sProbe::live;

std::vector<std::string> sProbe::Answers() {
  Poll();
  std::vector<std::string> out;
  out.swap(oob);
  return out;
}

void sProbe::Poll() {
  std::vector<std::string>& out = oob;
  cNetBuffer b;
  b.SetMaxSize(NET_RECEIVE_BYTES);
  sNetAddress from{1, 0, 0};
  while (net.ReadData(socket.socket, &b, &from, 1)) {
    ++datagrams;
    // The first bit is skipped; the second is 1 for channel packets and 0 for out-of-band text, as
    // OutOfBand writes it.
    b.ReadBit();
    if (b.ReadBit()) {
      // Channel packets are read at once and acknowledged, as a client would.
      if (silent || !net.ProcessMessage(&channel, &b)) continue;
      cNetBuffer* element = nullptr;
      while (net.GetNextPacket(&channel, &b, &element)) {
        if (!element) continue;
        // Reading the command from a copy leaves the element's position alone. The copy is then
        // set back to that position, so tests read the command themselves.
        cNetBuffer copy(*element);
        if (copy.ReadUnsignedINT(4) == NETCMD_END) break;
        copy.SetReadPosBits(element->GetReadPosBits());
        elements.push_back(copy);
      }
      net.SendAck(&channel);
      continue;
    }
    char text[NET_OOB_TEXT_SIZE];
    b.ReadString(text, sizeof(text));
    out.push_back(text);
  }
}

void sProbe::Reopen(const char* to, int port) {
  // The socket stays open, so the new channel uses the same local port.
  net.CloseChannel(&channel);
  net.OpenChannel(&channel, sNetAddress{1, winsock::inet_addr(to), winsock::htons(u16(port))}, socket, 0, 0.0f);
}

void sProbe::Element(const cNetBuffer& payload, bool reliable) {
  cNetBuffer* e = reliable ? net.AttachReliable(&channel) : net.AttachDatagram(&channel);
  e->SetMaxSize(cNetBuffer::AREA_BYTES);
  e->WriteNetBuffer(&payload);
  net.SendData(&channel);
}

std::vector<cNetBuffer> sProbe::Elements() {
  // Called for its polling, but it also discards waiting out-of-band answers; a test that needs
  // those must take them first.
  Answers();
  std::vector<cNetBuffer> out;
  out.swap(elements);
  return out;
}

void cSessionTest::SetUp() {
  dir.emplace();
  logOpen();
  platform::UseManualClock(100000);
  posted.clear();
  SetNetPostEventHook(Record);
  SetNetLink(&link);
  cVariables::CreateAVar("Network.Bandwidth", 2);
  cVariables::SetPtr("Network.KillBot", nullptr);
}

void cSessionTest::TearDown() {
  // Machines shut down while the link, hook and variables they use are still in place.
  machines.clear();
  SetNetLink(nullptr);
  SetNetPostEventHook(nullptr);
  cVariables::SetPtr("Network.KillBot", nullptr);
  cVariables::UnregisterAVar("Network.Bandwidth");
  platform::UseSystemClock();
  posted.clear();
  logClose();
  dir.reset();
}

sMachine& cSessionTest::Machine(const char* address) {
  // Machines are held by pointer, so references returned earlier survive growth of the vector.
  machines.push_back(std::make_unique<sMachine>(address));
  return *machines.back();
}

sMachine& cSessionTest::Host(const char* address, int maxPlayers) {
  sMachine& m = Machine(address);
  const sServerInfo info = ServerInfo(maxPlayers);
  m.comm.StartSession(&info);
  return m;
}

sMachine& cSessionTest::Joiner(const char* address) {
  sMachine& m = Machine(address);
  m.comm.StartSession(nullptr);
  return m;
}

void cSessionTest::Run(u32 ms) {
  // Time is rounded up to whole steps: 50 ms runs as 60.
  for (u32 t = 0; t < ms; t += 20) {
    platform::AdvanceManualClock(20);
    for (auto& m : machines) m->Pump();
    for (sProbe* p : sProbe::live) p->Poll();
  }
}

bool cSessionTest::Join(sMachine& m, const char* server, u32 ms) {
  m.client().Login(server);
  for (u32 t = 0; t < ms && m.client().State() != NET_CLIENT_LOGGED_IN; t += 20) Run(20);
  return m.client().State() == NET_CLIENT_LOGGED_IN;
}

int cSessionTest::Count(u32 id) const {
  int n = 0;
  for (const sPosted& p : posted) n += p.id == id;
  return n;
}

std::vector<intptr_t> cSessionTest::Reasons(u32 id) const {
  std::vector<intptr_t> out;
  for (const sPosted& p : posted)
    if (p.id == id) out.push_back(reinterpret_cast<intptr_t>(p.data));
  return out;
}

// The result points into posted and is invalid once another event is added.
const sPosted* cSessionTest::Last(u32 id) const {
  for (auto it = posted.rbegin(); it != posted.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

std::string cSessionTest::Log() { return ReadFile("debug.log"); }
// The added newline rejects a match that stops in the middle of a line.
bool cSessionTest::Logged(const std::string& line) { return Log().find(line + "\n") != std::string::npos; }

// Follows the handshake by hand: "try" is answered by "try_this " and a number, which is sent back
// in the connect text. The prefix is nine characters long, hence substr(9).
bool cSessionTest::ProbeJoin(sProbe& probe, const std::string& userInfo) {
  probe.Say("try");
  Run(20);
  const std::vector<std::string> answers = probe.Answers();
  if (answers.empty() || answers[0].rfind("try_this ", 0) != 0) return false;
  probe.Say(ConnectText(answers[0].substr(9), userInfo));
  Run(20);
  const std::vector<std::string> connected = probe.Answers();
  if (connected.empty() || connected[0] != "connected " + answers[0].substr(9)) return false;
  // The number also serves as the channel's token.
  probe.channel.token = u32(std::stoul(answers[0].substr(9)));
  return true;
}

std::string cSessionTest::ConnectText(const std::string& number, const std::string& userInfo) {
  return "connect " + std::to_string(NET_PROTOCOL_VERSION) + " " + number + (userInfo.empty() ? "" : " " + userInfo);
}

std::vector<u8> cSessionTest::OutOfBand(const std::string& text) {
  cNetBuffer b;
  b.SetMaxSize(cNetBuffer::AREA_BYTES);
  b.WriteBit(false);
  b.WriteBit(false);
  b.WriteBits(text.c_str(), int(text.size() + 1) * 8);
  return std::vector<u8>(b.GetBuffer(), b.GetBuffer() + b.GetSize());
}

}  // namespace test
