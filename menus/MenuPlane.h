// What the front end and the HUD share about their menu pages and the menu plane they draw on.
#pragma once

class cMenuPage;
class cViewport;

// A page made and named, with its activity and visibility set.
cMenuPage* NewMenuPage(const char* name, bool active, bool shown);
// Releases and frees a page and clears the pointer; null is ignored.
void FreeMenuPage(cMenuPage*& page);
// The menu plane's camera: 60 degrees high, aspect 1.33 (the fields widened on a picture of another shape), near
// 0.1, far 100, the screen size from "Gfx.Width" and "Gfx.Height", eye at (0, 0, -18.8) looking at the origin with
// up (0, 1, 0). See GetMenuPlaneWidening.
void SetUpMenuViewport(cViewport& viewport);
