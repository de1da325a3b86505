// The play HUD's indicators: the pack, the stations, Call-HK, the disconnection, the data upload, the seat diagram,
// the hit direction, the text that a vehicle can't be used, and the binding of objectives to their minimap icons.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "game/Base.h"
#include "game/GameRecords.h"
#include "gui/Image.h"
#include "gui/Language.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/MinimapIcon.h"
#include "platform/win/Path.h"

namespace {
constexpr float PI = 3.14159265358979f;
constexpr u32 OWN_SEAT = 0xFF0000, PROTECTED_SEAT = 0x00FF00, OTHER_SEAT = 0xFFFFFF;

// The hit pictures of team 0 and of the other side (texels).
struct sRect {
  float left, top, right, bottom;
};
constexpr sRect HIT_PICTURES[2] = {{305, 352, 336, 512}, {337, 352, 377, 512}};

// Packs the flag into the event's pointer argument itself. There is no object behind it, so a
// handler must read it as a number and never dereference or free it.
void* Flag(bool on) { return reinterpret_cast<void*>(std::intptr_t(on ? 1 : 0)); }

// The refusal texts by eVehicleRefusal; a reason the table does not know gets the plain refusal.
constexpr const char* VEHICLE_REFUSAL_KEYS[] = {"m314", "m310", "m311", "m312", "m313"};
constexpr const char* VEHICLE_REFUSED_PLAINLY = "m301";

// 255 x v truncated, 0 for a negative v.
int Strength(float v) { return v >= 0 ? int(v * 255.0f) : 0; }
}  // namespace

// An optional hook: while it is null, UpdateSeatDiagram goes straight on to the HUD's own diagram.
bool (*cHud::VehicleShowsPassengers)(const sVehicleRecord* vehicle) = nullptr;

void cHud::ShowPackIndicator(bool on) { SetVisible(HUD_PAGE_HUD, "Pack", on); }

void cHud::SetInHealthStation(bool on) {
  SetVisible(HUD_PAGE_HUD, "InHealthStation", on);
  // The event goes out only when the state changes, so repeated calls with the same value do not
  // repeat it. The comparison must come before the new state is stored below.
  if (on != (InHealthStationShown != 0)) cGameEngine::AddEvent(EV_SFX_HEALTH_STATION, Flag(on));
  InHealthStationShown = on;
}

void cHud::SetInAmmoStation(bool on) {
  SetVisible(HUD_PAGE_HUD, "InAmmoStation", on);
  if (on != (InAmmoStationShown != 0)) cGameEngine::AddEvent(EV_SFX_AMMO_STATION, Flag(on));
  InAmmoStationShown = on;
}

// Only the change to available sends the sound event; losing it just hides the picture. The early
// return leaves the opacity alone while the state stays the same.
void cHud::SetCallHKAvailable(bool on) {
  if (on == (CallHKShown != 0)) return;
  SetOpacity(HUD_PAGE_HUD, "CallHK", on ? 255 : 0);
  if (on) cGameEngine::AddEvent(EV_SFX_CALL_HK, nullptr);
  CallHKShown = on;
}

void cHud::ShowNetDisconnect(bool on) {
  if (on == (NetDisconnectShown != 0)) return;
  SetOpacity(HUD_PAGE_HUD, "NetDisconnect", on ? 255 : 0);
  NetDisconnectShown = on;
}

void cHud::SetDataLoadProgress(float fraction) {
  // Not a number counts as nothing loaded.
  const float x = fraction > 1 ? 1 : fraction > 0 ? fraction : 0;
  SetOpacity(HUD_PAGE_HUD, "DataLoadFrame", x > 0 ? 255 : 0);
  SetOpacity(HUD_PAGE_HUD, "DataLoadMeter", x > 0 ? 255 : 0);
  // At 0 both parts are already transparent, so the meter keeps its last size unseen.
  if (x <= 0) return;
  if (cMenuObject* meter = Find(HUD_PAGE_HUD, "DataLoadMeter")) {
    meter->SetAnchor(2, 1, 1);  // the right edge stays put
    // A fraction of 0.25 shows a quarter of the width, growing leftwards from the fixed edge.
    meter->SetSizeFactor(x, 1, 1);
  }
}

// Looks the vehicle up in HudCarData by name, then sizes the picture and places a marker for each
// seat. Without a soldier, a vehicle or its physObject it returns early and hides nothing.
void cHud::UpdateSeatDiagram() {
  sSoldierRecord** local = cBase::GetLocalSoldier();
  const sSoldierRecord* soldier = local ? *local : nullptr;
  const sVehicleRecord* vehicle = soldier ? soldier->vehicle : nullptr;
  if (!vehicle || !vehicle->physObject) return;
  char name[32];
  // When the hook answers true, the diagram and all its markers are hidden, and VehicleHudShown
  // keeps its earlier value.
  if (VehicleShowsPassengers && VehicleShowsPassengers(vehicle)) {
    for (int j = 0; j < HUD_CAR_SEATS; ++j) {
      std::snprintf(name, sizeof name, "UsedCarPlace%i", j);
      SetVisible(HUD_PAGE_HUD, name, false);
    }
    SetVisible(HUD_PAGE_HUD, "UsedCar", false);
    return;
  }
  VehicleHudShown = soldier->inVehicle;
  if (!VehicleHudShown || !vehicle->name) return;
  const sHudCarData* car = nullptr;
  // Bounded by both the loaded count and the array size; the first matching name wins.
  for (int i = 0; i < CarCount && i < HUD_CARS && !car; ++i)
    if (platform::EqualNoCase(HudCarData[i].name, vehicle->name)) car = &HudCarData[i];
  if (!car) return;
  if (cMenuObject* picture = Find(HUD_PAGE_HUD, "UsedCar")) {
    picture->SetVisible(true);
    picture->SetTextureLimits(car->left, car->top, 0, car->right, car->bottom, 0);
    // The element takes the size of its texture rectangle, so vehicles of different proportions
    // are not stretched.
    picture->SetWidth(car->right - car->left);
    picture->SetHeight(car->bottom - car->top);
  }
  // Without control the picture is shown, but the markers stay as they were.
  if (!soldier->control) return;
  for (int j = 0; j < HUD_CAR_SEATS; ++j) {
    std::snprintf(name, sizeof name, "UsedCarPlace%i", j);
    cMenuObject* marker = Find(HUD_PAGE_HUD, name);
    if (!marker) continue;
    // Hides markers that a vehicle with more seats may have left on.
    if (j >= car->seatCount) {
      marker->SetVisible(false);
      continue;
    }
    marker->SetVisible(car->seatShown[j] != 0);
    marker->SetPosition(car->seats[j].x, car->seats[j].y, 0);
    // The own seat wins over protection. Bit j of protectedSeats stands for seat j: a value of 5
    // marks seats 0 and 2.
    const u32 colour = j == soldier->seat                      ? OWN_SEAT
                       : ((vehicle->protectedSeats >> j) & 1) != 0 ? PROTECTED_SEAT
                                                                 : OTHER_SEAT;
    if (auto* image = dynamic_cast<cImage*>(marker)) image->SetColor(colour);
  }
}

// The angle is in degrees, 0 lighting the top and 90 the right. Each side's opacity is its share
// of the direction: 30 gives the top 220 and the right 127, while the bottom and left come out
// negative and get 0.
void cHud::ShowHitDirection(float angle, int team) {
  // Without this check a NaN would reach Strength as 0 on every side and wipe out a hit still
  // displayed.
  if (!std::isfinite(angle)) return;
  const float a = angle * PI / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  const struct {
    const char* name;
    float strength;
  } sides[] = {{"Hit_Felso", c}, {"Hit_Jobb", s}, {"Hit_Also", -c}, {"Hit_Bal", -s}};
  const sRect& r = HIT_PICTURES[team == 0 ? 0 : 1];
  for (const auto& side : sides)
    if (cMenuObject* hit = Find(HUD_PAGE_HUD, side.name)) {
      hit->SetTextureLimits(r.left, r.top, 0, r.right, r.bottom, 0);
      hit->SetOpacity(Strength(side.strength));
    }
}

// Sets only the text; ShowCantUseVehicle makes it visible. Without loaded texts the caption is
// empty.
void cHud::SetCantUseVehicleReason(int reason) {
  constexpr int count = int(sizeof VEHICLE_REFUSAL_KEYS / sizeof VEHICLE_REFUSAL_KEYS[0]);
  const char* key = reason >= 0 && reason < count ? VEHICLE_REFUSAL_KEYS[reason] : VEHICLE_REFUSED_PLAINLY;
  SetCaption(HUD_PAGE_HUD, "txtYouCantUseVehicle", LanguageTexts ? GetLanguageText(key, LanguageTexts) : "");
}

// Only a flag of 1 starts the message, noting its start in simulated time and its duration; no
// timer runs here. Any other flag hides it and stores -1 as the start.
void cHud::ShowCantUseVehicle(int flag, int durationMs) {
  if (flag == 1) {
    CantUseVehicleTime = int(cGameEngine::SimulatedTime);
    CantUseVehicleDuration = durationMs;
    SetOpacity(HUD_PAGE_HUD, "txtYouCantUseVehicle", 255);
    return;
  }
  CantUseVehicleTime = -1;
  SetOpacity(HUD_PAGE_HUD, "txtYouCantUseVehicle", 0);
}

void cHud::SetObjectiveIcon(int index, sMinimapObject* object, int number) {
  if (index < 0 || index >= MISSION_TITLES) return;
  sMissionTitle& entry = cBase::MissionTitles[index];
  // The old object's icon must stop blinking before the entry is rebound, because afterwards the
  // entry no longer leads to it.
  if (entry.minimap)
    if (cMinimapIcon* icon = IconOf(entry.minimap)) icon->SetBlink(0, -1);
  entry.minimap = object;
  // A number of -1 keeps the entry's present id, so the icon can be changed alone.
  if (number != -1) entry.id = number;
}

// A null object, or one without an icon, is ignored.
void cHud::SetObjectBlink(sMinimapObject* object, int on, int durationMs) {
  if (cMinimapIcon* icon = object ? IconOf(object) : nullptr) icon->SetBlink(on, durationMs);
}
