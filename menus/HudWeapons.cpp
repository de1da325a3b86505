// The weapons table of the HUD, the weapon panels, the winner text and the weapon strip.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/Base.h"
#include "game/GameRecords.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/MenuDescs.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/HudSoldierControl.h"
#include "platform/win/Path.h"

namespace {
constexpr int PARSER_BUFFER = 2048;
// The values index GROUP_NAMES and GROUP_POSITIONS, so the order of all three must stay the same.
enum ePanelGroup { GROUP_HUMAN, GROUP_RAVONIX, GROUP_INSTALLED };
constexpr const char* GROUP_NAMES[3] = {"Human_Weapons", "Ravonix_Weapons", "Installed_Weapons"};
const cVector GROUP_POSITIONS[3] = {cVector(8.0f, -7.81f, 0), cVector(0, 0, 0), cVector(-12.26f, -7.72f, 0)};

bool Next(cFileParser& parser) { return parser.GetToken(true); }
bool Is(const cFileParser& parser, const char* text) { return !std::strcmp(parser.Token(), text); }
// Numbers that are not finite, or too large for a texel or a scale, count as 0.
constexpr float ABSURD = 1e6f;
// Converts the token already read, without moving on, whereas Float advances first.
// LoadPanelSection needs both, because its loop has already consumed a row's first token.
float ThisFloat(const cFileParser& parser) {
  const float v = parser.GetTokenAsFloat();
  return std::isfinite(v) && std::fabs(v) <= ABSURD ? v : 0;
}
float Float(cFileParser& parser) { return Next(parser) ? ThisFloat(parser) : 0; }
int Int(cFileParser& parser) { return Next(parser) ? parser.GetTokenAsInt() : 0; }
template <size_t N>
void Text(cFileParser& parser, char (&out)[N]) {
  CopyTextField(out, Next(parser) ? parser.Token() : "");
}
const sWeaponRecord* CurrentWeapon(const sSoldierRecord* soldier) {
  if (!soldier || soldier->currentWeapon < 0 || soldier->currentWeapon >= WEAPON_PAIRS) return nullptr;
  return soldier->weapons[soldier->currentWeapon].weapon;
}
}  // namespace

// A human row holds weapon name, four rectangle numbers, panel number, mesh name, mesh file and
// mesh scale. Rows of the other two groups hold just the four numbers and are numbered by their
// order from 0, so the third Ravonix row becomes "Ravonix_Weapons_2".
void cHud::LoadPanelSection(cFileParser& parser, int group) {
  int k = 0;
  while (Next(parser) && !Is(parser, "[END]")) {
    sImageDesc desc{};
    int number = k++;
    char weapon[128] = {};
    char meshName[256] = {}, meshFile[256] = {};
    float meshScale = 1;
    if (group == GROUP_HUMAN) CopyTextField(weapon, parser.Token());
    float rect[4];
    // For a human row the loop's token was the weapon name, so the rectangle starts one token
    // later; for the other groups that token is itself the first number.
    rect[0] = group == GROUP_HUMAN ? Float(parser) : ThisFloat(parser);
    for (int i = 1; i < 4; ++i) rect[i] = Float(parser);
    if (group == GROUP_HUMAN) {
      number = Int(parser);
      Text(parser, meshName);
      Text(parser, meshFile);
      meshScale = Float(parser);
      // Tested only after the row's last token is read: a dropped row then leaves the parser at
      // the start of the next one. It gets no picture and no preview mesh either.
      if (WeaponPanelCount >= HUD_PANELS) {
        logWrite("***\tcHud: weapon panel %s dropped, the table is full", weapon);
        continue;
      }
      sWeaponPanel& panel = WeaponPanels[WeaponPanelCount++];
      CopyTextField(panel.weaponName, weapon);
      panel.panelId = number;
      panel.corner1.Set(rect[0], rect[1], 0);
      panel.corner2.Set(rect[2], rect[3], 0);
    }
    // ShowWeaponPanel builds the same name from group and number to find the picture, so both
    // formats must change together.
    std::snprintf(desc.name, sizeof desc.name, "%s_%i", GROUP_NAMES[group], number);
    CopyTextField(desc.group, GROUP_NAMES[group]);
    desc.position = GROUP_POSITIONS[group];
    desc.texTopLeft.Set(rect[0], rect[1], 0);
    desc.texBottomRight.Set(rect[2], rect[3], 0);
    desc.width = rect[2] - rect[0];
    desc.height = rect[3] - rect[1];
    desc.color = 0xffffff;
    desc.opacity = 255;
    desc.visible = 1;
    desc.clipRect[0] = -50;
    desc.clipRect[1] = 50;
    desc.clipRect[2] = 50;
    desc.clipRect[3] = -50;
    if (Pages[HUD_PAGE_HUD]) {
      desc.layer = Find(HUD_PAGE_HUD, "Layer1");
      desc.page = Pages[HUD_PAGE_HUD];
      Pages[HUD_PAGE_HUD]->AddImage(desc);
    }
    if (group == GROUP_HUMAN) AddPreviewMesh(meshName, meshFile, meshScale);
  }
}

// On entry the current token is the cast's name. Display name, side, class, mesh file and scale
// follow, then weapon keys up to "end"; keys count as primary until #SecondaryWeapons appears.
void cHud::ReadCast(cFileParser& parser) {
  sCastEntry cast{};
  CopyTextField(cast.castName, parser.Token());
  Text(parser, cast.displayName);
  const int side = Int(parser);
  cast.castClass = Int(parser);
  char meshFile[256] = {};
  Text(parser, meshFile);
  const float scale = Float(parser);
  bool secondary = false;
  while (Next(parser) && !Is(parser, "end")) {
    if (Is(parser, "#SecondaryWeapons")) {
      secondary = true;
      continue;
    }
    // Two tokens belong to this marker; they are consumed here because they would otherwise be
    // stored as weapon keys.
    if (Is(parser, "#DefaultWeapons")) {
      Next(parser);
      Next(parser);
      continue;
    }
    s32& count = secondary ? cast.secondaryCount : cast.primaryCount;
    auto& keys = secondary ? cast.secondary : cast.primary;
    if (count >= HUD_CAST_KEYS) {
      logWrite("***\tcHud: weapon key %s of cast %s dropped, the list is full", parser.Token(), cast.castName);
      continue;
    }
    CopyTextField(keys[count++], parser.Token());
  }
  // The side picks a block of HUD_CASTS_A_SIDE entries in CastTable, and only blocks 0 and 1 are
  // used. The test waits until "end" has been read, which keeps the parser in step after a dropped
  // cast.
  if (side != 0 && side != 1) {
    logWrite("***\tcHud: cast %s dropped, side %i", cast.castName, side);
  } else {
    // An empty castName marks a free entry. Side 0 fills the table from entry 0, side 1 from entry
    // HUD_CASTS_A_SIDE.
    int n = 0;
    while (n < HUD_CASTS_A_SIDE && CastTable[side * HUD_CASTS_A_SIDE + n].castName[0]) ++n;
    if (n >= HUD_CASTS_A_SIDE)
      logWrite("***\tcHud: cast %s dropped, side %i is full", cast.castName, side);
    else
      CastTable[side * HUD_CASTS_A_SIDE + n] = cast;
  }
  AddPreviewMesh(cast.castName, meshFile, scale);
}

void cHud::LoadWeapons(const char* fileName) {
  cFileParser parser;
  parser.Init(PARSER_BUFFER);
  parser.ParseFile(fileName);
  ReadWeapons(parser);
}

void cHud::ReadWeapons(cFileParser& parser) {
  // Cleared before reading, since ReadCast looks for an empty castName to find room: casts left
  // from an earlier read would use up the places.
  for (sCastEntry& c : CastTable) c = sCastEntry{};
  WeaponPanelCount = WeaponNameCount = CarCount = 0;
  while (Next(parser)) {
    if (Is(parser, "[HUMAN_WEPONS]")) {
      LoadPanelSection(parser, GROUP_HUMAN);
    } else if (Is(parser, "[RAVONIX_WEPONS]")) {
      LoadPanelSection(parser, GROUP_RAVONIX);
    } else if (Is(parser, "[INSTALLED_WEAPONS]")) {
      LoadPanelSection(parser, GROUP_INSTALLED);
    } else if (Is(parser, "[CAR_DATAS]")) {
      while (Next(parser) && !Is(parser, "[END]")) {
        sHudCarData car{};
        CopyTextField(car.name, parser.Token());
        const int seats = Int(parser);
        if (seats < 0 || seats > HUD_CAR_SEATS) {
          // The tokens after a bad count cannot be placed: end the section here.
          logWrite("***\tcHud: vehicle %s has %i seats, its section ends", car.name, seats);
          while (Next(parser) && !Is(parser, "[END]")) {
          }
          break;
        }
        car.seatCount = seats;
        for (int s = 0; s < seats; ++s) {
          // Declared one after the other, x is read before y. As two arguments of one call the
          // order of the reads would be unspecified.
          const float x = Float(parser), y = Float(parser);
          car.seats[s].Set(x, y, 0);
          car.seatShown[s] = Int(parser);
        }
        car.left = Float(parser);
        car.top = Float(parser);
        car.right = Float(parser);
        car.bottom = Float(parser);
        if (CarCount >= HUD_CARS)
          logWrite("***\tcHud: vehicle %s dropped, the table is full", car.name);
        else
          HudCarData[CarCount++] = car;
      }
    } else if (Is(parser, "[WEAPONS]")) {
      while (Next(parser) && !Is(parser, "[END]")) {
        sHudWeapon w{};
        CopyTextField(w.key, parser.Token());
        Text(parser, w.displayName);
        Text(parser, w.gameName);
        if (WeaponNameCount >= HUD_WEAPONS)
          logWrite("***\tcHud: weapon %s dropped, the table is full", w.key);
        else
          WeaponNames[WeaponNameCount++] = w;
      }
    } else if (Is(parser, "[CASTS_AND_WEAPONS]")) {
      while (Next(parser) && !Is(parser, "[END]")) {
        // The names are looked up among casts already read, so this entry has to come after them
        // in the file. A name not found leaves index 0; the index counts within the side, not
        // within the whole table.
        if (Is(parser, "default_selection")) {
          char names[2][64] = {};
          Text(parser, names[0]);
          Text(parser, names[1]);
          for (int side = 0; side < 2; ++side) {
            CurrentCast[side] = 0;
            for (int n = 0; n < HUD_CASTS_A_SIDE; ++n)
              if (!std::strcmp(CastTable[side * HUD_CASTS_A_SIDE + n].castName, names[side])) CurrentCast[side] = n;
          }
        } else if (Is(parser, "default_cast")) {
          // Inverted on the way in: 0 in the file gives Side 1, and other numbers give 0.
          Side = Int(parser) == 0 ? 1 : 0;
        } else if (Is(parser, "cast_change_time")) {
          CastChangeTime = Int(parser);
        } else {
          ReadCast(parser);
        }
      }
    }
  }
  if (Pages[HUD_PAGE_HUD]) Pages[HUD_PAGE_HUD]->SortByZOrder();
  ShowEquipmentPreviews();
  logWrite("---\tWeapons loaded...");
}

void cHud::ShowWeaponPanel(int number, const char* group) {
  SetGroupVisible(HUD_PAGE_HUD, group, false);
  if (number == -1) {
    // At 0, UpdateWeaponPanels stops following the hand weapon; hiding another group does not
    // affect that.
    if (!std::strcmp(group, "Human_Weapons")) HumanPanelActive = 0;
    return;
  }
  char name[MENU_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s_%i", group, number);
  if (sMenuNode* node = Pages[HUD_PAGE_HUD] ? Pages[HUD_PAGE_HUD]->FindByName(name) : nullptr)
    node->element->SetVisible(true);
  HumanPanelIndex = number;
  // An installed gun leaves the flag alone, so the hand weapon's panel does not come back while
  // the soldier mans it.
  if (std::strcmp(group, "Installed_Weapons")) HumanPanelActive = 1;
  sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  if (soldier && soldier->control && CurrentWeapon(soldier)) {
    // The second readout counts a secondary weapon fired on its own, by a soldier on foot.
    const bool second =
        FiresSecondaryOnFoot(soldier->control) && soldier->castClass != 8 && soldier->castClass != 9;
    SetGroupVisible(HUD_PAGE_HUD, "2ndAmmo_Info", second);
  }
}

// The code is stored before the early return, because UpdateWeaponPanels compares the soldier's
// stance with it and calls again only on a change.
void cHud::ShowVehicleWeaponPanel(int seatKind) {
  VehiclePanelCode = seatKind;
  sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  if (!soldier || !soldier->inVehicle) return;
  if (seatKind == 6) {
    char gun[64] = {};
    const sVehicleRecord* vehicle = soldier->vehicle;
    if (vehicle && vehicle->weapon && vehicle->weapon->name) CopyTextField(gun, vehicle->weapon->name);
    if (char* cut = std::strchr(gun, '_')) *cut = 0;
    // Panels of this group are numbered by row from 0, so "M60_A" is cut to "M60" and gets number
    // 2, the section's third row. An unlisted gun keeps 255, and with fewer than 256 rows no panel
    // appears.
    int number = 255;
    if (!std::strcmp(gun, "M2")) number = 1;
    if (!std::strcmp(gun, "M60")) number = 2;
    if (!std::strcmp(gun, "W25")) number = 3;
    if (!std::strcmp(gun, "M47")) number = 4;
    ShowWeaponPanel(number, "Installed_Weapons");
    SetGroupVisible(HUD_PAGE_HUD, "Car_Weapon_Hud", true);
    return;
  }
  ShowWeaponPanel(-1, "Ravonix_Weapons");
  ShowWeaponPanel(-1, "Installed_Weapons");
  SetGroupVisible(HUD_PAGE_HUD, "Car_Weapon_Hud", false);
}

void cHud::UpdateVehicleHud() {
  sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  VehicleHudShown = soldier ? soldier->inVehicle : 0;
  if (VehicleHudShown) {
    SetGroupVisible(HUD_PAGE_HUD, "Car_Hud", true);
    SetGroupVisible(HUD_PAGE_HUD, "Ammo_Info", false);
    SetGroupVisible(HUD_PAGE_HUD, "2ndAmmo_Info", false);
    // Clears HumanPanelActive too, so UpdateWeaponPanels leaves the hand weapon's panel off during
    // the ride.
    ShowWeaponPanel(-1, "Human_Weapons");
    return;
  }
  SetGroupVisible(HUD_PAGE_HUD, "Car_Hud", false);
  SetGroupVisible(HUD_PAGE_HUD, "Car_Weapon_Hud", false);
  SetGroupVisible(HUD_PAGE_HUD, "Ammo_Info", true);
  SetGroupVisible(HUD_PAGE_HUD, "2ndAmmo_Info", true);
  // Has to follow the line that shows 2ndAmmo_Info: ShowWeaponPanel decides whether this soldier
  // gets the second readout, and the reverse order would turn it back on regardless.
  ShowWeaponPanel(HumanPanelIndex, "Human_Weapons");
  SetGroupVisible(HUD_PAGE_HUD, "Ravonix_Weapons", false);
  SetGroupVisible(HUD_PAGE_HUD, "Installed_Weapons", false);
}

// Compares without regard to case and returns the first match. Entries with an empty weaponName
// are skipped, so an empty name finds nothing.
const sWeaponPanel* cHud::PanelOf(const char* weaponName) const {
  if (!weaponName) return nullptr;
  for (const sWeaponPanel& panel : WeaponPanels)
    if (panel.weaponName[0] && platform::EqualNoCase(panel.weaponName, weaponName)) return &panel;
  return nullptr;
}


// The order matters: UpdateVehicleHud sets HumanPanelActive, which the hand weapon step below
// reads, so getting in or out takes effect in the same call.
void cHud::UpdateWeaponPanels() {
  sSoldierRecord** local = cBase::GetLocalSoldier();
  sSoldierRecord* soldier = *local;
  const sWeaponRecord* weapon = CurrentWeapon(soldier);
  if (!weapon) return;
  if (VehicleHudShown != soldier->inVehicle) UpdateVehicleHud();
  if (soldier->secondWeapon != -1 || soldier->pendingWeapon != -1) UpdateWeaponSelector(local);
  if (HumanPanelActive == 1)
    if (const sWeaponPanel* panel = PanelOf(weapon->name)) {
      ShowWeaponPanel(panel->panelId, "Human_Weapons");
      CopyTextField(CurrentWeaponName, weapon->name);
    }
  if (soldier->stance != VehiclePanelCode) ShowVehicleWeaponPanel(soldier->stance);
}

// Sets the panel once for a soldier. PanelSoldier marks that as done and is cleared when there is
// no soldier, so the next one gets his panel too; until control and weapon exist, the work is left
// for a later call.
void cHud::FollowUpWeaponPanel() {
  sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  if (!soldier) {
    PanelSoldier = nullptr;
    return;
  }
  const sWeaponRecord* weapon = CurrentWeapon(soldier);
  if (PanelSoldier || !soldier->control || !weapon) return;
  PanelSoldier = soldier;
  if (const sWeaponPanel* panel = PanelOf(weapon->name)) {
    ShowWeaponPanel(panel->panelId, "Human_Weapons");
    CopyTextField(CurrentWeaponName, weapon->name);
  }
}

// In a mission only the team matters. Otherwise reason picks the row and team the column, so
// reason 1 with team 0 shows "s110"; values outside 0..2 leave the caption unchanged.
void cHud::ShowWinner(int reason, int team) {
  const char* key = nullptr;
  if (GameModeVar && *GameModeVar == GAME_MODE_MISSION) {
    key = team == SideAtCastChoice ? "s101" : "s102";
  } else {
    if (reason < 0 || reason > 2 || team < 0 || team > 2) return;
    static constexpr const char* KEYS[3][3] = {
        {"s112", "s113", "s116"}, {"s110", "s111", "s116"}, {"s114", "s115", "s116"}};
    key = KEYS[reason][team];
  }
  SetCaption(HUD_PAGE_SCORE_BOARD, "txtWinner", GetLanguageText(key, LanguageTexts));
}

// Two passes over the slots: the first counts cells and finds the marker's place, the second adds
// the cells. Both skip the same slots, those with no weapon, no name or no panel; otherwise column
// count and cells would disagree.
void cHud::UpdateWeaponSelector(sSoldierRecord** soldierPointer) {
  if (!soldierPointer || !*soldierPointer) return;
  const sSoldierRecord* soldier = *soldierPointer;
  auto weaponAt = [soldier](int k) -> const sWeaponRecord* {
    const sWeaponRecord* w = soldier->weapons[k].weapon;
    return w && w->name ? w : nullptr;
  };
  bool swapped = false;
  for (int k = 0; k < WEAPON_PAIRS; ++k)
    if (weaponAt(k) && !std::strcmp(weaponAt(k)->name, "DESERTEAGLE")) swapped = true;
  auto* grid = dynamic_cast<cImageGrid*>(Find(HUD_PAGE_HUD, "WeaponSelect"));
  cMenuObject* marker = Find(HUD_PAGE_HUD, "WeaponMarker");
  if (!grid) return;
  grid->Clear();
  int count = 0, markerAt = -1;
  for (int k = 0; k < WEAPON_PAIRS; ++k) {
    const sWeaponRecord* w = weaponAt(k);
    if (!w) continue;
    if (!PanelOf(w->name)) {
      logWrite("Not found: %s", w->name);
      continue;
    }
    ++count;
    if (soldier->pendingWeapon != -1) {
      if (soldier->pendingWeapon == k) markerAt = count;
    } else if (soldier->secondWeapon == k) {
      markerAt = count;
    }
  }
  // Positions 1 and 2 trade places to match the exchanged cells, as the loop above counted in slot
  // order.
  if (swapped) markerAt = markerAt == 1 ? 2 : markerAt == 2 ? 1 : markerAt;
  grid->SetColumns(count);
  for (int j = 0; j < WEAPON_PAIRS; ++j) {
    // With the exchange, j = 0 takes slot 1, j = 1 takes slot 0, and later slots keep their order.
    const int k = swapped && j < 2 ? 1 - j : j;
    const sWeaponRecord* w = weaponAt(k);
    const sWeaponPanel* panel = w ? PanelOf(w->name) : nullptr;
    if (!panel) continue;
    grid->AddCell(sImageGridCell{panel->corner1.x, panel->corner1.y, panel->corner2.x, panel->corner2.y, 255, 25,
                                 50, 0},
                  25, 50, 0);
  }
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  grid->SetVisible(true);
  if (marker) {
    marker->SetVisible(true);
    marker->SetAnchor(0, 0, 0);  // placed as the strip's pictures are, by its top left corner
    const cVector& at = grid->GetPosition();
    const float w = grid->GetWidth();
    // Cells lie 60 menu units apart, and half the grid's width leads from its position back to its
    // left edge. With sx 1, a width of 180 and markerAt 2 the marker stands at at.x + 60 - 95, or
    // at.x - 35.
    marker->SetPosition(at.x + (60.0f * markerAt - 60.0f) * sx - (w / 2 + 5 * sx), at.y, at.z);
  }
  WeaponSelectTime = cGameEngine::SimulatedTime;
}
