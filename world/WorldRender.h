// The renderer the world's drawers use: the published one, or one a test put in its place.
#pragma once

class cRender;

cRender* WorldRender();
void SetWorldRenderForTests(cRender* render);
