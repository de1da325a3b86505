/*
 * Gives dialogs of the model their own SDL windows, with a GL context and ImGui painter apiece.
 * Created and Destroyed keep the list of views in step with the model, Watch routes SDL events to
 * the view whose window they name, and Draw first reconciles window and model (visibility, place,
 * icon, title) and then paints. A modal run calls ModalFrame once a round, which redraws all the
 * views and waits briefly for input.
 */
#include "platform/dialog/StandaloneDialogs.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dialog/ImGuiPainter.h"
#include "platform/dialog/ResourceImage.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Text.h"

namespace platform::dialog {

struct cStandaloneDialogs::sView {
  HWND dialog = nullptr;
  SDL_Window* sdl = nullptr;
  SDL_GLContext gl = nullptr;
  cImGuiPainter painter;
  // Draw compares the model's rectangle with this to tell a move by code from a move by the user.
  RECT placed{};  // the rectangle last given to the window
  std::string title;
  HICON icon = nullptr;
  bool shown = false;
  std::vector<uint32_t> picture;
  int pictureWidth = 0, pictureHeight = 0;
};

cStandaloneDialogs::cStandaloneDialogs() : previous(SetBackend(this)) {
  EnsureVideo();
  AddSdlEventWatch(Watch, this);
}

cStandaloneDialogs::~cStandaloneDialogs() {
  // Removed first, so that no event reaches a view being torn down.
  RemoveSdlEventWatch(Watch, this);
  while (!views.empty()) {
    sView& v = *views.back();
    // The painter frees its GL objects in the current context, so this one is made current before
    // Close, and the context and window go only afterwards.
    if (v.gl) SDL_GL_MakeCurrent(v.sdl, v.gl);
    v.painter.Close();
    if (v.gl) SDL_GL_DeleteContext(v.gl);
    SDL_DestroyWindow(v.sdl);
    views.pop_back();
  }
  SetBackend(previous);
}

cStandaloneDialogs::sView* cStandaloneDialogs::ViewOf(HWND dialog) const {
  for (const auto& v : views)
    if (v->dialog == dialog) return v.get();
  return nullptr;
}

SDL_Window* cStandaloneDialogs::WindowOf(HWND dialog) const {
  const sView* v = ViewOf(dialog);
  return v ? v->sdl : nullptr;
}

bool cStandaloneDialogs::LastPicture(HWND dialog, std::vector<uint32_t>* pixels, int* width, int* height) const {
  const sView* v = ViewOf(dialog);
  // Empty until a frame has been drawn with keepPictures on; the outputs are then left untouched.
  if (!v || v->picture.empty()) return false;
  *pixels = v->picture;
  *width = v->pictureWidth;
  *height = v->pictureHeight;
  return true;
}

void cStandaloneDialogs::Created(sDialog& dialog) {
  if (!EnsureVideo()) return;
  const RECT& r = dialog.rect;
  // SDL gets at least 1 by 1, even for an empty rectangle.
  const int w = std::max(1, int(r.right - r.left)), h = std::max(1, int(r.bottom - r.top));
  SetGlContextAttributes();
  const std::string title = Latin1ToUtf8(dialog.caption);
  // Created hidden; Draw shows it once the model's window is visible.
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), r.left, r.top, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!sdl) {
    std::fprintf(stderr, "dialog window: %s\n", SDL_GetError());
    return;
  }
  auto view = std::make_unique<sView>();
  view->dialog = dialog.window;
  view->sdl = sdl;
  view->gl = SDL_GL_CreateContext(sdl);
  view->placed = r;
  // Kept in the model's Latin-1, as Draw compares it with the caption before converting.
  view->title = dialog.caption;
  if (!view->gl || !view->painter.Open(sdl, view->gl, float(dialog.fontPixels)))
    std::fprintf(stderr, "dialog window without drawing: %s\n", SDL_GetError());
  // Kept even when drawing could not start: the window is still shown, hidden and closed with its
  // dialog, and Draw stops before painting.
  views.push_back(std::move(view));
}

void cStandaloneDialogs::Destroyed(sDialog& dialog) {
  for (auto it = views.begin(); it != views.end(); ++it) {
    if ((*it)->dialog != dialog.window) continue;
    sView& v = **it;
    if (v.gl) SDL_GL_MakeCurrent(v.sdl, v.gl);
    v.painter.Close();
    if (v.gl) SDL_GL_DeleteContext(v.gl);
    SDL_DestroyWindow(v.sdl);
    views.erase(it);
    return;
  }
}

bool cStandaloneDialogs::Watch(const SDL_Event& event, void* user) {
  auto* self = static_cast<cStandaloneDialogs*>(user);
  Uint32 id = 0;
  switch (event.type) {
    case SDL_WINDOWEVENT: id = event.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; break;
    case SDL_TEXTINPUT: id = event.text.windowID; break;
    case SDL_MOUSEMOTION: id = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
    case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
    default: return false;
  }
  for (const auto& v : self->views) {
    if (SDL_GetWindowID(v->sdl) != id) continue;
    sDialog* dialog = DialogOf(v->dialog);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
      // The close button only asks the model; the window itself goes in Destroyed. A disabled
      // dialog, such as one behind a modal run, ignores it. Other window events still reach ImGui
      // while the dialog is disabled, but mouse and keys do not.
      if (dialog && dialog->enabled) RequestClose(v->dialog);
    } else if (v->painter.IsOpen() && (!dialog || dialog->enabled || event.type == SDL_WINDOWEVENT)) {
      ImGui::SetCurrentContext(v->painter.Context());
      ImGui_ImplSDL2_ProcessEvent(&event);
    }
    return true;
  }
  return false;
}

void cStandaloneDialogs::Draw(sView& v) {
  sDialog* dialog = DialogOf(v.dialog);
  if (!dialog) return;
  const bool visible = v.dialog->visible;
  if (visible != v.shown) {
    if (visible) SDL_ShowWindow(v.sdl); else SDL_HideWindow(v.sdl);
    v.shown = visible;
  }
  if (!visible || !v.painter.IsOpen()) return;
  // Code moves and sizes the window through the model; the window system's moves come back into it.
  RECT& r = dialog->rect;
  // A change by code wins over a drag in the same frame. Otherwise the window's position is read
  // back and the model's size kept: a dialog at 10, 20 to 110, 70 whose window was dragged to 40,
  // 60 becomes 40, 60 to 140, 110.
  if (std::memcmp(&r, &v.placed, sizeof r) != 0) {
    SDL_SetWindowPosition(v.sdl, r.left, r.top);
    SDL_SetWindowSize(v.sdl, std::max(1, int(r.right - r.left)), std::max(1, int(r.bottom - r.top)));
  } else {
    int x = 0, y = 0;
    SDL_GetWindowPosition(v.sdl, &x, &y);
    r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  }
  v.placed = r;
  const HICON icon = dialog->bigIcon ? dialog->bigIcon : dialog->smallIcon;
  if (icon != v.icon) {  // WM_SETICON: the window system's icon from the resource's image file
    // Remembered before loading, so an image that cannot be read is not tried again every frame.
    v.icon = icon;
    d3d8::sImageData image;
    if (icon && ReadResourceImage(ResourceModuleOf(icon), ResourceIdOf(icon), &image)) {
      // The surface borrows the pixels of the local image, so it must be freed before that goes
      // out of scope.
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.level[0].data(), int(image.info.Width),
                                                                int(image.info.Height), 32, int(image.info.Width) * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
      if (surface) SDL_SetWindowIcon(v.sdl, surface);
      SDL_FreeSurface(surface);
    }
  }
  if (dialog->caption != v.title) {
    v.title = dialog->caption;
    SDL_SetWindowTitle(v.sdl, Latin1ToUtf8(v.title).c_str());
  }
  // Views have separate contexts, and another one may be current from the previous draw.
  SDL_GL_MakeCurrent(v.sdl, v.gl);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(v.sdl, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.83f, 0.82f, 0.78f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  v.painter.BeginFrame();
  v.painter.Draw(*dialog, false);
  v.painter.EndFrame();
  if (keepPictures) {
  v.picture.assign(size_t(w) * size_t(h), 0);
  // Read before the swap, after which the back buffer's content is undefined.
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, v.picture.data());
  // With 5 rows, 0 and 4 then 1 and 3 are swapped, and row 2 stays.
  for (int y = 0; y < h / 2; ++y)  // GL rows run bottom up
    std::swap_ranges(v.picture.begin() + long(y) * w, v.picture.begin() + long(y + 1) * w,
                     v.picture.begin() + long(h - 1 - y) * w);
  v.pictureWidth = w;
  v.pictureHeight = h;
  }
  SDL_GL_SwapWindow(v.sdl);
}

void cStandaloneDialogs::DrawAll() {
  // Handles are copied and looked up again, so a view that goes away meanwhile is skipped instead
  // of breaking the loop.
  std::vector<HWND> order;
  for (const auto& v : views) order.push_back(v->dialog);
  for (HWND d : order)
    if (sView* v = ViewOf(d)) Draw(*v);
}

void cStandaloneDialogs::ModalFrame(sDialog& dialog) {
  // The handle is saved because onFrame may destroy the dialog; the reference is read again only
  // after DialogOf confirms it.
  const HWND window = dialog.window;
  if (onFrame) onFrame(dialog);
  if (!DialogOf(window) || dialog.ended) return;
  DrawAll();
  // Waits up to 10 ms and leaves the event in the queue, which keeps an idle modal loop from
  // spinning.
  SDL_WaitEventTimeout(nullptr, 10);
}

}  // namespace platform::dialog
