// The managers' operations, shared by the car and HK managers (the soldier manager adds its own rules).
#pragma once
#include "network/NetRecord.h"
#include "network/NetServer.h"

// The manager's id must be set first, because it names the server slot that takes the records.
template <class tRecord, int tSlots>
void cNetRecordManager<tRecord, tSlots>::Init() {
  cNetServer* server = ActiveNetServer();
  for (tRecord& s : slots) {
    s.SetEnable(false);
    if (server) server->AddInteligentObject(id, &s);
  }
}

// Leaves the dirty masks alone, unlike Clear, which also empties them.
template <class tRecord, int tSlots>
void cNetRecordManager<tRecord, tSlots>::Reset() {
  for (tRecord& s : slots) {
    s.SetID(-1);
    s.SetEnable(false);
  }
}

template <class tRecord, int tSlots>
void cNetRecordManager<tRecord, tSlots>::Done() {
  cNetServer* server = ActiveNetServer();
  for (tRecord& s : slots)
    if (server) server->RemoveInteligentObject(id, &s);
}

template <class tRecord, int tSlots>
void cNetRecordManager<tRecord, tSlots>::Clear(int objectId) {
  tRecord* s = Find(objectId);
  if (!s) return;
  s->SetID(-1);
  s->SetEnable(false);
  s->ClearMask(0xFFFFFFFFu);
}

// An object keeps the slot it already has. A new one takes the first slot with id -1, and when
// none is left the record is dropped.
template <class tRecord, int tSlots>
void cNetRecordManager<tRecord, tSlots>::Recive(const tRecord* record) {
  if (!record) return;
  tRecord* s = Find(record->GetID());
  if (!s) {
    s = Find(-1);
    if (!s) return;
    s->SetID(record->GetID());
  }
  s->Clone(record);
}
