#include "game/ClientHandlers.h"

void AddClientVehicleHandlers(sGameMessageHandlers&) {}
