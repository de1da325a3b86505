// The channel half of cNetwork: packet headers, acknowledgement, reliable and unreliable elements, replicated
// objects packed by priority, out-of-band text.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/Log.h"
#include "network/NetInteligentObject.h"
#include "network/Network.h"
#include "platform/win/Clock.h"

namespace {
cIOList_MemoryPool& IOListPool() { return cIOList_MemoryPool::Instance(); }
cNotify_MemoryPool& NotifyPool() { return cNotify_MemoryPool::Instance(); }

// Sequence and reliable numbers are compared by their signed distance, so the tests hold across the 32-bit wrap.
inline bool Before(u32 a, u32 b) { return s32(a - b) < 0; }

// Packet margins: room kept for the elements that follow each kind (end element, header growth).
constexpr u32 RELIABLE_MARGIN = 103;
constexpr u32 OBJECT_MARGIN = 115;
constexpr u32 DATAGRAM_MARGIN = 95;
constexpr int MIN_PACKET_BYTES = 64;
// A reliable's framing (flag, number, length) and the end element (flag, length, command).
constexpr u32 RELIABLE_FRAMING_BITS = 1 + 8 + 16;
constexpr u32 END_ELEMENT_BITS = 1 + 16 + 4;

cNetBuffer* NewElementBuffer() {
  cNetBuffer* b = new cNetBuffer;
  b->SetNext(nullptr);
  b->SetSeq(0);
  return b;
}

void FreeList(cNetBuffer* b) {
  while (b) {
    cNetBuffer* next = b->GetNext();
    delete b;
    b = next;
  }
}

// Inserts b into a list ordered by sequence, before the first entry numbered at or above it.
void InsertByNumber(cNetBuffer** first, cNetBuffer** last, cNetBuffer* b) {
  cNetBuffer* before = nullptr;
  cNetBuffer* at = *first;
  while (at && Before(at->GetSeq(), b->GetSeq())) {
    before = at;
    at = at->GetNext();
  }
  b->SetNext(at);
  if (before)
    before->SetNext(b);
  else
    *first = b;
  if (last && !at) *last = b;
}

u32 ChannelId(const sNetChannel* channel) { return channel->address.address ^ (u32(channel->address.port) << 16); }

char Printable(u8 c) { return c >= 32 && c < 127 ? char(c) : '.'; }

// A remote peer must not be able to grow the log at will: one line a second per channel, carrying the count of
// the drops that were not logged since the last line.
bool DropLogDue(sNetChannel* channel) {
  const u32 now = timeGetTime();
  if (now - channel->dropLogTime < 1000) {
    ++channel->dropsUnlogged;
    return false;
  }
  if (channel->dropsUnlogged)
    logWrite("----\tDropped packets: %u more from 0x%x not logged", channel->dropsUnlogged, ChannelId(channel));
  channel->dropLogTime = now;
  channel->dropsUnlogged = 0;
  return true;
}

void LogBadPacket(sNetChannel* channel, const cNetBuffer* packet, u32 n, u32 type) {
  if (!DropLogDue(channel)) return;
  logWrite("----\tDropped packet: incorrect datas. 0x%x - ack: %u pt: %u pos: %d", ChannelId(channel), n, type,
           packet->GetReadPosBits());
  const u8* d = packet->GetBuffer();
  logWrite("----\t0x%x 0x%x - %c %c", d[0], d[1], Printable(d[0]), Printable(d[1]));
}

// Copies an element payload of `length` bits into dst. A payload that runs past the packet's end is not copied:
// dst reads as all ones (the end command), the packet is marked and used up, and false is returned.
bool CopyPayload(cNetBuffer* packet, cNetBuffer* dst, u32 length) {
  dst->Clean();
  if (int(length) > packet->GetReadableBits()) {
    packet->SkipBits(int(length));
    packet->SetReadPosBits(packet->GetSizeBits());
    const int bits = length < u32(cNetBuffer::AREA_BITS) ? int(length) : cNetBuffer::AREA_BITS;
    std::memset(dst->GetBuffer(), 0xFF, size_t((bits + 7) / 8));
    dst->SetSizeBits(bits);
    return false;
  }
  packet->ReadBits(dst->GetBuffer(), int(length));
  dst->SetSizeBits(int(length));
  return true;
}

void SkipPayload(cNetBuffer* packet, u32 length) {
  if (int(length) > packet->GetReadableBits()) {
    packet->SkipBits(int(length));
    packet->SetReadPosBits(packet->GetSizeBits());
    return;
  }
  packet->SkipBits(int(length));
}
}  // namespace

void* sIOListNode::operator new(size_t size) { return IOListPool().newObject(size); }
void sIOListNode::operator delete(void* pointer, size_t size) { IOListPool().deleteObject(pointer, size); }
void* sNetNotify::operator new(size_t size) { return NotifyPool().newObject(size); }
void sNetNotify::operator delete(void* pointer, size_t size) { NotifyPool().deleteObject(pointer, size); }

void cNetwork::OpenChannel(sNetChannel* channel, const sNetAddress& address, const sSocketAddr& socket, int queue,
                           float loss) {
  std::memset(channel, 0, sizeof(*channel));
  channel->queue = u32(queue & 1);
  channel->address = address;
  channel->socket = socket;
  channel->lastReceiveTime = timeGetTime();
  channel->acknowledgedReliable = 0xFFFFFFFFu;
  channel->delivery = NewElementBuffer();
  channel->delivery->SetMaxSize(cNetBuffer::AREA_BYTES);
  channel->maxPacketBits = NET_SEND_BUFFER_BYTES * 8;
  channel->lossSimulation = loss > 0.0f;
  channel->lossProbability = loss > 0.0f ? loss : 0.0f;
  channel->dropLogTime = timeGetTime() - 1000;
}

void cNetwork::CloseChannel(sNetChannel* channel) {
  while (channel->firstInFlight) Notify(channel, true);
  FreeList(channel->firstPendingReliable);
  FreeList(channel->firstPendingDatagram);
  FreeList(channel->receivedReliables);
  FreeList(channel->acknowledgedOutOfOrder);
  channel->firstPendingReliable = channel->lastPendingReliable = nullptr;
  channel->firstPendingDatagram = channel->lastPendingDatagram = nullptr;
  channel->receivedReliables = channel->acknowledgedOutOfOrder = nullptr;
  while (channel->objects) RemoveInteligentObjectToChannel(channel, channel->objects);
  delete channel->delivery;
  channel->delivery = nullptr;
  if (debugChannel == channel) debugChannel = nullptr;
}

bool cNetwork::CanSend(const sNetChannel* channel) const {
  return timeGetTime() - channel->lastSendTime >= channel->sendInterval &&
         channel->outgoingSequence - channel->acknowledgedSequence < NET_MAX_UNACKED;
}

// Packets never outgrow what a receiver reads (1550 bytes) nor fall below what a header and an end element need.
void cNetwork::SetSendBufferSize(sNetChannel* channel, int bytes) {
  if (bytes < MIN_PACKET_BYTES) bytes = MIN_PACKET_BYTES;
  if (bytes > NET_RECEIVE_BYTES) bytes = NET_RECEIVE_BYTES;
  channel->maxPacketBits = u32(bytes) * 8;
  if (shared.GetMaxSizeBits() < bytes * 8) shared.SetMaxSize(bytes);
}

void cNetwork::UpdateSendInterval(sNetChannel* channel) {
  channel->sendInterval = channel->ownInterval > channel->peerInterval ? channel->ownInterval : channel->peerInterval;
  SetSendBufferSize(channel, channel->sendInterval == 1 ? NET_MAX_PACKET_BYTES : NET_SEND_BUFFER_BYTES);
}

cNetBuffer* cNetwork::AttachReliable(sNetChannel* channel) {
  cNetBuffer* b = NewElementBuffer();
  b->SetSeq(channel->nextReliable++);
  if (channel->lastPendingReliable)
    channel->lastPendingReliable->SetNext(b);
  else
    channel->firstPendingReliable = b;
  channel->lastPendingReliable = b;
  return b;
}

cNetBuffer* cNetwork::AttachDatagram(sNetChannel* channel) {
  cNetBuffer* b = NewElementBuffer();
  if (channel->lastPendingDatagram)
    channel->lastPendingDatagram->SetNext(b);
  else
    channel->firstPendingDatagram = b;
  channel->lastPendingDatagram = b;
  return b;
}

void cNetwork::AddInteligentObjectToChannel(sNetChannel* channel, cNetInteligentObject* object) {
  if (!channel || !object) return;
  object->SetPrev(nullptr);
  object->SetNext(channel->objects);
  if (channel->objects) channel->objects->SetPrev(object);
  channel->objects = object;
}

void cNetwork::RemoveInteligentObjectToChannel(sNetChannel* channel, cNetInteligentObject* object) {
  if (!channel || !object) return;
  for (sNetNotify* record = channel->firstInFlight; record; record = record->next) {
    sIOListNode* before = nullptr;
    sIOListNode* node = record->firstObject;
    while (node) {
      sIOListNode* next = node->next;
      if (node->object == object) {
        object->Notify(record, true);
        if (before)
          before->next = next;
        else
          record->firstObject = next;
        if (record->lastObject == node) record->lastObject = before;
        delete node;
      } else {
        before = node;
      }
      node = next;
    }
  }
  if (object->GetPrev())
    object->GetPrev()->SetNext(object->GetNext());
  else if (channel->objects == object)
    channel->objects = object->GetNext();
  if (object->GetNext()) object->GetNext()->SetPrev(object->GetPrev());
  object->SetNext(nullptr);
  object->SetPrev(nullptr);
}

void cNetwork::CreateHeader(sNetChannel* channel, int type, cNetBuffer* buffer) {
  u32 n = (channel->incomingSequence - channel->maskBase + 7) / 8;
  if (n > 4) n = 4;
  buffer->WriteBit(false);
  buffer->WriteBit(true);
  buffer->WriteUnsignedINT(channel->outgoingSequence & 511, 9);
  buffer->WriteUnsignedINT(channel->incomingSequence & 511, 9);
  buffer->WriteUnsignedINT(u32(type), 2);
  buffer->WriteUnsignedINT(n, 3);
  buffer->WriteUnsignedINT(channel->token, 32);
  buffer->WriteUnsignedINT(channel->receivedMask, int(n * 8));
}

namespace {
bool AnyObjectToSend(const sNetChannel* channel) {
  for (cNetInteligentObject* o = channel->objects; o; o = o->GetNext())
    if (o->CalculatePriority() >= 0) return true;
  return false;
}

// Stable exchange sort of the channel's object list, highest priority first.
void SortObjects(sNetChannel* channel) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    cNetInteligentObject* a = channel->objects;
    while (a && a->GetNext()) {
      cNetInteligentObject* b = a->GetNext();
      if (a->CalculatePriority() < b->CalculatePriority()) {
        cNetInteligentObject* before = a->GetPrev();
        cNetInteligentObject* after = b->GetNext();
        if (before)
          before->SetNext(b);
        else
          channel->objects = b;
        b->SetPrev(before);
        b->SetNext(a);
        a->SetPrev(b);
        a->SetNext(after);
        if (after) after->SetPrev(a);
        swapped = true;
      } else {
        a = b;
      }
    }
  }
}
}  // namespace

int cNetwork::SendData(sNetChannel* channel) {
  if (channel->incomingSequence == channel->maskBase && !channel->firstPendingReliable &&
      !channel->firstPendingDatagram && !AnyObjectToSend(channel))
    return 0;
  // Hold the packet back rather than let an acknowledgement fall outside the 32-bit mask.
  if (channel->outgoingSequence - channel->acknowledgedSequence >= NET_MAX_IN_FLIGHT) return 0;

  const u32 now = timeGetTime();
  const u32 max = channel->maxPacketBits;
  shared.Clean();
  ++channel->outgoingSequence;
  channel->ackTable[channel->outgoingSequence & 31] = channel->incomingSequence;
  CreateHeader(channel, NET_PACKET_DATA, &shared);

  sNetNotify* record = new sNetNotify;
  std::memset(record, 0, sizeof(*record));
  record->sequence = channel->outgoingSequence;
  record->sendTime = now;
  channel->lastSendTime = now;
  if (channel->lastInFlight)
    channel->lastInFlight->next = record;
  else
    channel->firstInFlight = record;
  channel->lastInFlight = record;

  bool windowFull = false;
  while (cNetBuffer* r = channel->firstPendingReliable) {
    // The largest element (a whole game run) goes alone behind the header when it fits at all: the margin, older
    // than the session token in the header, would hold it back for ever.
    const u32 need = u32(r->GetSizeBits() + shared.GetSizeBits());
    const bool alone = !record->firstReliable && need + RELIABLE_FRAMING_BITS + END_ELEMENT_BITS <= max;
    if (need >= max - RELIABLE_MARGIN && !alone) break;
    if (r->GetSeq() - channel->acknowledgedReliable > NET_RELIABLE_WINDOW) {
      windowFull = true;
      break;
    }
    channel->firstPendingReliable = r->GetNext();
    if (!channel->firstPendingReliable) channel->lastPendingReliable = nullptr;
    r->SetNext(nullptr);
    if (record->lastReliable)
      record->lastReliable->SetNext(r);
    else
      record->firstReliable = r;
    record->lastReliable = r;
    shared.WriteBit(true);
    shared.WriteUnsignedINT(r->GetSeq() & 255, 8);
    shared.WriteUnsignedINT(u32(r->GetSizeBits()), 16);
    shared.WriteNetBuffer(r);
  }

  SortObjects(channel);
  cNetBuffer scratch;
  for (cNetInteligentObject* o = channel->objects; o; o = o->GetNext()) {
    scratch.Clean();
    if (!o->Pack(&scratch) || scratch.Owerflowed()) continue;
    if (u32(shared.GetSizeBits() + scratch.GetSizeBits()) >= max - OBJECT_MARGIN) continue;
    shared.WriteBit(false);
    shared.WriteUnsignedINT(u32(scratch.GetSizeBits() + 4), 16);
    shared.WriteUnsignedINT(NETCMD_DATA, 4);
    shared.WriteNetBuffer(&scratch);
    o->AddToNotifyList(record);
    sIOListNode* node = new sIOListNode;
    node->object = o;
    node->next = nullptr;
    if (record->lastObject)
      record->lastObject->next = node;
    else
      record->firstObject = node;
    record->lastObject = node;
  }

  while (cNetBuffer* d = channel->firstPendingDatagram) {
    channel->firstPendingDatagram = d->GetNext();
    if (d->Owerflowed()) {
      logWrite("*** !!! Datagram OWERFLOWED !!!");
    } else if (!windowFull && u32(shared.GetSizeBits() + d->GetSizeBits()) < max - DATAGRAM_MARGIN) {
      shared.WriteBit(false);
      shared.WriteUnsignedINT(u32(d->GetSizeBits()), 16);
      shared.WriteNetBuffer(d);
    }
    delete d;
  }
  channel->lastPendingDatagram = nullptr;

  shared.WriteBit(false);
  shared.WriteUnsignedINT(4, 16);
  shared.WriteUnsignedINT(NETCMD_END, 4);
  const int length = shared.GetSize();
  if (shared.Owerflowed()) {
    logWrite("*** !!! SendBuffer OWERFLOWED !!!");
    shared.Clean();
    return length;
  }
  Send(channel, channel->address);
  return length;
}

bool cNetwork::SendHeaderOnly(sNetChannel* channel, int type) {
  shared.Clean();
  CreateHeader(channel, type, &shared);
  channel->lastSendTime = timeGetTime();
  Send(channel, channel->address);
  return true;
}

void cNetwork::SendAck(sNetChannel* channel) { SendHeaderOnly(channel, NET_PACKET_ACK); }
void cNetwork::SendPing(sNetChannel* channel) { SendHeaderOnly(channel, NET_PACKET_PING); }

// A data packet is taken only when its elements are framed inside it and it closes with the end element, so a
// cut or forged packet changes nothing instead of being acknowledged and then read in part.
bool cNetwork::ElementsWellFormed(const cNetBuffer* packet) const {
  cNetBuffer scan(*packet);
  while (scan.GetReadableBits() > 0) {
    const bool reliable = scan.ReadBit();
    if (reliable) scan.ReadUnsignedINT(8);
    const u32 length = scan.ReadUnsignedINT(16);
    if (scan.Owerflowed() || int(length) > scan.GetReadableBits()) return false;
    if (!reliable && length == 4 && scan.ReadUnsignedINT(4) == NETCMD_END) return true;
    if (!reliable && length == 4) continue;
    scan.SkipBits(int(length));
  }
  return false;
}

bool cNetwork::ProcessMessage(sNetChannel* channel, cNetBuffer* packet) {
  const u32 seq9 = packet->ReadUnsignedINT(9);
  const u32 ack9 = packet->ReadUnsignedINT(9);
  const u32 type = packet->ReadUnsignedINT(2);
  const u32 n = packet->ReadUnsignedINT(3);
  const u32 token = packet->ReadUnsignedINT(32);
  if (packet->Owerflowed()) {
    LogBadPacket(channel, packet, n, type);
    return false;
  }
  // Checked before anything else is believed: a blind sender has one chance in 2^32 to get past here.
  if (token != channel->token) {
    Refuse(NET_REFUSED_TOKEN, channel->address);
    return false;
  }
  if (n > 4 || type == 3) {
    LogBadPacket(channel, packet, n, type);
    return false;
  }

  u32 s = (channel->incomingSequence & ~511u) + seq9;
  if (Before(s, channel->incomingSequence)) s += 512;
  if (s - channel->incomingSequence > 31) {
    if (DropLogDue(channel)) logWrite("----\tDropped packet: Sequence number incorrect. 0x%x", ChannelId(channel));
    return false;
  }

  const u32 mask = packet->ReadUnsignedINT(int(n * 8));
  // A mask cut short would read as all ones and count every packet in flight as delivered.
  if (packet->Owerflowed() || (type == NET_PACKET_DATA && !ElementsWellFormed(packet))) {
    LogBadPacket(channel, packet, n, type);
    return false;
  }

  u32 a = (channel->acknowledgedSequence & ~511u) + ack9;
  if (Before(a, channel->acknowledgedSequence)) a += 512;
  if (Before(channel->outgoingSequence, a)) {
    if (DropLogDue(channel)) logWrite("----\tDropped packet: Incorrect Ack. 0x%x", ChannelId(channel));
    return false;
  }

  const u32 advance = s - channel->incomingSequence;
  channel->receivedMask = advance < 32 ? channel->receivedMask << advance : 0;
  // Only a data packet that will be read counts as received: one whose sequence an acknowledgement or ping
  // already announced is never read, so it must be reported missing and its reliables sent again.
  if (type == NET_PACKET_DATA && advance != 0) channel->receivedMask |= 1;

  for (u32 i = channel->acknowledgedSequence + 1; Before(i - 1, a); ++i) {
    const u32 back = a - i;
    const bool delivered = back < 32 && ((mask >> back) & 1);
    Notify(channel, delivered);
    if (delivered) channel->maskBase = channel->ackTable[i & 31];
  }

  if (s - channel->maskBase > 32 && !Before(s, channel->maskBase)) channel->maskBase = s - 32;
  channel->acknowledgedSequence = a;
  channel->lastReceiveTime = timeGetTime();
  channel->unansweredPings = 0;

  const bool fresh = s != channel->incomingSequence;
  if (fresh) channel->incomingSequence = s;
  if (type == NET_PACKET_PING) {
    SendAck(channel);
    return false;
  }
  return fresh && type == NET_PACKET_DATA;
}

cNetBuffer* cNetwork::AttachReadedReliable(sNetChannel* channel, u32 number) {
  cNetBuffer* b = NewElementBuffer();
  b->SetMaxSize(cNetBuffer::AREA_BYTES);
  b->SetSeq(number);
  InsertByNumber(&channel->receivedReliables, nullptr, b);
  return b;
}

bool cNetwork::GetNextReadablePacket(sNetChannel* channel, cNetBuffer** element) {
  cNetBuffer* first = channel->receivedReliables;
  if (!first || first->GetSeq() != channel->nextReliableToDeliver) {
    *element = nullptr;
    return false;
  }
  ++channel->nextReliableToDeliver;
  channel->receivedReliables = first->GetNext();
  channel->delivery->Clean();
  channel->delivery->WriteNetBuffer(first);
  delete first;
  *element = channel->delivery;
  return true;
}

bool cNetwork::GetNextPacket(sNetChannel* channel, cNetBuffer* packet, cNetBuffer** element) {
  // Reliables held behind a gap are handed out as soon as the gap closes, before the next element is read,
  // so none waits for later traffic.
  if (GetNextReadablePacket(channel, element)) return true;
  if (packet->GetReadPosBits() >= packet->GetSizeBits()) return false;

  if (!packet->ReadBit()) {
    const u32 length = packet->ReadUnsignedINT(16);
    CopyPayload(packet, channel->delivery, length);
    *element = channel->delivery;
    return true;
  }

  const u32 low = packet->ReadUnsignedINT(8);
  const u32 length = packet->ReadUnsignedINT(16);
  if (int(length) > packet->GetReadableBits()) {
    // A cut reliable is never held: it would stand for the real one when that is sent again.
    CopyPayload(packet, channel->delivery, length);
    *element = channel->delivery;
    return true;
  }
  const u32 next = channel->nextReliableToDeliver;
  u32 r = (next & ~255u) + low;
  if (Before(r, next)) r += 256;
  if (r - next > NET_RELIABLE_WINDOW) {
    // Outside the sender's window: a copy of a reliable already handed out, never one 256 numbers ahead.
    SkipPayload(packet, length);
  } else {
    cNetBuffer* held = channel->receivedReliables;
    while (held && held->GetSeq() != r) held = held->GetNext();
    if (!held) {
      CopyPayload(packet, AttachReadedReliable(channel, r), length);
    } else {
      SkipPayload(packet, length);
      // A peer decides how often it resends: the line is limited like every other line a peer can cause.
      if (channel == debugChannel) LogFrom(channel->address, "PROBLEM incomming event: %u (%u)", r, next);
    }
  }
  GetNextReadablePacket(channel, element);
  return true;
}

void cNetwork::DrainAcknowledged(sNetChannel* channel) {
  while (cNetBuffer* b = channel->acknowledgedOutOfOrder) {
    if (b->GetSeq() != channel->acknowledgedReliable + 1) break;
    ++channel->acknowledgedReliable;
    channel->acknowledgedOutOfOrder = b->GetNext();
    delete b;
  }
}

void cNetwork::Notify(sNetChannel* channel, bool delivered) {
  sNetNotify* record = channel->firstInFlight;
  if (!record) return;
  cNetBuffer* r = record->firstReliable;
  if (delivered) {
    channel->roundTrip = (float(timeGetTime() - record->sendTime) + channel->roundTrip) / 2.0f;
    while (r) {
      cNetBuffer* next = r->GetNext();
      DrainAcknowledged(channel);
      if (r->GetSeq() == channel->acknowledgedReliable + 1) {
        ++channel->acknowledgedReliable;
        delete r;
      } else {
        InsertByNumber(&channel->acknowledgedOutOfOrder, nullptr, r);
      }
      r = next;
    }
    // Entries that became contiguous with the last reliable are counted at once, or the window could stay full.
    DrainAcknowledged(channel);
  } else {
    while (r) {
      cNetBuffer* next = r->GetNext();
      InsertByNumber(&channel->firstPendingReliable, &channel->lastPendingReliable, r);
      r = next;
    }
  }
  for (sIOListNode* node = record->firstObject; node;) {
    sIOListNode* next = node->next;
    node->object->Notify(record, delivered);
    delete node;
    node = next;
  }
  channel->firstInFlight = record->next;
  if (!channel->firstInFlight) channel->lastInFlight = nullptr;
  delete record;
}

void cNetwork::SendOOBData(sNetChannel* channel, const sNetAddress& address, const void* data, int length) {
  shared.Clean();
  shared.WriteBit(false);
  shared.WriteBit(false);
  if (length > 0) shared.WriteBits(data, length * 8);
  if (shared.Owerflowed()) {
    logWrite("*** !!! SendBuffer OWERFLOWED !!!");
    shared.Clean();
    return;
  }
  Send(channel, address);
}

void cNetwork::SendOOBPrintf(sNetChannel* channel, const sNetAddress& address, const char* format, ...) {
  char text[500];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  SendOOBData(channel, address, text, int(std::strlen(text)) + 1);
}
