// Starting, joining and ending sessions from the front end: the single-player and hosting starts, the server
// browser, the command-line start, and the way back to the menu when a session ends.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "gui/Button.h"
#include "gui/Counter.h"
#include "gui/InputBox.h"
#include "gui/Label.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuPage.h"
#include "gui/ProfileName.h"
#include "gui/TextList.h"
#include "gui/TextManager.h"
#include "kernel/CommandLine.h"
#include "kernel/Events.h"
#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/GameTasks.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "platform/win/Module.h"
#include "menus/MenuFiles.h"
#include "menus/MenuTexts.h"

namespace {

// PostStart hands this to AddEvent as the login address. It is a writable array and not a literal
// because the event argument is a plain void pointer, which a pointer to const text does not
// convert to.
char LocalHost[] = "localhost";
// The colon belongs to the text, so MakeJoinAddress can append it as it stands.
constexpr const char* DEFAULT_PORT = ":60005";
// This machine, first on the address join page: a server started here in another program.
constexpr const char* LOCAL_JOIN_ADDRESS = "localhost:60005";
constexpr int SERVER_TEXT_MAX = 255;
constexpr int SERVER_TOKEN_SIZE = 64;  // 63 characters and the closing zero
constexpr int SERVER_TOKENS = 6;
constexpr int MAX_PLAYER_SLOTS = 32;
// Indexed by the game mode number. AddServerRow checks for 0 to 2 before it indexes and shows "-"
// for a mode outside that range.
constexpr const char* MODE_TEXTS[3] = {"VORN", "MISS", "TDM"};
// Disconnect reasons 1-6 and their texts; any other reason shows none.
constexpr const char* DISCONNECT_KEYS[7] = {nullptr, "h104", "h106", "h107", "h108", "h109", "h105"};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The text of an input box (without the caret while it is being edited) or of a label.
std::string TextOf(cMenuObject* e) {
  // A null pointer fails both casts and gives an empty text, so a control that is not on the page
  // reads as blank. The limit boxes in StartServer then come out as 0 through LimitOf.
  if (auto* box = dynamic_cast<cInputBox*>(e)) return box->GetEditText();
  if (auto* label = dynamic_cast<cLabel*>(e)) return label->GetCaption();
  return "";
}

// A limit typed into a four-digit box: a text that is no number gives 0.
int LimitOf(const std::string& text) {
  // Reading stops at the first character that is no digit, so "12abc" gives 12. A number too long
  // for a long saturates in strtol and still ends up as 9999 below.
  const long v = std::strtol(text.c_str(), nullptr, 10);
  return v < 0 ? 0 : v > 9999 ? 9999 : int(v);
}

// Up to `count` tokens of a text, each cut to 63 characters; the number read.
int ReadTokens(const char* text, char (*out)[SERVER_TOKEN_SIZE], int count) {
  cFileParser parser;
  parser.Init(SERVER_TOKEN_SIZE + 1);
  parser.ParseString(text);
  // The count is tested before the parser is asked, so nothing is written past the end of the
  // caller's array. Further tokens in the text are simply left unread.
  int n = 0;
  while (n < count && parser.GetToken(true)) CopyTextField(out[n++], SERVER_TOKEN_SIZE, parser.Token());
  return n;
}

// The first blank-separated word of a text (a server text's "address:port").
std::string FirstWord(const char* text) {
  std::string word;
  // Stops at the first blank, at the end of the text or at 255 characters, whichever comes first.
  // AddServerRow and JoinSelectedServer both use it to get the address out of a row's tag.
  for (const char* c = text; *c && *c != ' ' && word.size() < SERVER_TEXT_MAX; ++c) word += *c;
  return word;
}

// Copies the scene names in column 0 of the host page's cycle list into the global map cycle and
// restarts it at the first map. The clearing leaves empty names behind a short list, and rows
// beyond MAP_CYCLE_SIZE are dropped.
void CopyMapCycle(cMenuObject* list) {
  std::memset(MapCycleList, 0, sizeof MapCycleList);
  MapCycleIndex = 0;
  const int n = ListGetItemCount(list);
  for (int i = 0; i < n && i < MAP_CYCLE_SIZE; ++i)
    CopyTextField(MapCycleList[i], SCENE_NAME_SIZE, ListGetItemText(list, i, 0).c_str());
}

// The common end of the three starts that host a game: single player, the host page and the
// command line. The order of the events matters: the session is started and the player's info set
// before the login to this same machine. The events carry pointers, and callers pass ServerInfo
// and PlayerInfo, which outlive the call, not locals.
void PostStart(void* serverInfo, void* userInfo, bool dedicated) {
  cGameEngine::AddEvent(EV_MENU_LEAVE, nullptr);
  cGameEngine::AddEvent(EV_NET_START_SESSION, serverInfo);
  cGameEngine::AddEvent(EV_NET_SET_USER_INFO, userInfo);
  cGameEngine::AddEvent(dedicated ? EV_NET_DEDICATED_LOGIN : EV_NET_LOGIN, LocalHost);
}

// A join address without a port goes to the server port.
void MakeJoinAddress(char (&out)[256], const char* address) {
  CopyTextField(out, sizeof out, address);
  // An address that already has a colon is kept as typed, and "localhost" becomes
  // "localhost:60005". The port is added only if the six characters and the closing zero still
  // fit, so an address of up to 249 characters gets it.
  if (!std::strchr(out, ':') && std::strlen(out) + std::strlen(DEFAULT_PORT) < sizeof out)
    std::strcat(out, DEFAULT_PORT);
}

// A "-maps" token: a decimal scene number 0-19 naming a used record, else -1.
int SceneNumber(const char* token) {
  // At most two characters pass, so atoi below cannot overflow. The digit check that follows also
  // turns away signs, so "-1" and "+5" name no scene while "07" is scene 7.
  if (!*token || std::strlen(token) > 2) return -1;
  for (const char* c = token; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return -1;
  const int n = std::atoi(token);
  // An entry whose display name is empty counts as unused, so a number inside the table can still
  // be refused.
  if (n < 0 || n >= SCENE_RECORDS || !SceneTable[n].displayName[0]) return -1;
  return n;
}

}  // namespace

// Fills the record that the login events point to. A null name is stored as an empty text, and a
// long one is cut to the field.
void cGameMenu::FillPlayerInfo(const char* name) {
  PlayerInfo.slot = 0;
  CopyTextField(PlayerInfo.userInfo, sizeof PlayerInfo.userInfo, name ? name : "");
}

// Publishes the rules of the coming game as variables, for all three hosting starts. The time
// limit comes in minutes and is stored in seconds, so 20 becomes 1200. Mode 1 runs without frag or
// time limit, whatever the caller passes, and raises the mission info flag instead.
void cGameMenu::StartSceneVariables(int green, int red, int respawn, int mode, int fragLimit, int timeLimitMinutes) {
  logWrite("---\tGreen Bots: %i", green);
  logWrite("---\tRed Bots: %i", red);
  logWrite("---\tRespawnTime: %i sec", respawn);
  cVariables::CreateAVar("GamePlay.GreenBotNumber", green);
  cVariables::CreateAVar("GamePlay.RedBotNumber", red);
  cVariables::CreateAVar("GamePlay.RespawnWaveTime", respawn);
  cVariables::CreateAVar("GamePlay.GameMode", mode);
  // Cleared on each start, so StartSinglePlayer has to set it to 1 after this call and not before.
  cVariables::CreateAVar("GamePlay.Single", 0);
  const bool mission = mode == 1;
  cVariables::CreateAVar("GamePlay.FragLimit", mission ? 0 : fragLimit);
  cVariables::CreateAVar("GamePlay.TimeLimit", mission ? 0 : timeLimitMinutes * 60);
  MissionInfoPending = mission ? 1 : 0;
  TeamChoicePending = 1;
}

// ---- Single player ---------------------------------------------------------------------------------------------

void cGameMenu::StartSinglePlayer() {
  // Starts the selected scene as a session hosted on this machine. Bots and respawn time come from
  // the scene's own record, not from the profile, and the player joins through the same local
  // login as a hosted game.
  cMenuObject* list = Find(SLOT_SINGLE_PLAYER, "SinglePlayerScenesList");
  const int selected = ListGetSelected(list);
  logWrite("---\tSelected: %i", selected);
  if (selected == -1) {
    ShowError("Please Select Scene!", Pages[SLOT_SINGLE_PLAYER]);
    return;
  }
  CopyTextField(CurrentSceneName, SCENE_NAME_SIZE, ListGetItemText(list, selected, 0).c_str());
  const sSceneData* scene = FindSceneByName(CurrentSceneName);
  // A list row whose name matches no scene record ends the start here, before any page, variable
  // or session state has changed except CurrentSceneName.
  if (!scene) return;
  logWrite("---\tScene: %s", scene->folderName);
  cMenuObject* bck = Find(SLOT_LOADING, "bck");
  if (auto* layer = dynamic_cast<cLayer*>(bck ? bck->GetLayer() : nullptr)) layer->SetTexture(scene->loadingPicture);
  if (auto* texts = dynamic_cast<cTextManager*>(Find(SLOT_LOADING, "TextDowner"))) texts->Clear();
  AppliedProfile.respawnTime = Clamp(AppliedProfile.respawnTime, 1, 500);
  cVariables::CreateAVar("GamePlay.BotSkills", 1);
  // Mode 0 with no frag limit and a time limit of 20 minutes. This also sets GamePlay.GameMode,
  // which is read back for ServerInfo.gameType further down.
  StartSceneVariables(scene->greenBots, scene->redBots, scene->respawnTime, 0, 0, 20);
  cVariables::CreateAVar("GamePlay.Single", 1);
  MissionInfoPending = 0;
  SaveAppliedProfile();
  SwitchPage(Pages[SLOT_SINGLE_PLAYER], SLOT_LOADING);
  if (CursorPage) CursorPage->SetVisible(false);
  SessionStarted = 1;
  ServerInfo = sServerInfo{};
  CopyTextField(ServerInfo.hostName, sizeof ServerInfo.hostName, "Single");
  CopyTextField(ServerInfo.mapName, sizeof ServerInfo.mapName, scene->folderName);
  ServerInfo.maxPlayers = MAX_PLAYER_SLOTS;
  ServerInfo.gameType = u16(cVariables::GetInt("GamePlay.GameMode"));
  ServerInfo.locked = 1;
  // Single player has no map cycle. Without the clearing, the names from an earlier hosted game
  // would remain in the list.
  std::memset(MapCycleList, 0, sizeof MapCycleList);
  Role = 0;
  FillPlayerInfo(AppliedProfile.name);
  PostStart(&ServerInfo, PlayerInfo.userInfo, false);
  cBase::SceneCastSet = scene->castSet;
}

// ---- Hosting ---------------------------------------------------------------------------------------------------

void cGameMenu::OnGameModeClick() {
  cMenuPage* page = Pages[SLOT_CREATE_SERVER_S1];
  // Without the page the mode is -1, and that value goes to the profile as well.
  const int mode = page ? page->GetCheckedIndex(2) : -1;
  AppliedProfile.gameMode = mode;
  ApplyProfileGameMode(mode);
  SaveAppliedProfile();
}

void cGameMenu::OnBotsClick() { SetBotElementsEnabled(IsCheckedElement(Find(SLOT_CREATE_SERVER_S1, "EnableBots"))); }

void cGameMenu::AddSceneToCycle() {
  cMenuObject* available = Find(SLOT_CREATE_SERVER_S1, "AvaiableScenesList");
  // With no row selected the click does nothing. Otherwise the scene is unmarked in the available
  // list and appended to the cycle; RemoveSceneFromCycle does the reverse, so the marks and the
  // cycle stay in step.
  if (ListGetSelected(available) == -1) return;
  const std::string name = ListGetItemText(available, -1, 0);
  ListMarkItem(available, name.c_str(), 0);
  // The quotes keep a scene name with blanks together as one column of the row.
  const std::string row = "\"" + name + "\"";
  ListAddItem(Find(SLOT_CREATE_SERVER_S1, "SelectedScenesList"), row.c_str(), nullptr, -1, 1);
  cGameEngine::AddEvent(EV_MENU_CLICK, nullptr);
}

void cGameMenu::RemoveSceneFromCycle() {
  cMenuObject* selected = Find(SLOT_CREATE_SERVER_S1, "SelectedScenesList");
  const int row = ListGetSelected(selected);
  if (row == -1) return;
  // The name is read before the row is removed, since it is still needed to mark the scene as
  // available again.
  const std::string name = ListGetItemText(selected, row, 0);
  ListRemoveItem(selected, row);
  ListMarkItem(Find(SLOT_CREATE_SERVER_S1, "AvaiableScenesList"), name.c_str(), 1);
  cGameEngine::AddEvent(EV_MENU_CLICK, nullptr);
}

// The host page opens on a row the player can act on: the cycle's first map (the one the game starts with, its
// picture shown), else the first map that can still be added.
void cGameMenu::SelectFirstHostMap() {
  cMenuObject* available = Find(SLOT_CREATE_SERVER_S1, "AvaiableScenesList");
  cMenuObject* cycle = Find(SLOT_CREATE_SERVER_S1, "SelectedScenesList");
  // A selection already made in either list is left alone.
  if (ListGetSelected(available) >= 0 || ListGetSelected(cycle) >= 0) return;
  if (ListGetItemCount(cycle) > 0) {
    ListSetSelected(cycle, 0);
  } else {
    // The loop ends as soon as a row has been selected. Rows without highlight are passed over, as
    // those scenes are already in the cycle.
    for (int row = 0; row < ListGetItemCount(available) && ListGetSelected(available) < 0; ++row)
      if (ListGetItemHighlight(available, row)) ListSetSelected(available, row);
  }
  if (cMenuObject* little = Find(SLOT_CREATE_SERVER_S1, "LittlePicture"))
    little->SetVisible(ListGetSelected(available) >= 0 || ListGetSelected(cycle) >= 0);
}

// A replaceable pointer to the function that launches a program, by default the platform's own.
// StartServer takes a negative result as a failed start.
long (*cGameMenu::StartProgram)(const std::string&, const std::vector<std::string>&) =
    [](const std::string& program, const std::vector<std::string>& args) {
      return platform::StartProcess(program, args);
    };

// Sets the bandwidth variable for a local game and locks the network type controls. The profile's
// own bandwidth is not touched, so RestoreNetworkOptions can put it back when the session is over.
void cGameMenu::UseLocalNetwork() {
  cVariables::CreateAVar("Network.Bandwidth", 3);
  SetNetworkTypeEnabled(false);
}

// Builds the options that StartFromCommandLine understands, so the new program sets up the game
// chosen on the host page. StartServer must have copied the page's controls into the profile
// first, because most of the numbers are read from there.
std::vector<std::string> cGameMenu::DedicatedServerArguments(bool internet) {
  constexpr int C = SLOT_CREATE_SERVER_S1;
  const sProfile& p = AppliedProfile;
  // The maps travel as one argument of scene numbers separated by blanks, such as "3 0 7". A
  // scene's number is its position in SceneTable, and a row without a matching scene is left out.
  std::string maps;
  cMenuObject* cycle = Find(C, "SelectedScenesList");
  for (int i = 0; i < ListGetItemCount(cycle) && i < MAP_CYCLE_SIZE; ++i)
    if (const sSceneData* scene = FindSceneByName(ListGetItemText(cycle, i, 0).c_str()))
      maps += (maps.empty() ? "" : " ") + std::to_string(scene - SceneTable);
  // The name is cut to the size of the option field that will receive it. If the box is empty, the
  // profile name is used in its place.
  char server[sizeof CommandLineOptions.ServerName] = {};
  CopyTextField(server, sizeof server, TextOf(Find(C, "InputServerName")).c_str());
  // The command line counts the green side's share of the bots in tenths.
  const int max = ScrollGetMaxValue(Find(C, "TeamBalancingScroll"));
  // Half the maximum is added before the division to round to the nearest tenth. With the bar at 5
  // of 20 this is (50 + 10) / 20 = 3, and a bar with no range gives 0.
  const int tenths = max > 0 ? Clamp((p.teamBalancing * 10 + max / 2) / max, 0, 10) : 0;
  std::vector<std::string> args = {"-profile", p.name, "-server", server[0] ? server : p.name, "-maps", maps,
                                   "-dedicated", "-gamemode", std::to_string(p.gameMode)};
  const std::pair<const char*, int> numbers[] = {
      {"-maxplayers", Clamp(ScrollGetValue(Find(C, "MaxPlayerScroll")), 1, MAX_PLAYER_SLOTS)},
      {"-respawntime", p.respawnTime}, {"-botskills", p.botSkill}, {"-teambalancing", tenths},
      {"-minplayers", p.minPlayers},   {"-timelimit", p.timeLimit}, {"-fraglimit", p.fragLimit}};
  for (const auto& n : numbers) {
    args.push_back(n.first);
    args.push_back(std::to_string(n.second));
  }
  if (p.botsEnabled) args.push_back("-bots");
  if (!internet) args.push_back("-local");
  // The server runs in this program's folder: a log of its own keeps the menu's debug.log for the player.
  args.insert(args.end(), {"-log", "dedicated.log"});
  return args;
}

// Reads the host page into the profile, publishes the game variables and then takes one of two
// ways: a dedicated server is started as a separate program and this one quits, while any other
// server runs here with the player logged in. An empty map cycle is refused with a message.
void cGameMenu::StartServer(bool internet) {
  constexpr int C = SLOT_CREATE_SERVER_S1;
  cMenuObject* cycle = Find(C, "SelectedScenesList");
  if (ListGetItemCount(cycle) == 0) {
    ShowError(Text("h100"), Pages[C]);
    return;
  }
  CopyTextField(CurrentSceneName, SCENE_NAME_SIZE, ListGetItemText(cycle, 0, 0).c_str());
  const sSceneData* scene = FindSceneByName(CurrentSceneName);
  if (!scene) return;
  ClearLoadingPage();
  sProfile& p = AppliedProfile;
  cMenuObject* balance = Find(C, "TeamBalancingScroll");
  p.respawnTime = Clamp(ScrollGetValue(Find(C, "RespawnTimeScroll")), 1, 500);
  p.maxPlayers = ScrollGetValue(Find(C, "MaxPlayerScroll"));
  p.minPlayers = ScrollGetValue(Find(C, "MinPlayerScroll"));
  p.botSkill = ScrollGetValue(Find(C, "BotSkills"));
  p.botsEnabled = IsCheckedElement(Find(C, "EnableBots")) ? 1 : 0;
  p.teamBalancing = ScrollGetValue(balance);
  p.fragLimit = LimitOf(TextOf(Find(C, "InputFragLimit")));
  p.timeLimit = LimitOf(TextOf(Find(C, "InputTimeLimit")));
  cVariables::CreateAVar("GamePlay.MinPlayers", p.minPlayers);
  cVariables::CreateAVar("GamePlay.BotSkills", p.botSkill);
  const int max = ScrollGetMaxValue(balance);
  // A bar whose largest value is 0 gives no green bots rather than a division by zero.
  const int green = p.botsEnabled && max > 0 ? int(float(p.teamBalancing) / float(max) * float(p.minPlayers)) : 0;
  // The red side gets the remainder, so both sides together always make up minPlayers. With the
  // bar at 5 of 20 and 10 players, 2.5 is cut to 2 green bots and 8 are red.
  const int red = p.botsEnabled ? p.minPlayers - green : 0;
  StartSceneVariables(green, red, p.respawnTime, p.gameMode, p.fragLimit, p.timeLimit);
  // The save has to come before the dedicated start, because the new program gets only the
  // profile's name and loads the rest from its file.
  SaveAppliedProfile();
  // A dedicated server runs as the command line starts one, a program of its own with no window, GL device or
  // sound: this one hands the game over to it and ends.
  if (p.dedicatedServer != 0) {
    const std::vector<std::string> args = DedicatedServerArguments(internet);
    std::string line;
    // This quoted line is for the log only. The program itself is started with the separate
    // arguments.
    for (const std::string& a : args) line += " \"" + a + "\"";
    // On failure the menu stays on the host page with a message and QuitFlag is not set, so the
    // player can try again.
    if (StartProgram(platform::ProgramPath(), args) < 0) {
      logWrite("!!!\t(cGameMenu) the dedicated server did not start:%s", line.c_str());
      ShowError("The dedicated server did not start.", Pages[C]);
      return;
    }
    logWrite("---\tDedicated server started as its own program:%s", line.c_str());
    QuitFlag = 1;
    return;
  }
  SetCaption(SLOT_LOADING, "txtSceneName", scene->displayName);
  cBase::SceneCastSet = scene->castSet;
  SwitchPage(Pages[C], SLOT_LOADING);
  SessionStarted = 1;
  ServerInfo = sServerInfo{};
  CopyTextField(ServerInfo.hostName, sizeof ServerInfo.hostName, TextOf(Find(C, "InputServerName")).c_str());
  CopyTextField(ServerInfo.mapName, sizeof ServerInfo.mapName, scene->folderName);
  ServerInfo.maxPlayers = u16(Clamp(ScrollGetValue(Find(C, "MaxPlayerScroll")), 1, MAX_PLAYER_SLOTS));
  ServerInfo.dedicated = p.dedicatedServer != 0 ? 1 : 0;
  ServerInfo.publicList = internet ? 1 : 0;
  ServerInfo.gameType = u16(cVariables::GetInt("GamePlay.GameMode"));
  ServerInfo.locked = 0;
  // Role 0 is a host, 1 a client and -1 no session. EndSession compares it with the kind of end
  // that has arrived.
  Role = 0;
  CopyMapCycle(cycle);
  FillPlayerInfo(p.name);
  PostStart(&ServerInfo, PlayerInfo.userInfo, ServerInfo.dedicated != 0);
  if (!internet) UseLocalNetwork();
}

// ---- Server browser ----------------------------------------------------------------------------------------------

void cGameMenu::OpenBrowser(int source, bool fromBrowserButton) {
  // The button does nothing if the browser is already open, so the list found so far is not thrown
  // away.
  if (fromBrowserButton && CurrentMenuPage == Pages[SLOT_JOIN_LAN]) return;
  // A client session is opened without server info. Both the search and a later join from this
  // page rely on it, and CloseBrowser closes it again.
  cGameEngine::AddEvent(EV_NET_START_SESSION, nullptr);
  Role = 1;
  SwitchPage(fromBrowserButton ? nullptr : Pages[SLOT_MULTIPLAYER], SLOT_JOIN_LAN);
  cMenuObject* list = Find(SLOT_JOIN_LAN, "ServersList");
  for (const sFilterButton& f : FILTER_BUTTONS) {
    SetChecked(SLOT_JOIN_LAN, f.name, true);
    ListSetFilter(list, f.bit, true);
  }
  ListClear(list);
  // The browser button goes back to the source stored in the profile. The other way in brings its
  // own source, which is stored below together with the matching buttons and title.
  if (fromBrowserButton) source = AppliedProfile.serverListSource;
  StartServerSearch(source);
  if (fromBrowserButton) return;
  AppliedProfile.serverListSource = source;
  SetChecked(SLOT_JOIN_LAN, "btnLocal", source == 0);
  SetChecked(SLOT_JOIN_LAN, "btnInternet", source == 1);
  SetCaption(SLOT_JOIN_LAN, "txtTitle", Text(source == 0 ? "309" : "310"));
}

void cGameMenu::CloseBrowser() {
  cGameEngine::AddEvent(EV_NET_CLOSE_SESSION, nullptr);
  Role = -1;
  SwitchPage(nullptr, SLOT_MULTIPLAYER);
}

void cGameMenu::RefreshBrowser() {
  ListClear(Find(SLOT_JOIN_LAN, "ServersList"));
  StartServerSearch(AppliedProfile.serverListSource);
}

void cGameMenu::StartServerSearch(int source) {
  cGameEngine::AddEvent(source == 0 ? EV_NET_SEARCH_LAN : EV_NET_SEARCH_INTERNET, nullptr);
  // The start time lets UpdateSearchNotice hold back the "no server" text until the search has had
  // time to find something.
  SearchStartTime = cGameEngine::GetSimulatedTime();
  SearchRunning = 1;
  SetVisible(SLOT_JOIN_LAN, "txtNoServer", false);
}

void cGameMenu::UpdateSearchNotice(u32 now) {
  const bool browsing = CurrentMenuPage && CurrentMenuPage == Pages[SLOT_JOIN_LAN];
  // While a search is running the work goes on even when another page is open, so that the notice
  // is hidden after leaving the browser.
  if (!browsing && !SearchRunning) return;
  const int found = ListGetItemCount(Find(SLOT_JOIN_LAN, "ServersList"));
  if (browsing)
    if (auto* counter = dynamic_cast<cCounter*>(Find(SLOT_JOIN_LAN, "ServersFound"))) counter->SetValue(found);
  if (!SearchRunning) return;
  const bool empty = found == 0;
  // All three conditions must hold: the browser is open, the list is empty and the waiting time is
  // over. The first server found hides the notice again.
  SetVisible(SLOT_JOIN_LAN, "txtNoServer", browsing && empty && now - SearchStartTime >= SERVER_SEARCH_PATIENCE);
}

void cGameMenu::SetServerListSource(int source) {
  AppliedProfile.serverListSource = source;
  RefreshBrowser();
  SaveAppliedProfile();
}

// Turns a server's answer into a row of the browser. The fields used are the address, name, a text
// shown as it is, scene folder, a number and the game mode. Answers with fewer than six fields or
// an unknown scene are dropped. The full text is kept as the row's tag, from which
// JoinSelectedServer later reads the address.
void cGameMenu::AddServerRow(const char* serverText) {
  if (!serverText) return;
  // The text comes from any sender on the network: everything kept is a bounded copy.
  char text[SERVER_TEXT_MAX + 1];
  CopyTextField(text, sizeof text, serverText);
  char tokens[SERVER_TOKENS][SERVER_TOKEN_SIZE] = {};
  if (ReadTokens(text, tokens, SERVER_TOKENS) < SERVER_TOKENS) {
    logWrite("!!!\t(cGameMenu) Server text with too few fields ignored");
    return;
  }
  const char* address = tokens[0];
  char* name = tokens[1];
  // Only the name is shown in capitals: the map token must still match the scene's folder as written.
  for (char* c = name; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
  const int mode = std::atoi(tokens[5]);
  const char* modeText = mode >= 0 && mode <= 2 ? MODE_TEXTS[mode] : "-";
  const sSceneData* scene = FindSceneByFolder(tokens[3]);
  if (!scene) {
    logWrite("Scene Not Found: %s", tokens[3]);
    return;
  }
  AddJoinAddress(address);
  cMenuObject* list = Find(SLOT_JOIN_LAN, "ServersList");
  if (!list) return;
  // The address decides whether a row belongs to this server, since different servers may share a
  // name.
  auto sameAddress = [&](int row) { return FirstWord(ListGetItemTag(list, row).c_str()) == address; };
  // Room for a 63-character name plus a number in brackets.
  char shown[SERVER_TOKEN_SIZE + 16];
  int update = -1;
  const int plain = ListFindRow(list, 0, name);
  if (plain >= 0) {
    if (sameAddress(plain)) {
      update = plain;
      CopyTextField(shown, sizeof shown, name);
    } else {
      // Two servers now share the plain name, so both get a number: the existing "ARENA" becomes
      // "ARENA(1)" and the new one "ARENA(2)". The next answer from either finds its numbered row
      // in the branch below.
      std::snprintf(shown, sizeof shown, "%s(1)", name);
      ListSetItemText(list, plain, 0, shown);
      std::snprintf(shown, sizeof shown, "%s(2)", name);
    }
  } else {
    const int rows = ListGetItemCount(list);
    CopyTextField(shown, sizeof shown, name);
    // Tries "(1)", "(2)" and so on until a row has this address or a number is free. With n rows
    // at most n numbers are taken, so n + 1 tries are enough. A third "ARENA" passes 1 and 2 and
    // becomes "ARENA(3)".
    for (int k = 1; k <= rows + 1; ++k) {
      char candidate[sizeof shown];
      std::snprintf(candidate, sizeof candidate, "%s(%i)", name, k);
      const int row = ListFindRow(list, 0, candidate);
      if (row < 0) {
        // If even "(1)" is free, no other server has this name and it stays without a number.
        if (k > 1) CopyTextField(shown, sizeof shown, candidate);
        break;
      }
      if (sameAddress(row)) {
        update = row;
        CopyTextField(shown, sizeof shown, candidate);
        break;
      }
    }
  }
  char row[SERVER_TEXT_MAX + 1];
  std::snprintf(row, sizeof row, "\"%s\" \"%s\" \"%s\" \"%s\" \"%s\" \"%i\"", shown, tokens[2], modeText,
                scene->displayName, scene->sizeText, std::atoi(tokens[4]));
  // A repeated answer refreshes its own row, so searching again does not list a server twice.
  if (update >= 0)
    ListSetItem(list, update, row, text);
  else
    ListAddItem(list, row, text, 0, 1);
}

void cGameMenu::JoinSelectedServer() {
  cMenuObject* list = Find(SLOT_JOIN_LAN, "ServersList");
  const int selected = ListGetSelected(list);
  if (selected < 0) {
    ShowError(Text("h102"), Pages[SLOT_JOIN_LAN]);
    return;
  }
  const std::string tag = ListGetItemTag(list, selected);
  logWrite("---\t%s - %s", tag.c_str(), AppliedProfile.name);
  char tokens[4][SERVER_TOKEN_SIZE] = {};
  // The tag is the server's original text, so its fourth token is the scene folder as sent,
  // without the capitals used for the displayed name.
  ReadTokens(tag.c_str(), tokens, 4);
  logWrite("---\tScene: %s ", tokens[3]);
  // The scene is looked up for the log only, and joining goes on without a match.
  if (const sSceneData* scene = FindSceneByFolder(tokens[3]))
    logWrite("---\tTex: %s - %s", scene->folderName, scene->loadingPicture);
  else
    logWrite("Scene Not Found: %s", tokens[3]);
  ClearLoadingPage();
  SwitchPage(Pages[SLOT_JOIN_LAN], SLOT_LOADING);
  Role = 1;
  std::memset(MapCycleList, 0, sizeof MapCycleList);
  SessionStarted = 1;
  MakeJoinAddress(JoinAddress, FirstWord(tag.c_str()).c_str());
  FillPlayerInfo(AppliedProfile.name);
  // No session start is posted here, because OpenBrowser already did that when the page was
  // opened. The player's info goes ahead of the login.
  cGameEngine::AddEvent(EV_MENU_LEAVE, nullptr);
  cGameEngine::AddEvent(EV_NET_SET_USER_INFO, PlayerInfo.userInfo);
  cGameEngine::AddEvent(EV_NET_LOGIN, JoinAddress);
  // Servers found by the local search are played with the local network settings.
  if (AppliedProfile.serverListSource == 0) UseLocalNetwork();
  cVariables::CreateAVar("GamePlay.Single", 0);
}

void cGameMenu::JoinFromServerList() {
  constexpr int J = SLOT_JOIN_TO_SERVER_S1;
  auto* servers = dynamic_cast<cTextList*>(Find(J, "ServersList"));
  cLabel* item = servers ? servers->GetFocusedItem() : nullptr;
  if (!item) return;
  SwitchPage(Pages[J], SLOT_LOADING);
  if (CursorPage) CursorPage->SetVisible(false);
  MakeJoinAddress(JoinAddress, item->GetCaption());
  // The name is taken from the box on this page and is used for this login only; the profile is
  // not changed.
  FillPlayerInfo(TextOf(Find(J, "ClientPlayerName")).c_str());
  Role = 1;
  SessionStarted = 1;
  cGameEngine::AddEvent(EV_MENU_LEAVE, nullptr);
  cGameEngine::AddEvent(EV_NET_SET_USER_INFO, PlayerInfo.userInfo);
  cGameEngine::AddEvent(EV_NET_LOGIN, JoinAddress);
}

void cGameMenu::OpenAddressJoin() {
  constexpr int J = SLOT_JOIN_TO_SERVER_S1;
  cGameEngine::AddEvent(EV_NET_START_SESSION, nullptr);
  Role = 1;
  SwitchPage(Pages[SLOT_MULTIPLAYER], J);
  // The list is emptied and this machine entered before the search starts, so the local address
  // stays on top and the servers found are added below it.
  if (auto* servers = dynamic_cast<cTextList*>(Find(J, "ServersList"))) servers->Clear();
  AddJoinAddress(LOCAL_JOIN_ADDRESS);
  SetCaption(J, "ClientPlayerName", AppliedProfile.name);
  cGameEngine::AddEvent(EV_NET_SEARCH_LAN, nullptr);
}

void cGameMenu::AddJoinAddress(const char* address) {
  auto* servers = dynamic_cast<cTextList*>(Find(SLOT_JOIN_TO_SERVER_S1, "ServersList"));
  if (!servers || !address || !*address) return;
  // Servers answer each search again, so an address already in the list is not added twice. The
  // comparison is exact, including the port.
  for (int i = 0; i < servers->GetItemCount(); ++i)
    if (!std::strcmp(servers->GetItem(i)->GetCaption(), address)) return;
  servers->AddItem(address);
}

// ---- Command line ------------------------------------------------------------------------------------------------

void cGameMenu::StartFromCommandLine() {
  const sCommandLineOptions& o = CommandLineOptions;
  const bool usable = IsProfileFileName(o.ProfileName);
  const std::string path = usable ? ProfilePath(o.ProfileName) : std::string();
  if (!usable) {
    logWrite("!!!\t(cGameMenu) The profile name \"%.15s\" cannot be a file name; the default profile is used",
             o.ProfileName);
  } else if (!ProfileFileExists(path.c_str())) {
    sProfile fresh = DefaultProfile();
    SetDefaultKeys(&fresh);
    CopyTextField(fresh.name, sizeof fresh.name, o.ProfileName);
    SaveProfileFile(path.c_str(), fresh);
  }
  LoadProfile(&AppliedProfile, path.c_str(), 1);
  if (!usable) CopyTextField(AppliedProfile.name, sizeof AppliedProfile.name, o.ProfileName);
  if (!o.ServerFlag) {
    ClearLoadingPage();
    Show(Pages[SLOT_PROFILE_MANAGER], false);
    Show(Pages[SLOT_LOADING], true);
    CurrentMenuPage = Pages[SLOT_LOADING];
    Role = 1;
    std::memset(MapCycleList, 0, sizeof MapCycleList);
    SessionStarted = 1;
    MakeJoinAddress(JoinAddress, o.JoinAddress);
    cGameEngine::AddEvent(EV_NET_START_SESSION, nullptr);
    cGameEngine::AddEvent(EV_MENU_LEAVE, nullptr);
    cGameEngine::AddEvent(EV_NET_SET_USER_INFO, const_cast<char*>(o.ProfileName));
    cGameEngine::AddEvent(EV_NET_LOGIN, JoinAddress);
    cVariables::CreateAVar("GamePlay.Single", 0);
    return;
  }
  cMenuObject* cycle = Find(SLOT_CREATE_SERVER_S1, "SelectedScenesList");
  char tokens[MAP_CYCLE_SIZE][SERVER_TOKEN_SIZE] = {};
  const int count = ReadTokens(o.MapList, tokens, MAP_CYCLE_SIZE);
  const sSceneData* first = nullptr;
  for (int i = 0; i < count; ++i) {
    const int n = SceneNumber(tokens[i]);
    if (n < 0) {
      logWrite("!!!\t(cGameMenu) -maps: \"%s\" names no scene; skipped", tokens[i]);
      continue;
    }
    const std::string row = std::string("\"") + SceneTable[n].displayName + "\"";
    ListAddItem(cycle, row.c_str(), nullptr, -1, 1);
    if (!first) first = &SceneTable[n];
  }
  if (!first) {
    logWrite("!!!\t(cGameMenu) -maps names no scene to host; quitting");
    QuitFlag = 1;
    return;
  }
  CopyTextField(CurrentSceneName, SCENE_NAME_SIZE, first->displayName);
  ClearLoadingPage();
  const int minPlayers = Clamp(o.MinPlayers, 0, MAX_PLAYER_SLOTS);
  cVariables::CreateAVar("GamePlay.MinPlayers", minPlayers);
  cVariables::CreateAVar("GamePlay.BotSkills", o.BotSkill);
  // The balance is in tenths; it is bounded before it is multiplied, so the product always fits.
  const int green = o.BotsFlag ? int(double(Clamp(o.TeamBalancing, 0, 10)) * minPlayers * 0.1) : 0;
  const int red = o.BotsFlag ? minPlayers - green : 0;
  StartSceneVariables(green, red, o.RespawnTime, o.GameMode, o.FragLimit, Clamp(o.TimeLimit, 0, 9999));
  SetCaption(SLOT_LOADING, "txtSceneName", first->displayName);
  cBase::SceneCastSet = first->castSet;
  Show(Pages[SLOT_PROFILE_MANAGER], false);
  Show(Pages[SLOT_LOADING], true);
  CurrentMenuPage = Pages[SLOT_LOADING];
  SessionStarted = 1;
  ServerInfo = sServerInfo{};
  CopyTextField(ServerInfo.hostName, sizeof ServerInfo.hostName, o.ServerName);
  CopyTextField(ServerInfo.mapName, sizeof ServerInfo.mapName, first->folderName);
  ServerInfo.maxPlayers = u16(Clamp(o.MaxPlayers, 1, MAX_PLAYER_SLOTS));
  ServerInfo.dedicated = o.DedicatedFlag ? 1 : 0;
  ServerInfo.publicList = o.LocalFlag ? 0 : 1;
  ServerInfo.gameType = u16(o.GameMode);
  ServerInfo.locked = 0;
  Role = 0;
  CopyMapCycle(cycle);
  FillPlayerInfo(o.ProfileName);
  PostStart(&ServerInfo, PlayerInfo.userInfo, o.DedicatedFlag != 0);
  if (o.LocalFlag) UseLocalNetwork();
}

// ---- Session end -------------------------------------------------------------------------------------------------

void cGameMenu::OnDisconnected() {
  cMenuObject* shown = Find(SLOT_MENU, "txtDisconnect");
  if ((shown && shown->IsShown()) || QuitPending) return;
  OpenPage(-1);
  MenuActive = 1;
}

void cGameMenu::ShowDisconnectReason(s32 code) {
  cMenuObject* shown = Find(SLOT_MENU, "txtDisconnect");
  if (shown && shown->IsShown()) return;
  if (CursorPage) CursorPage->SetVisible(false);
  SetVisible(SLOT_MENU, "txtToolTip", false);
  if (Pages[SLOT_MENU]) Pages[SLOT_MENU]->SetGroupVisible("DisConnect", true);
  const bool named = code >= 1 && code <= 6;
  if (named) SetCaption(SLOT_MENU, "txtDisconnectError", Text(DISCONNECT_KEYS[code]));
  SetVisible(SLOT_MENU, "txtDisconnectError", named);
  // Drawn at once: the level is torn down before the next frame.
  if (!Render) return;
  cLayerManager::BeginFrame();
  if (Render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 0}, 1.0f, 0) != CR_OK) return;
  Update();
  Render->EndFrame();
  Render->ShowFrame();
}

// A quit waits for the end that matches the role: a client's session end, a host's server stop.
void cGameMenu::EndSession(s32 quittingRole) {
  cGameEngine::AddEvent(EV_NET_CLOSE_SESSION, nullptr);
  if (QuitPending && Role == quittingRole) {
    QuitFlag = 1;
    return;
  }
  SessionStarted = 0;
  SwitchPage(nullptr, SLOT_MENU);
  Role = -1;
}

void cGameMenu::OnSessionEnded() { EndSession(1); }

void cGameMenu::OnServerStopped() { EndSession(0); }

void cGameMenu::RestoreNetworkOptions() {
  if (CursorPage) CursorPage->SetVisible(true);
  SetVisible(SLOT_MENU, "txtToolTip", true);
  if (Pages[SLOT_MENU]) Pages[SLOT_MENU]->SetGroupVisible("DisConnect", false);
  cVariables::CreateAVar("Network.Bandwidth", AppliedProfile.bandwidth);
  SetNetworkTypeEnabled(true);
  if (CommandLineSession) QuitFlag = 1;
}
