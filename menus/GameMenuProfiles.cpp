// The profile manager: new, rename, remove and use, and the InputField page that asks for a name. Each row of the
// profile list keeps the file it came from as its tag, and every file action goes to that file.
#include <cstring>
#include <string>

#include "gui/InputBox.h"
#include "gui/MenuPage.h"
#include "gui/ProfileName.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "menus/MenuFiles.h"
#include "platform/win/Path.h"

namespace {

constexpr int MENU_TIMER_SLOT = 7;
constexpr u32 USE_PROFILE_DELAY_MS = 150;
constexpr int INPUT_NEW = 1;
constexpr int INPUT_RENAME = 2;
// The input box takes at most this many characters; a longer name did not come from it.
constexpr size_t TYPED_NAME_MAX = 31;

// A typed name becomes a file name and a quoted list row: it must be a plain file name, short, and free of quotes.
bool TypedNameUsable(const std::string& name) {
  return !name.empty() && name.size() <= TYPED_NAME_MAX && IsProfileFileName(name.c_str()) &&
         name.find('"') == std::string::npos;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "profiles\<name>.pro" -> "<name>"; "" for a tag of another form.
std::string NameOfPath(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (file.size() < 4 || !platform::EqualNoCase(file.substr(file.size() - 4), ".pro")) return "";
  return file.substr(0, file.size() - 4);
}

}  // namespace

namespace {
cInputBox* InputBoxOf(cGameMenu& m) { return dynamic_cast<cInputBox*>(m.Find(m.InputFieldPage, "Input")); }

// The name typed so far; an edit still open is closed without raising its commit event.
std::string TakeInput(cGameMenu& m) {
  cInputBox* box = InputBoxOf(m);
  if (!box) return "";
  std::string text = box->GetEditText();
  if (box->IsEditing()) box->SetEditMode(0, 1);
  return text;
}

void ResetInput(cGameMenu& m) {
  cInputBox* box = InputBoxOf(m);
  if (!box) return;
  if (box->IsEditing()) box->SetEditMode(0, 1);
  box->SetCaption(m.Text("017"));
}

void OpenInputField(cGameMenu& m, int purpose) {
  if (CurrentMenuPage) CurrentMenuPage->SetActive(false);
  m.ErrorReturnPage = CurrentMenuPage;
  CurrentMenuPage = m.InputFieldPage;
  if (!m.InputFieldPage) return;
  m.InputFieldPage->OpenedInGame = purpose;
  cGameMenu::Show(m.InputFieldPage, true);
  m.InputFieldPage->SetFocusByName("Input");
}

void CloseInputField(cGameMenu& m) {
  CurrentMenuPage = m.Pages[SLOT_PROFILE_MANAGER];
  if (CurrentMenuPage) CurrentMenuPage->SetActive(true);
  cGameMenu::Show(m.InputFieldPage, false);
}

void RefuseName(cGameMenu& m) { m.ShowError(m.Text("h103"), m.InputFieldPage); }
}  // namespace

void cGameMenu::NewProfile() {
  OpenInputField(*this, INPUT_NEW);
  if (cInputBox* box = InputBoxOf(*this)) {
    box->SetClearOnEdit(0);
    box->SetCaption(Text("017"));
    box->SetEditMode(1, 0);
    box->SuggestEditText();  // the name typed replaces the suggested one
    box->SetClearOnEdit(1);
  }
}

void cGameMenu::RenameProfile() {
  cMenuObject* list = Find(SLOT_PROFILE_MANAGER, "ProfilesList");
  if (ListGetSelected(list) < 0) return;
  cInputBox* box = InputBoxOf(*this);
  if (box) {
    box->SetClearOnEdit(0);
    box->SetCaption(ListGetItemText(list, -1, 0).c_str());
  }
  OpenInputField(*this, INPUT_RENAME);
  if (box) {
    box->SetEditMode(1, 0);
    box->SetClearOnEdit(1);  // the kept name is for this edit only
  }
}

void cGameMenu::InputCancel() {
  CloseInputField(*this);
  ResetInput(*this);
}

void cGameMenu::InputOk() {
  const int purpose = InputFieldPage ? InputFieldPage->OpenedInGame : 0;
  if (purpose != INPUT_NEW && purpose != INPUT_RENAME) {
    ResetInput(*this);
    return;
  }
  CurrentMenuPage = Pages[SLOT_PROFILE_MANAGER];
  cMenuObject* list = Find(SLOT_PROFILE_MANAGER, "ProfilesList");
  const std::string name = TakeInput(*this);
  const std::string path = TypedNameUsable(name) ? ProfilePath(name.c_str()) : std::string();
  if (purpose == INPUT_NEW) {
    // A file of that name may hold a profile stored under another name: it is taken as well.
    if (path.empty() || ProfileFileExists(path.c_str()) ||
        !ListAddItem(list, Quoted(name).c_str(), path.c_str(), 0, 1)) {
      RefuseName(*this);
      ResetInput(*this);
      return;
    }
    sProfile fresh = DefaultProfile();
    CopyTextField(fresh.name, sizeof fresh.name, name.c_str());
    SaveProfileFile(path.c_str(), fresh);
    CloseInputField(*this);
    ListSetSelected(list, ListFindRow(list, 0, name.c_str()));
    if (Pages[SLOT_PROFILE_MANAGER]) Pages[SLOT_PROFILE_MANAGER]->SetGroupEnabled("G1", true);
    ResetInput(*this);
    return;
  }
  const int row = ListGetSelected(list);
  const std::string oldName = ListGetItemText(list, row, 0);
  const std::string oldPath = ListGetItemTag(list, row);
  if (row < 0 || oldPath.empty()) {
    CloseInputField(*this);
    ResetInput(*this);
    return;
  }
  if (platform::EqualNoCase(oldName, name)) {  // a change of letter case only: refused without a word
    CloseInputField(*this);
    return;
  }
  if (path.empty() || ProfileFileExists(path.c_str()) || !ListAddItem(list, Quoted(name).c_str(), path.c_str(), 0, 1)) {
    RefuseName(*this);
    return;
  }
  sProfile record;
  LoadProfile(&record, oldPath.c_str(), 0);
  CopyTextField(record.name, sizeof record.name, name.c_str());
  // The new file first: the old one goes only when the profile is safe on disk under its new name.
  if (SaveProfileFile(path.c_str(), record)) {
    cMenuPage::DeleteProfileFile(NameOfPath(oldPath).c_str());
  } else {
    logWrite("!!!\t(cGameMenu) Rename of %s failed; the profile stays as it was", oldPath.c_str());
    CopyTextField(record.name, sizeof record.name, oldName.c_str());
  }
  AppliedProfile = record;
  CloseInputField(*this);
  FillProfileList();
  ListSetSelected(list, ListFindRow(list, 0, record.name));
  ResetInput(*this);
}

void cGameMenu::RemoveProfile() {
  cMenuObject* list = Find(SLOT_PROFILE_MANAGER, "ProfilesList");
  const int row = ListGetSelected(list);
  if (row < 0 || ListGetItemText(list, row, 0).empty()) return;
  const std::string path = ListGetItemTag(list, row);
  ListRemoveItem(list, row);
  cMenuPage::DeleteProfileFile(NameOfPath(path).c_str());
}

void cGameMenu::UseProfile() {
  cMenuObject* list = Find(SLOT_PROFILE_MANAGER, "ProfilesList");
  const int row = ListGetSelected(list);
  if (row < 0 || ListGetItemText(list, row, 0).empty()) return;
  const std::string path = ListGetItemTag(list, row);
  LoadProfile(&AppliedProfile, path.c_str(), 1);
  if (Pages[SLOT_MENU]) Pages[SLOT_MENU]->SetGroupEnabled("G1", true);
  // The main menu follows when the menu timer fires, so the click is seen before the page goes.
  switchFrom = Pages[SLOT_PROFILE_MANAGER];
  switchTo = Pages[SLOT_MENU];
  cGameEngine::StartTimer(MENU_TIMER_SLOT, USE_PROFILE_DELAY_MS);
}
