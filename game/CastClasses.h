// The cast classes and the vehicles each may enter. The bot plug-in uses them too, so this header pulls in nothing.
#pragma once

// The flying machines' classes: the FK machine takes no part in the bases.
constexpr int CAST_CLASS_FK = 8;
constexpr int CAST_CLASS_GORRAN = 9;

// The class of a cast by its name (0 for a name outside the classes' table).
int CastClassOf(const char* castName);
// The cast class rule of vehicles: which classes may enter a vehicle of this name.
bool CastMayEnterVehicle(int castClass, const char* vehicleName);
