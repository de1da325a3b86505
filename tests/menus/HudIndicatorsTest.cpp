// The HUD's indicators, seat diagram, hit direction and the team-command and announcer lines with their voices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ServerDrops.h"
#include "gui/ColorLabel.h"
#include "gui/Image.h"
#include "gui/TextManager.h"
#include "menus/MinimapIcon.h"
#include "physics/PhObject.h"
#include "tests/menus/HudFixture.h"

namespace {

using tEvents = std::vector<std::pair<u32, std::intptr_t>>;

// Checks what the HUD shows and which events it posts when its indicators, message lines and icons
// are driven directly. Results are read back in two ways: from the named elements of a HUD page,
// and from Posted(), which empties the queue as it reads, so a step sees just what happened since
// the last read. Most tests are tables whose rows run in order on one HUD, so a row starts from
// the state the row before it left. HudLines extends the fixture for lines that also have a voice.
class HudIndicators : public cHudTest {
 protected:
  void SetUp() override {
    cHudTest::SetUp();
    Start();
    StartHud();
    // Drops whatever the start-up posted, so that the first read in a test holds that test's
    // events and nothing else.
    Posted();
  }
  void TearDown() override {
    // The icons have to go while the HUD still exists, hence before the base class's TearDown.
    for (sMinimapObject* icon : icons) hud->RemoveMinimapObject(icon);
    icons.clear();
    // The hook is static and outlives the HUD; left set, it would hide the seat diagram in later
    // tests.
    cHud::VehicleShowsPassengers = nullptr;
    cHudTest::TearDown();
  }
  // A minimap object the test makes; in the game its record frees it, here the test does.
  sMinimapObject* Icon(int kind, int team) {
    icons.push_back(hud->AddMinimapObject(kind, false, team, true, cVector(0, 0, 0)));
    return icons.back();
  }
  std::vector<sMinimapObject*> icons;
  tEvents Events() {
    tEvents out;
    // Indicator events carry a plain number in the pointer-sized parameter, so it is compared as
    // an integer, such as 1 for on and 0 for off.
    for (const auto& e : Posted()) out.emplace_back(e.first, reinterpret_cast<std::intptr_t>(e.second));
    return out;
  }
  // The message list's lines, their colour tags left out.
  std::string Lines() const {
    // A missing element, or one of another type, gives null here, and the result is then an empty
    // string.
    auto* texts = dynamic_cast<cTextManager*>(Element(HUD_PAGE_HUD, "tl1"));
    std::string all;
    for (int i = 0; texts && i < texts->GetRows(); ++i)
      if (cColorLabel* line = texts->GetLine(i)) {
        char text[2048];
        line->GetText(text, sizeof text);
        // The bar keeps lines apart, so a search cannot match text that runs from one line into
        // the next.
        all += std::string(text) + "|";
      }
    return all;
  }
  int Opacity(int page, const char* name) const { return Element(page, name)->opacity; }
};

// The order of the rows is part of the test: "ammo on again" expects no event because the row
// before it already turned the indicator on. Call-HK differs from the stations in that switching
// it off posts nothing.
TEST_F(HudIndicators, EachIndicatorChangesItsElementAndPostsItsSoundOnlyOnAChange) {
  cHud& h = *hud;
  const struct {
    const char* what;
    std::function<void()> act;
    tEvents events;
    const char* element;
    bool shown;  // visible, or opacity 255 for the opacity-driven ones
  } steps[] = {
      {"ammo on", [&] { h.SetInAmmoStation(true); }, {{EV_SFX_AMMO_STATION, 1}}, "InAmmoStation", true},
      {"ammo on again", [&] { h.SetInAmmoStation(true); }, {}, "InAmmoStation", true},
      {"ammo off", [&] { h.SetInAmmoStation(false); }, {{EV_SFX_AMMO_STATION, 0}}, "InAmmoStation", false},
      {"ammo off again", [&] { h.SetInAmmoStation(false); }, {}, "InAmmoStation", false},
      {"health on", [&] { h.SetInHealthStation(true); }, {{EV_SFX_HEALTH_STATION, 1}}, "InHealthStation", true},
      {"health on again", [&] { h.SetInHealthStation(true); }, {}, "InHealthStation", true},
      {"health off", [&] { h.SetInHealthStation(false); }, {{EV_SFX_HEALTH_STATION, 0}}, "InHealthStation", false},
      {"call-HK off", [&] { h.SetCallHKAvailable(false); }, {}, "CallHK", false},
      {"call-HK on", [&] { h.SetCallHKAvailable(true); }, {{EV_SFX_CALL_HK, 0}}, "CallHK", true},
      {"call-HK on again", [&] { h.SetCallHKAvailable(true); }, {}, "CallHK", true},
      {"call-HK off after on", [&] { h.SetCallHKAvailable(false); }, {}, "CallHK", false},
      {"pack on", [&] { h.ShowPackIndicator(true); }, {}, "Pack", true},
      {"pack off", [&] { h.ShowPackIndicator(false); }, {}, "Pack", false},
      {"disconnected", [&] { h.ShowNetDisconnect(true); }, {}, "NetDisconnect", true},
      {"connected", [&] { h.ShowNetDisconnect(false); }, {}, "NetDisconnect", false},
      {"vehicle text on", [&] { h.ShowCantUseVehicle(1, 1500); }, {}, "txtYouCantUseVehicle", true},
      {"vehicle text off", [&] { h.ShowCantUseVehicle(0, 1500); }, {}, "txtYouCantUseVehicle", false},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(Events(), s.events) << s.what;
    // Picks how the element is hidden. Names that begin with "In", and "Pack", are switched by
    // visibility; the others stay and have their opacity set to 255 or 0. For "CallHK" rfind gives
    // npos, so its opacity is read.
    const bool byOpacity = std::string(s.element).rfind("In", 0) != 0 && std::string(s.element) != "Pack";
    if (byOpacity)
      EXPECT_EQ(Opacity(HUD_PAGE_HUD, s.element), s.shown ? 255 : 0) << s.what;
    else
      EXPECT_EQ(Shown(HUD_PAGE_HUD, s.element), s.shown) << s.what;
  }
  // The last row passed 0, which must also leave the stored time at -1, the value for no running
  // text.
  EXPECT_EQ(hud->CantUseVehicleTime, -1);
}

// Shares above 1 are cut to 1, so 1.5 and infinity both give a full meter. Zero, negative and NaN
// shares hide the frame and the meter together.
TEST_F(HudIndicators, TheDataUploadMeterShowsOnlyAPositiveShareAndAtMostAll) {
  const struct {
    float x;
    int opacity;
    float factor;
  } rows[] = {{0.5f, 255, 0.5f}, {0, 0, -1}, {-0.5f, 0, -1}, {1.5f, 255, 1.0f}, {NAN, 0, -1}, {INFINITY, 255, 1.0f}};
  for (const auto& r : rows) {
    hud->SetDataLoadProgress(r.x);
    EXPECT_EQ(Opacity(HUD_PAGE_HUD, "DataLoadFrame"), r.opacity) << r.x;
    EXPECT_EQ(Opacity(HUD_PAGE_HUD, "DataLoadMeter"), r.opacity) << r.x;
    // A factor of -1 marks a row whose meter is hidden, where its size does not matter.
    if (r.factor < 0) continue;
    const cMenuObject* meter = Element(HUD_PAGE_HUD, "DataLoadMeter");
    EXPECT_FLOAT_EQ(meter->GetSizeFactor().x, r.factor) << r.x;
    EXPECT_FLOAT_EQ(meter->GetAnchor().x, 2) << r.x;
  }
}

// A side's opacity is 255 times the cosine or sine, cut to a whole number, with negative values
// giving 0. At 45 degrees 255 * 0.7071 is 180.3, so front and right are both 180; at -45 the sine
// is negative and the left side lights instead of the right.
TEST_F(HudIndicators, TheHitDirectionLightsTheSidesByTruncatedCosineAndSine) {
  const struct {
    float angle;
    int team;
    int front, right, back, left;
    float textureLeft;
  } rows[] = {{0, 0, 255, 0, 0, 0, 305},   {45, 1, 180, 180, 0, 0, 337}, {180, 1, 0, 0, 255, 0, 337},
              {270, 0, 0, 0, 0, 255, 305}, {-45, 2, 180, 0, 0, 180, 337}};
  for (const auto& r : rows) {
    hud->ShowHitDirection(r.angle, r.team);
    EXPECT_EQ(Opacity(HUD_PAGE_HUD, "Hit_Felso"), r.front) << r.angle;
    EXPECT_EQ(Opacity(HUD_PAGE_HUD, "Hit_Jobb"), r.right) << r.angle;
    EXPECT_EQ(Opacity(HUD_PAGE_HUD, "Hit_Also"), r.back) << r.angle;
    EXPECT_EQ(Opacity(HUD_PAGE_HUD, "Hit_Bal"), r.left) << r.angle;
    EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "Hit_Bal")->GetTextureTopLeft().x, r.textureLeft) << r.angle;
  }
  // A damaged angle changes nothing.
  hud->ShowHitDirection(NAN, 0);
  // 180 is what the last row, -45 degrees, left there.
  EXPECT_EQ(Opacity(HUD_PAGE_HUD, "Hit_Bal"), 180);
}

// The viewed soldier sits in seat 1, which gets 0xFF0000; bit 2 of protectedSeats gives seat 2
// 0x00FF00; seats 0 and 3 stay 0xFFFFFF. This vehicle has four seats, so marks from 4 on must be
// hidden.
TEST_F(HudIndicators, TheSeatDiagramColoursOwnProtectedAndOtherSeatsAndHidesForAnOpenCabin) {
  sFakeSoldier soldier({"M4"});
  cPhObject body;
  char name[] = "CAR";  // the weapons table's "Car", in another letter case
  soldier.vehicle.name = name;
  soldier.vehicle.physObject = &body;
  soldier.vehicle.protectedSeats = 1 << 2;
  soldier.record.vehicle = &soldier.vehicle;
  soldier.record.inVehicle = 1;
  soldier.record.seat = 1;
  cBase::ViewedSoldier = &soldier.record;
  // Turned on by hand beforehand, so that finding it hidden later means UpdateSeatDiagram did it.
  Element(HUD_PAGE_HUD, "UsedCarPlace6")->SetVisible(true);
  hud->UpdateSeatDiagram();

  const cMenuObject* picture = Element(HUD_PAGE_HUD, "UsedCar");
  EXPECT_TRUE(picture->IsVisible());
  EXPECT_FLOAT_EQ(picture->GetTextureTopLeft().x, 449);
  EXPECT_FLOAT_EQ(picture->GetWidth(), 62);
  const u32 colours[] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFFFF};
  for (int j = 0; j < HUD_CAR_SEATS; ++j) {
    const std::string seat = "UsedCarPlace" + std::to_string(j);
    auto* mark = dynamic_cast<cImage*>(Element(HUD_PAGE_HUD, seat.c_str()));
    ASSERT_NE(mark, nullptr) << seat;
    EXPECT_EQ(mark->IsVisible(), j < 4) << seat;
    if (j < 4) {
      EXPECT_EQ(mark->GetColor(), colours[j]) << seat;
      // Row 0 of HudCarData is the one matched by name, so the comparison of names has to ignore
      // case.
      EXPECT_FLOAT_EQ(mark->GetPosition().x, HudCarData[0].seats[j].x) << seat;
    }
  }

  // With the hook answering true, the next update must take away the picture and the marks that
  // the first one showed.
  cHud::VehicleShowsPassengers = [](const sVehicleRecord*) { return true; };
  hud->UpdateSeatDiagram();
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "UsedCar"));
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "UsedCarPlace1"));
  // The record belongs to a local of this test, so the global pointer must not keep it past the
  // end.
  cBase::ViewedSoldier = nullptr;
}

class HudLines : public HudIndicators {
 protected:
  sMinimapObject* Sender(int team) { return Icon(1, team); }
  // The voice records of the posted requests of one kind, by value.
  template <typename T>
  std::vector<T> Voices(u32 id) {
    std::vector<T> out;
    // Reading takes events of other kinds off the queue too, so a second call sees newer requests
    // only. T must be the record type that goes with the id, because the cast is unchecked.
    for (const auto& e : Posted())
      if (e.first == id) out.push_back(*static_cast<const T*>(e.second));
    return out;
  }
};

bool SameVoice(const sFastMessageSound& a, const sFastMessageSound& b) {
  return a.team == b.team && a.messageId == b.messageId && a.subId == b.subId;
}

// The sender is on team 0, yet the cast name "Brannoc" selects team 1's texts and voice team 3. A
// menu holds nine items, so menu 1, item 2 is index 1 * 9 + 2 = 11.
TEST_F(HudLines, ABrannocSenderSpeaksWithTeamOnesTextsAndTheSpecialVoice) {
  sMinimapObject* sender = Sender(0);
  hud->ShowTeamCommand(sender, "Vex", 0, 1, 2, "Brannoc");
  // Index 11 of team 1's list is key "5012".
  EXPECT_NE(Lines().find("Vex: " + Lang("5012")), std::string::npos) << Lines();
  // Were the neighbouring key's text the same, the search above could not tell a list that is off
  // by one.
  EXPECT_NE(Lang("5012"), Lang("5011"));
  const auto voices = Voices<sFastMessageSound>(EV_SFX_FAST_MESSAGE);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(SameVoice(voices[0], {3, 1, 2}));
  EXPECT_EQ(hud->IconOf(sender)->IsBlinking(), 1);
  // The cast's name is compared exactly.
  hud->ShowTeamCommand(sender, "Vex", 0, 1, 2, "brannoc");
  const auto lower = Voices<sFastMessageSound>(EV_SFX_FAST_MESSAGE);
  ASSERT_EQ(lower.size(), 1u);
  // Without the exact name the voice falls back to the sender's own team, 0.
  EXPECT_TRUE(SameVoice(lower[0], {0, 1, 2}));
}

TEST_F(HudLines, TwoCommandsInOneStepPostTwoRecordsWithTheirOwnValues) {
  hud->ShowTeamCommand(Sender(1), "Ana", 0, 0, 0, "Hunter");
  hud->ShowTeamCommand(Sender(0), "Bo", 0, 3, 8, "Infiltrator");
  // Pointers are collected here instead of copies, because the test compares the addresses of the
  // records.
  std::vector<const sFastMessageSound*> records;
  for (const auto& e : Posted())
    if (e.first == EV_SFX_FAST_MESSAGE) records.push_back(static_cast<const sFastMessageSound*>(e.second));
  ASSERT_EQ(records.size(), 2u);
  // An event carries just the record's address, so a shared record would make the first command
  // speak with the second one's values.
  EXPECT_NE(records[0], records[1]);
  EXPECT_TRUE(SameVoice(*records[0], {1, 0, 0}));
  EXPECT_TRUE(SameVoice(*records[1], {0, 3, 8}));
  EXPECT_NE(Lines().find("Ana: " + Lang("5000")), std::string::npos);
  EXPECT_NE(Lines().find("Bo: " + Lang("5135")), std::string::npos);

  // Half the ring goes out in one step; the rest waits for the next step, its lines still printed.
  sMinimapObject* sender = Sender(1);
  for (int i = 0; i < HUD_VOICE_RECORDS; ++i) hud->ShowTeamCommand(sender, "Cy", 0, 0, 1, "");
  // The two commands above already used two places of this step's half, which leaves
  // HUD_VOICE_RECORDS / 2 - 2 for the loop.
  EXPECT_EQ(Voices<sFastMessageSound>(EV_SFX_FAST_MESSAGE).size(), size_t(HUD_VOICE_RECORDS / 2 - 2));
  // A new step gives requests room again.
  cGameEngine::Tick();
  hud->ShowTeamCommand(sender, "Cy", 0, 0, 1, "");
  EXPECT_EQ(Voices<sFastMessageSound>(EV_SFX_FAST_MESSAGE).size(), 1u);
}

// Numbers 18 for team 1 and 43 for team 0 are the last valid ones; the range test below starts one
// past them. Numbers 0 and 1 share one key.
TEST_F(HudLines, AnnouncementsTakeTheirTeamsKeysAndVoiceNumbers) {
  const struct {
    int number, team;
    const char* key;
  } rows[] = {{0, 1, "6000"}, {1, 1, "6000"}, {18, 1, "7020"}, {16, 0, "6108"}, {17, 0, "7100"}, {43, 0, "8103"}};
  for (const auto& r : rows) {
    hud->ShowAnnouncement(r.number, r.team);
    EXPECT_NE(Lines().find(" " + Lang(r.key)), std::string::npos) << r.key;
    const auto voices = Voices<sGameMessageSound>(EV_SFX_GAME_MESSAGE);
    ASSERT_EQ(voices.size(), 1u) << r.key;
    // The voice number is the text key read as a number, so "6108" speaks message 6108.
    EXPECT_EQ(voices[0].messageId, std::stoi(r.key));
    EXPECT_EQ(voices[0].team, r.team);
  }
}

TEST_F(HudLines, OutOfRangeValuesFromTheNetworkPrintNothingPostNothingAndAreCounted) {
  sMinimapObject* sender = Sender(1);
  // The counter may already hold earlier drops, so the test compares the difference.
  const int dropped = ClientDropCount(DROP_RANGE);
  const struct {
    // Menu and item need checks of their own: {0, 9} would give index 9, which is menu 1, item 0.
    // The pair of 1 << 30 would overflow an int in menu * 9 + item, so the check has to come
    // before the sum.
    int menu, item;
  } commands[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 9}, {1 << 30, 1 << 30}};
  for (const auto& c : commands) hud->ShowTeamCommand(sender, "Eve", 0, c.menu, c.item, "Brannoc");
  const struct {
    int number, team;
  } announcements[] = {{19, 1}, {44, 0}, {-1, 0}, {-1, 1}};
  for (const auto& a : announcements) hud->ShowAnnouncement(a.number, a.team);
  // Five commands and four announcements make nine.
  EXPECT_EQ(ClientDropCount(DROP_RANGE) - dropped, 9);
  // Another team, or a sender without an icon, does nothing.
  hud->ShowAnnouncement(0, 2);
  hud->ShowTeamCommand(nullptr, "Eve", 0, 0, 0, "");
  // This object was never added to the HUD, so no icon belongs to it.
  sMinimapObject stray{};
  hud->ShowTeamCommand(&stray, "Eve", 0, 0, 0, "");
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(Lines().find("Eve"), std::string::npos);
  EXPECT_EQ(hud->IconOf(sender)->IsBlinking(), 0);
}

TEST_F(HudIndicators, ObjectiveIconsBindInsideTheTableAndStopTheOldIconsBlink) {
  sMinimapObject* first = Icon(3, 1);
  sMinimapObject* second = Icon(3, 1);
  hud->SetObjectiveIcon(2, first, 7);
  EXPECT_EQ(cBase::MissionTitles[2].minimap, first);
  EXPECT_EQ(cBase::MissionTitles[2].id, 7);
  hud->SetObjectBlink(first, 1, -1);
  // An id of -1 keeps the stored id, so title 2 still has 7 after its icon changes.
  hud->SetObjectiveIcon(2, second, -1);
  EXPECT_EQ(hud->IconOf(first)->IsBlinking(), 0);
  EXPECT_EQ(cBase::MissionTitles[2].minimap, second);
  EXPECT_EQ(cBase::MissionTitles[2].id, 7);
  // MISSION_TITLES is the first index past the table. The id 9 is used nowhere else here, so
  // finding it in a title would mean a write got through.
  for (int index : {-1, MISSION_TITLES, 1 << 30}) hud->SetObjectiveIcon(index, first, 9);
  for (const sMissionTitle& t : cBase::MissionTitles) EXPECT_NE(t.id, 9);
}

}  // namespace
