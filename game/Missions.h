// Missions: the mission objects of a scene and of the server's messages.
#pragma once
#include "kernel/Matrix.h"

// Registers a mission object; answers its id, or -1 when refused.
int AddMissionObject(int id, const char* name, const char* fileName, const cMatrix& matrix, int active, float health);
