// The announcer: a game situation for one side becomes the HUD's announcer message (its printed line and its
// voice). Where two recordings exist, one draw of the shared generator picks between them, so the draw happens
// whether or not a HUD is attached: every machine's sequence of draws stays the same.
#include <iterator>

#include "game/Base.h"
#include "game/ServerRules.h"
#include "kernel/Random.h"

namespace {
constexpr int NO_MESSAGE = -1;

// Message A and message B of one side (B NO_MESSAGE: A alone; A NO_MESSAGE: the side has no such announcement).
struct sAnnouncerPick {
  int a, b;
};
constexpr sAnnouncerPick NOTHING{NO_MESSAGE, NO_MESSAGE};

// By announcement: team 0's pick, team 1's pick.
constexpr sAnnouncerPick ANNOUNCER[][2] = {
    {{4, 5}, {0, 1}},                      // 0: an enemy in our base
    {{6, 7}, {2, 3}},                      // 1
    {{26, NO_MESSAGE}, {14, NO_MESSAGE}},  // 2: a base taken
    {{27, NO_MESSAGE}, NOTHING},           // 3
    {{8, 9}, {4, 5}},                      // 4
    {{10, 11}, {6, 7}},                    // 5
    {{12, 13}, {8, 9}},                    // 6
    {{14, 15}, {10, 11}},                  // 7
    {{40, NO_MESSAGE}, {12, NO_MESSAGE}},  // 8
    {{0, NO_MESSAGE}, NOTHING},            // 9
    {{1, NO_MESSAGE}, NOTHING},            // 10
    {{28, NO_MESSAGE}, {15, NO_MESSAGE}},  // 11..14: the countdown at 300, 180, 60 and 30 s left
    {{29, NO_MESSAGE}, {16, NO_MESSAGE}},
    {{31, NO_MESSAGE}, {17, NO_MESSAGE}},
    {{32, NO_MESSAGE}, {18, NO_MESSAGE}},
};
constexpr int ANNOUNCEMENT_COUNT = int(std::size(ANNOUNCER));
}  // namespace

void Announce(int team, int announcement) {
  if (team != TEAM_RED && team != TEAM_GREEN) return;
  if (announcement < 0 || announcement >= ANNOUNCEMENT_COUNT) return;
  const sAnnouncerPick& pick = ANNOUNCER[announcement][team];
  if (pick.a == NO_MESSAGE) return;
  ShowAnnouncementVariant(team, pick.a, pick.b);
}

void ShowAnnouncementVariant(int side, int messageA, int messageB) {
  const int message = messageB == NO_MESSAGE ? messageA : RandomFraction() > 0.5f ? messageB : messageA;
  if (cBase::Hud) cBase::Hud->ShowAnnouncement(message, side);
}
