// The in-game overlay backend: modeless dialogs drawn as movable windows over the game picture, just before the GL
// device swaps buffers, with the GL state saved and restored. What the user does becomes dialog messages that the
// program's message loop delivers between engine ticks. While the pointer is over a dialog, or a dialog's edit box
// holds the keyboard, the game's input sees those buttons, the wheel and the keys as up, and the overlay draws its
// own pointer. A modal dialog runs a nested loop that pumps the window system and draws the last game picture with
// the dialogs over it until EndDialog.
#pragma once
#include "platform/dialog/DialogBackend.h"

struct SDL_Window;

namespace platform::dialog {

class cOverlayDialogs final : public cDialogBackend {
 public:
  cOverlayDialogs();  // installs itself as the backend, the device's present hook and the input capture
  ~cOverlayDialogs() override;

  void Destroyed(sDialog& dialog) override;
  void ModalFrame(sDialog& dialog) override;

  // Whether an event belongs to the overlay (a button or the wheel over a dialog, keys while an edit box has them).
  bool Takes(const union SDL_Event& event) const;

  // Called at each round of a modal run, before drawing (tests act there as a user would).
  void (*onModalFrame)(sDialog& dialog, void* user) = nullptr;
  void* onModalFrameUser = nullptr;
  // Called inside the present hook after the dialogs are drawn, with the window's framebuffer bound (tests).
  void (*afterDraw)(int width, int height, void* user) = nullptr;
  void* afterDrawUser = nullptr;

 private:
  struct sState;
  static void Present(SDL_Window* window, int width, int height, void* user);
  static bool Watch(const union SDL_Event& event, void* user);
  static bool Capture(const union SDL_Event& event, void* user);
  void Draw(SDL_Window* window, int width, int height, bool keepPicture);
  cDialogBackend* previous;
  sState* state;
};

}  // namespace platform::dialog
