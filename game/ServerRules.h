// The server's effects of hits that the physics world reports.
#pragma once

class cCollision;

void OnSupplyAmmoHit(cCollision* hit);
void OnSupplyHealthHit(cCollision* hit);
void OnEmpBlast(cCollision* hit);
