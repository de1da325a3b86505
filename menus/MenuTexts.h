// Language keys and element names that several front-end files share.
#pragma once

// Quality levels 0-3 of the option pages, sound quality 0-2, bot skill 0-2.
constexpr const char* QUALITY_KEYS[4] = {"a54", "a55", "a56", "a57"};
constexpr const char* SOUND_QUALITY_KEYS[3] = {"a54", "a55", "a56"};
constexpr const char* BOT_SKILL_KEYS[3] = {"u126", "u127", "u128"};
// The texture size factor of each texture quality level.
constexpr float TEXTURE_SIZES[4] = {0.125f, 0.25f, 0.5f, 1.0f};
// Page GameSettings: bandwidth classes 0-3 and crosshair types 0-3.
constexpr const char* BANDWIDTH_BUTTONS[4] = {"BtnModem", "BtnISDN", "BtnCableDsl", "BtnLAN"};
constexpr const char* CROSSHAIR_IMAGES[4] = {"imgCross1", "imgCross2", "imgCross3", "imgCross4"};
// Page JoinLAN: the filter buttons and the list's filter bit of each.
struct sFilterButton {
  const char* name;
  int bit;
};
constexpr sFilterButton FILTER_BUTTONS[] = {
    {"btnFilterDom", 1}, {"btnFilterMiss", 2}, {"btnFilterTDM", 4}, {"btnFilterEmpty", 8}, {"btnFilterFull", 16},
};
