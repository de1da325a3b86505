// The game rules' requests to the scene to make or remove world objects. The game keeps one of each kind and passes
// it by address as the event's data; the delete events carry it to every task that keeps something of the object.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"

constexpr int WORLD_REQUEST_PATH_SIZE = 256;

struct sWorldRequest {
  s32 id;
  char path[WORLD_REQUEST_PATH_SIZE];  // the folder of the object's model and configuration files
  void* record;                        // sSoldierRecord, sVehicleRecord or sHkRecord, by the request's kind
  // Where a soldier's body is built: where it will be placed, so that nothing meets it anywhere else meanwhile.
  cVector start{0, 0, 0};
};

struct sMissionObjectRecord;

struct sMissionObjectRequest {
  s32 id;  // 0: nothing pending
  sMissionObjectRecord* record;
};
