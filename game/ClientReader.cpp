/*
 * Runs the server's messages through one handler table, built on first use, and holds the checks
 * its handlers share. A failed check reports the drop through ClientRefuse and answers false, so a
 * handler can return before it changes anything. Sounds and soldier actions draw on the same
 * budget per engine step, so a burst of one leaves less for the other.
 */
#include "game/ClientReader.h"

#include "game/ClientHandlers.h"
#include "game/Base.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "network/NetBuffer.h"

namespace {
void OnDroppedMessage(int id, eMessageRead, int) { ClientDrop(DROP_RANGE, ServerMessageName(id)); }

const sGameMessageHandlers& ClientHandlers() {
  static const sGameMessageHandlers table = [] {
    sGameMessageHandlers t{};
    AddClientRecordHandlers(t);
    AddClientVehicleHandlers(t);
    AddClientMatchHandlers(t);
    t.dropped = OnDroppedMessage;
    return t;
  }();
  return table;
}

int SoundStep = -1;
int SoundsThisStep = 0;

// Takes one of the engine step's CLIENT_SOUNDS_PER_STEP posts; false when they are spent.
bool TakeSoundRoom() {
  const int step = cGameEngine::GetFrameNumber();
  // The first request in a new step restarts the count, so no tick has to clear it.
  if (step != SoundStep) {
    SoundStep = step;
    SoundsThisStep = 0;
  }
  if (SoundsThisStep >= CLIENT_SOUNDS_PER_STEP) return false;
  ++SoundsThisStep;
  return true;
}
}  // namespace

const char* ServerMessageName(int id) {
  const sMessageLayout* layout = MessageLayout(GAME_TO_CLIENT, id);
  return layout && layout->name ? layout->name : "game message";
}

void ReadServerMessages(cNetBuffer& buffer, int sender) { ReadMessageRun(buffer, GAME_TO_CLIENT, sender, ClientHandlers()); }

bool ClientRefuse(int id, eServerDrop reason) {
  ClientDrop(reason, ServerMessageName(id));
  return false;
}

// Must pass before the slot indexes PlayerSlots; a -1 read as unsigned is 4294967295 and fails
// too.
bool ClientSlot(int id, u32 slot) { return slot < 32 || ClientRefuse(id, DROP_SLOT); }

bool ClientTeam(int id, u32 team) { return team <= 2 || ClientRefuse(id, DROP_RANGE); }

bool ClientName(int id, const char* name, eGameNameKind kind) {
  return CheckGameName(name, kind, ServerMessageName(id)) || ClientRefuse(id, DROP_RANGE);
}

// An unnamed slot answers false without a counted drop, unlike in ClientSlotInUse.
bool ClientSlotListed(int id, u32 slot) { return ClientSlot(id, slot) && cBase::PlayerSlots[slot].name[0] != 0; }

bool ClientSlotInUse(int id, u32 slot) {
  if (!ClientSlot(id, slot)) return false;
  return cBase::PlayerSlots[slot].name[0] != 0 || ClientRefuse(id, DROP_SLOT);
}

bool ClientFloats(int id, const sGameMessage& m, int first, int count, float limit) {
  for (int i = first; i < first + count && i < m.valueCount; ++i) {
    const float v = m.GetF(i);
    // Written as a negated range so that NaN, which fails both comparisons, is refused.
    if (!(v >= -limit && v <= limit)) return ClientRefuse(id, DROP_RANGE);
  }
  return true;
}

bool PostClientSound(u32 event, void* data) {
  // With the budget spent the event is discarded, not queued for the next step.
  if (!TakeSoundRoom()) return false;
  cGameEngine::AddEvent(event, data);
  return true;
}

void MarkSceneStateLoaded() {
  if (cBase::SceneStateLoaded) return;
  cBase::SceneStateLoaded = 1;
  cGameEngine::AddEvent(EV_MENU_SCENE_STATE, nullptr);
}

void ResetClientReader() {
  SoundStep = -1;
  SoundsThisStep = 0;
  ResetClientMatchState();
}

// --- soldier actions from server messages
bool ClientActionRoom(int id) { return TakeSoundRoom() || ClientRefuse(id, DROP_FLOOD); }
