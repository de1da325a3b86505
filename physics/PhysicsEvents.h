// Where physics posts its events: the task engine's AddEvent, unless a sink is set (tests record the posts).
#pragma once
#include "kernel/Events.h"
#include "kernel/Types.h"

using PhysicsEventSink = void (*)(u32 id, void* data);

// A null sink restores posting through the task engine.
void SetPhysicsEventSink(PhysicsEventSink sink);
void PostPhysicsEvent(u32 id, void* data);
