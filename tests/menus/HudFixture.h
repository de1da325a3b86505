// The HUD over the shipped hud.dat, Weapons.dat and language file, for the HUD's tests and the view's.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Label.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/Variables.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "physics/ObjectControl.h"
#include "physics/Weapon.h"
#include "tests/menus/FrontEndFixture.h"

namespace {

using test::ReadFile;
using test::WriteFile;

constexpr int TAB = 15;
constexpr int SPACE = 57;
constexpr int GLYPH = 6;  // texels of every glyph of the fixture's small font

// The HUD over the shipped hud.dat, Weapons.dat and language file, with the three effect curves in place.
class cHudTest : public test::cFrontEndTest {
 protected:
  void SetUp() override {
    cFrontEndTest::SetUp();
    const std::string data = RAVX_DATA_DIR;
    for (const char* name : {"MenuDatas/hud.dat", "MenuDatas/hud_layers.inc"})
      std::filesystem::copy_file(data + "/" + name, name);
    std::filesystem::copy_file(data + "/Game/MenuDatas/Weapons.dat", "MenuDatas/Weapons.dat");
    std::filesystem::create_directories("fv/HudEffect");
    cFunction line;
    const float samples[] = {1, 0};
    ASSERT_TRUE(line.Set(samples, 2, 0, 1, 0, 1));
    for (const char* name : {"fv/HudEffect/Villan.fv", "fv/HudEffect/Hangya.fv", "fv/HudEffect/Sotet.fv"})
      ASSERT_TRUE(line.Save(name));
    // The small font: every glyph GLYPH texels wide, so a text's width is its length times GLYPH times the
    // screen scale.
    std::filesystem::create_directories("Graphics/MenuTextures");
    std::string glyphs;
    for (int i = 0; i < 224; ++i) glyphs += std::to_string(i * 8) + " 0 " + std::to_string(i * 8 + GLYPH) + " 16\n";
    WriteFile("Graphics/MenuTextures/small.fa2", glyphs);
    cVariables::CreateAVar("GamePlay.GameMode", 0);
    cVariables::CreateAVar("Controls.InfoTable_Pri", TAB);
    cVariables::CreateAVar("Controls.InfoTable_Sec", 0);
    ResetShared();
  }
  void TearDown() override {
    if (hud) hud->Done();
    hud.reset();
    ResetShared();
    for (const char* name : {"GamePlay.GameMode", "Controls.InfoTable_Pri", "Controls.InfoTable_Sec"})
      cVariables::UnregisterAVar(name);
    cFrontEndTest::TearDown();
  }
  static void ResetShared() {
    cInput::Done();  // no ordered stream, nothing queued
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    std::memset(cInput::PreKeys, 0, sizeof cInput::PreKeys);
    cBase::ViewedSoldier = nullptr;
    cBase::CurrentGameMode = 0;
    RespawnChoiceActive = LocalPlayerDeployed = VisionModeOn = 0;
    ChatInputActive = 0;
    MinimapWholeMap = 0;
    HudOpacity = 1.0f;
    HudCastType = 0;
    LocalPlayerSlot = -1;
    cGameEngine::SimulatedTime = 0;
  }
  void StartHud() {
    hud = std::make_unique<cHud>();
    hud->Init("MenuDatas\\hud.dat");
  }
  static void SetKey(int key, bool before, bool now) {
    cInput::PreKeys[key] = before ? 0x80 : 0;
    cInput::Keys[key] = now ? 0x80 : 0;
  }
  cMenuPage* Page(int page) const { return hud->Pages[page]; }
  cMenuObject* Element(int page, const char* name) const {
    sMenuNode* node = Page(page)->FindByName(name);
    return node ? node->element : nullptr;
  }
  bool Shown(int page, const char* name) const {
    cMenuObject* e = Element(page, name);
    return e && e->IsVisible();
  }
  // Whether some element of the group is visible.
  bool GroupShown(int page, const char* group) const {
    for (sMenuNode* n = Page(page)->head; n; n = n->next)
      if (!std::strcmp(n->element->GetGroup(), group) && n->element->IsVisible()) return true;
    return false;
  }
  static void SetGameMode(int mode) {
    s32* v = nullptr;
    cVariables::GetIntPointer("GamePlay.GameMode", &v);
    ASSERT_NE(v, nullptr);
    *v = mode;
  }
  std::string WinnerText() const {
    auto* label = dynamic_cast<cLabel*>(Element(HUD_PAGE_SCORE_BOARD, "txtWinner"));
    return label ? label->GetCaption() : "<none>";
  }
  std::string Lang(const char* key) const { return GetLanguageText(key, hud->LanguageTexts); }
  // Entry n of a side's casts with its name and class.
  sCastEntry& Cast(int side, int n, const char* name, int castClass) {
    sCastEntry& c = hud->CastTable[side * HUD_CASTS_A_SIDE + n];
    std::strcpy(c.castName, name);
    c.castClass = castClass;
    return c;
  }

  std::unique_ptr<cHud> hud;
};

// A soldier's control whose secondary weapon and dual fire the test sets.
class cTestControl : public cObjectControl {
 public:
  void SetSecondary(bool on) { currentSecondary = on ? &secondary : nullptr; }
  cWeapon secondary{};
};

// A soldier with named weapons in its slots (null for an empty slot).
struct sFakeSoldier {
  sFakeSoldier(std::initializer_list<const char*> names) {
    int k = 0;
    for (const char* name : names) {
      if (name) {
        weapons[k] = sWeaponRecord{};
        weapons[k].name = const_cast<char*>(name);
        record.weapons[k] = sWeaponPair{k, &weapons[k]};
      } else {
        record.weapons[k] = sWeaponPair{-1, nullptr};
      }
      ++k;
    }
    for (; k < WEAPON_PAIRS; ++k) record.weapons[k] = sWeaponPair{-1, nullptr};
    record.pendingWeapon = record.secondWeapon = -1;
    record.control = &control;
  }
  sSoldierRecord record{};
  sWeaponRecord weapons[WEAPON_PAIRS]{};
  sVehicleRecord vehicle{};
  sWeaponRecord gun{};
  cTestControl control;
};

}  // namespace
