// A layer drawn over the game picture (the dialog overlay) registers here: the GL device calls the hook after its
// present pass, with the window's framebuffer bound and the device's context current, just before the swap. The
// hook leaves the GL state as it found it.
#pragma once

struct SDL_Window;

namespace platform::d3d8 {
using PresentHook = void (*)(SDL_Window* window, int drawableWidth, int drawableHeight, void* user);
// One hook at a time; null removes it.
void SetPresentHook(PresentHook hook, void* user);
}  // namespace platform::d3d8
