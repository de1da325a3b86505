/*
 * Plays the user for the dialog model. An action method has the model act as for real input and
 * delivers the resulting messages at once, so the caller finds the outcome in the controls on
 * return. Modal runs come in through ModalFrame, which spends at most one queued script on a run
 * and asks the dialog to close from the second round on. Choosers are logged and answered from
 * queues of their own.
 */
#include "platform/dialog/ScriptedDialogs.h"

#include <algorithm>

namespace platform::dialog {

cScriptedDialogs::cScriptedDialogs() : previous(SetBackend(this)) {}
cScriptedDialogs::~cScriptedDialogs() { SetBackend(previous); }

// The action in the argument has already run by now; messages are delivered even when it reports
// false.
bool cScriptedDialogs::Deliver(bool done) {
  DeliverMessages();
  return done;
}

bool cScriptedDialogs::Click(HWND d, int id) { return Deliver(dialog::Click(d, id)); }
bool cScriptedDialogs::Check(HWND d, int id, bool checked) {
  const sControl* c = ControlOf(d, id);
  if (!c || c->kind != eControlKind::CheckBox) return false;
  // A box already in the wanted state counts as success, with no click and no notification.
  return (c->check == BST_CHECKED) == checked || Click(d, id);
}
bool cScriptedDialogs::Choose(HWND d, int id, int index) { return Deliver(ChooseItem(d, id, index)); }
bool cScriptedDialogs::DoubleClick(HWND d, int id, int index) { return Deliver(DoubleClickItem(d, id, index)); }
bool cScriptedDialogs::Track(HWND d, int id, int pos, WORD code) { return Deliver(MoveTrackBar(d, id, pos, code)); }
bool cScriptedDialogs::Type(HWND d, int id, std::string_view text) { return Deliver(TypeText(d, id, text)); }
bool cScriptedDialogs::Scroll(HWND d, WORD code, int trackPos) { return Deliver(dialog::Scroll(d, code, trackPos)); }
bool cScriptedDialogs::Menu(HWND d, int command) { return Deliver(MenuCommand(d, command)); }
bool cScriptedDialogs::Enter(HWND d) { return Deliver(PressEnter(d)); }
bool cScriptedDialogs::Escape(HWND d) { return Deliver(PressEscape(d)); }
bool cScriptedDialogs::Close(HWND d) { return Deliver(RequestClose(d)); }

void cScriptedDialogs::Destroyed(sDialog& dialog) {
  seen.erase(std::remove(seen.begin(), seen.end(), dialog.modalRun), seen.end());
}

// A run is known by its number: the next dialog may get the handle of one just destroyed.
void cScriptedDialogs::ModalFrame(sDialog& dialog) {
  const HWND window = dialog.window;
  if (std::find(seen.begin(), seen.end(), dialog.modalRun) != seen.end()) {
    RequestClose(window);
    return;
  }
  seen.push_back(dialog.modalRun);
  ++modalRuns;
  if (scripts.empty()) {
    RequestClose(window);
    return;
  }
  // Taken off the queue before the call, so a modal dialog opened by the script gets the next one.
  Script script = std::move(scripts.front());
  scripts.pop_front();
  script(window);
}

std::optional<std::string> cScriptedDialogs::ChooseFile(const sFileRequest& request) {
  fileRequests.push_back(request);
  // A queued nullopt is an answer too; only an empty queue goes to the base chooser.
  if (fileAnswers.empty()) return cDialogBackend::ChooseFile(request);
  std::optional<std::string> answer = std::move(fileAnswers.front());
  fileAnswers.pop_front();
  return answer;
}

std::optional<COLORREF> cScriptedDialogs::ChooseColour(sColourRequest& request) {
  colourRequests.push_back(request);
  if (colourAnswers.empty()) return cDialogBackend::ChooseColour(request);
  const std::optional<COLORREF> answer = colourAnswers.front();
  colourAnswers.pop_front();
  return answer;
}

}  // namespace platform::dialog
