// The scoreboard: both factions' players ranked by score in their lists, a summary per faction and the team scores;
// its end-of-match form adds the next-map control of the host or the clients' map-change notice.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/ListBox.h"
#include "gui/MenuPage.h"
#include "gui/ScrollBar.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"

namespace {
constexpr int SB = HUD_PAGE_SCORE_BOARD;
constexpr int ROW_NAME = 40;  // the longest name a row shows

// A player's name as a quoted column: at most ROW_NAME characters, a quote inside turned into an apostrophe so the
// name stays one column.
std::string NameColumn(const sPlayerSlot& slot) {
  std::string name(slot.name, strnlen(slot.name, std::min<size_t>(sizeof slot.name, ROW_NAME)));
  for (char& c : name)
    if (c == '"') c = '\'';
  return name;
}

float Ratio(long long score, long long deaths) { return deaths != 0 ? float(score) / float(deaths) * 100 : 0.0f; }

struct sFactionTotals {
  long long score = 0, deaths = 0;
  int rank = 0;
};
}  // namespace

int CompareScoreRows(const void* a, const void* b) {
  const sPlayerSlot* x = *static_cast<const sPlayerSlot* const*>(a);
  const sPlayerSlot* y = *static_cast<const sPlayerSlot* const*>(b);
  if (x->score != y->score) return x->score > y->score ? -1 : 1;
  if (x->deaths != y->deaths) return x->deaths < y->deaths ? -1 : 1;
  return 0;
}

int cHud::GetScoreBoardPage() {
  cMenuPage* page = Pages[SB];
  return page && page->IsVisible() ? page->OpenedInGame : -1;
}

void cHud::UpdateScoreBoard(int form) {
  SetGroupVisible(SB, "end", form == 2);
  SetGroupVisible(SB, "intermediate", form == 1 || form == 2);
  if (form == 2) {
    const bool cycle = MapCycleList[0][0] != 0;
    SetVisible(SB, "txtNextMap", IsServer && cycle);
    for (const char* name : {"txtMapChangeIn", "txtMapChangeTime", "txtMapChangeSec"})
      SetVisible(SB, name, !IsServer);
  }
  // By team (0 machine, 1 human): the player lists, then the summaries.
  cListBox* const lists[4] = {dynamic_cast<cListBox*>(Find(SB, "ListRedPlayerStat")),
                              dynamic_cast<cListBox*>(Find(SB, "ListGreenPlayerStat")),
                              dynamic_cast<cListBox*>(Find(SB, "ListRedSummary")),
                              dynamic_cast<cListBox*>(Find(SB, "ListGreenSummary"))};
  // The refill keeps where the player scrolled each list to.
  int scrolled[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
    if (lists[i] && lists[i]->GetScrollBar()) scrolled[i] = lists[i]->GetScrollBar()->GetValue();
  for (int i = 0; i < 4; ++i)
    if (lists[i]) lists[i]->Clear();

  const sPlayerSlot* players[MAX_PLAYERS];
  int count = 0;
  for (const sPlayerSlot& slot : cBase::PlayerSlots)
    if (slot.name[0]) players[count++] = &slot;
  std::qsort(players, size_t(count), sizeof players[0], CompareScoreRows);
  sFactionTotals totals[2];
  for (int i = 0; i < count; ++i) {
    const sPlayerSlot& p = *players[i];
    if (p.team != 0 && p.team != 1) continue;
    sFactionTotals& faction = totals[p.team];
    char row[LIST_BOX_TEXT];
    std::snprintf(row, sizeof row, "\"%i.\" \"%s\" \"%i\" \"%i\" \"%.0f %%\" \"%i\"", ++faction.rank,
                  NameColumn(p).c_str(), p.score, p.deaths, Ratio(p.score, p.deaths), p.ping);
    if (lists[p.team]) lists[p.team]->AddItem(row, "", -1, 1, 0);
    faction.score += p.score;
    faction.deaths += p.deaths;
  }
  for (int i = 0; i < 2; ++i) {
    if (!lists[i]) continue;
    if (count > 0) lists[i]->Refresh();
    if (cScrollBar* bar = lists[i]->GetScrollBar()) bar->SetValue(scrolled[i]);
  }

  char text[32];
  std::snprintf(text, sizeof text, "%i", cBase::GetTeamScore(1));
  SetCaption(SB, "txtHumanFrag", text);
  std::snprintf(text, sizeof text, "%i", cBase::GetTeamScore(0));
  SetCaption(SB, "txtRavonixFrag", text);

  const char* scoreKey = GetLanguageText("s103", LanguageTexts);
  const char* deathsKey = GetLanguageText("s104", LanguageTexts);
  const char* ratioKey = GetLanguageText("s105", LanguageTexts);
  // The column headings, in the row format of the player lists.
  char heading[LIST_BOX_TEXT];
  std::snprintf(heading, sizeof heading, "\"#\" \"%s\" \"%s\" \"%s\" \"%s\" \"%s\"",
                GetLanguageText("sb106", LanguageTexts), scoreKey, deathsKey, ratioKey,
                GetLanguageText("sb107", LanguageTexts));
  for (const char* name : {"ListRedHeading", "ListGreenHeading"})
    if (auto* list = dynamic_cast<cListBox*>(Find(SB, name))) {
      list->Clear();
      list->AddItem(heading, "", -1, 0, 1);
    }
  auto summary = [&](int team, const char* format, const char* label, auto value) {
    char row[LIST_BOX_TEXT];
    std::snprintf(row, sizeof row, format, label, value);
    if (lists[2 + team]) lists[2 + team]->AddItem(row, "", -1, 1, 1);
  };
  for (int team : {1, 0}) summary(team, "\"%s\" \"%lli\"", scoreKey, totals[team].score);
  for (int team : {1, 0}) summary(team, "\"%s\" \"%lli\"", deathsKey, totals[team].deaths);
  for (int team : {1, 0})
    summary(team, "\"%s\" \"%.0f %%\"", ratioKey, double(Ratio(totals[team].score, totals[team].deaths)));
}
