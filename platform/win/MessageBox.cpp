/*
 * Turns a message box call into a call of the installed hook or, without one, an SDL box whose
 * button ids are the Win32 answers, so SDL's answer is returned as it is. The hook is shared by
 * all threads and guarded by a mutex.
 */
#include "platform/win/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

#include "platform/win/Text.h"

namespace {
std::mutex HookLock;
platform::MessageBoxHook Hook;

int SystemBox(const std::string& text, const std::string& caption, UINT type) {
  const bool yesNo = (type & 0xF) == MB_YESNO;
  SDL_MessageBoxButtonData buttons[2];
  int count = 0;
  if (yesNo) {
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
  } else {
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
  }
  const std::string utfText = platform::Latin1ToUtf8(text);
  const std::string utfCaption = platform::Latin1ToUtf8(caption);
  // Bits 4 to 7 hold one icon value, not separate flags: MB_ICONWARNING (0x30) contains the bit of
  // MB_ICONERROR (0x10), so the whole field is compared.
  const UINT icon = type & 0xF0;
  SDL_MessageBoxData data{};
  data.flags = icon == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
               : icon == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                        : SDL_MESSAGEBOX_INFORMATION;
  data.title = utfCaption.c_str();
  data.message = utfText.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int answer = 0;
  // SDL answers -1 when the box is closed without a button; that takes the fallback below as well.
  if (SDL_ShowMessageBox(&data, &answer) == 0 && answer != -1) return answer;
  // No display: the text still reaches the user, and a question takes the cautious answer.
  std::fprintf(stderr, "%s\n%s\n", utfCaption.c_str(), utfText.c_str());
  return yesNo ? IDNO : IDOK;
}
}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  const std::string t = text ? text : "";
  const std::string c = caption ? caption : "";
  platform::MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> lock(HookLock);
    // Copied under the lock and called after its release, so a hook may open another box or change
    // the hook without a deadlock.
    hook = Hook;
  }
  if (hook) return hook(owner, t, c, type);
  return SystemBox(t, c, type);
}

namespace platform {
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(HookLock);
  MessageBoxHook old = std::move(Hook);
  Hook = std::move(hook);
  return old;
}
}  // namespace platform
