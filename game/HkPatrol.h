// The server steers its HK machines: an HK that reached its target answers a pending call, otherwise flies on to
// the next base of the list.
#pragma once

// One pass over the HK records; run by the frame update on the server.
void UpdateHkPatrol();
