// The menu-only frame: the front-end menu drawn alone while no world is shown, with the screenshot the engine
// takes at a given frame ("Debug.ScreenShotAtFrame", counted in menu frames).
#pragma once

class cMenuSceneDriver;

void DrawMenuOnlyFrame(cMenuSceneDriver& driver);
