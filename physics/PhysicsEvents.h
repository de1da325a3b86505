// Where physics posts its events. Until the task engine takes them, posts go to a sink that tests can set; with
// no sink they are dropped.
#pragma once
#include "kernel/Events.h"
#include "kernel/Types.h"

using PhysicsEventSink = void (*)(u32 id, void* data);

void SetPhysicsEventSink(PhysicsEventSink sink);
void PostPhysicsEvent(u32 id, void* data);
