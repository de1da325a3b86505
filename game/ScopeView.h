// The local player's view: its zoom, the scope overlay of the held weapon and the vision mode. The overlay is put
// away while a reload runs and given back when it ends; the reload calls take the soldier id and act only for the
// local soldier. Every change is announced to the sound-effects task.
#pragma once

struct sSoldierRecord;

void BeginScopeView(int soldierId);
void EndScopeView(int soldierId);
void ResetScopeView(int soldierId);
// The overlay that a change writes: the shown one, or the one saved for the end of a running reload.
int& ScopeOverlay();
// Vision mode on or off for the local soldier; only classes 0-3 on foot have it.
void ToggleVisionMode();
// The held weapon's scope in or out; weapons without a scope change nothing.
void ToggleScope(sSoldierRecord* soldier);
// One zoom step of each direction from the two bindings' states (ZoomIn first).
void StepZoom(int zoomInState, int zoomOutState, int objectNumber);
// The look zoom factor of a mouse step: it follows ViewZoom with a 40 ms time constant at the 2 ms rhythm.
float UpdateLookZoom(sSoldierRecord* soldier);
