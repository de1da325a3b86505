// The scripted backend, for tests: nothing is drawn. A test acts by control id as a user would (each action gives
// the notifications of the real one and delivers them through the message loop), reads the controls back through
// the model, scripts what happens inside each modal run, and queues the choosers' answers.
#pragma once
#include <deque>
#include <functional>

#include "platform/dialog/DialogBackend.h"

namespace platform::dialog {

class cScriptedDialogs final : public cDialogBackend {
 public:
  using Script = std::function<void(HWND dialog)>;

  cScriptedDialogs();  // installs itself as the backend
  ~cScriptedDialogs() override;  // and puts the previous one back

  // Each modal run takes the next script and runs it in its first round; a run whose script does not end it (or
  // that finds none) is closed as the window system's close button would.
  void OnModal(Script script) { scripts.push_back(std::move(script)); }
  // Answers of the next choosers, in order; without one queued the layer's own chooser dialog runs.
  void AnswerFile(std::optional<std::string> path) { fileAnswers.push_back(std::move(path)); }
  void AnswerColour(std::optional<COLORREF> colour) { colourAnswers.push_back(colour); }

  bool Click(HWND dialog, int id);
  bool Check(HWND dialog, int id, bool checked);  // clicks when the state differs
  bool Choose(HWND dialog, int id, int index);
  bool DoubleClick(HWND dialog, int id, int index);
  bool Track(HWND dialog, int id, int pos, WORD code = TB_THUMBTRACK);
  bool Type(HWND dialog, int id, std::string_view text);
  bool Scroll(HWND dialog, WORD code, int trackPos = 0);
  bool Menu(HWND dialog, int command);
  bool Enter(HWND dialog);
  bool Escape(HWND dialog);
  bool Close(HWND dialog);

  std::vector<sFileRequest> fileRequests;
  std::vector<sColourRequest> colourRequests;
  int modalRuns = 0;

  void Destroyed(sDialog& dialog) override;
  void ModalFrame(sDialog& dialog) override;
  std::optional<std::string> ChooseFile(const sFileRequest& request) override;
  std::optional<COLORREF> ChooseColour(sColourRequest& request) override;

 private:
  bool Deliver(bool done);
  cDialogBackend* previous;
  std::deque<Script> scripts;
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<std::optional<COLORREF>> colourAnswers;
  std::vector<unsigned> seen;  // the live modal runs that took their script (or found none)
};

}  // namespace platform::dialog
