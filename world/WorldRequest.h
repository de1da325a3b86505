// The game rules' request to the scene to make or remove a soldier, a vehicle or an HK machine; the delete events
// carry it to every task that keeps something of the object.
#pragma once
#include "kernel/Types.h"

constexpr int WORLD_REQUEST_PATH_SIZE = 256;

struct sWorldRequest {
  s32 id;
  char path[WORLD_REQUEST_PATH_SIZE];  // the folder of the object's model and configuration files
  void* record;                        // sSoldierRecord, sVehicleRecord or sHkRecord, by the request's kind
};
