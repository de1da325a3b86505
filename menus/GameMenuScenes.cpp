// The scene table, the scene lists and their preview pictures, and the loading page of a session.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "gui/Label.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/ProgressBar.h"
#include "gui/TextManager.h"
#include "kernel/Events.h"
#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "network/NetMessage.h"
#include "platform/win/Clock.h"

namespace {
// Loads the scene file into a fixed table, then uses that table to fill the map lists, choose
// preview pictures and dress the loading page. A load begins with OnLevelChange, which resets the
// page; PrepareSceneLoading then names the scene and sets its picture, and ShowLoadingText reports
// the steps. WaitForStartKey completes the bar, and StartKey or CloseLoadingScreen finishes
// through EndLoadingWait. CurrentSceneName links these stages: PrepareSceneLoading writes it and
// ShowSceneDescription looks it up, so that order matters. Page textures are released for the
// session and reloaded at the next level change.
constexpr const char* SCENE_FILE = "Menudatas\\SceneDatas.dat";
constexpr int SCENE_TOKENS = 18;
constexpr int TOKEN_BUFFER = 2048;

// The capacity includes the closing zero, so the longest text that fits is one character shorter.
struct sTokenField {
  char* text;  // null for a number
  int capacity;
};

// A number token that is not finite counts as 0.
float FiniteNumber(const char* token) {
  // Without this test a NaN or an infinity in the file would pass through the scaling into the
  // scene's map offset.
  const float v = MenuTextToFloat(token);
  return std::isfinite(v) ? v : 0.0f;
}

// Fills one record from its 18 tokens; false, with the reason, when a token does not fit.
bool FillRecord(sSceneData& r, const std::string (&t)[SCENE_TOKENS], float sx, float sy, const char** why) {
  // The entries stand in the order of tokens 0 to 5, since the loops below use one index for both.
  const sTokenField texts[] = {{r.displayName, SCENE_NAME_SIZE},    {r.folderName, SCENE_FOLDER_MAX + 1},
                               {r.sizeText, SCENE_SIZE_TEXT_SIZE},  {r.minimapPicture, SCENE_TEXT_SIZE},
                               {r.loadingPicture, SCENE_TEXT_SIZE}, {r.littlePicture, SCENE_TEXT_SIZE}};
  for (int i = 0; i < 6; ++i)
    if (t[i].size() >= size_t(texts[i].capacity)) {
      *why = "a text longer than its field";
      return false;
    }
  // ReadSceneTable hands the display name to the map lists without quotes, so it has to be a
  // single word.
  if (t[0].find(' ') != std::string::npos) {
    *why = "a blank in the display name";
    return false;
  }
  for (int i = 10; i < 15; ++i)
    if (t[i].size() >= size_t(SCENE_TEXT_SIZE)) {
      *why = "a text longer than its field";
      return false;
    }
  // Every text length has been checked by now, so a refused record has had nothing copied into it.
  // The extra byte is the closing zero.
  for (int i = 0; i < 6; ++i) std::memcpy(texts[i].text, t[i].c_str(), t[i].size() + 1);
  r.redBots = MenuTextToInt(t[6].c_str());
  r.greenBots = MenuTextToInt(t[7].c_str());
  r.respawnTime = MenuTextToInt(t[8].c_str());
  r.singlePlayer = MenuTextToInt(t[9].c_str());
  std::memcpy(r.descriptionKey, t[10].c_str(), t[10].size() + 1);
  // Tokens 11-14 belong to game modes 0-3; ShowSceneDescription picks one by the mode number.
  for (int m = 0; m < 4; ++m) std::memcpy(r.modeKeys[m], t[11 + m].c_str(), t[11 + m].size() + 1);
  r.castSet = MenuTextToInt(t[15].c_str());
  // The file gives offsets in 800 x 600 layout units. With sx at 2, a token of 10 is stored as 20.
  r.mapOffset.Set(FiniteNumber(t[16].c_str()) * sx, FiniteNumber(t[17].c_str()) * sy, 0);
  return true;
}
}  // namespace

// Records have no separator: each is simply the next 18 tokens, so one token too few in the file
// shifts all the records after it. The table is blanked first because an empty display name is
// what marks an unused row for the readers.
void ReadSceneRecords(cFileParser& parser, float sx, float sy) {
  for (sSceneData& r : SceneTable) {
    r = sSceneData{};
    r.mapOffset.Set(0, 0, 0);
  }
  int used = 0;
  bool overflowLogged = false;
  while (parser.GetToken(true)) {
    std::string tokens[SCENE_TOKENS];
    tokens[0] = parser.Token();
    int n = 1;
    while (n < SCENE_TOKENS && parser.GetToken(true)) tokens[n++] = parser.Token();
    // Tokens run out only at the end of the input, so there is no later record to go on to.
    if (n < SCENE_TOKENS) {
      logWrite("!!!\t(cGameMenu) Scene record %.63s skipped: the file ends inside it", tokens[0].c_str());
      break;
    }
    // The surplus record's tokens have already been taken, so the loop can continue in step with
    // the file. The message is logged once, however many records follow.
    if (used >= SCENE_RECORDS) {
      if (!overflowLogged) logWrite("!!!\t(cGameMenu) %s holds more than %d scenes: the rest are ignored", SCENE_FILE,
                                    SCENE_RECORDS);
      overflowLogged = true;
      continue;
    }
    const char* why = "";
    sSceneData record{};
    // The record is built aside and counted after it passes, so a refused one leaves no gap in the
    // table.
    if (!FillRecord(record, tokens, sx, sy, &why)) {
      logWrite("!!!\t(cGameMenu) Scene record %.63s skipped: %s", tokens[0].c_str(), why);
      continue;
    }
    SceneTable[used++] = record;
  }
}

// The screen scale is fetched before parsing because the map offsets are stored already scaled.
// Both lists are cleared before they are filled, so a second call does not double their rows.
void cGameMenu::ReadSceneTable() {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  cFileParser parser;
  parser.Init(TOKEN_BUFFER);
  parser.ParseFile(SCENE_FILE);
  ReadSceneRecords(parser, sx, sy);
  parser.Done();

  cMenuObject* hostList = Find(SLOT_CREATE_SERVER_S1, "AvaiableScenesList");
  cMenuObject* singleList = Find(SLOT_SINGLE_PLAYER, "SinglePlayerScenesList");
  ListClear(hostList);
  ListClear(singleList);
  for (const sSceneData& r : SceneTable) {
    if (!r.displayName[0]) continue;
    ListAddItem(hostList, r.displayName, "", -1, 1);
    ListAddItem(singleList, r.displayName, "", -1, 1);
    // A scene not meant for single play stays in that list and is marked, so both lists keep the
    // same rows.
    if (r.singlePlayer == 0) ListMarkItem(singleList, r.displayName, 0);
  }
  if (ListGetItemCount(singleList) > 0) ListSetSelected(singleList, 0);
  // The host page's map cycle starts with the table's first map, so a first start has a map to load.
  for (const sSceneData& r : SceneTable) {
    if (!r.displayName[0]) continue;
    ListMarkItem(hostList, r.displayName, 0);
    const std::string row = "\"" + std::string(r.displayName) + "\"";
    ListAddItem(Find(SLOT_CREATE_SERVER_S1, "SelectedScenesList"), row.c_str(), nullptr, -1, 1);
    break;
  }
}

// Meant to be called repeatedly: a texture is set just when the choice has changed. The
// single-player page compares the layer's current texture name, the host page the scene name it
// showed last.
void cGameMenu::UpdatePreviewPictures() {
  auto layerOf = [this](int slot) -> cLayer* {
    sMenuNode* node = Pages[slot] ? Pages[slot]->FindByName("LayerLittle") : nullptr;
    return node ? dynamic_cast<cLayer*>(node->element) : nullptr;
  };
  auto listOf = [this](int slot, const char* name) -> cMenuObject* {
    sMenuNode* node = Pages[slot] ? Pages[slot]->FindByName(name) : nullptr;
    return node ? node->element : nullptr;
  };
  if (Pages[SLOT_SINGLE_PLAYER] && Pages[SLOT_SINGLE_PLAYER]->IsVisible()) {
    const std::string name = ListGetItemText(listOf(SLOT_SINGLE_PLAYER, "SinglePlayerScenesList"), -1, 0);
    const sSceneData* scene = FindSceneByName(name.c_str());
    cLayer* layer = layerOf(SLOT_SINGLE_PLAYER);
    if (scene && layer && std::strcmp(layer->GetTextureName(), scene->littlePicture) != 0)
      layer->SetTexture(scene->littlePicture);
  }
  if (Pages[SLOT_CREATE_SERVER_S1] && Pages[SLOT_CREATE_SERVER_S1]->IsVisible()) {
    cMenuObject* available = listOf(SLOT_CREATE_SERVER_S1, "AvaiableScenesList");
    cMenuObject* selected = listOf(SLOT_CREATE_SERVER_S1, "SelectedScenesList");
    const bool fromAvailable = ListGetSelected(available) >= 0;
    // A selection in the available list wins over one in the map cycle.
    cMenuObject* list = fromAvailable ? available : ListGetSelected(selected) >= 0 ? selected : nullptr;
    const std::string name = ListGetItemText(list, -1, 0);
    if (name.empty() || name == PreviewSceneName) return;
    const sSceneData* scene = FindSceneByName(name.c_str());
    // Leaves before PreviewSceneName is updated, so a name not in the table is looked up again on
    // the next call.
    if (!scene) return;
    if (cLayer* layer = layerOf(SLOT_CREATE_SERVER_S1)) layer->SetTexture(scene->littlePicture);
    if (fromAvailable)
      if (cMenuObject* little = listOf(SLOT_CREATE_SERVER_S1, "LittlePicture")) little->SetVisible(true);
    CopyTextField(PreviewSceneName, name.c_str());
  }
}

void cGameMenu::FitLoadingPicture() {
  // The layout's picture fills 800 x 600 layout pixels; a little more covers the last row and column of the screen.
  constexpr float WIDTH = 800, HEIGHT = 600, MARGIN = 4;
  float wx = 1, wy = 1;
  GetMenuPlaneWidening(&wx, &wy);
  // The sizes are set again just when the widening differs from the one last applied.
  if (wx == LoadingPictureWidening[0] && wy == LoadingPictureWidening[1]) return;
  cMenuObject* picture = Find(SLOT_LOADING, "bck");
  // The widening is remembered after the picture is found; otherwise a call made before the page
  // exists would count as done.
  if (!picture) return;
  LoadingPictureWidening[0] = wx;
  LoadingPictureWidening[1] = wy;
  // A widening of 1.25 gives 800 * 1.25 + 4 = 1004 layout pixels.
  picture->SetWidth(WIDTH * wx + MARGIN);
  picture->SetHeight(HEIGHT * wy + MARGIN);
}

// Text beyond the buffer is cut, and a null format gives an empty caption. The caption and bar
// change at once, but the frame may be held back by DrawLoadingPage.
void cGameMenu::ShowLoadingText(const char* format, ...) {
  char text[LOADING_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  SetLoadingStep(text);
  DrawLoadingPage(false);
}

// With 10 cells the bar climbs to 9 and stays there however many steps follow; WaitForStartKey
// sets the tenth.
void cGameMenu::SetLoadingStep(const char* text) {
  SetCaption(SLOT_LOADING, "txtLoadingInformation", text);
  // Each step lights a cell; the last one waits for the end of the loading.
  if (auto* bar = dynamic_cast<cProgressBar*>(Find(SLOT_LOADING, "LoadingProgress")))
    bar->SetPosition(std::min(bar->GetFilled() + 1, bar->GetCellCount() - 1));
}

void cGameMenu::DrawLoadingPage(bool always) {
  // A level's load posts a step every few milliseconds, and a frame of the page cost more than most steps on a
  // software rasteriser: the page is drawn at most once an interval. The caption and the cells still follow each
  // step; the next frame drawn shows them.
  const u32 now = timeGetTime();
  // The unsigned difference stays right when the millisecond clock wraps. LoadingPageDrawn lets
  // the first frame through whatever time an earlier load left behind.
  if (!always && LoadingPageDrawn && now - LastLoadingPageFrame < LOADING_PAGE_FRAME_MS) return;
  LoadingPageDrawn = true;
  // Noted before the frame is attempted, so a frame that fails to begin also waits out the
  // interval.
  LastLoadingPageFrame = now;
  cLayerManager::BeginFrame();
  if (Render && Render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 0}, 1.0f, 0) == CR_OK) {
    Update();
    Render->EndFrame();
    Render->ShowFrame();
  }
}

// Turns the server's folder name into a display name, then takes picture, cast set and map offset
// from that scene. An unknown folder is logged and shown as the scene name itself.
void cGameMenu::PrepareSceneLoading(const sLoginInfo* login) {
  constexpr int L = SLOT_LOADING;
  if (Pages[L]) Pages[L]->SetGroupVisible("Connect", false);
  SetVisible(L, "txtSceneName", true);
  SetVisible(L, "Frame0", true);
  // The folder comes from the server's answer: at most 249 characters, cut at its closing zero.
  char folder[sizeof login->mapName] = {};
  // The sizeof above does not read through the pointer, so a null login is allowed and leaves the
  // folder empty.
  if (login) CopyTextField(folder, login->mapName);
  const sSceneData* byFolder = FindSceneByFolder(folder);
  if (byFolder) {
    CopyTextField(CurrentSceneName, byFolder->displayName);
  } else {
    logWrite("Scene Not Found: %s", folder);
    CopyTextField(CurrentSceneName, folder);
  }
  // Looks up the name just stored, so a text unknown as a folder can still match a display name.
  // Without a match the picture is cleared, and the cast set and offset go back to zero.
  const sSceneData* scene = FindSceneByName(CurrentSceneName);
  cMenuObject* bck = Find(L, "bck");
  if (auto* layer = dynamic_cast<cLayer*>(bck ? bck->GetLayer() : nullptr))
    layer->SetTexture(scene ? scene->loadingPicture : nullptr);
  SetCaption(L, "txtSceneName", CurrentSceneName);
  cBase::SceneCastSet = scene ? scene->castSet : 0;
  SceneMapOffset = scene ? scene->mapOffset : cVector(0, 0, 0);
  cGameEngine::AddEvent(EV_MENU_LOADING_SCREEN, nullptr);
  ReleasePageTextures(0);
}

// Does nothing until CurrentSceneName holds a scene from the table. A game mode outside 0-3 leaves
// out the mode text and keeps the description.
void cGameMenu::ShowSceneDescription() {
  const sSceneData* scene = FindSceneByName(CurrentSceneName);
  if (!scene || !Pages[SLOT_LOADING]) return;
  auto* texts = dynamic_cast<cTextManager*>(Find(SLOT_LOADING, "TextDowner"));
  if (!texts) return;
  texts->SetText(Text(scene->descriptionKey));
  texts->SetText(" ");
  const int mode = cVariables::GetInt("GamePlay.GameMode");
  if (mode >= 0 && mode <= 3) texts->SetText(Text(scene->modeKeys[mode]));
}

// Undoes what PrepareSceneLoading sets up, so it has to run before it: the picture, scene name and
// frame go, and the "Connect" group returns.
void cGameMenu::ClearLoadingPage() {
  constexpr int L = SLOT_LOADING;
  cMenuObject* bck = Find(L, "bck");
  if (auto* layer = dynamic_cast<cLayer*>(bck ? bck->GetLayer() : nullptr)) layer->SetTexture(nullptr);
  SetVisible(L, "Frame0", false);
  SetVisible(L, "txtSceneName", false);
  if (auto* texts = dynamic_cast<cTextManager*>(Find(L, "TextDowner"))) texts->Clear();
  SetCaption(L, "txtLoadingInformation", "");
  if (auto* bar = dynamic_cast<cProgressBar*>(Find(L, "LoadingProgress"))) bar->SetPosition(0);
  if (Pages[L]) Pages[L]->SetGroupVisible("Connect", true);
  if (CursorPage) CursorPage->SetVisible(false);
  LoadingScreenUp = 1;
  LoadingPageDrawn = false;  // a new load shows its first step at once
}

// A dedicated server has nobody to press a key, so it goes straight to its own page and
// WaitingForStartKey stays unset.
void cGameMenu::WaitForStartKey() {
  if (IsDedicatedServer) {
    Show(Pages[SLOT_LOADING], false);
    Show(Pages[SLOT_DEDICATED_SERVER], true);
    if (CursorPage) CursorPage->SetVisible(true);
    return;
  }
  SetLoadingStep(Text("u133"));
  // Must follow SetLoadingStep, which would pull a full bar back by one cell.
  if (auto* bar = dynamic_cast<cProgressBar*>(Find(SLOT_LOADING, "LoadingProgress"))) bar->SetPosition(bar->GetCellCount());
  if (auto* label = dynamic_cast<cLabel*>(Find(SLOT_LOADING, "txtLoadingInformation"))) label->pulsing = 1;
  WaitingForStartKey = 1;
  // The end of the load is always drawn, however recently a step was.
  DrawLoadingPage(true);
}

// The shared end of both ways out of the loading page. It takes back the pulsing and the caption
// that WaitForStartKey set, so neither carries over to the next load.
void cGameMenu::EndLoadingWait() {
  ReleasePageTextures(1);
  WaitingForStartKey = 0;
  if (auto* label = dynamic_cast<cLabel*>(Find(SLOT_LOADING, "txtLoadingInformation"))) {
    label->pulsing = 0;
    label->SetTabStop(false);
    label->SetFocus(false);
    label->SetCaption("");
  }
  MenuActive = 0;
  LoadingScreenUp = 0;
}

void cGameMenu::StartKey() {
  logWrite("---\tStart key taken.");
  cGameEngine::AddEvent(EV_MENU_START_GAME, nullptr);
  EndLoadingWait();
  // Set for the key way out alone, because the release of the start key is still to come;
  // CloseLoadingScreen leaves it unset.
  SwallowNextKeyUp = 1;
}

void cGameMenu::CloseLoadingScreen() { EndLoadingWait(); }

// Textures are reloaded before the page is cleared, so the last scene's picture does not stay on
// it. The loading page is shown after the other slots are deactivated.
void cGameMenu::OnLevelChange() {
  ReloadPageTextures(1);
  ClearLoadingPage();
  DeactivateSlots();
  Show(Pages[SLOT_LOADING], true);
  CurrentMenuPage = Pages[SLOT_LOADING];
  MenuActive = 1;
}

// Must cover the same pages as ReloadPageTextures, with the same cursor condition, or a page would
// lose its textures and not get them back.
void cGameMenu::ReleasePageTextures(int pass) {
  for (cMenuPage* page : Pages)
    if (page) page->ReleaseLayerTextures(pass);
  if (CursorPage && AppliedProfile.dedicatedServer == 0) CursorPage->ReleaseLayerTextures(pass);
  for (cMenuPage* page : {ErrorPage, InputFieldPage, AreYouSurePage, MenuEditorPage})
    if (page) page->ReleaseLayerTextures(pass);
}

void cGameMenu::ReloadPageTextures(int pass) {
  for (cMenuPage* page : Pages)
    if (page) page->ReloadLayerTextures(pass);
  if (CursorPage && AppliedProfile.dedicatedServer == 0) CursorPage->ReloadLayerTextures(pass);
  for (cMenuPage* page : {ErrorPage, InputFieldPage, AreYouSurePage, MenuEditorPage})
    if (page) page->ReloadLayerTextures(pass);
}
