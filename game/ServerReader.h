// The server's reader of the game channel: a run a client sent, handed over by the hub with its sender.
#pragma once

class cNetBuffer;

// Reads the run from the read position (just after the channel bits); `sender` is a player slot 0..31 or
// NET_TARGET_DEDICATED_OWN, already accepted by the hub.
void Serverprocess(cNetBuffer& buffer, int sender);
