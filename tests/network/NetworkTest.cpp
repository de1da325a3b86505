/*
 * Checks the network layer piece by piece: error names, address lookup, the loopback queue, the
 * grouping of incoming messages into batches, and the default hooks. Hooks are global, so the
 * helpers that replace one put the previous one back when they end. The batching tests run without
 * the engine: a hook collects the posted events, and the fixture frees their batch records
 * afterwards. The last test does the reverse, dropping the hooks so that an event travels through
 * the real engine to a task.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"
#include "network/NetHooks.h"
#include "network/NetMessage.h"
#include "network/Network.h"

namespace {

TEST(Network, ErrorNames) {
  struct sCase {
    int code;
    const char* name;
  };
  // System errors are named as the system names them; the rest by their WSA names.
  const sCase cases[] = {{10035, "EAGAIN (Resource temporarily unavailable)"},
                         {10048, "EADDRINUSE (Address already in use)"},
                         {10065, "EHOSTUNREACH (No route to host)"},
                         {10066, "NO ERROR"},
                         {10101, "WSAEDISCON"},
                         {11004, "WSANO_DATA"},
                         {0, "NO ERROR"},
                         {10093, "WSANOTINITIALISED"}};
  // Error works without Init and reads the code set just before it. Code 10066 gives the same text
  // as 0, so "NO ERROR" alone does not tell that no code was set.
  cNetwork net;
  for (const sCase& c : cases) {
    winsock::WSASetLastError(c.code);
    EXPECT_STREQ(net.Error(), c.name) << c.code;
  }
}

// Replaces the own-address hook for one scope. The lambda captures nothing and reads the static
// value, so keep one instance alive at a time: the destructor restores the hook but not value. The
// text is not copied and must outlive the object.
class cOwnAddress {
 public:
  explicit cOwnAddress(const char* text) {
    value = text;
    previous = SetNetOwnAddressHook([] { return value; });
  }
  ~cOwnAddress() { SetNetOwnAddressHook(previous); }

 private:
  static inline const char* value = nullptr;
  NetOwnAddressHook previous;
};

TEST(Network, OwnAddressSettingAndNames) {
  cOwnAddress own("127.0.1.1");
  cNetwork net;
  net.Init();
  EXPECT_TRUE(net.IsInited());
  EXPECT_EQ(net.GetMyAddress(), net.StringToAddress("127.0.1.1"));
  EXPECT_EQ(net.GetHostByName("localhost"), net.StringToAddress("127.0.0.1"));
  EXPECT_EQ(net.GetHostByName("127.0.0.1"), net.StringToAddress("127.0.0.1"));
  EXPECT_STREQ(net.AddressToString(net.GetMyAddress(), 0), "127.0.1.1");
  // Port 0 above prints the bare address. Any other port is passed in network byte order, hence
  // htons, and shown in ordinary digits.
  EXPECT_STREQ(net.AddressToString(net.StringToAddress("127.0.0.1"), winsock::htons(60005)), "127.0.0.1:60005");
  net.Done();
  EXPECT_FALSE(net.IsInited());
}

// Run by network.loopback_only_machine (tests/network/CMakeLists.txt) in a namespace with no device but the
// loopback and a host name nothing resolves, as an offline machine without a hosts file: the network still starts.
TEST(Network, StartsOnTheLoopbackWhenTheMachineHasNothingElse) {
  if (!std::getenv("RAVX_LOOPBACK_ONLY")) GTEST_SKIP() << "run alone in a loopback-only namespace";
  cNetwork net;
  net.Init();
  ASSERT_TRUE(net.IsInited());
  const u32 own = net.GetMyAddress();
  // The address is stored in network byte order, so its first byte in memory is the first number
  // of the dotted form on any machine. Any 127.x.x.x address passes.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&own)[0], 127) << net.AddressToString(own, 0);
  net.Done();
}

TEST(Network, LoopbackQueueKeepsTheLast64OldestFirst) {
  cOwnAddress own("127.0.1.1");
  cNetwork net;
  net.Init();
  sNetChannel channel;
  sSocketAddr none{};
  none.socket = winsock::INVALID_SOCKET;
  const sNetAddress self = net.OwnPeer();
  net.OpenChannel(&channel, self, none, 0, 0.0f);
  // Six more than the queue holds: 70 - 64 = 6, so values 0 to 5 are pushed out and reading starts
  // at 6. Send must empty the shared buffer each time, or the next WriteDword would append to the
  // previous message.
  for (u32 i = 0; i < 70; ++i) {
    net.SharedBuffer().WriteDword(i);
    net.Send(&channel, self);
    EXPECT_EQ(net.SharedBuffer().GetSizeBits(), 0);
  }
  cNetBuffer in;
  // Filled with values that differ from the machine's address, so the address checked below has to
  // come from ReadData.
  sNetAddress from{1, 0, 77};
  EXPECT_FALSE(net.ReadData(winsock::INVALID_SOCKET, &in, &from, 1));  // the other queue is empty
  for (u32 i = 6; i < 70; ++i) {
    ASSERT_TRUE(net.ReadData(winsock::INVALID_SOCKET, &in, &from, 0));
    u32 v;
    in.ReadDword(v);
    EXPECT_EQ(v, i);
    EXPECT_EQ(from.address, net.GetMyAddress());
    EXPECT_EQ(from.port, 0);
  }
  EXPECT_FALSE(net.ReadData(winsock::INVALID_SOCKET, &in, &from, 0));
  // One message is queued again, so the failed read below is due to ClearLoopback and not to a
  // queue that was empty anyway.
  net.SharedBuffer().WriteDword(1);
  net.Send(&channel, self);
  net.ClearLoopback();
  EXPECT_FALSE(net.ReadData(winsock::INVALID_SOCKET, &in, &from, 0));
  net.CloseChannel(&channel);
  net.Done();
}

struct sPosted {
  u32 id;
  void* data;
};
std::vector<sPosted> Posted;
void Record(u32 id, void* data) { Posted.push_back({id, data}); }

// Catches posted events in place of the engine. TearDown deletes every data pointer as an
// sNetDatas, so a test here must not post anything else. The boxes are locals of the test and
// already gone by then, so the messages a batch points to must not be touched there.
class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    Posted.clear();
    previous = SetNetPostEventHook(Record);
  }
  void TearDown() override {
    SetNetPostEventHook(previous);
    for (const sPosted& p : Posted) delete static_cast<sNetDatas*>(p.data);
  }
  sNetDatas* Batch(size_t i) { return static_cast<sNetDatas*>(Posted.at(i).data); }
  NetPostEventHook previous = nullptr;
};

TEST_F(MessageBoxes, BatchesHoldFifteenAndTheSixteenthOpensANewGroup) {
  cNetMessageBoxes boxes("cNetServer", true);
  boxes.BeginPump();
  // Asking for the sixteenth box posts the full batch at once, during the pump; EndPump posts the
  // remaining one, whose byte is 15.
  for (int i = 0; i < 16; ++i) {
    sNetMessage* m = boxes.NextBox(3);
    ASSERT_NE(m, nullptr);
    m->buffer.WriteByte(u8(i));
  }
  ASSERT_EQ(Posted.size(), 1u);
  EXPECT_EQ(Posted[0].id, EV_NET_DATA);
  EXPECT_EQ(Batch(0)->count, 15u);
  boxes.EndPump(true);
  ASSERT_EQ(Posted.size(), 2u);
  EXPECT_EQ(Batch(1)->count, 1u);
  EXPECT_EQ(boxes.MadeGroups(), 2);
  u8 last = 0;
  Batch(1)->first->buffer.ReadByte(last);
  EXPECT_EQ(last, 15);
  EXPECT_EQ(Batch(1)->first->target, 3);
  EXPECT_EQ(Batch(1)->first->inUse, 1);

  // A layer that may not post releases its boxes.
  boxes.BeginPump();
  sNetMessage* m = boxes.NextBox(1);
  boxes.EndPump(false);
  EXPECT_EQ(m->inUse, 0);
  EXPECT_EQ(Posted.size(), 2u);
}

// Groups are made as traffic needs them; when the game holds every group's batch the set grows, and the held
// batches stay where they were and keep what they hold.
TEST_F(MessageBoxes, GroupsAreMadeByNeedAndGrowthLeavesHeldBatchesInPlace) {
  cNetMessageBoxes boxes("cNetClient", false);
  EXPECT_EQ(boxes.MadeGroups(), 0);
  boxes.BeginPump();
  // Marked as used by hand: if EndPump(false) left the mark, the next pump would need a second
  // group and MadeGroups would be 2.
  boxes.NextBox(-1)->inUse = 1;
  boxes.EndPump(false);
  boxes.BeginPump();  // the released group is taken again
  boxes.EndPump(true);
  EXPECT_EQ(boxes.MadeGroups(), 1);

  std::vector<sNetMessage*> held;
  // A group has 16 boxes, and one message per pump is enough to tie up a whole group, so 160 pumps
  // hold all 2560 boxes.
  for (int g = 0; g < 2560 / 16; ++g) {
    boxes.BeginPump();
    held.push_back(boxes.NextBox(-1));
    held.back()->buffer.WriteWord(u16(g));
    boxes.EndPump(true);
  }
  EXPECT_EQ(boxes.Count(), 2560);
  EXPECT_EQ(boxes.MadeGroups(), 160);
  boxes.BeginPump();
  // BeginPump itself grows the set, by 128 boxes or 8 groups, before any box is asked for. Only
  // one of those groups is then made, hence 161 below.
  EXPECT_EQ(boxes.Count(), 2688);
  sNetMessage* first = boxes.NextBox(-1);
  boxes.EndPump(true);
  EXPECT_EQ(Batch(Posted.size() - 1)->first, first);
  EXPECT_EQ(boxes.MadeGroups(), 161);
  for (int g = 0; g < 160; ++g) {
    EXPECT_EQ(held[size_t(g)]->inUse, 1);
    u16 w = 0;
    held[size_t(g)]->buffer.ReadWord(w);
    EXPECT_EQ(w, g);
  }
  for (sNetMessage* m : held) m->inUse = 0;  // the game has handled every old batch
  boxes.BeginPump();
  // Freed groups are taken again, from the oldest, before new ones are made, so the count stays at
  // 161.
  EXPECT_EQ(boxes.NextBox(-1), held[0]);
  boxes.EndPump(true);
  EXPECT_EQ(boxes.MadeGroups(), 161);
}

TEST_F(MessageBoxes, AFloodIsLimitedPerSenderAndPerPump) {
  cNetMessageBoxes boxes("cNetServer", true);
  boxes.BeginPump();
  int accepted = 0;
  for (int i = 0; i < 1000; ++i) accepted += boxes.NextBox(5) != nullptr;
  EXPECT_EQ(accepted, cNetMessageBoxes::MAX_MESSAGES_PER_SENDER);
  EXPECT_NE(boxes.NextBox(6), nullptr);  // another sender still gets through
  // These 13 senders ask for 2600 boxes in all. Refusals are expected and ignored, since only the
  // cap on posted batches is checked.
  for (int s = 7; s < 20; ++s)
    for (int i = 0; i < 200; ++i) boxes.NextBox(s);
  boxes.EndPump(true);
  EXPECT_LE(Posted.size(), size_t(cNetMessageBoxes::MAX_BATCHES_PER_PUMP));
  boxes.BeginPump();  // limits are per pump
  EXPECT_NE(boxes.NextBox(5), nullptr);
  boxes.EndPump(true);
}

}  // namespace

namespace {
u32 DefaultPostSeen = 0;
void DefaultPostTask(sEvent* event) {
  if (event->id == EV_SYS_INIT) cGameEngine::SubscribeToEvent(EV_NET_INIT_FAILED);
  if (event->id == EV_NET_INIT_FAILED) ++DefaultPostSeen;
}
}  // namespace

// A null hook selects the default. Posting only queues the event, so the clock is advanced and the
// engine ticked before the counter is read.
TEST(NetHooks, DefaultsPostThroughTheEngineAndReadTheOwnAddressVariable) {
  SetNetPostEventHook(nullptr);
  SetNetOwnAddressHook(nullptr);
  platform::UseManualClock(1000);
  cGameEngine::Init();
  cGameEngine::InitTime();
  cGameEngine::GenerateNewMailbox(DefaultPostTask, 10);
  NetPostEvent(EV_NET_INIT_FAILED, nullptr);
  platform::AdvanceManualClock(5);
  cGameEngine::Tick();
  EXPECT_EQ(DefaultPostSeen, 1u);
  cGameEngine::Done();
  platform::UseSystemClock();

  // Asked before and after the variable exists, which shows that the first null answer is not
  // remembered.
  EXPECT_EQ(NetOwnAddressSetting(), nullptr);
  cVariables::CreateAVar("Network.OwnAddress", "127.0.1.1");
  ASSERT_NE(NetOwnAddressSetting(), nullptr);
  EXPECT_STREQ(NetOwnAddressSetting(), "127.0.1.1");
  // Variables are global, so this one is removed to keep it from setting the own address in later
  // tests.
  cVariables::Clear();
}
