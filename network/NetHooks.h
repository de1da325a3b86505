// The few places where the network layer reaches the task engine and the configuration variables. Each is one
// function behind a replaceable hook: by default they post through cGameEngine::AddEvent and read the variable
// "Network.OwnAddress"; tests install recorders (a null hook restores the default).
#pragma once
#include "kernel/Types.h"

// Posts an engine event (id from kernel/Events.h) with its data word.
typedef void (*NetPostEventHook)(u32 id, void* data);
void NetPostEvent(u32 id, void* data);
NetPostEventHook SetNetPostEventHook(NetPostEventHook hook);

// The own-address setting: dotted IPv4 text, or null / empty for the machine's first non-loopback address.
typedef const char* (*NetOwnAddressHook)();
const char* NetOwnAddressSetting();
NetOwnAddressHook SetNetOwnAddressHook(NetOwnAddressHook hook);
