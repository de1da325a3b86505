/*
 * Gathers received messages into batches for the game and turns outgoing game messages into
 * channel elements. A pump calls BeginPump, then NextBox or Take per message, then EndPump. Flush
 * posts a pointer into the boxes rather than a copy, so a group is reused only after the inUse
 * flag of its first box has been cleared.
 */
#include "network/NetMessage.h"

#include <cstring>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "network/NetHooks.h"
#include "platform/win/Clock.h"

cNetDatas_MemoryPool& sNetDatas::mem_pool() { return cNetDatas_MemoryPool::Instance(); }
void* sNetDatas::operator new(size_t size) { return mem_pool().newObject(size); }
void sNetDatas::operator delete(void* pointer, size_t size) { mem_pool().deleteObject(pointer, size); }

cNetMessageBoxes::cNetMessageBoxes(const char* ownerName, bool logNew)
    : owner(ownerName),
      logNewCount(logNew),
      groups(size_t(INITIAL_BOXES / GROUP)),
      count(INITIAL_BOXES),
      batchStart(0),
      cursor(0),
      batchesThisPump(0),
      floodLogged(false) {
  std::memset(perSender, 0, sizeof(perSender));
  std::memset(senderLogged, 0, sizeof(senderLogged));
}

cNetMessageBoxes::~cNetMessageBoxes() = default;

// Ids outside the known ranges share index 66, and so one message limit between them.
int cNetMessageBoxes::SenderIndex(s32 sender) {
  if (sender >= 0 && sender < 64) return sender;
  if (sender == NET_TARGET_SERVER) return 64;
  if (sender == NET_TARGET_DEDICATED_OWN) return 65;
  return 66;
}

int cNetMessageBoxes::MadeGroups() const {
  int n = 0;
  for (const auto& g : groups) n += g != nullptr;
  return n;
}

// The first group whose batch the game has handled (or one never used); when every group is busy, the set grows.
void cNetMessageBoxes::FindFreeGroup() {
  int g = 0;
  // Batches start at box 0 of a group, so that box's flag stands for the whole group.
  for (; g < count / GROUP; ++g)
    if (!groups[size_t(g)] || !groups[size_t(g)][0].inUse) break;
  if (g == count / GROUP) {
    const int before = count;
    count += GROWTH;
    groups.resize(size_t(count / GROUP));
    logWrite("---\t%s: %d new messagebox created (%d messagebox)", owner, GROWTH, logNewCount ? count : before);
  }
  // Taken after the resize, which may move the pointers in the vector though not the boxes they
  // own. Growing from 2560 to 2688 boxes makes group 160 the next one used.
  auto& group = groups[size_t(g)];
  if (!group) group.reset(new sNetMessage[GROUP]);
  batchStart = cursor = g * GROUP;
}

void cNetMessageBoxes::BeginPump() {
  batchesThisPump = 0;
  floodLogged = false;
  std::memset(perSender, 0, sizeof(perSender));
  std::memset(senderLogged, 0, sizeof(senderLogged));
  FindFreeGroup();
}

void cNetMessageBoxes::Flush(bool post) {
  // An empty batch posts nothing, and its group stays free because none of its boxes was marked.
  if (cursor == batchStart) return;
  if (post) {
    sNetDatas* datas = new sNetDatas;
    datas->count = u32(cursor - batchStart);
    datas->first = &Box(batchStart);
    ++batchesThisPump;
    NetPostEvent(EV_NET_DATA, datas);
  } else {
    for (int i = batchStart; i < cursor; ++i) Box(i).inUse = 0;
  }
  batchStart = cursor;
}

void cNetMessageBoxes::LogDrop(s32 sender, const char* format) {
  u32 unlogged = 0;
  if (!dropLog.Allow(u32(sender), 0, format, timeGetTime(), &unlogged)) return;
  if (unlogged) logWrite("----\t%u more lines like the next not logged", unlogged);
  logWrite(format, owner, sender);
}

sNetMessage* cNetMessageBoxes::NextBox(s32 sender) {
  const int who = SenderIndex(sender);
  // Checked before the batch limit, so a sender over its share cannot use up further batches.
  if (perSender[who] >= MAX_MESSAGES_PER_SENDER) {
    if (!senderLogged[who]) LogDrop(sender, "----\t%s: too many messages from %d in one pump, dropped");
    senderLogged[who] = true;
    return nullptr;
  }
  if (cursor - batchStart >= PER_BATCH) {
    // The open batch counts too, as EndPump still has to post it: 31 batches flushed here plus
    // that last one make 32, or 480 messages.
    if (batchesThisPump + 1 >= MAX_BATCHES_PER_PUMP) {
      if (!floodLogged) LogDrop(-1, "----\t%s: too many messages in one pump, dropped");
      floodLogged = true;
      return nullptr;
    }
    Flush(true);
    FindFreeGroup();
  }
  ++perSender[who];
  sNetMessage& box = Box(cursor++);
  box.target = sender;
  box.kind = 0;
  box.inUse = 1;
  box.buffer.Clean();
  box.buffer.SetMaxSizeBits(cNetBuffer::DEFAULT_MAX_BITS);
  return &box;
}

void cNetMessageBoxes::EndPump(bool post) { Flush(post); }

bool cNetMessageBoxes::Take(s32 sender, cNetBuffer* element) {
  sNetMessage* box = NextBox(sender);
  if (!box) return false;
  // Only the unread rest is copied, so whatever the caller has already read from the element is
  // left out. BeginRead then readies the box for the game to read.
  const int bits = element->GetReadableBits();
  element->ReadBits(box->buffer.GetBuffer(), bits);
  box->buffer.SetSizeBits(bits);
  box->buffer.BeginRead();
  return true;
}

cNetBuffer* AttachGameMessage(cNetwork& network, sNetChannel* channel, const sNetMessage& message) {
  const int bits = message.buffer.GetSizeBits();
  // The 4 extra bits are the NETCMD_DATA command written ahead of the payload. The test comes
  // before attaching, so an oversized message leaves no element queued on the channel.
  if (bits + 4 > cNetBuffer::DEFAULT_MAX_BITS) {
    logWrite("***\tgame message of %d bits does not fit one element, dropped", bits);
    return nullptr;
  }
  cNetBuffer* element =
      message.kind == NET_KIND_UNRELIABLE ? network.AttachDatagram(channel) : network.AttachReliable(channel);
  element->WriteUnsignedINT(NETCMD_DATA, 4);
  element->WriteNetBuffer(&message.buffer);
  return element;
}
