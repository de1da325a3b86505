/*
 * Remembers which dirty bits left in which packet until that packet's fate is known.
 * AddToNotifyList moves the dirty mask into a node at the tail, so the list stays in sending
 * order, and Notify looks the node up by its packet and removes it.
 */
#include "network/NetInteligentObject.h"

#include <cstring>

namespace {
cMaskList_MemoryPool& Pool() { return cMaskList_MemoryPool::Instance(); }
}  // namespace

void* sMaskListNode::operator new(size_t size) {
  void* p = Pool().newObject(size);
  // AddToNotifyList sets only bits and packet; the null next that ends the list comes from this
  // clearing.
  std::memset(p, 0, size);
  return p;
}
void sMaskListNode::operator delete(void* pointer, size_t size) { Pool().deleteObject(pointer, size); }

cNetInteligentObject::cNetInteligentObject()
    : guid(0), dirty(0), first(nullptr), last(nullptr), next(nullptr), prev(nullptr) {}

cNetInteligentObject::~cNetInteligentObject() {
  while (first) {
    sMaskListNode* n = first->next;
    delete first;
    first = n;
  }
}

void cNetInteligentObject::AddToNotifyList(sNetNotify* packet) {
  sMaskListNode* node = new sMaskListNode;
  node->bits = dirty;
  node->packet = packet;
  if (last)
    last->next = node;
  else
    first = node;
  last = node;
  dirty = 0;
}

void cNetInteligentObject::Notify(sNetNotify* packet, bool delivered) {
  sMaskListNode* before = nullptr;
  sMaskListNode* node = first;
  while (node && node->packet != packet) {
    before = node;
    node = node->next;
  }
  if (!node) return;
  if (!delivered) {
    u32 bits = node->bits;
    // Bits a later node also carries stay down, since newer state is already on its way: with
    // 0b0111 lost and 0b0010 in a later node, 0b0101 becomes dirty again.
    for (const sMaskListNode* later = node->next; later; later = later->next) bits &= ~later->bits;
    dirty |= bits;
  }
  if (before)
    before->next = node->next;
  else
    first = node->next;
  if (last == node) last = before;
  delete node;
}

int cNetInteligentObject::PendingNodes() const {
  int n = 0;
  for (const sMaskListNode* node = first; node; node = node->next) ++n;
  return n;
}
