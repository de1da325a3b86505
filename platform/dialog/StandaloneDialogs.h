// The standalone backend, for the launcher and the options library: each top-level dialog in a window of its own,
// sized from its template, with the controls at their template places. A modal run draws every dialog window and
// waits for the window system; a nested modal dialog gets its own window while its owner stays drawn, disabled.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dialog/DialogBackend.h"

struct SDL_Window;

namespace platform::dialog {

class cStandaloneDialogs final : public cDialogBackend {
 public:
  cStandaloneDialogs();  // installs itself as the backend
  ~cStandaloneDialogs() override;

  void Created(sDialog& dialog) override;
  void Destroyed(sDialog& dialog) override;
  void ModalFrame(sDialog& dialog) override;
  // Draws every shown dialog window once (a program's own loop may call it for modeless dialogs).
  void DrawAll();

  // Called at each round of a modal run, before drawing (tests act there as a user would).
  std::function<void(sDialog&)> onFrame;
  // Keeps each window's picture as drawn (read back before the swap), for tests and screenshots.
  bool keepPictures = false;
  // The dialog's window and its picture as last drawn (rows top first, 0xAARRGGBB), for tests.
  SDL_Window* WindowOf(HWND dialog) const;
  bool LastPicture(HWND dialog, std::vector<uint32_t>* pixels, int* width, int* height) const;

 private:
  struct sView;
  static bool Watch(const union SDL_Event& event, void* user);
  sView* ViewOf(HWND dialog) const;
  void Draw(sView& view);
  cDialogBackend* previous;
  std::vector<std::unique_ptr<sView>> views;
};

}  // namespace platform::dialog
