#include <gtest/gtest.h>

#include "network/NetBuffer.h"
#include "network/NetInteligentObject.h"

namespace {

sNetNotify* Packet(int n) { return reinterpret_cast<sNetNotify*>(static_cast<uintptr_t>(0x1000 + n * 16)); }

TEST(NetInteligentObject, LostPacketRaisesOnlyGroupsNoLaterPacketCarries) {
  cNetInteligentObject o;
  o.AddMask(0x3);
  o.AddToNotifyList(Packet(1));  // A carries 0x3
  EXPECT_EQ(o.GetMask(), 0u);
  o.AddMask(0x1);
  o.AddToNotifyList(Packet(2));  // B carries 0x1
  o.Notify(Packet(1), false);
  EXPECT_EQ(o.GetMask(), 0x2u);
  o.ClearMask(0xFFFFFFFF);
  o.Notify(Packet(2), false);
  EXPECT_EQ(o.GetMask(), 0x1u);
  EXPECT_EQ(o.PendingNodes(), 0);
}

TEST(NetInteligentObject, NotifyEdgeCases) {
  cNetInteligentObject o;
  EXPECT_EQ(o.CalculatePriority(), -1);
  cNetBuffer b;
  EXPECT_EQ(o.Pack(&b), 0u);
  EXPECT_EQ(b.GetSizeBits(), 0);

  o.AddToNotifyList(Packet(1));  // no dirty bits: a node of 0
  EXPECT_EQ(o.PendingNodes(), 1);
  o.Notify(Packet(9), false);  // never packed into it: nothing changes
  EXPECT_EQ(o.PendingNodes(), 1);
  o.Notify(Packet(1), false);
  EXPECT_EQ(o.GetMask(), 0u);
  EXPECT_EQ(o.PendingNodes(), 0);

  // Delivery drops the node without raising; the middle node unlinks cleanly and the list stays usable.
  o.AddMask(4);
  o.AddToNotifyList(Packet(1));
  o.AddMask(8);
  o.AddToNotifyList(Packet(2));
  o.AddMask(16);
  o.AddToNotifyList(Packet(3));
  o.Notify(Packet(2), true);
  o.Notify(Packet(3), false);
  EXPECT_EQ(o.GetMask(), 16u);
  o.AddMask(32);
  o.AddToNotifyList(Packet(4));
  o.Notify(Packet(1), false);
  EXPECT_EQ(o.GetMask(), 4u);
  EXPECT_EQ(o.CalculatePriority(), 1);
  EXPECT_EQ(o.PendingNodes(), 1);  // destroyed with a node outstanding: returned to the pool (ASan checks)
}

}  // namespace
