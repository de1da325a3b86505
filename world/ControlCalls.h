// The soldier animation's calls into the soldier and car controls, kept apart from the game records (both name the
// seats, the records as bits and the car control as its seat list).
#pragma once

class cObjectControl;

// A soldier's reload through its own control, which passes a gunner's reload on to the vehicle.
void ReloadPrimaryOf(cObjectControl* control);
void ReloadSecondaryOf(cObjectControl* control);
// The steering value (-1..1) of a car's control, or `fallback` for any other control or none.
float SteeringOf(const cObjectControl* control, float fallback);
