// The local soldier's scope overlay while a reload runs: the overlay is put away when the reload animation starts
// and given back when it ends. Each call takes the soldier id and acts only for the local soldier.
#pragma once

void BeginScopeView(int soldierId);
void EndScopeView(int soldierId);
void ResetScopeView(int soldierId);
