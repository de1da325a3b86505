// How far a bot hears a shot: HEARING_RANGE in the open, less through what the level's sound lets pass.
#pragma once
#include "ai/BotWorld.h"

constexpr float HEARING_RANGE = 40.0f;   // metres: launches closer than this are heard in the open
constexpr float WALLED_HEARING = 0.25f;  // the share of the range left behind a wall the sound cannot measure

// The share (0..1) of HEARING_RANGE at which a sound at `source` reaches an ear at `ear`: the game's occlusion
// answer (1 open .. 0 blocked) when it gives one above 0. Its 0 means "blocked" and "no sound to ask" alike, so
// then the level tells them apart: an open line is heard in full, a walled one at WALLED_HEARING.
float HearingShare(const sBotWorld& w, const cVector& ear, const cVector& source);
// Whether a sound at `source` reaches the ear: within HEARING_RANGE, scaled by HearingShare (asked only then).
bool Hears(const sBotWorld& w, const cVector& ear, const cVector& source);
