// The team-command and announcer lines of the message list, with their voice requests. The menu, item and number
// come from the network: each is checked against its key table before it indexes it.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "game/GameRecords.h"
#include "game/ServerDrops.h"
#include "gui/Language.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "menus/Hud.h"
#include "menus/MinimapIcon.h"

namespace {
constexpr int COMMAND_MENUS = 4, COMMAND_ITEMS = 9;
constexpr int COMMAND_KEYS = COMMAND_MENUS * COMMAND_ITEMS;
constexpr u32 SENDER_BLINK_MS = 3000;
// The voice kinds: the sender's team, or the special cast that speaks with team 1's texts.
constexpr int VOICE_SPECIAL_CAST = 3;
// The literal is split because a hex escape takes every hex digit after it: unsplit, the 0 that
// begins the colour would be read as part of the escape.
#define GREY_LINE "\xA7" "0xFF7F7F7F\xA7"

// Index menu x 9 + item. Team 1's texts are not in key order.
constexpr const char* TEAM1_COMMANDS[COMMAND_KEYS] = {
    "5000", "5001", "5002", "5003", "5004", "5005", "5006", "5007", "5008", "5009", "5010", "5012",
    "5011", "5013", "5014", "5015", "5016", "5017", "5018", "5019", "5020", "5021", "5022", "5023",
    "5024", "5025", "5026", "5027", "5033", "5032", "5029", "5028", "5030", "5031", "5034", "5035"};
// These run in key order: menu 2, item 3 is index 21 and key 5121.
constexpr const char* TEAM0_COMMANDS[COMMAND_KEYS] = {
    "5100", "5101", "5102", "5103", "5104", "5105", "5106", "5107", "5108", "5109", "5110", "5111",
    "5112", "5113", "5114", "5115", "5116", "5117", "5118", "5119", "5120", "5121", "5122", "5123",
    "5124", "5125", "5126", "5127", "5128", "5129", "5130", "5131", "5132", "5133", "5134", "5135"};

// Index: the announcement number; several numbers share a text.
constexpr const char* TEAM1_ANNOUNCEMENTS[] = {"6000", "6000", "6001", "6001", "6002", "6002", "6003",
                                               "6003", "6004", "6004", "6005", "6005", "6006", "6007",
                                               "6008", "7017", "7018", "7019", "7020"};
constexpr const char* TEAM0_ANNOUNCEMENTS[] = {
    "6100", "6100", "6101", "6101", "6102", "6102", "6103", "6103", "6104", "6104", "6105",
    "6105", "6106", "6106", "6107", "6107", "6108", "7100", "7101", "7102", "7103", "7104",
    "7105", "7106", "7107", "7108", "7109", "7110", "7111", "7112", "7113", "7114", "7115",
    "7116", "7117", "7118", "7119", "7120", "7121", "7122", "8100", "8101", "8102", "8103"};
// The length travels with the keys because the sides differ: 44 announcements for side 0 and 19
// for side 1, so number 20 is valid only for side 0.
struct sKeyList {
  const char* const* keys;
  int count;
};
constexpr sKeyList ANNOUNCEMENTS[2] = {{TEAM0_ANNOUNCEMENTS, int(std::size(TEAM0_ANNOUNCEMENTS))},
                                       {TEAM1_ANNOUNCEMENTS, int(std::size(TEAM1_ANNOUNCEMENTS))}};
}  // namespace

// The limits are checked before anything else; the highest index they let through is 3 * 9 + 8 =
// 35, the last key. A sender without an icon ends the command with no line, blink or voice.
void cHud::ShowTeamCommand(sMinimapObject* sender, const char* name, int, int menu, int item, const char* castName) {
  if (menu < 0 || menu >= COMMAND_MENUS || item < 0 || item >= COMMAND_ITEMS) {
    ClientDrop(DROP_RANGE, "team command");
    return;
  }
  cMinimapIcon* icon = sender ? IconOf(sender) : nullptr;
  if (!icon) return;
  icon->SetBlink(1, SENDER_BLINK_MS);
  const bool special = castName && !std::strcmp(castName, "Brannoc");
  // The cast name is tested first, so the special cast keeps its own voice kind whichever team the
  // sender is on.
  const int kind = special ? VOICE_SPECIAL_CAST : sender->team == TEAM_GREEN ? 1 : 0;
  const char* const* keys = kind == 0 ? TEAM0_COMMANDS : TEAM1_COMMANDS;
  PrintMessage(GREY_LINE "%s: %s", name ? name : "",
               GetLanguageText(keys[menu * COMMAND_ITEMS + item], LanguageTexts));
  // The line is printed even when no voice slot is free. The slot is filled before the event is
  // posted, as the event is given only its address.
  if (sFastMessageSound* voice = TeamCommandSounds.Take(cGameEngine::GetFrameNumber())) {
    *voice = sFastMessageSound{kind, menu, item};
    cGameEngine::AddEvent(EV_SFX_FAST_MESSAGE, voice);
  }
}

void cHud::ShowAnnouncement(int message, int side) {
  // Another side is ignored without a ClientDrop, unlike a number out of range.
  if (side != 0 && side != 1) return;
  const sKeyList& list = ANNOUNCEMENTS[side];
  if (message < 0 || message >= list.count) {
    ClientDrop(DROP_RANGE, "announcement");
    return;
  }
  const char* key = list.keys[message];
  PrintMessage(GREY_LINE " %s", GetLanguageText(key, LanguageTexts));
  // The voice number is the text key itself, so numbers that share a text share a voice: messages
  // 6 and 7 of side 1 both give 6003.
  if (sGameMessageSound* voice = AnnouncementSounds.Take(cGameEngine::GetFrameNumber())) {
    *voice = sGameMessageSound{std::atoi(key), side};
    cGameEngine::AddEvent(EV_SFX_GAME_MESSAGE, voice);
  }
}
