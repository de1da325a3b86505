/*
 * Hands each physics event to the single sink or to the task engine, and walks the engine's
 * mailboxes for event data still waiting.
 */
#include "physics/PhysicsEvents.h"

#include "kernel/GameEngine.h"

namespace {
PhysicsEventSink eventSink = nullptr;
}

void SetPhysicsEventSink(PhysicsEventSink sink) { eventSink = sink; }

void PostPhysicsEvent(u32 id, void* data) {
  if (eventSink) {
    eventSink(id, data);
    return;
  }
  cGameEngine::AddEvent(id, data);
}

void ForEachQueuedEventData(const std::function<void(const void*)>& visit) {
  for (u16 t = 0; t < cGameEngine::MailboxNum; ++t) {
    const cMailbox& box = cGameEngine::Mailbox[t];
    if (!box.isUsed() || !box.Ring || !box.Capacity) continue;
    // The ring wraps: Read 6, Occupied 3 and Capacity 8 visit slots 6, 7 and 0.
    for (u16 n = 0, pos = box.Read; n < box.Occupied; ++n, pos = u16((pos + 1) % box.Capacity)) {
      if (box.Ring[pos].id != EV_NONE && box.Ring[pos].data) visit(box.Ring[pos].data);
    }
  }
}
