// Where physics posts its events: the task engine's AddEvent, unless a sink is set (tests record the posts).
#pragma once
#include <functional>

#include "kernel/Events.h"
#include "kernel/Types.h"

using PhysicsEventSink = void (*)(u32 id, void* data);

// A null sink restores posting through the task engine.
void SetPhysicsEventSink(PhysicsEventSink sink);
void PostPhysicsEvent(u32 id, void* data);

// Visits the data of every event still waiting in a task's queue (deleted entries excluded).
void ForEachQueuedEventData(const std::function<void(const void*)>& visit);
