// The network task's event table through the real task engine: requests become session calls, the published
// record follows the layers, and the engine pumps them.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "network/NetHooks.h"
#include "network/NetworkTask.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"
#include "tests/network/SessionHarness.h"

namespace {

// Holds copies of events in delivery order. An EV_NET_DATA batch is already deleted when its event
// is stored, so only the id of such an entry may be used.
std::vector<sEvent> Seen;
// Count sees nothing but these ids; a zero for any other id would prove nothing.
constexpr u32 WATCHED[] = {EV_NET_SERVER_STARTED, EV_NET_RESTART,    EV_NET_SERVER_FOUND,    EV_NET_DATA,
                           EV_NET_LOGIN_ACCEPTED, EV_NET_PLAYER_INFO, EV_NET_DISCONNECTED, EV_NET_SERVER_SHUTDOWN};

// Stands in for the game: records what it gets and frees the batches.
void Watcher(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    for (u32 id : WATCHED) cGameEngine::SubscribeToEvent(id);
    return;
  }
  if (event->id == EV_SYS_SHUTDOWN) {
    cGameEngine::StopTask();
    return;
  }
  // Clearing inUse hands each message back to the network layer for reuse, and delete then frees
  // just the batch record. The order matters, because the messages are reached through the batch.
  if (event->id == EV_NET_DATA) {
    sNetDatas* datas = static_cast<sNetDatas*>(event->data);
    for (u32 i = 0; i < datas->count; ++i) datas->first[i].inUse = 0;
    delete datas;
  }
  Seen.push_back(*event);
}

// Runs the real engine on a manual clock and a simulated link, so time moves only in Step. The
// link and the address hook are set before the network mailbox is made, so the task has them from
// its first event.
class NetworkTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.emplace();
    logOpen();
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    SetNetLink(&link);
    previous = SetNetOwnAddressHook([] { return "127.0.1.1"; });
    Seen.clear();
    ASSERT_EQ(EngineTaskHandler(ENGINE_TASK_NETWORK), &NetworkTaskHandler);
    task = cGameEngine::GenerateNewMailbox(EngineTaskHandler(ENGINE_TASK_NETWORK), 200);
    cGameEngine::GenerateNewMailbox(Watcher, 500);
  }
  void TearDown() override {
    // Shutdown is ticked through before Done, so the check on Network.Send tests the task's own
    // cleanup and not the engine's teardown.
    cGameEngine::AddSystemEvent(EV_SYS_SHUTDOWN, nullptr);
    cGameEngine::TickUntilDelivered(EV_SYS_SHUTDOWN);
    EXPECT_EQ(cVariables::GetPtr("Network.Send"), nullptr);
    cGameEngine::Done();
    SetNetOwnAddressHook(previous);
    SetNetLink(nullptr);
    platform::UseSystemClock();
    logClose();
    dir.reset();
  }
  // Runs one tick after queueing, which is why callers may pass pointers to their own locals as
  // data and check the result at once.
  void Post(u32 id, void* data = nullptr) {
    cGameEngine::AddEvent(id, data);
    Step(20);
  }
  // Time goes in ticks of 20 ms, rounded up: Step(400) makes 20 ticks and Step(50) would make 3.
  void Step(u32 ms) {
    for (u32 t = 0; t < ms; t += 20) {
      platform::AdvanceManualClock(20);
      cGameEngine::Tick();
    }
  }
  static int Count(u32 id) {
    int n = 0;
    for (const sEvent& e : Seen) n += e.id == id;
    return n;
  }
  static cNetworkSend* Record() { return cGameEngine::NetworkRecord(); }
  // The newline in the search makes the text match only at the end of a line, so a longer line
  // that merely begins with it does not count.
  static bool Logged(const std::string& line) {
    return test::ReadFile("debug.log").find(line + "\n") != std::string::npos;
  }

  std::optional<test::cTempDir> dir;
  test::cSimLink link;
  NetOwnAddressHook previous = nullptr;
  int task = -1;
};

// Each block starts from the state the one before it left, so the blocks cannot be reordered or
// run alone.
TEST_F(NetworkTaskTest, RequestsThroughTheEngine) {
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Record(), NetworkTask->Record());
  EXPECT_FALSE(Record()->ServerActive);
  EXPECT_FALSE(Record()->ClientActive);
  EXPECT_EQ(Record()->Session, &NetworkTask->Session());
  EXPECT_EQ(cGameEngine::ServerId[1], task);

  sServerInfo info = test::ServerInfo(4);
  Post(EV_NET_START_SESSION, &info);
  EXPECT_TRUE(Record()->ServerActive);
  EXPECT_TRUE(Record()->ClientActive);
  EXPECT_EQ(Count(EV_NET_SERVER_STARTED), 1);

  // The engine pumps both layers: the host's own client logs in.
  static char localhost[] = "localhost";
  Post(EV_NET_LOGIN, localhost);
  Step(400);
  EXPECT_EQ(Count(EV_NET_LOGIN_ACCEPTED), 1);

  // Sent by target and active layer.
  sNetMessage toServer{NET_TARGET_SERVER, 0, 0, {}};
  toServer.buffer.WriteDword(1);
  Post(EV_NET_SEND, &toServer);
  // An emptied buffer shows that a layer took the message; the last send of this test keeps its 32
  // bits because none did.
  EXPECT_EQ(toServer.buffer.GetSizeBits(), 0);
  sNetMessage toSlot{0, 0, 0, {}};
  toSlot.buffer.WriteDword(2);
  Post(EV_NET_SEND, &toSlot);
  EXPECT_EQ(toSlot.buffer.GetSizeBits(), 0);
  Step(100);
  EXPECT_GE(Count(EV_NET_DATA), 2);

  // A refused start changes no flag and announces nothing.
  Post(EV_NET_START_SESSION, nullptr);
  EXPECT_TRUE(Record()->ServerActive);
  EXPECT_TRUE(Record()->ClientActive);
  EXPECT_EQ(Count(EV_NET_SERVER_STARTED), 1);

  // A lost client becomes a restart with its reason.
  Post(EV_NET_CLIENT_LOST, reinterpret_cast<void*>(intptr_t(3)));
  // One more tick lets an event posted while the loss was being handled reach Watcher.
  Step(20);
  ASSERT_EQ(Count(EV_NET_RESTART), 1);
  for (const sEvent& e : Seen)
    if (e.id == EV_NET_RESTART) EXPECT_EQ(reinterpret_cast<intptr_t>(e.data), 3);
  EXPECT_FALSE(Record()->ClientActive);
  EXPECT_TRUE(Record()->ServerActive);
  EXPECT_TRUE(Logged("---\tClear network messages."));

  // Stop: queued events are gone, both layers inactive.
  Seen.clear();
  // Both are queued with no tick between them, so the zero count below shows that stopping also
  // drops an event queued ahead of it.
  cGameEngine::AddEvent(EV_NET_SERVER_FOUND, nullptr);
  cGameEngine::AddEvent(EV_NET_STOP, nullptr);
  Step(20);
  EXPECT_EQ(Count(EV_NET_SERVER_FOUND), 0);
  EXPECT_FALSE(Record()->ServerActive);
  EXPECT_FALSE(Record()->ClientActive);

  // A client-only program sends nothing to a slot.
  Post(EV_NET_CLOSE_SESSION);
  // The null start that was refused while both layers ran now brings up the client alone.
  Post(EV_NET_START_SESSION, nullptr);
  EXPECT_FALSE(Record()->ServerActive);
  EXPECT_TRUE(Record()->ClientActive);
  EXPECT_EQ(Count(EV_NET_SERVER_STARTED), 0);
  sNetMessage unsent{0, 0, 0, {}};
  unsent.buffer.WriteDword(3);
  Post(EV_NET_SEND, &unsent);
  EXPECT_EQ(unsent.buffer.GetSizeBits(), 32);
}

}  // namespace
