// The local player's controls: the key bindings and the vehicle view switch.
#pragma once

// Binds the local control keys again; run each time the local player's soldier is built.
void InitLocalControls();
// The vehicle view of the local controls: on (non-zero) or off.
void SetVehicleCamera(int on);
