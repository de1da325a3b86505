#include "game/ClientHandlers.h"

void AddClientMatchHandlers(sGameMessageHandlers&) {}
