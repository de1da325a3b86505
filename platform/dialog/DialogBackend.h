// What draws the dialogs: one backend at a time (scripted for tests, a standalone window, the in-game overlay).
// Without one, a modal run ends at once as if closed, and the choosers answer "cancel".
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog/DialogModel.h"

namespace platform::dialog {

struct sFileRequest {
  bool save = false;
  HWND owner = nullptr;
  std::vector<std::pair<std::string, std::string>> filters;  // (name, patterns separated by ';')
  int filterIndex = 1;                                        // 1-based
  std::string initialDir, initialName, title, defaultExtension;
  DWORD flags = 0;
};

struct sColourRequest {
  HWND owner = nullptr;
  COLORREF initial = 0;
  DWORD flags = 0;
  COLORREF custom[16] = {};
};

class cDialogBackend {
 public:
  virtual ~cDialogBackend() = default;
  // After WM_INITDIALOG of a dialog, and before its model is freed.
  virtual void Created(sDialog&) {}
  virtual void Destroyed(sDialog&) {}
  // One round of a modal run, after the queued messages were delivered: draw, gather user actions, wait a little.
  virtual void ModalFrame(sDialog& dialog);
  // The chosen path (the folder must exist for a save, the file for an open), or nothing for cancel. The default
  // runs the layer's own file dialog through this backend.
  virtual std::optional<std::string> ChooseFile(const sFileRequest& request);
  // The chosen colour; `custom` may be changed. The default runs the layer's own colour dialog.
  virtual std::optional<COLORREF> ChooseColour(sColourRequest& request);
};

// Installs a backend (null: none); returns the previous one. The caller keeps ownership.
cDialogBackend* SetBackend(cDialogBackend* backend);
cDialogBackend* Backend();

// The layer's own choosers, as dialogs of the model (any backend draws them).
std::optional<std::string> RunFileDialog(const sFileRequest& request);
std::optional<COLORREF> RunColourDialog(sColourRequest& request);

}  // namespace platform::dialog
