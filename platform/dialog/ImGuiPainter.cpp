/*
 * Draws the model's dialogs with Dear ImGui over OpenGL and turns what the user does into calls on
 * the model. A painter has its own ImGui context, created by Open and destroyed by Close. A frame
 * runs from BeginFrame, which makes that context current, through Draw for the dialogs to
 * EndFrame, which submits the geometry. Draw reads the controls afresh and reports input by dialog
 * handle and control id, so the model holds the state. Between frames the painter itself remembers
 * only where dialogs were last placed and which textures it loaded.
 */
#include "platform/dialog/ImGuiPainter.h"

// Must stand before the GL headers, because glext.h declares function prototypes only when it is
// set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialog/ResourceImage.h"
#include "platform/win/Path.h"
#include "platform/win/Text.h"

namespace platform::dialog {
namespace {

constexpr const char* SansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

ImVec2 Size(const RECT& r) { return ImVec2(float(r.right - r.left), float(r.bottom - r.top)); }
std::string Utf8(const std::string& latin1) { return Latin1ToUtf8(latin1); }
// A multi-line edit keeps CR LF line ends, as the system's does; ImGui edits with LF.
std::string WithoutCr(const std::string& text) {
  std::string out;
  for (char ch : text)
    if (ch != '\r') out.push_back(ch);
  return out;
}
// Undoes WithoutCr: "a\nb" becomes "a\r\nb". The input must hold no CR of its own, or the line end
// would get two.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out.push_back('\r');
    out.push_back(ch);
  }
  return out;
}

// A COLORREF has no alpha, so the colour is made fully opaque.
ImU32 Colour(COLORREF c) { return IM_COL32(GetRValue(c), GetGValue(c), GetBValue(c), 255); }

// Labels must be unique inside a window: the visible text, then the control's address as the id.
std::string Label(const sControl& c, const std::string& text) {
  // ImGui does not show what follows "##" but hashes the whole label. Two buttons with the same
  // text thus stay apart, while a changed text gives the widget a new id.
  char id[32];
  std::snprintf(id, sizeof id, "##%p", static_cast<const void*>(&c));
  return text + id;
}

// Goes down into a pop-up only while it is open. EndMenu may be called only when BeginMenu
// returned true.
void DrawMenu(const std::vector<sMenuItem>& items, HWND dialog) {
  for (const sMenuItem& item : items) {
    const std::string text = Utf8(item.text);
    if (item.command == 0 && !item.items.empty()) {
      if (ImGui::BeginMenu(text.c_str())) {
        DrawMenu(item.items, dialog);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(text.c_str())) {
      MenuCommand(dialog, item.command);
    }
  }
}

// Places the text by hand to follow the SS_ alignment: text 60 wide in a room of 100 starts at 40
// when right-aligned and at 20 when centred. Text wider than the room starts at the left edge and
// is clipped there.
void DrawStatic(const sControl& c, ImVec2 at) {
  const std::string text = Utf8(c.text);
  const DWORD align = c.style & SS_TYPEMASK;
  float x = at.x;
  const float width = ImGui::CalcTextSize(text.c_str()).x, room = float(c.rect.right - c.rect.left);
  if (align == SS_RIGHT) x = at.x + std::max(0.0f, room - width);
  if (align == SS_CENTER) x = at.x + std::max(0.0f, (room - width) / 2);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 end(at.x + room, at.y + float(c.rect.bottom - c.rect.top));
  draw->PushClipRect(at, end, true);
  draw->AddText(ImVec2(x, at.y), ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
  draw->PopClipRect();
}

}  // namespace

cImGuiPainter::~cImGuiPainter() { Close(); }

// Opening twice is harmless, as an existing context is kept. The GL context passed in must be
// current, since the renderer is set up here.
bool cImGuiPainter::Open(SDL_Window* window, void* glContext, float fontPixels) {
  if (context) return true;
  IMGUI_CHECKVERSION();
  // ImGui's current context is a global, so the one in use is put back at the end and another
  // painter can go on with its own.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the program
  io.LogFilename = nullptr;
  ImGui::StyleColorsClassic();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.FrameRounding = 0;
  style.WindowPadding = ImVec2(0, 0);
  style.FramePadding = ImVec2(3, 1);
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0.83f, 0.82f, 0.78f, 1.0f);
  style.Colors[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
  style.Colors[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
  style.Colors[ImGuiCol_Button] = ImVec4(0.88f, 0.87f, 0.84f, 1);
  style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.93f, 0.93f, 0.90f, 1);
  style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.70f, 0.70f, 0.66f, 1);
  style.Colors[ImGuiCol_PopupBg] = ImVec4(1, 1, 1, 1);
  style.Colors[ImGuiCol_MenuBarBg] = ImVec4(0.90f, 0.89f, 0.86f, 1);
  style.Colors[ImGuiCol_Border] = ImVec4(0.4f, 0.4f, 0.4f, 1);
  style.Colors[ImGuiCol_TitleBgActive] = ImVec4(0.62f, 0.72f, 0.90f, 1);  // light enough for the black text
  style.Colors[ImGuiCol_TitleBg] = ImVec4(0.75f, 0.75f, 0.75f, 1);
  style.Colors[ImGuiCol_CheckMark] = ImVec4(0, 0, 0, 1);
  style.Colors[ImGuiCol_SliderGrab] = ImVec4(0.3f, 0.3f, 0.5f, 1);
  style.Colors[ImGuiCol_Header] = ImVec4(0.2f, 0.3f, 0.7f, 0.5f);
  // ImGui asserts on a font file it cannot open, so the file is tried with a stream first.
  std::ifstream probe(SansFont);
  if (!probe || !io.Fonts->AddFontFromFileTTF(SansFont, std::clamp(fontPixels, 6.0f, 64.0f)))
    io.Fonts->AddFontDefault();  // the font package is missing: ImGui's own font still draws Latin-1
  // If the first call fails, the second does not run. Close copes with this half-open state.
  const bool ok = ImGui_ImplSDL2_InitForOpenGL(window, glContext) && ImGui_ImplOpenGL3_Init("#version 330 core");
  ImGui::SetCurrentContext(previous ? previous : context);
  if (!ok) Close();
  return ok;
}

// Needs the GL context current to delete the textures. The backends are shut down before the ImGui
// context that holds their data, and clearing the pointer lets the destructor call this again
// after an explicit Close.
void cImGuiPainter::Close() {
  if (!context) return;
  for (const auto& [key, name] : textures)
    if (name) glDeleteTextures(1, &name);
  textures.clear();
  ImGui::SetCurrentContext(context);
  // Each backend sets its pointer when it starts, so one that never started is not shut down.
  if (ImGui::GetIO().BackendRendererUserData) ImGui_ImplOpenGL3_Shutdown();
  if (ImGui::GetIO().BackendPlatformUserData) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context);
  context = nullptr;
}

void cImGuiPainter::BeginFrame(const POINT* pointer) {
  ImGui::SetCurrentContext(context);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // Must come after the SDL backend, which writes its own mouse position, and before NewFrame,
  // which reads it. A null pointer keeps the backend's position.
  if (pointer) ImGui::GetIO().MousePos = ImVec2(float(pointer->x), float(pointer->y));
  ImGui::NewFrame();
}

// The height Draw adds above the client area of a framed dialog: one bar for the title and a
// second for a menu. A 13 pixel font with a padding of 1 on both sides gives 15, or 30 with a
// menu.
int cImGuiPainter::BarsHeight(const sDialog& dialog) const {
  if (!context) return 0;
  ImGui::SetCurrentContext(context);
  const float bar = ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2;
  return int(bar * (dialog.menu.empty() ? 1 : 2));
}

void cImGuiPainter::EndFrame() {
  ImGui::SetCurrentContext(context);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool cImGuiPainter::WantsMouse() const {
  if (!context) return false;
  ImGui::SetCurrentContext(context);
  // A text edit stays active for as long as it has the caret, so it is left out; otherwise the
  // mouse would be claimed all that time. An open pop-up claims it because a click outside must
  // close it.
  return (ImGui::IsAnyItemActive() && !ImGui::GetIO().WantTextInput) || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

bool cImGuiPainter::WantsKeyboard() const {
  if (!context) return false;
  ImGui::SetCurrentContext(context);
  return ImGui::GetIO().WantTextInput;
}

// Loads an image at its first use and keeps the GL name for later frames. A failure is stored as 0
// too, so a missing file is not read again in each frame.
unsigned cImGuiPainter::Texture(HINSTANCE module, int id) {
  const auto key = std::make_pair(module, id);
  const auto found = textures.find(key);
  if (found != textures.end()) return found->second;
  unsigned& name = textures[key];
  d3d8::sImageData image;
  if (!ReadResourceImage(module, id, &image)) return name = 0;
  GLint previous = 0;
  // The caller's texture binding is saved here and put back after the upload.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The pixels lie in memory as blue, green, red, alpha, which GL_BGRA tells the driver to
  // reorder.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(image.info.Width), GLsizei(image.info.Height), 0, GL_BGRA,
               GL_UNSIGNED_BYTE, image.level[0].data());
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  return name;
}

// Draws one dialog; call it between BeginFrame and EndFrame. Framed, the dialog is a movable
// window with a title bar inside the display. Unframed, it sits at 0, 0 without a title, as the
// sole content of its window. dialog.rect covers the client area only, and the bars lie above it.
void cImGuiPainter::Draw(sDialog& dialog, bool framed) {
  if (!dialog.window->visible) return;
  const HWND window = dialog.window;
  const ImVec2 client = Size(dialog.rect);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                           ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings;
  if (!dialog.menu.empty()) flags |= ImGuiWindowFlags_MenuBar;
  const float title = framed ? ImGui::GetFrameHeight() : 0.0f;
  const float menu = dialog.menu.empty() ? 0.0f : ImGui::GetFrameHeight();
  if (framed) {
    // Kept where code put it, clamped so that the title bar lies inside the game window; the user drags it.
    RECT& r = dialog.rect;
    const int w = r.right - r.left, h = r.bottom - r.top, bars = int(title + menu);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The inner max keeps the upper limit from falling below the lower one when the dialog is
    // larger than the display, which std::clamp does not allow. On an 800 x 600 display with bars
    // of 30, a dialog 300 wide at 700, 10 moves to 500, 30.
    const int left = std::clamp(int(r.left), 0, std::max(0, int(display.x) - w));
    const int top = std::clamp(int(r.top), bars, std::max(bars, int(display.y) - int(title)));
    r = {left, top, left + w, top + h};
    const auto last = placed.find(window);
    // A difference from the rectangle kept last frame means that code moved the dialog, so the
    // position is forced. Otherwise ImGui keeps its own, and a drag by the user is not undone.
    const bool moved = last == placed.end() || std::memcmp(&last->second, &r, sizeof r) != 0;
    ImGui::SetNextWindowPos(ImVec2(float(r.left), float(r.top - bars)), moved ? ImGuiCond_Always : ImGuiCond_Once);
  } else {
    flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
  }
  ImGui::SetNextWindowSize(ImVec2(client.x, client.y + title + menu));
  if (placed.find(window) == placed.end()) ImGui::SetNextWindowFocus();  // a new dialog takes the keyboard
  char name[64];
  // ImGui takes the id from "###" onward only, so the caption can change while the window keeps
  // its state and focus.
  std::snprintf(name, sizeof name, "###dialog%p", static_cast<void*>(window));
  const std::string caption = Utf8(dialog.caption) + name;
  bool open = true;
  const bool closeBox = framed && (dialog.style & WS_SYSMENU);
  ImGui::Begin(caption.c_str(), closeBox ? &open : nullptr, flags);
  if (framed) {  // a drag of the title bar moves the dialog in the model
    const ImVec2 pos = ImGui::GetWindowPos();
    const int w = dialog.rect.right - dialog.rect.left, h = dialog.rect.bottom - dialog.rect.top;
    dialog.rect.left = LONG(pos.x);
    dialog.rect.top = LONG(pos.y + title + menu);
    dialog.rect.right = dialog.rect.left + w;
    dialog.rect.bottom = dialog.rect.top + h;
  }
  // Stored after the drag was read back, so the next frame does not take the user's move for one
  // made by code. The entry also marks the dialog as no longer new.
  placed[window] = dialog.rect;
  if (!open) RequestClose(window);
  // A dialog that owns a running modal one is disabled: it is still drawn but takes no input.
  ImGui::BeginDisabled(!dialog.enabled);
  if (!dialog.menu.empty() && ImGui::BeginMenuBar()) {
    DrawMenu(dialog.menu, window);
    ImGui::EndMenuBar();
  }
  // The client corner that control positions count from, below the title and menu bars.
  const ImVec2 origin(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y + title + menu);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Controls in template order. User actions only post messages, so the list cannot change while it is drawn.
  for (const auto& owned : dialog.controls) {
    sControl& c = *owned;
    if (!c.window->visible) continue;
    const ImVec2 at(origin.x + float(c.rect.left), origin.y + float(c.rect.top));
    const ImVec2 size = Size(c.rect);
    const ImVec2 end(at.x + size.x, at.y + size.y);
    ImGui::SetCursorScreenPos(at);
    // A font set on the control (WM_SETFONT) changes the text's size; the face stays the layer's sans.
    const HFONT font = c.font ? c.font : dialog.font;
    // A font height may be negative, which means character height, so its size alone counts: -26
    // against 13 pixels doubles the text. The divisor is not zero, as even 1 point gives a
    // vertical base unit of 2.
    const float fontScale = font && font->height ? std::clamp(float(std::abs(font->height)) / float(dialog.fontPixels),
                                                              0.5f, 4.0f)
                                                 : 1.0f;
    ImGui::SetWindowFontScale(fontScale);
    ImGui::BeginDisabled(!c.enabled);
    // Makes edits, combo boxes and sliders as wide as the control and not ImGui's default width.
    ImGui::PushItemWidth(size.x);
    switch (c.kind) {
      case eControlKind::Static:
        DrawStatic(c, at);
        break;
      case eControlKind::Picture:
        // Texture 0 stands for an image that could not be read: nothing is drawn, but a sunken
        // frame still is.
        if (const unsigned texture = Texture(c.module, c.image))
          draw->AddImage(ImTextureID(uintptr_t(texture)), at, end);
        if (c.style & SS_SUNKEN) draw->AddRect(at, end, IM_COL32(90, 90, 90, 255));
        break;
      case eControlKind::GroupBox: {
        // The top line runs through the middle of the caption. The fill below then wipes it out
        // behind the text, with 2 pixels to spare on either side.
        const float half = ImGui::GetFontSize() / 2;
        draw->AddRect(ImVec2(at.x, at.y + half), end, IM_COL32(110, 110, 110, 255));
        if (!c.text.empty()) {
          const std::string text = Utf8(c.text);
          const ImVec2 t = ImGui::CalcTextSize(text.c_str());
          draw->AddRectFilled(ImVec2(at.x + 6, at.y), ImVec2(at.x + 10 + t.x, at.y + t.y),
                              ImGui::GetColorU32(ImGuiCol_WindowBg));
          draw->AddText(ImVec2(at.x + 8, at.y), ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
        }
        break;
      }
      case eControlKind::Button:
        // The black frame lies one pixel outside the button, so the button's own drawing does not
        // cover it.
        if (c.IsDefault()) draw->AddRect(ImVec2(at.x - 1, at.y - 1), ImVec2(end.x + 1, end.y + 1), IM_COL32(0, 0, 0, 255));
        if (ImGui::Button(Label(c, Utf8(c.text)).c_str(), size)) Click(window, c.id);
        break;
      case eControlKind::CheckBox: {
        bool checked = c.check == BST_CHECKED;
        if (ImGui::Checkbox(Label(c, Utf8(c.text)).c_str(), &checked)) {
          checked = c.check == BST_CHECKED;  // the model turns it over with the click
          Click(window, c.id);
        }
        break;
      }
      case eControlKind::OwnerDraw:
        if (c.filled) draw->AddRectFilled(at, end, Colour(c.fill));
        // ImGui asserts on an invisible button of zero size, hence at least one pixel each way.
        if (ImGui::InvisibleButton(Label(c, "").c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f))))
          Click(window, c.id);
        break;
      case eControlKind::Edit: {
        const bool multiLine = (c.style & ES_MULTILINE) != 0;
        std::string text = Utf8(multiLine ? WithoutCr(c.text) : c.text);
        const ImGuiInputTextFlags readOnly = (c.style & ES_READONLY) ? ImGuiInputTextFlags_ReadOnly : 0;
        // With EnterReturnsTrue, InputText reports only the Enter key and not edits, so a change
        // is found by comparing with this copy.
        const std::string before = text;
        // Enter in a single-line edit presses the dialog's default button, as in the system's dialogs.
        const bool enter = multiLine ? false
                                     : ImGui::InputText(Label(c, "").c_str(), &text,
                                                        readOnly | ImGuiInputTextFlags_EnterReturnsTrue);
        if (multiLine) ImGui::InputTextMultiline(Label(c, "").c_str(), &text, size, readOnly);
        if (text != before) {
          const std::string latin1 = Utf8ToLatin1Dropping(text);
          TypeText(window, c.id, multiLine ? WithCrLf(latin1) : latin1);
        }
        if (enter) PressEnter(window);  // after the change, which the procedure must see first
        break;
      }
      case eControlKind::ComboBox: {
        // A negative selection means that nothing is chosen and shows an empty preview. Any other
        // must be a valid index into the items.
        const std::string preview = c.selection >= 0 ? Utf8(c.items[size_t(c.selection)].text) : std::string();
        if (ImGui::BeginCombo(Label(c, "").c_str(), preview.c_str())) {
          for (size_t i = 0; i < c.items.size(); ++i) {
            // The index becomes part of the id, so items with equal text remain separate.
            ImGui::PushID(int(i));
            if (ImGui::Selectable(Utf8(c.items[i].text).c_str(), int(i) == c.selection)) ChooseItem(window, c.id, int(i));
            ImGui::PopID();
          }
          ImGui::EndCombo();
        }
        break;
      }
      case eControlKind::ListBox:
        if (ImGui::BeginListBox(Label(c, "").c_str(), size)) {
          for (size_t i = 0; i < c.items.size(); ++i) {
            ImGui::PushID(int(i));
            if (ImGui::Selectable(Utf8(c.items[i].text).c_str(), int(i) == c.selection,
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
              // With AllowDoubleClick the item reports both clicks: the first chooses it and the
              // second arrives here as a double click.
              if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                DoubleClickItem(window, c.id, int(i));
              else
                ChooseItem(window, c.id, int(i));
            }
            ImGui::PopID();
          }
          ImGui::EndListBox();
        }
        break;
      case eControlKind::TrackBar: {
        int pos = c.pos;
        if (ImGui::SliderInt(Label(c, "").c_str(), &pos, c.rangeMin, c.rangeMax, "")) MoveTrackBar(window, c.id, pos);
        // Letting go ends the tracking, with the position the model holds rather than the slider's
        // local copy.
        if (ImGui::IsItemDeactivatedAfterEdit()) MoveTrackBar(window, c.id, c.pos, TB_ENDTRACK);
        break;
      }
    }
    ImGui::PopItemWidth();
    ImGui::EndDisabled();
    // The scale belongs to the whole ImGui window, so it is reset before the next control and the
    // scroll bar.
    ImGui::SetWindowFontScale(1.0f);
  }
  // The dialog's own vertical scroll bar, at the right edge of the client area; the wheel scrolls by lines.
  sScrollBar& bar = dialog.vscroll;
  if (bar.shown) {
    const float width = ImGui::GetStyle().ScrollbarSize;
    ImGui::SetCursorScreenPos(ImVec2(origin.x + client.x - width, origin.y));
    // The last position still shows a full page: a range of 0 to 99 with a page of 20 stops at 80.
    // Inverted, position 30 is slider value 50, and 80 - 50 + 0 gives 30 back.
    const int top = bar.page > 0 ? bar.max - int(bar.page) + 1 : bar.max;
    int value = bar.pos;
    // The slider runs top to bottom, as the bar does: invert ImGui's bottom-up value.
    int inverted = top - (value - bar.min);
    // When the content is shorter than a page, top can fall below bar.min, and the slider's range
    // is then held at that single value.
    if (ImGui::VSliderInt("##vscroll", ImVec2(width, client.y), &inverted, bar.min, std::max(bar.min, top), ""))
      dialog::Scroll(window, SB_THUMBTRACK, top - inverted + bar.min);
    // Letting go sends the final position first and the end of scrolling after it, the order a
    // Windows scroll bar uses.
    if (ImGui::IsItemDeactivatedAfterEdit()) {
      dialog::Scroll(window, SB_THUMBPOSITION, bar.trackPos);
      dialog::Scroll(window, SB_ENDSCROLL);
    }
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::GetIO().MouseWheel != 0) {
      // Only the direction of the wheel counts, not how far it turned in this frame; each frame
      // with movement scrolls three lines.
      const WORD code = ImGui::GetIO().MouseWheel > 0 ? SB_LINEUP : SB_LINEDOWN;
      for (int i = 0; i < 3; ++i) dialog::Scroll(window, code);
    }
  }
  // Enter presses the default button and Escape cancels, unless a multi-line edit wants the key.
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) && dialog.enabled) {
    // While an edit has the keyboard, Enter is skipped here: the single-line case above has
    // already handled it, and it would count twice. The false argument ignores key repeat, so a
    // held key acts once.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) && !ImGui::GetIO().WantTextInput)
      PressEnter(window);
    else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
      PressEscape(window);
  }
  // Closes the block opened after Begin; ImGui expects the two to nest inside the window, so this
  // comes before End.
  ImGui::EndDisabled();
  ImGui::End();
}

}  // namespace platform::dialog
