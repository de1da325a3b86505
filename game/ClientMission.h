// Inside the client's reader: the handlers of the server's mission description and of its objective and mission
// object events.
#pragma once
#include "game/GameMessages.h"
#include "kernel/Types.h"

void AddClientMissionHandlers(sGameMessageHandlers& table);

// Lines that the server's messages cause: true at most once a second for the same `last` (the time of its last
// line), so that a stream of bad messages cannot flood the log.
bool ClientLineDue(u32& last);
