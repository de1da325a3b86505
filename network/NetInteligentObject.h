// Base of every record replicated by priority: dirty bits per state group, and one mask node per sent packet
// that carried the object, so a lost packet raises again the groups no later packet carries.
#pragma once
#include "kernel/MemoryPool.h"
#include "kernel/Types.h"

class cNetBuffer;
struct sNetNotify;

struct sMaskListNode {
  u32 bits;
  sMaskListNode* next;
  sNetNotify* packet;  // only a key

  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);
};
DECLARE_MEMORY_POOL(cMaskList_MemoryPool, sMaskListNode)

class cNetInteligentObject {
 public:
  cNetInteligentObject();
  virtual ~cNetInteligentObject();
  cNetInteligentObject(const cNetInteligentObject&) = delete;
  cNetInteligentObject& operator=(const cNetInteligentObject&) = delete;

  virtual int CalculatePriority() { return dirty ? 1 : -1; }
  virtual u32 Pack(cNetBuffer*) { return 0; }
  virtual u32 Unpack(cNetBuffer*) { return 0; }

  u32 GetGUID() const { return guid; }
  void SetGUID(u32 g) { guid = g; }
  cNetInteligentObject* GetNext() const { return next; }
  void SetNext(cNetInteligentObject* n) { next = n; }
  cNetInteligentObject* GetPrev() const { return prev; }
  void SetPrev(cNetInteligentObject* p) { prev = p; }

  void AddMask(u32 bits) { dirty |= bits; }
  void ClearMask(u32 bits) { dirty &= ~bits; }
  u32 GetMask() const { return dirty; }
  void AddToNotifyList(sNetNotify* packet);
  void Notify(sNetNotify* packet, bool delivered);
  // For tests and statistics.
  int PendingNodes() const;

 private:
  u32 guid;
  u32 dirty;
  sMaskListNode* first;
  sMaskListNode* last;
  cNetInteligentObject* next;
  cNetInteligentObject* prev;
};
