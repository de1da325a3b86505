#include "game/ClientHandlers.h"

void AddClientRecordHandlers(sGameMessageHandlers&) {}
