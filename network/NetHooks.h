// The few places where the network layer reaches the task engine and the configuration variables. Each is one
// function behind a replaceable hook: the engine side installs its own when it starts, tests install recorders.
#pragma once
#include "kernel/Types.h"

// Posts an engine event (id from kernel/Events.h) with its data word. Without a hook the event is dropped.
typedef void (*NetPostEventHook)(u32 id, void* data);
void NetPostEvent(u32 id, void* data);
NetPostEventHook SetNetPostEventHook(NetPostEventHook hook);

// The own-address setting: dotted IPv4 text, or null / empty for the machine's first non-loopback address.
typedef const char* (*NetOwnAddressHook)();
const char* NetOwnAddressSetting();
NetOwnAddressHook SetNetOwnAddressHook(NetOwnAddressHook hook);
