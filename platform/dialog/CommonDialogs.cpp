// The file and colour choosers, drawn by the layer itself as dialogs of the model, and the backend slot.
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dialog/DialogBackend.h"
#include "platform/win/Text.h"

namespace platform::dialog {
namespace {

namespace fs = std::filesystem;

// Not owned. While it is null, the public choosers behave as if the user had cancelled.
cDialogBackend* Installed = nullptr;
char OwnModule;  // the choosers' templates live in a module of their own
// The address of a private variable serves as a unique module handle, so template ids 1 and 2
// cannot clash with those registered under another module.
HINSTANCE Module() { return &OwnModule; }

constexpr int FileTemplate = 1, ColourTemplate = 2;
constexpr int IdFolder = 1091, IdList = 1120, IdName = 1152, IdType = 1136;
constexpr int IdRed = 701, IdGreen = 702, IdBlue = 703, IdValues = 704, IdPreview = 709, IdAddCustom = 712;
constexpr int IdCustom = 720;  // 720..735
// Folders and files count together; entries past this limit are not listed.
constexpr size_t MaxEntries = 10000;
constexpr size_t MaxFilters = 64;

using eK = eControlKind;

void EnsureTemplates() {
  // Both templates are registered in one call, so finding the file template is enough to know that
  // the colour one exists too.
  if (FindDialogTemplate(Module(), FileTemplate)) return;
  sDialogTemplate file;
  file.cx = 280;
  file.cy = 200;
  file.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  file.controls = {
      {IDC_STATIC, eK::Static, "Look in:", {7, 8, 40, 10}},
      {IdFolder, eK::Static, "", {50, 8, 223, 10}},
      {IdList, eK::ListBox, "", {7, 22, 266, 120}, LBS_NOTIFY | WS_VSCROLL | WS_BORDER},
      {IDC_STATIC, eK::Static, "File name:", {7, 150, 50, 10}},
      {IdName, eK::Edit, "", {60, 148, 150, 12}, ES_AUTOHSCROLL},
      {IDC_STATIC, eK::Static, "Files of type:", {7, 168, 50, 10}},
      {IdType, eK::ComboBox, "", {60, 166, 150, 60}, CBS_DROPDOWNLIST},
      {IDOK, eK::Button, "OK", {220, 148, 53, 14}, BS_DEFPUSHBUTTON},
      {IDCANCEL, eK::Button, "Cancel", {220, 166, 53, 14}, BS_PUSHBUTTON},
  };
  RegisterDialogTemplate(Module(), FileTemplate, file);

  sDialogTemplate colour;
  colour.caption = "Color";
  colour.cx = 230;
  colour.cy = 170;
  colour.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  colour.controls = {
      {IDC_STATIC, eK::Static, "Custom colors:", {7, 7, 100, 10}},
      {IDC_STATIC, eK::Static, "Red", {7, 70, 30, 10}},
      {IdRed, eK::TrackBar, "", {40, 68, 120, 14}},
      {IDC_STATIC, eK::Static, "Green", {7, 88, 30, 10}},
      {IdGreen, eK::TrackBar, "", {40, 86, 120, 14}},
      {IDC_STATIC, eK::Static, "Blue", {7, 106, 30, 10}},
      {IdBlue, eK::TrackBar, "", {40, 104, 120, 14}},
      {IdValues, eK::Static, "", {7, 124, 150, 10}},
      {IdPreview, eK::OwnerDraw, "", {168, 68, 55, 50}, BS_OWNERDRAW},
      {IdAddCustom, eK::Button, "Add to Custom Colors", {7, 148, 90, 14}},
      {IDOK, eK::Button, "OK", {116, 148, 50, 14}, BS_DEFPUSHBUTTON},
      {IDCANCEL, eK::Button, "Cancel", {173, 148, 50, 14}},
  };
  // Two rows of eight swatches whose ids follow the index: i = 10 gets id 730 at x = 7 + 2 * 27 =
  // 61, y = 40. The dialog procedure turns the id back into an index into the custom colours.
  for (int i = 0; i < 16; ++i)
    colour.controls.push_back({IdCustom + i, eK::OwnerDraw, "", {7 + (i % 8) * 27, 20 + (i / 8) * 20, 24, 17}, BS_OWNERDRAW});
  RegisterDialogTemplate(Module(), ColourTemplate, colour);
}

// --- file chooser ---

struct sFileState {
  // Borrowed from RunFileDialog's caller; it has to stay alive while the modal dialog runs.
  const sFileRequest* request;
  fs::path folder;
  // Row i of the list box is entries[i]. The template therefore leaves out LBS_SORT; a sorted box
  // would break the match between rows and entries.
  std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
  std::string result;
};

bool MatchesFilter(const std::string& name, const std::string& patterns) {
  // No patterns means no filtering, which is also what FillFolder passes when no file type is
  // selected.
  if (patterns.empty()) return true;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    // Allows a space after the semicolon, as in "*.bmp; *.tga". A piece of spaces alone becomes
    // empty and matches nothing.
    p.erase(0, p.find_first_not_of(' '));
    // "*.*" is tested by hand because fnmatch would demand a dot and so hide names such as README.
    if (p == "*.*" || p == "*" || (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0)) return true;
    // After the last piece, end equals the size, so start becomes size + 1 and the loop ends.
    start = end + 1;
  }
  return false;
}

// Rebuilds the entries and the list box together from s.folder and the selected file type, so it
// has to run again whenever either changes.
void FillFolder(HWND window, sFileState& s) {
  s.entries.clear();
  std::error_code ec;
  const int type = int(SendDlgItemMessage(window, IdType, CB_GETCURSEL, 0, 0));
  const auto& filters = s.request->filters;
  const std::string patterns = type >= 0 && size_t(type) < filters.size() ? filters[size_t(type)].second : "";
  std::vector<std::pair<std::string, bool>> folders, files;
  // The error_code forms keep an unreadable folder from throwing; the listing then stops at what
  // was read so far.
  for (fs::directory_iterator it(s.folder, ec), end; !ec && it != end && folders.size() + files.size() < MaxEntries;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory(ec))
      folders.emplace_back(name, true);
    else if (MatchesFilter(name, patterns))
      files.emplace_back(name, false);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  // The root gets no ".." row, so there is no way to climb past it.
  if (s.folder.has_parent_path() && s.folder != s.folder.root_path()) s.entries.emplace_back("..", true);
  s.entries.insert(s.entries.end(), folders.begin(), folders.end());
  s.entries.insert(s.entries.end(), files.begin(), files.end());
  SendDlgItemMessage(window, IdList, LB_RESETCONTENT, 0, 0);
  for (const auto& [name, folder] : s.entries) {
    // File names are UTF-8 while the controls hold Latin-1. The brackets exist only in the shown
    // text; the entry keeps the bare name for building paths.
    const std::string shown = Utf8ToLatin1(folder ? "[" + name + "]" : name);
    SendDlgItemMessage(window, IdList, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
  }
  SetDlgItemText(window, IdFolder, Utf8ToLatin1(s.folder.string()).c_str());
}

void EnterFolder(HWND window, sFileState& s, const fs::path& folder) {
  std::error_code ec;
  // Resolves ".." and links, so entering ".." from /home/a leaves /home and not a growing
  // /home/a/.. path. If this fails or the result is no folder, the current folder and list stay
  // unchanged.
  const fs::path canonical = fs::weakly_canonical(folder, ec);
  if (ec || !fs::is_directory(canonical, ec)) return;
  s.folder = canonical;
  FillFolder(window, s);
}

// The typed name: a folder is entered, a file accepted when its folder exists (and, for an open, the file).
bool Accept(HWND window, sFileState& s) {
  char typed[1024];
  GetDlgItemText(window, IdName, typed, sizeof typed);
  if (!typed[0]) return false;
  fs::path path = fs::path(Latin1ToUtf8(typed));
  // Relative names count from the folder on display, not from the process's working directory.
  if (path.is_relative()) path = s.folder / path;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    EnterFolder(window, s, path);
    SetDlgItemText(window, IdName, "");
    // False keeps the dialog open: a typed folder is only navigation.
    return false;
  }
  // "level" with the default extension "dat" becomes "level.dat"; a name that already has an
  // extension is left alone.
  if (!path.has_extension() && !s.request->defaultExtension.empty()) path += "." + s.request->defaultExtension;
  if (!fs::is_directory(path.parent_path(), ec)) return false;
  if (!s.request->save && (s.request->flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(path, ec)) return false;
  s.result = path.string();
  return true;
}

INT_PTR FileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the state pointer; messages that arrive earlier are declined
  // below.
  auto* s = reinterpret_cast<sFileState*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    s = reinterpret_cast<sFileState*>(lParam);
    SetWindowLongPtr(window, GWLP_USERDATA, lParam);
    const sFileRequest& r = *s->request;
    SetWindowText(window, !r.title.empty() ? r.title.c_str() : r.save ? "Save As" : "Open");
    for (const auto& [name, patterns] : r.filters)
      SendDlgItemMessage(window, IdType, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    // filterIndex counts from 1, so 3 selects row 2, and 0 selects the first row as well. The
    // types have to be added before this, and the selection made before EnterFolder, because
    // FillFolder reads it.
    SendDlgItemMessage(window, IdType, CB_SETCURSEL, WPARAM(std::max(0, r.filterIndex - 1)), 0);
    SetDlgItemText(window, IdName, r.initialName.c_str());
    std::error_code ec;
    fs::path start = r.initialDir.empty() ? fs::current_path(ec) : fs::path(Latin1ToUtf8(r.initialDir));
    // An initial folder that does not exist falls back to the working directory.
    if (!fs::is_directory(start, ec)) start = fs::current_path(ec);
    EnterFolder(window, *s, start);
    return TRUE;
  }
  if (!s || message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  const int index = int(SendDlgItemMessage(window, IdList, LB_GETCURSEL, 0, 0));
  const bool valid = index >= 0 && size_t(index) < s->entries.size();
  // Picking a file copies its name to the edit box; picking a folder leaves what was typed.
  if (id == IdList && valid && code == LBN_SELCHANGE && !s->entries[size_t(index)].second)
    SetDlgItemText(window, IdName, Utf8ToLatin1(s->entries[size_t(index)].first).c_str());
  // A double-clicked folder is opened. For a file, Accept reads the edit box and not the list, so
  // it relies on the LBN_SELCHANGE that put the name there.
  if (id == IdList && valid && code == LBN_DBLCLK) {
    if (s->entries[size_t(index)].second)
      EnterFolder(window, *s, s->folder / s->entries[size_t(index)].first);
    else if (Accept(window, *s))
      EndDialog(window, IDOK);
  }
  if (id == IdType && code == CBN_SELCHANGE) FillFolder(window, *s);
  if (id == IDOK && Accept(window, *s)) EndDialog(window, IDOK);
  if (id == IDCANCEL) EndDialog(window, IDCANCEL);
  return TRUE;
}

// --- colour chooser ---

struct sColourState {
  // Writable on purpose: additions to the custom colours go straight into the request and so
  // outlive a cancelled dialog.
  sColourRequest* request;
  COLORREF colour;
  int nextCustom = 0;
};

// Pushes the colour to the three bars, the text and the preview. Setting a bar's position sends no
// WM_HSCROLL back, so calling this from that handler does not recurse.
void ShowColour(HWND window, const sColourState& s) {
  SendDlgItemMessage(window, IdRed, TBM_SETPOS, TRUE, GetRValue(s.colour));
  SendDlgItemMessage(window, IdGreen, TBM_SETPOS, TRUE, GetGValue(s.colour));
  SendDlgItemMessage(window, IdBlue, TBM_SETPOS, TRUE, GetBValue(s.colour));
  char text[64];
  std::snprintf(text, sizeof text, "Red %d  Green %d  Blue %d", GetRValue(s.colour), GetGValue(s.colour),
                GetBValue(s.colour));
  SetDlgItemText(window, IdValues, text);
  InvalidateRect(GetDlgItem(window, IdPreview), nullptr, TRUE);
}

INT_PTR ColourDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<sColourState*>(GetWindowLongPtr(window, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<sColourState*>(lParam);
      SetWindowLongPtr(window, GWLP_USERDATA, lParam);
      // The range has to come before ShowColour, since TBM_SETPOS clamps to the range in force.
      for (int id : {IdRed, IdGreen, IdBlue}) SendDlgItemMessage(window, id, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
      ShowColour(window, *s);
      return TRUE;
    case WM_HSCROLL:
      if (!s) return FALSE;
      // Reads all three bars, so it need not know which one moved.
      s->colour = RGB(int(SendDlgItemMessage(window, IdRed, TBM_GETPOS, 0, 0)),
                      int(SendDlgItemMessage(window, IdGreen, TBM_GETPOS, 0, 0)),
                      int(SendDlgItemMessage(window, IdBlue, TBM_GETPOS, 0, 0)));
      ShowColour(window, *s);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!s || !dis) return FALSE;
      const int id = int(dis->CtlID);
      // The clamp keeps the index within the 16 custom colours even for an id outside the
      // swatches.
      const COLORREF c = id == IdPreview ? s->colour : s->request->custom[std::clamp(id - IdCustom, 0, 15)];
      HBRUSH brush = CreateSolidBrush(c);
      FillRect(dis->hDC, &dis->rcItem, brush);
      // FillRect copies the colour into the control, so the brush can go at once.
      DeleteObject(brush);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s) return FALSE;
      const int id = LOWORD(wParam);
      if (id >= IdCustom && id < IdCustom + 16) {
        s->colour = s->request->custom[id - IdCustom];
        ShowColour(window, *s);
      } else if (id == IdAddCustom) {
        s->request->custom[s->nextCustom] = s->colour;
        InvalidateRect(GetDlgItem(window, IdCustom + s->nextCustom), nullptr, TRUE);
        // After the sixteenth swatch the next addition overwrites the first.
        s->nextCustom = (s->nextCustom + 1) % 16;
      } else if (id == IDOK || id == IDCANCEL) {
        EndDialog(window, id);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Filter pairs: name, zero, patterns, zero, ..., and a second zero at the end. Read with bounds: a missing end
// stops at the last complete pair.
std::vector<std::pair<std::string, std::string>> ReadFilters(LPCSTR filter) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!filter) return out;
  const char* p = filter;
  while (*p && out.size() < MaxFilters) {
    const size_t nameLength = strnlen(p, 4096);
    // A nonzero byte here means strnlen hit its limit without finding the terminator, so reading
    // stops with the pairs found so far.
    if (p[nameLength]) break;
    const char* patterns = p + nameLength + 1;
    const size_t patternLength = strnlen(patterns, 4096);
    if (patterns[patternLength]) break;
    out.emplace_back(std::string(p, nameLength), std::string(patterns, patternLength));
    // For "Text", zero, "*.txt", zero, zero, this lands on the last zero and the loop ends with
    // one pair.
    p = patterns + patternLength + 1;
  }
  return out;
}

// Shared by open and save: copies the caller's structure into a request, lets the backend choose,
// checks the answer and writes it back. The structure is written only after every check has
// passed, so a FALSE return leaves the caller's name buffer as it was.
BOOL FileRequest(OPENFILENAME* ofn, bool save) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  sFileRequest r;
  r.save = save;
  r.owner = ofn->hwndOwner;
  r.filters = ReadFilters(ofn->lpstrFilter);
  // Limited before the cast, as a large DWORD would turn negative as an int.
  r.filterIndex = int(std::min<DWORD>(ofn->nFilterIndex, 1000));
  r.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  // The length is bounded by the buffer size in case the caller's buffer has no terminator.
  r.initialName = std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  r.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
  r.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  r.flags = ofn->Flags;
  cDialogBackend* backend = Backend();
  const std::optional<std::string> chosen = backend ? backend->ChooseFile(r) : std::nullopt;
  // The terminator needs room too: a buffer of 260 takes at most 259 characters. A longer path is
  // refused, not cut.
  if (!chosen || chosen->empty() || chosen->size() + 1 > ofn->nMaxFile) return FALSE;
  // The folder must exist; an open with OFN_FILEMUSTEXIST wants the file too. A save asks no more than the folder,
  // whatever its flags say: with "file must exist" a save could never create a file.
  std::error_code ec;
  // The backend answers in Latin-1, which is what the caller receives; only the checks on disk use
  // the UTF-8 form.
  const fs::path path(Latin1ToUtf8(*chosen));
  // A bare file name has no parent path, so the working directory is checked instead.
  if (!fs::is_directory(path.has_parent_path() ? path.parent_path() : fs::path("."), ec)) return FALSE;
  if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(path, ec)) return FALSE;
  std::memcpy(ofn->lpstrFile, chosen->c_str(), chosen->size() + 1);
  const size_t slash = chosen->find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = chosen->find_last_of('.');
  ofn->nFileOffset = WORD(nameStart);
  // For "/tmp/a.txt" the name starts at 5 and the extension at 7. A dot inside a folder name does
  // not count: "/a.b/c" gives 6, the position of the terminator.
  ofn->nFileExtension = WORD(dot != std::string::npos && dot >= nameStart ? dot + 1 : chosen->size());
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const std::string title = chosen->substr(nameStart, ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
  }
  return TRUE;
}

}  // namespace

// A backend that does not override this asks the dialog to close, since it has no way to show it
// or take input.
void cDialogBackend::ModalFrame(sDialog& dialog) { RequestClose(dialog.window); }
// The built-in choosers are the defaults; a backend overrides these two to show its own.
std::optional<std::string> cDialogBackend::ChooseFile(const sFileRequest& request) { return RunFileDialog(request); }
std::optional<COLORREF> cDialogBackend::ChooseColour(sColourRequest& request) { return RunColourDialog(request); }

// Returns the previous backend so that a caller can put it back later.
cDialogBackend* SetBackend(cDialogBackend* backend) { return std::exchange(Installed, backend); }
cDialogBackend* Backend() { return Installed; }

std::optional<std::string> RunFileDialog(const sFileRequest& request) {
  EnsureTemplates();
  // The state can live on the stack because DialogBoxParam returns only once the dialog has ended.
  sFileState state{&request, {}, {}, {}};
  const INT_PTR result = DialogBoxParam(Module(), MAKEINTRESOURCE(FileTemplate), request.owner, FileDialogProc,
                                        LPARAM(&state));
  if (result != IDOK) return std::nullopt;
  return Utf8ToLatin1(state.result);
}

std::optional<COLORREF> RunColourDialog(sColourRequest& request) {
  EnsureTemplates();
  sColourState state{&request, request.initial & 0xFFFFFF};
  const INT_PTR result = DialogBoxParam(Module(), MAKEINTRESOURCE(ColourTemplate), request.owner, ColourDialogProc,
                                        LPARAM(&state));
  if (result != IDOK) return std::nullopt;
  return state.colour;
}

}  // namespace platform::dialog

using namespace platform::dialog;

BOOL GetOpenFileName(OPENFILENAME* request) { return FileRequest(request, false); }
BOOL GetSaveFileName(OPENFILENAME* request) { return FileRequest(request, true); }

BOOL ChooseColor(CHOOSECOLOR* request) {
  if (!request) return FALSE;
  sColourRequest r;
  r.owner = request->hwndOwner;
  // Without CC_RGBINIT the chooser starts from black.
  r.initial = (request->Flags & CC_RGBINIT) ? request->rgbResult & 0xFFFFFF : 0;
  r.flags = request->Flags;
  if (request->lpCustColors) std::memcpy(r.custom, request->lpCustColors, sizeof r.custom);
  cDialogBackend* backend = Backend();
  const std::optional<COLORREF> chosen = backend ? backend->ChooseColour(r) : std::nullopt;
  // Copied back before the result is looked at, so custom colours added in a cancelled dialog are
  // kept.
  if (request->lpCustColors) std::memcpy(request->lpCustColors, r.custom, sizeof r.custom);
  if (!chosen) return FALSE;
  request->rgbResult = *chosen & 0xFFFFFF;
  return TRUE;
}
