// The client reader's tests read the server's runs into the running match of the server reader's tests (the same
// records stand on every machine with a client side). The client's view of the match is taken as text, so that a
// hostile run can be shown to change nothing beyond what its legitimate part does.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "game/ClientReader.h"
#include "game/Missions.h"
#include "game/ServerDrops.h"
#include "tests/game/ServerReaderFixture.h"
#include "tests/game/ClientVehicleState.h"

namespace test {

// Gives a client reader test its match, its input and a way to compare. SetUp takes the match of
// the server reader's tests and resets the client reader on top; a test then builds a box with
// ClientRun, hands it to Read, and looks at ClientState and Dropped. ClientState starts from the
// text of State and appends more of what the client holds, one line per record, so two snapshots
// can be compared whole or line by line. A field that is not printed there can change without such
// a comparison noticing, so new client state needs its place in the text.
class cClientReaderTest : public cServerReaderTest {
 protected:
  void SetUp() override {
    cServerReaderTest::SetUp();
    // The drop counts would otherwise carry over from one test to the next, and tests compare them
    // with exact numbers.
    ResetClientReader();
  }
  void TearDown() override {
    // The reverse order of SetUp: the reader first, then the match under it.
    ResetClientReader();
    cServerReaderTest::TearDown();
  }

  // A run of well-formed server messages as a received box, positioned after the channel.
  static cNetBuffer ClientRun(const std::vector<sGameMessage>& messages, bool end = true) {
    cNetBuffer b;
    b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
    // The channel is written only to be read away again below, because the reader expects to stand
    // at the first message id.
    b.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
    for (const sGameMessage& m : messages) WriteMessageFields(b, GAME_TO_CLIENT, m);
    // With end false the box stops right after its last message, without the closing id.
    if (end) b.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
    b.BeginRead();
    b.ReadUnsignedINT(MSG_CHANNEL_BITS);
    return b;
  }
  // The box comes by value, so reading moves the position of this copy, and a test can hand over
  // the same run twice.
  void Read(cNetBuffer b) { ReadServerMessages(b, NET_TARGET_SERVER); }
  void Read(const std::vector<sGameMessage>& messages) { Read(ClientRun(messages)); }

  // The drops counted for one reason since the test began.
  static int Dropped(eServerDrop reason) { return ClientDropCount(reason); }

  // What this machine holds of the match, as text. Each handler group appends its own state below its marker.
  static std::string ClientState() {
    std::string s = State();
    s += "\nleader " + std::to_string(LeaderPlayerId) + " own health " + std::to_string(ShowOwnHealth) + " mode " +
         std::to_string(cBase::CurrentGameMode) + " over " + std::to_string(cBase::GameOverFlag) + " scene " +
         std::to_string(cBase::SceneStateLoaded);
    for (int t = 0; t < TEAM_COUNT; ++t) s += "\nteam " + std::to_string(t) + " score " + std::to_string(cBase::Teams[t].score);
    for (int i = 0; i < MAX_PLAYERS; ++i) {
      const sPlayerSlot& p = cBase::PlayerSlots[i];
      // An empty name marks a free slot. Its fields are left out, so a change to a free slot does
      // not show in this text.
      if (!p.name[0]) continue;
      s += "\nslot " + std::to_string(i) + " score " + std::to_string(p.score) + " deaths " + std::to_string(p.deaths) +
           " ping " + std::to_string(p.ping) + " respawn " + std::to_string(p.respawnRequested);
    }
    // Vehicles hang on their base. Those of team deathmatch hang on TdmBase, which is walked
    // separately below.
    for (const sBaseRecord* b = cBase::Bases; b; b = b->next) {
      s += "\nbase " + std::to_string(b->id) + " team " + std::to_string(b->team);
      for (const sVehicleRecord* v = b->vehicles; v; v = v->next)
        s += "\nvehicle " + std::to_string(v->id) + " alive " + std::to_string(v->alive) + " team " +
             std::to_string(v->team);
    }
    for (const sVehicleRecord* v = cBase::TdmBase.vehicles; v; v = v->next)
      s += "\ntdm vehicle " + std::to_string(v->id) + " alive " + std::to_string(v->alive);
    for (const sHkRecord* h = cBase::Hks; h; h = h->next) s += "\nhk " + std::to_string(h->id) + " alive " + std::to_string(h->alive);
    for (const sCastRecord* c = cBase::Casts; c; c = c->next) s += "\ncast " + std::to_string(c->id);
    for (const sWeaponRecord* w = cBase::Weapons; w; w = w->next) s += "\nweapon " + std::to_string(w->id);
    for (int t = 0; t < TEAM_COUNT; ++t)
      for (const sSoldierRecord* x = cBase::Teams[t].soldiers; x; x = x->next)
        s += "\nsoldier " + std::to_string(x->id) + " seat " + std::to_string(x->seat) + " fire " +
             std::to_string(x->primaryFire) + std::to_string(x->secondaryFire) + " pickup " +
             std::to_string(x->pickupCarried);
    // --- record handlers' state
    {
      // %g prints up to six significant digits and no trailing zeros: 0.5 gives "0.5" and 300
      // gives "300". Expected lines in the tests depend on this form, and a difference past the
      // sixth digit does not show.
      const auto f = [](float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", double(v));
        return std::string(b);
      };
      const auto v3 = [&](const cVector& v) { return f(v.x) + "," + f(v.y) + "," + f(v.z); };
      // A null text and an empty one both print as a pair of quotes with nothing between.
      const auto text = [](const char* t) { return "'" + std::string(t ? t : "") + "'"; };
      // Prints every pair, used or not, as slot:weapon id with - for no weapon, so a pair changed
      // beyond a record's own weapon count still shows. Weapon 44 in slot 0 reads " 0:44".
      const auto pairs = [](const sWeaponPair* w) {
        std::string out;
        for (int i = 0; i < WEAPON_PAIRS; ++i) out += " " + std::to_string(w[i].slot) + ":" + (w[i].weapon ? std::to_string(w[i].weapon->id) : "-");
        return out;
      };
      // Ids stand in for the pointers, whose addresses could differ from run to run; 0 means no
      // soldier.
      s += "\nrec local " + std::to_string(cBase::LocalSoldier ? cBase::LocalSoldier->id : 0) + " viewed " +
           std::to_string(cBase::ViewedSoldier ? cBase::ViewedSoldier->id : 0) + " zoom " + f(TargetZoom) +
           " clock " + std::to_string(RespawnClock.ms) + " at " + std::to_string(RespawnClock.receivedAt) + " wave " +
           std::to_string(RespawnWaveNotice);
      s += "\nrec match leader " + std::to_string(LeaderPlayerId) + " scene " + std::to_string(cBase::SceneStateLoaded);
      // Score and team of a slot stand on separate lines, so a test can expect the one without
      // spelling out the other.
      for (int i = 0; i < MAX_PLAYERS; ++i)
        if (cBase::PlayerSlots[i].name[0]) s += "\nrec slot " + std::to_string(i) + " team " + std::to_string(cBase::PlayerSlots[i].team);
      // A soldier without a cast shows cast 0, and one without a player slot shows slot -1, since
      // 0 is a real slot.
      for (int t = 0; t < TEAM_COUNT; ++t)
        for (const sSoldierRecord* x = cBase::Teams[t].soldiers; x; x = x->next)
          s += "\nrec soldier " + std::to_string(x->id) + " team " + std::to_string(x->team) + " cast " +
               std::to_string(x->cast ? x->cast->id : 0) + " entry " + std::to_string(x->currentWeapon) + " remote " +
               std::to_string(x->remote) + " object " + std::to_string(x->objectNumber) + " point " +
               std::to_string(x->respawnPointId) + " view " + std::to_string(x->viewState) + " slot " +
               std::to_string(x->playerSlot ? x->playerSlot->id : -1) + pairs(x->weapons);
      // Shared by the vehicles of bases and of team deathmatch. The caller appends the base's name
      // or "tdm", so a vehicle put into the wrong list gives a different line.
      const auto vehicle = [&](const sVehicleRecord* v) {
        return "\nrec vehicle " + std::to_string(v->id) + " " + text(v->name) + " at " + v3(v->spawnPosition) + " dir " +
               v3(v->spawnDirection) + " seats " + std::to_string(v->seatMask) + " team " + std::to_string(v->team) +
               " object " + std::to_string(v->objectNumber) + " damage " + f(v->maxDamage) + " armor " + f(v->armor) +
               " protected " + std::to_string(v->protectedSeats) + " respawn " + std::to_string(v->respawnTime) +
               " alive " + std::to_string(v->alive) + " weapon " + std::to_string(v->weapon ? v->weapon->id : 0) +
               " wheels " + std::to_string(v->wheelCount);
      };
      // The caller passes the list the point was found in as where, a base's name or "tdm", which
      // makes a point filed under the wrong base visible.
      const auto point = [&](const char* where, const sRespawnPoint* p) {
        return "\nrec point " + std::to_string(p->id) + " " + where + " team " + std::to_string(p->team) + " at " +
               v3(p->position) + " dir " + v3(p->direction);
      };
      for (const sBaseRecord* b = cBase::Bases; b; b = b->next) {
        s += "\nrec base " + std::to_string(b->id) + " " + text(b->name) + " capturable " + std::to_string(b->capturable) +
             " at " + v3(b->position) + " size " + f(b->size);
        for (const sVehicleRecord* v = b->vehicles; v; v = v->next) s += vehicle(v) + " base " + text(b->name);
        for (const sRespawnPoint* p = b->respawnPoints; p; p = p->next) s += point(b->name, p);
      }
      for (const sVehicleRecord* v = cBase::TdmBase.vehicles; v; v = v->next) s += vehicle(v) + " tdm";
      for (const sRespawnPoint* p = cBase::TdmRespawnPoints; p; p = p->next) s += point("tdm", p);
      for (const sHkRecord* h = cBase::Hks; h; h = h->next)
        s += "\nrec hk " + std::to_string(h->id) + " at " + v3(h->spawnPosition) + " dir " + v3(h->spawnDirection) +
             " object " + std::to_string(h->objectNumber);
      // The count and the nine pairs are printed independently, so a right count with wrong pairs
      // is noticed, and so is the opposite.
      for (const sCastRecord* c = cBase::Casts; c; c = c->next)
        s += "\nrec cast " + std::to_string(c->id) + " " + text(c->name) + " " + text(c->fpsFolder) + " " +
             text(c->tpsFolder) + " side " + std::to_string(c->side) + " damage " + f(c->maxDamage) + " armor " +
             f(c->armor) + " weapons " + std::to_string(c->weaponCount) + pairs(c->weapons);
      for (const sWeaponRecord* w = cBase::Weapons; w; w = w->next)
        s += "\nrec weapon " + std::to_string(w->id) + " " + text(w->name);
    }
    // --- vehicle handlers' state
    s += ClientVehicleState();
    // --- match handlers' state
    s += "\nclock frag " + std::to_string(cBase::FragLimit) + " time " + std::to_string(cBase::TimeLimit);
    s += "\nmission " + std::to_string(MissionObjectiveNumber) + " team " + std::to_string(cBase::MissionTeam) +
         " order " + std::to_string(cBase::ObjectivesInOrder) + " time " + std::to_string(MissionTimeLimit);
    // Stops at MissionObjectiveNumber, so array entries beyond the current mission are not
    // compared.
    for (int i = 0; i < MissionObjectiveNumber; ++i) {
      const sMissionObjective& o = MissionObjectives[i];
      // The stored index is printed rather than i, so an objective that carries the wrong number
      // shows. An objective without a base prints -1.
      s += "\nobjective " + std::to_string(o.index) + " type " + std::to_string(o.type) + " times " +
           std::to_string(o.timeLimit) + " " + std::to_string(o.downloadTime) + " " +
           std::to_string(o.greyOccupationTime) + " " + std::to_string(o.enemyOccupationTime) + " base " +
           std::to_string(o.base ? o.base->id : -1) + " object " + std::to_string(o.missionObjectId) + " once " +
           std::to_string(o.oneTime) + " texts " + std::to_string(o.redText) + " " + std::to_string(o.greenText) +
           " " + std::to_string(o.redOccupationText) + " " + std::to_string(o.greenOccupationText) + " done " +
           std::to_string(o.done) + " health " + std::to_string(o.missionObjectHealth);
    }
    s += "\ntitles done";
    // One flag per title on a single line, in the order of the array, so the position tells which
    // title changed.
    for (const sMissionTitle& t : cBase::MissionTitles) s += " " + std::to_string(t.done);
    // The control is reduced to 1 or 0: whether the object has one matters here, while its address
    // could vary between runs.
    for (const sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next)
      s += "\nmission object " + std::to_string(o->id) + " active " + std::to_string(o->active) + " control " +
           std::to_string(o->control ? 1 : 0);
    return s;
  }
};

}  // namespace test
