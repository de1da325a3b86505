// The client's reader of the server's game runs. Every machine with a client side reads the server's broadcasts
// here: an ordinary client, the listen server's own client and the dedicated server's own client. The server is a
// remote peer like any other, so every decoded message is checked before its handler changes anything; a refused
// message is dropped whole, counted and logged (ClientDrop).
#pragma once
#include "game/GameMessages.h"

class cNetBuffer;

// Reads and handles one run from the server, the read position just after the channel bits.
void ReadServerMessages(cNetBuffer& buffer, int sender);

// The client side's state that the reader keeps, back to its start values (a new game, a test).
void ResetClientReader();
