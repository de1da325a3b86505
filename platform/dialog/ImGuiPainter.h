// Draws dialogs of the model with Dear ImGui, for the standalone and overlay backends, and turns what the user does
// into the model's user actions (posted, delivered later by the message loop). Texts are Latin-1 in the model and
// UTF-8 only here; a typed character outside Latin-1 is dropped.
#pragma once
#include <map>
#include <utility>

#include "platform/dialog/DialogModel.h"

struct ImGuiContext;
struct SDL_Window;

namespace platform::dialog {

class cImGuiPainter {
 public:
  ~cImGuiPainter();
  // A context with the SDL2 and OpenGL3 backends on the window's current GL context, and the sans font at the
  // template font's pixel size. False when a backend fails.
  bool Open(SDL_Window* window, void* glContext, float fontPixels);
  void Close();  // with the GL context current
  bool IsOpen() const { return context != nullptr; }
  ImGuiContext* Context() const { return context; }

  // `pointer`: the pointer's place as the window system's events gave it, where SDL's own state does not follow it
  // (events pushed by tests, relative mouse mode); null keeps the backend's reading.
  void BeginFrame(const POINT* pointer = nullptr);
  // `framed`: a movable window with a title bar at the dialog's place (overlay); otherwise the dialog fills the
  // viewport (standalone). The dialog's place follows a drag of its title bar.
  void Draw(sDialog& dialog, bool framed);
  void EndFrame();  // renders into the current framebuffer
  // The height of a dialog's title and menu bars above its client area, as drawn framed.
  int BarsHeight(const sDialog& dialog) const;
  void Forget(HWND dialog) { placed.erase(dialog); }

  // Whether a control is being used (a drag, a pressed button) or a list is open: the pointer belongs to the
  // dialogs wherever it is. And whether a text field holds the keyboard.
  bool WantsMouse() const;
  bool WantsKeyboard() const;

 private:
  unsigned Texture(HINSTANCE module, int id);
  ImGuiContext* context = nullptr;
  std::map<std::pair<HINSTANCE, int>, unsigned> textures;  // 0: the image could not be read
  std::map<HWND, RECT> placed;  // where each dialog was last drawn: a change since is a move by code
};

}  // namespace platform::dialog
