#include "network/NetHooks.h"

namespace {
NetPostEventHook PostHook = nullptr;
NetOwnAddressHook OwnAddressHook = nullptr;
}  // namespace

// Wired to cGameEngine::AddEvent by the network task.
void NetPostEvent(u32 id, void* data) {
  if (PostHook) PostHook(id, data);
}

NetPostEventHook SetNetPostEventHook(NetPostEventHook hook) {
  const NetPostEventHook previous = PostHook;
  PostHook = hook;
  return previous;
}

// Wired to the "Network.OwnAddress" variable by the network task.
const char* NetOwnAddressSetting() { return OwnAddressHook ? OwnAddressHook() : nullptr; }

NetOwnAddressHook SetNetOwnAddressHook(NetOwnAddressHook hook) {
  const NetOwnAddressHook previous = OwnAddressHook;
  OwnAddressHook = hook;
  return previous;
}
