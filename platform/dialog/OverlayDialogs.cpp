#include "platform/dialog/OverlayDialogs.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdio>

#include "platform/d3d8/PresentHook.h"
#include "platform/dialog/ImGuiPainter.h"
#include "platform/input/DirectInput.h"
#include "platform/win/SdlWindow.h"

namespace platform::dialog {

struct cOverlayDialogs::sState {
  cImGuiPainter painter;
  SDL_Window* window = nullptr;  // the game's window and GL context, as the device presents them
  SDL_GLContext gl = nullptr;
  GLuint picture = 0, pictureFbo = 0;  // the last game picture, for a modal run's nested loop
  int pictureWidth = 0, pictureHeight = 0;
  bool havePicture = false;
  bool havePointer = false;
  POINT pointer{};
};

namespace {

std::vector<sDialog*> Shown() {
  std::vector<sDialog*> list;
  for (sDialog* d : Dialogs())
    if (d->window->visible) list.push_back(d);
  return list;
}

// The GL state the overlay's drawing changes beyond what the ImGui renderer restores itself.
struct sSavedGl {
  GLint drawFbo = 0, readFbo = 0, unpackAlignment = 4, unpackRowLength = 0, activeTexture = GL_TEXTURE0;
  GLint texture0 = 0;
  GLboolean scissor = GL_FALSE;
  void Save() {
    scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);  // blits are clipped by it
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
  }
  void Restore() const {
    if (scissor) glEnable(GL_SCISSOR_TEST); else glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture0));
    glActiveTexture(GLenum(activeTexture));
  }
};

}  // namespace

cOverlayDialogs::cOverlayDialogs() : previous(SetBackend(this)), state(new sState) {
  d3d8::SetPresentHook(Present, this);
  AddSdlEventWatch(Watch, this);
  SetInputCapture(Capture, this);
}

cOverlayDialogs::~cOverlayDialogs() {
  SetInputCapture(nullptr, nullptr);
  SetPointerPageShown(POINTER_PAGE_DIALOG, false);
  RemoveSdlEventWatch(Watch, this);
  d3d8::SetPresentHook(nullptr, nullptr);
  // The GL objects die with the device's context; they are freed here only while it is still current.
  if (state->gl && SDL_GL_GetCurrentContext() == state->gl) {
    if (state->pictureFbo) glDeleteFramebuffers(1, &state->pictureFbo);
    if (state->picture) glDeleteTextures(1, &state->picture);
  }
  state->painter.Close();
  delete state;
  SetBackend(previous);
}

void cOverlayDialogs::Destroyed(sDialog& dialog) { state->painter.Forget(dialog.window); }

bool cOverlayDialogs::Takes(const SDL_Event& e) const {
  const std::vector<sDialog*> shown = Shown();
  if (shown.empty()) return false;
  int x = 0, y = 0;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      x = e.button.x;
      y = e.button.y;
      break;
    case SDL_MOUSEWHEEL:
      x = state->pointer.x;
      y = state->pointer.y;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return state->painter.WantsKeyboard();
    default:
      return false;
  }
  if (state->painter.WantsMouse()) return true;  // a drag, an open list
  for (const sDialog* d : shown) {
    const int bars = state->painter.IsOpen() ? state->painter.BarsHeight(*d) : d->fontPixels * 2;
    if (x >= d->rect.left && x < d->rect.right && y >= d->rect.top - bars && y < d->rect.bottom) return true;
  }
  return false;
}

bool cOverlayDialogs::Watch(const SDL_Event& e, void* user) {
  auto* self = static_cast<cOverlayDialogs*>(user);
  sState& s = *self->state;
  if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    s.havePointer = true;
    s.pointer = e.type == SDL_MOUSEMOTION ? POINT{e.motion.x, e.motion.y} : POINT{e.button.x, e.button.y};
  }
  if (s.painter.IsOpen()) {
    ImGui::SetCurrentContext(s.painter.Context());
    ImGui_ImplSDL2_ProcessEvent(&e);
  }
  return self->Takes(e);
}

bool cOverlayDialogs::Capture(const SDL_Event& e, void* user) { return static_cast<cOverlayDialogs*>(user)->Takes(e); }

void cOverlayDialogs::Present(SDL_Window* window, int width, int height, void* user) {
  static_cast<cOverlayDialogs*>(user)->Draw(window, width, height, true);
}

void cOverlayDialogs::Draw(SDL_Window* window, int width, int height, bool keepPicture) {
  sState& s = *state;
  const std::vector<sDialog*> shown = Shown();
  SetPointerPageShown(POINTER_PAGE_DIALOG, !shown.empty());  // a window gives the desktop pointer back
  SDL_GLContext current = SDL_GL_GetCurrentContext();
  if (s.painter.IsOpen() && (window != s.window || current != s.gl)) {
    // A new game window or device: the old GL objects died with their context. They are let go with no context
    // current, so that their names cannot delete objects of the new one.
    SDL_GL_MakeCurrent(window, nullptr);
    s.painter.Close();
    SDL_GL_MakeCurrent(window, current);
    s.picture = s.pictureFbo = 0;
    s.pictureWidth = s.pictureHeight = 0;
    s.havePicture = false;
  }
  if (!shown.empty() || s.painter.IsOpen()) {
    sSavedGl saved;
    saved.Save();
    if (!s.painter.IsOpen()) {
      s.window = window;
      s.gl = current;
      if (!s.painter.Open(window, s.gl, float(shown.front()->fontPixels)))
        std::fprintf(stderr, "dialog overlay: the ImGui backends did not start\n");
    }
    if (keepPicture && !shown.empty()) {  // a modal run redraws this picture under its dialogs
      if (!s.picture || s.pictureWidth != width || s.pictureHeight != height) {
        if (!s.picture) glGenTextures(1, &s.picture);
        if (!s.pictureFbo) glGenFramebuffers(1, &s.pictureFbo);
        glBindTexture(GL_TEXTURE_2D, s.picture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.pictureFbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.picture, 0);
        s.pictureWidth = width;
        s.pictureHeight = height;
      }
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.pictureFbo);
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      s.havePicture = true;
    }
    if (s.painter.IsOpen()) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      ImGui::SetCurrentContext(s.painter.Context());
      // Where the game's mouse holds the pointer (relative mode) or the game hides it over its window, the overlay
      // draws its own.
      ImGui::GetIO().MouseDrawCursor =
          !shown.empty() && (SDL_GetRelativeMouseMode() || SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE);
      s.painter.BeginFrame(s.havePointer ? &s.pointer : nullptr);
      for (sDialog* d : shown) s.painter.Draw(*d, true);
      s.painter.EndFrame();
    }
    saved.Restore();
  }
  if (afterDraw) afterDraw(width, height, afterDrawUser);
}

void cOverlayDialogs::ModalFrame(sDialog& dialog) {
  sState& s = *state;
  const HWND window = dialog.window;
  if (onModalFrame) onModalFrame(dialog, onModalFrameUser);
  if (!DialogOf(window) || dialog.ended) return;
  if (!s.window || !s.gl || SDL_GL_MakeCurrent(s.window, s.gl) != 0) {
    // No game picture has been presented: there is nothing to draw the dialog over.
    std::fprintf(stderr, "dialog overlay: no game window for dialog %d; closed\n", dialog.templateId);
    RequestClose(dialog.window);
    return;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(s.window, &w, &h);
  sSavedGl saved;
  saved.Save();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (s.havePicture) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.pictureFbo);
    glBlitFramebuffer(0, 0, s.pictureWidth, s.pictureHeight, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  saved.Restore();
  Draw(s.window, w, h, false);
  SDL_GL_SwapWindow(s.window);
  SDL_WaitEventTimeout(nullptr, 10);
}

}  // namespace platform::dialog
