// What a game restart runs between the tear-down of the tasks and the new start. The renderer registers the
// dropping of its textures here, since the kernel does not call the renderer.
#pragma once

void SetRestartHook(void (*hook)());  // null: none
void (*GetRestartHook())();
