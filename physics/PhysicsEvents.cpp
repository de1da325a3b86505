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
