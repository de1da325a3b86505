/*
 * Routes event posting, the own-address lookup and the socket link through three replaceable
 * globals that start out with the engine defaults and no link.
 */
#include "network/NetHooks.h"

#include "kernel/GameEngine.h"
#include "kernel/Variables.h"

namespace {
void PostToEngine(u32 id, void* data) { cGameEngine::AddEvent(id, data); }

// The own address is a setting; empty means the machine's first non-loopback address.
const char* OwnAddressVariable() {
  const char* text = cVariables::GetString("Network.OwnAddress");
  return (text && text[0]) ? text : nullptr;
}

NetPostEventHook PostHook = PostToEngine;
cNetLink* Link = nullptr;
NetOwnAddressHook OwnAddressHook = OwnAddressVariable;
}  // namespace

void NetPostEvent(u32 id, void* data) { PostHook(id, data); }

// The replaced hook is returned so the caller can put it back afterwards. Null selects
// PostToEngine, which keeps PostHook callable without a check in NetPostEvent.
NetPostEventHook SetNetPostEventHook(NetPostEventHook hook) {
  const NetPostEventHook previous = PostHook;
  PostHook = hook ? hook : PostToEngine;
  return previous;
}

const char* NetOwnAddressSetting() { return OwnAddressHook(); }

NetOwnAddressHook SetNetOwnAddressHook(NetOwnAddressHook hook) {
  const NetOwnAddressHook previous = OwnAddressHook;
  OwnAddressHook = hook ? hook : OwnAddressVariable;
  return previous;
}

cNetLink* NetLink() { return Link; }
void SetNetLink(cNetLink* link) { Link = link; }
