// A loaded level for the per-update pass and the event sounds: one weapon set ("M4", id 2) and the global sounds
// written to disk and loaded through the level load, soldiers made of plain game records and placed in the sound
// slots directly (as the soldier loader will), and the recording kit device, whose voices tell which sample was
// started (every test sample has its own length).
#pragma once
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "physics/ObjectControl.h"
#include "physics/PhBase.h"
#include "physics/PhHuman.h"
#include "physics/PhObject.h"
#include "physics/HumanControl.h"
#include "tests/sound/SoundEffectsFixture.h"

namespace test {

constexpr int M4_ID = 2;
// Level faces as the physics world gives them: every face category and the surface material (soft soil, steel).
constexpr u32 COLL_GROUND = 0xF0001, COLL_METAL = 0xF0004;

// A two-sample ".fv" curve: a straight line from (xMin, y0) to (xMax, y1).
inline std::string Curve(float xMin, float xMax, float y0, float y1) {
  std::string out;
  auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  const s32 count = 2, second = 0;
  put(&count, 4);
  put(&second, 4);
  for (float f : {xMin, xMax, y0, y1, 0.0f, 1.0f}) put(&f, 4);
  return out;
}

// A soldier whose control is a real soldier control: its velocity, ground and air state are its body's.
struct sHuman {
  sSoldierRecord record{};
  sCastRecord cast{};
  sWeaponRecord weapon{};
  std::string castName, weaponName = "M4";
  cPhHuman body{0};
  cHumanControl& Control() { return *static_cast<cHumanControl*>(body.GetControl()); }
};

// The curves every car control loads, under "fv/".
inline void PutCarControlCurves() {
  std::filesystem::create_directories("fv");
  for (const char* key : {"kormany_szog.fv", "kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv",
                          "fek_sebesseg.fv", "gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv"}) {
    cFunction curve;
    const float samples[2] = {0, 1};
    ASSERT_TRUE(curve.Set(samples, 2, 0, 1, 0, 1));
    ASSERT_TRUE(curve.Save((std::string("fv/") + key).c_str()));
  }
}

// A soldier of the game records with the control and body the handlers read, and its sound slot's arrays.
struct sFakeSoldier {
  sSoldierRecord record{};
  sCastRecord cast{};
  sWeaponRecord weapon{};
  cPhObject body;
  cObjectControl control;
  std::vector<sSoundDef> defs;
  std::vector<int> samples, channels;
  std::string castName, weaponName = "M4";
};

// A sound the kit started: its sample's name and its voice's state now.
struct sPlayed {
  std::string name;
  float gain;
  cVector pos;
  bool is3D, paused, sounding;
};

class cSoundEventTest : public cSoundEffectsTest {
 public:
  void SetUp() override {
    cSoundEffectsTest::SetUp();
    cGameEngine::SimulatedTime = 1000;
    ForgetSoldiers();
    LocalPlayerDeployed = 1;
    PutVolumes();
    Put("Sound/defines.dat", "{ maxhk 2 maxhuman 8 hklen 400 humanlen 100 }");
    Put("Sound/Casts/casts.dat", "{ Brannoc Infiltrator }");
    Put("Sound/Weapons/weapons.dat", "{ M4 2 GUN 13 }");
    const std::string defines =
        "#define COLL_GROUND 0xF0001\n#define COLL_METAL 0xF0004\n#define COLL_CAR 0x100000\n#define COLL_HUMAN 0x1000000\n#define COLL_HK 0x2000000\n";
    auto def = [](const std::string& type, const std::string& sample, const std::string& more = "") {
      return "{ type " + type + " filename Sound/Samples/" + Sample(sample) + " volume 255 distance 10 100 " + more +
             " }\n";
    };
    Put("Sound/Weapons/M4/weapon.dat",
        defines + def("FIRE", "fire", "attachtohuman ON") + def("EXPLODE", "ground", "colltype COLL_GROUND") +
            def("EXPLODE", "metal", "colltype COLL_METAL") + def("EXPLODE", "body", "colltype COLL_HUMAN") +
            def("EXPLODE", "car", "colltype COLL_CAR") + def("EXPLODE", "hk", "colltype COLL_HK") +
            def("EXPLODE2", "body2", "colltype COLL_HUMAN") + def("COLLISION", "bounce", "colltype COLL_GROUND") +
            def("RELOAD", "reload") + def("EMPTYWEAPON", "empty", "attachtohuman ON") +
            def("CHANGEWEAPON", "change", "attachtohuman ON") + def("ZOOMIN", "zoomin", "attachtohuman ON") +
            def("ZOOMOUT", "zoomout", "attachtohuman ON") + def("MOVE", "move", "loop ON"));
    Put("Sound/Weapons/GUN/weapon.dat", def("FIRE", "gun"));
    auto global = [](const std::string& type, const std::string& sample, const std::string& more) {
      return "{ type " + type + " filename Sound/Samples/" + Sample(sample) + " volume 200 hw3d DISABLE " + more +
             " }\n";
    };
    Put("Sound/globalsounds.dat",
        global("MENUCLICK", "click", "") + global("FASTMESSAGE", "radio0", "messageid 1 2 team 0") +
            global("FASTMESSAGE", "radio2", "messageid 1 2 team 2") + global("GAMEMESSAGE", "news1", "messageid 4 team 1") +
            global("AMMOSTATION", "ammo0", "team 0 loop ON") + global("AMMOSTATION", "ammo2", "team 2 loop ON") +
            global("HEALTHSTATION", "health0", "team 0 loop ON") + global("HEALTHSTATION", "health1", "team 1 loop ON") +
            global("ADDAMMO", "addammo0", "team 0") + global("ADDHEALTH", "addhealth0", "team 0") +
            global("DEATH", "death", "") +
            "{ type TARGETLOCK filename Sound/Samples/lock.wav volume 255 distance 10 100 attachtohuman ON loop ON }\n"
            "{ type CALLHK filename Sound/Samples/callhk.wav volume 255 distance 10 100 attachtohuman ON }\n"
            "{ type NIGHTVISION_ON filename Sound/Samples/nvon.wav volume 255 distance 10 100 attachtohuman ON }\n"
            "{ type DAMAGE randomfiles 1 randomfilename Sound/Samples/damage.wav volume 255 distance 10 100 "
            "attachtohuman ON }\n");
    for (const auto& [name, frames] : Frames())
      WriteFile("Sound22/Sound/Samples/" + name + ".wav", Wav(22050, frames));
    PutLevelFiles();
    SoundEffects.LoadLevel("Demo");
    ASSERT_TRUE(SoundEffects.LevelLoaded);
    rec = platform::SoundKitRecording();
    ASSERT_NE(rec, nullptr);
    SoundEffects.MusicRunning = 1;
    for (int i = 0; i < 9; ++i) SoundEffects.Camera[i] = &camera[i];
    camera[3] = 1;  // looking along +x, +y up
    camera[7] = 1;
    m4 = SoundEffects.FindWeaponSetById(M4_ID);
    ASSERT_GE(m4, 0);
  }
  void TearDown() override {
    SoundEffects.ReleaseSoldiers();
    for (sSoundEvent& e : SoundEffects.Events) e.pending = e.valid = 0;
    for (sMovingSound& m : SoundEffects.MovingSounds) m.inUse = 0;
    SoundEffects.LocalSoldierId = SoundEffects.PreviousLocalSoldierId = -1;
    SoundEffects.EventWrite = SoundEffects.ImpactWrite = 0;
    for (sImpactSound& impact : SoundEffects.ImpactSounds) impact = {cVector(0, 0, 0), -1, -1};
    SoundEffects.MusicRunning = 0;
    for (float*& c : SoundEffects.Camera) c = nullptr;
    ForgetSoldiers();
    LocalPlayerDeployed = 0;
    cGameEngine::SimulatedTime = 0;
    cSoundEffectsTest::TearDown();
  }

  // More files of the level, written before it loads (the file manager keeps what it has opened).
  virtual void PutLevelFiles() {}
  // Loads the level again with the files as they stand now.
  void Reload() {
    PutLevelFiles();
    SoundEffects.LoadLevel("Demo");
    ASSERT_TRUE(SoundEffects.LevelLoaded);
    SoundEffects.MusicRunning = 1;
    for (int i = 0; i < 9; ++i) SoundEffects.Camera[i] = &camera[i];
  }
  static void ForgetSoldiers() {
    for (sTeamRecord& team : cBase::Teams) team.soldiers = nullptr;
    cBase::ViewedSoldier = cBase::LocalSoldier = nullptr;
  }
  // Every test sample and its length in frames: the length names the sample a voice plays.
  static const std::map<std::string, int>& Frames() {
    static const std::map<std::string, int> frames = [] {
      std::map<std::string, int> f;
      int n = 100;
      for (const char* name : {"fire",  "ground",  "metal",   "body",    "car",      "hk",         "body2",
                               "bounce", "reload", "empty",   "change",  "zoomin",   "zoomout",    "move",
                               "gun",   "click",   "radio0",  "radio2",  "news1",    "ammo0",      "ammo2",
                               "health0", "health1", "addammo0", "addhealth0", "death", "lock", "callhk",
                               "nvon",  "damage", "step1", "step2", "step3", "stepmetal", "stepwood", "jumpok",
                               "jumperr", "wheeze", "life1", "life2", "death1", "death2", "respawn", "fkloop",
                               "fkfps", "reload1", "reload2", "engine", "slide", "use", "release", "wreck",
                               "crash", "hkloop", "hkboom", "hkboom2", "stepconcrete", "impactsoil",
                               "impactconcrete", "impactmetal", "impactwood", "impactglass", "explode"})
        f[name] = n += 10;
      return f;
    }();
    return frames;
  }
  static std::string Sample(const std::string& name) { return name + ".wav"; }
  std::string NameOfBuffer(int buffer) const {
    const auto b = Rec()->buffers.find(buffer);
    if (b == Rec()->buffers.end()) return "?";
    for (const auto& [name, frames] : Frames())
      if (frames == b->second.frames) return name;
    return "?";
  }
  // The kit device open now: the sound task's level load opens the kit again.
  platform::cRecordingSoundDevice* Rec() const { return platform::SoundKitRecording(); }
  size_t Mark() const { return Rec()->calls.size(); }
  // The sounds started since `mark`, in order, with their voices' present state.
  std::vector<sPlayed> PlayedSince(size_t mark) const {
    std::vector<sPlayed> played;
    for (size_t i = mark; i < Rec()->calls.size(); ++i) {
      int voice = 0, buffer = 0;
      if (std::sscanf(Rec()->calls[i].c_str(), "Play %d buffer=%d", &voice, &buffer) != 2) continue;
      const auto& v = Rec()->voices[size_t(voice)];
      played.push_back({NameOfBuffer(buffer), v.params.gain, cVector(v.params.pos[0], v.params.pos[1], v.params.pos[2]),
                        v.params.is3D, v.params.paused, v.sounding});
    }
    return played;
  }
  // The voice that last started the named sample, null when none did.
  const platform::cRecordingSoundDevice::sVoice* VoiceOf(const std::string& name) const {
    const platform::cRecordingSoundDevice::sVoice* found = nullptr;
    for (const auto& v : Rec()->voices)
      if (v.buffer && NameOfBuffer(v.buffer) == name) found = &v;
    return found;
  }
  std::vector<std::string> NamesSince(size_t mark) const {
    std::vector<std::string> names;
    for (const sPlayed& p : PlayedSince(mark)) names.push_back(p.name);
    return names;
  }

  // A soldier in sound slot `slot`: its slot holds the M4 set's and the global sounds that attach to soldiers, as
  // the soldier loader copies them.
  sFakeSoldier& AddSoldier(int slot, int objectNumber, const cVector& position, int team = 0,
                           const char* cast = "Infiltrator") {
    auto s = std::make_unique<sFakeSoldier>();
    s->castName = cast;
    s->cast.name = s->castName.data();
    s->weapon.name = s->weaponName.data();
    sSoldierRecord& r = s->record;
    r.id = 100 + objectNumber;
    r.objectNumber = objectNumber;
    r.team = team;
    r.cast = &s->cast;
    r.currentWeapon = 0;
    r.weapons[0] = {0, &s->weapon};
    r.control = &s->control;
    s->body.maxDamage = 1.0f;
    s->control.Set(&s->body);
    r.next = cBase::Teams[team].soldiers;
    cBase::Teams[team].soldiers = &r;
    const sWeaponSoundSet& set = SoundEffects.Weapons[m4];
    for (int i = 0; i < set.count; ++i) {
      if (!set.defs[i].attachtohuman) continue;
      s->defs.push_back(set.defs[i]);
      s->defs.back().definition = m4;
      s->samples.push_back(set.samples[i]);
    }
    for (int i = 0; i < SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount(); ++i) {
      const sSoundEntry& e = SoundEffects.GlobalSounds[i];
      if (!e.def.attachtohuman) continue;
      s->defs.push_back(e.def);
      s->defs.back().definition = -1;
      s->samples.push_back(e.sample);
    }
    s->channels.assign(s->defs.size(), -1);
    sSoldierSound& sound = SoundEffects.Soldiers[slot];
    delete[] sound.defs;
    delete[] sound.samples;
    delete[] sound.channels;
    sound = sSoldierSound{};
    sound.inUse = 1;
    sound.audible = 1;
    sound.soldier = &r;
    sound.soldierId = objectNumber;
    sound.position = sound.previousPosition = position;
    // The slot owns its arrays, as the soldier loader's slots do.
    const size_t n = s->defs.size();
    sound.defs = new sSoundDef[n ? n : 1];
    sound.samples = new int[n ? n : 1];
    sound.channels = new int[n ? n : 1];
    std::copy(s->defs.begin(), s->defs.end(), sound.defs);
    std::copy(s->samples.begin(), s->samples.end(), sound.samples);
    std::copy(s->channels.begin(), s->channels.end(), sound.channels);
    sound.count = int(n);
    soldiers.push_back(std::move(s));
    return *soldiers.back();
  }
  // The local player's soldier: the view follows it and the update knows its id.
  void MakeLocal(sFakeSoldier& s) {
    cBase::ViewedSoldier = cBase::LocalSoldier = &s.record;
    SoundEffects.LocalSoldierId = s.record.objectNumber;
  }
  static u32 SoldierId(int objectNumber) { return PH_TYPE_HUMAN | u32(objectNumber); }
  static cCollision Record(u32 source, u32 target, int kind, const cVector& position, int weapon = M4_ID) {
    cCollision c;
    c.id = source;
    c.otherId = target;
    c.kind = kind;
    c.subtype = weapon;
    c.position = position;
    return c;
  }
  void Listen(const cVector& at) {
    camera[0] = at.x;
    camera[1] = at.y;
    camera[2] = at.z;
    SoundEffects.Listener = at;
  }
  void Advance(u32 ms) { cGameEngine::SimulatedTime += ms; }

  float camera[9] = {};
  int m4 = -1;
  // A soldier with a real control, standing on the ground at `at`.
  sHuman& MakeHuman(int objectNumber, const cVector& at, const char* castName = "Infiltrator", int castClass = 0) {
    humans.push_back(std::make_unique<sHuman>());
    sHuman& h = *humans.back();
    h.castName = castName;
    h.cast.name = h.castName.data();
    h.weapon.name = h.weaponName.data();
    h.record.objectNumber = objectNumber;
    h.record.cast = &h.cast;
    h.record.castClass = castClass;
    h.record.control = &h.Control();
    h.record.currentWeapon = 0;
    h.record.weapons[0] = {0, &h.weapon};
    h.body.position = at;
    h.body.inAir = 0;
    h.body.groundOwner = COLL_GROUND;
    return h;
  }

  std::vector<std::unique_ptr<sFakeSoldier>> soldiers;
  std::vector<std::unique_ptr<sHuman>> humans;
};

}  // namespace test
