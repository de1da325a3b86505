/*
 * Runs work as queued events that task handlers process one at a time, in steps of simulated time.
 * Posting by subscription, service number or broadcast ends in a task's ring, and RunStep later
 * drains the rings; only the init event goes straight to its handler. The active task is shared
 * state: subscriptions, timer bindings and service registrations go to whichever task is active.
 * Subscriptions of one group lie side by side in one table and a hash entry holds where they
 * start, so both must change together. Init and InitTime belong before the first Tick.
 */
#include "kernel/GameEngine.h"

#include <cstring>

#include "kernel/Log.h"
#include "kernel/ServerRole.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"

// ---------------------------------------------------------------------------------------------------------------
// cMailbox

cMailbox::cMailbox()
    : Function(nullptr), Read(0), Write(0), Count(0), Ring(nullptr), Capacity(0), Active(0), Occupied(0) {}

void cMailbox::Init(u16 capacity) {
  Capacity = capacity ? capacity : 1;
  Ring = new sEvent[Capacity];
  Read = Write = Count = Occupied = 0;
  Active = 1;
}

// Frees the ring and leaves the mailbox inactive, but its place in the task table stays, so the
// indices of other tasks remain valid. A second call is harmless, as the pointer is null by then.
void cMailbox::Done() {
  Active = 0;
  Read = Write = Count = Occupied = 0;
  delete[] Ring;
  Ring = nullptr;
}

void cMailbox::AddEvent(const sEvent* event) {
  if (!event || event->id == EV_NONE || !Ring) return;
  // Deleted entries hold their places only while live ones stand behind them; a queue without a live event is
  // empty, not full.
  if (Count == 0) {
    Read = Write;
    Occupied = 0;
  }
  // A full ring is fatal; no event is dropped silently. The dump lists the ring by place, not in
  // queue order, and deleted entries show as EV_NONE.
  if (Occupied >= Capacity) {
    for (int i = 0; i < Capacity; ++i) logWrite("%d. event: 0x%x  time:%d", i, Ring[i].id, int(Ring[i].time));
    FatalError("Mailbox: too much event!");
  }
  Ring[Write] = *event;
  Write = u16((Write + 1) % Capacity);
  ++Count;
  ++Occupied;
}

// Returns a pointer into the ring, not a copy, and its place counts as free at once, so the next
// AddEvent may overwrite it. The loop needs no end test: a Count above 0 guarantees a live entry
// ahead.
sEvent* cMailbox::GetEvent() {
  if (Count == 0 || !Ring) return nullptr;
  for (;;) {
    sEvent* entry = &Ring[Read];
    Read = u16((Read + 1) % Capacity);
    --Occupied;
    if (entry->id != EV_NONE) {
      --Count;
      return entry;
    }
  }
}

// Marks matching entries in place instead of closing the gaps, so Count falls while Occupied
// stays. With A, B, A queued, deleting A leaves Count 1 and Occupied 3; the next GetEvent passes
// the first A and returns B.
void cMailbox::DeleteEvent(u32 id) {
  if (id == EV_NONE || !Ring) return;
  for (u16 i = 0, pos = Read; i < Occupied; ++i, pos = u16((pos + 1) % Capacity)) {
    if (Ring[pos].id != id) continue;
    Ring[pos].id = EV_NONE;
    --Count;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// cRealtimeTimer

void cRealtimeTimer::Init(u16 slots) {
  Done();
  SlotNum = slots;
  Slots = new sTimerSlot[slots];
  for (u16 i = 0; i < slots; ++i) Slots[i] = {TIMER_IDLE, EV_NONE, 0};
}

void cRealtimeTimer::Done() {
  delete[] Slots;
  Slots = nullptr;
  SlotNum = 0;
}

// Binding leaves the slot idle, so rebinding a running timer cancels its wait. Events it has
// already queued stay queued.
void cRealtimeTimer::InitTimer(u16 slot, u32 id, u16 task) {
  if (slot >= SlotNum) return;
  Slots[slot] = {TIMER_IDLE, id, task};
}

void cRealtimeTimer::StartTimer(u16 slot, u32 ms) {
  // The idle mark itself is no count: the longest wait is one step short of it.
  if (slot < SlotNum) Slots[slot].Remaining = ms == TIMER_IDLE ? TIMER_IDLE - 1 : ms;
}

// Removes every queued event with the slot's id from the bound task, including those posted by
// other means than this timer.
void cRealtimeTimer::StopTimer(u16 slot, cMailbox* tasks, u16 taskNum) {
  if (slot >= SlotNum) return;
  sTimerSlot& s = Slots[slot];
  if (s.Task < taskNum) tasks[s.Task].DeleteEvent(s.Id);
  s.Remaining = TIMER_IDLE;
}

bool cRealtimeTimer::isRunning(u16 slot) const { return slot < SlotNum && Slots[slot].Remaining != TIMER_IDLE; }

void cRealtimeTimer::Tick(u32 time, u32 elapsed, cMailbox* tasks, u16 taskNum) {
  for (u16 i = 0; i < SlotNum; ++i) {
    sTimerSlot& s = Slots[i];
    if (s.Remaining == TIMER_IDLE) continue;
    // The comparison is strict, so with steps of 1 a wait of 3 counts 3, 2, 1, 0 and fires on the
    // fourth step; a wait of 0 fires on the next one.
    if (elapsed > s.Remaining) {
      s.Remaining = TIMER_IDLE;
      if (s.Task < taskNum && tasks[s.Task].isUsed()) {
        const sEvent event{s.Id, time, nullptr};
        tasks[s.Task].AddEvent(&event);
      }
    } else {
      s.Remaining -= elapsed;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// cGameEngine

cMailbox* cGameEngine::Mailbox = nullptr;
u16 cGameEngine::MailboxNum = 0;
cMailbox* cGameEngine::ActiveTask = nullptr;
u16 cGameEngine::ActiveTaskId = 0;
sEventHashEntry cGameEngine::EventHash[65536];
sEvent2Mailbox* cGameEngine::Event2Mailbox = nullptr;
u32 cGameEngine::Event2MailboxNum = 0;
u32 cGameEngine::Event2MailboxFreeNum = 0;
int cGameEngine::MaxE2MSize = 0;
cRealtimeTimer cGameEngine::Timer;
u32 cGameEngine::SimulatedTime = 0;
int cGameEngine::FrameNumber = 0;
bool cGameEngine::AllSkipTime = false;
bool cGameEngine::TaskSkipTime = false;
u16 cGameEngine::ServerId[ENGINE_SERVICES];
sNetworkPump cGameEngine::NetworkPump{};

namespace {
constexpr u16 NO_GROUP_ENTRY = 0xFFFF;
constexpr u16 NO_TASK = 0xFFFF;

// The variable the network task publishes its record through.
constexpr const char* NETWORK_SEND = "Network.Send";

// Clock differences are taken modulo 2^32, so the comparisons hold across a wrap of the millisecond clock.
s32 Since(u32 later, u32 earlier) { return s32(later - earlier); }
}  // namespace

// A group is empty while its count is 0 (its first entry is then never read), as the zeroed table starts. Only the
// groups of the subscriptions made are emptied again: writing the whole 256 KB table at each start cost 64 page
// faults before the first menu frame.
void cGameEngine::EmptySubscribedGroups() {
  for (u32 i = 0; Event2Mailbox && i < Event2MailboxNum; ++i) EventHash[EventGroup(Event2Mailbox[i].Id)] = {};
}

// What one tick carries from step to step: the simulated time to reach, the clock at the last
// network pump, the handler time to leave out of the simulation, and the steps taken so far.
struct cGameEngine::sTickState {
  u32 now;
  u32 lastPump;
  u32 skipped;
  int steps;
};

// Expects a fresh engine or one closed by Done, since the task and subscription tables are only
// forgotten here, not freed.
void cGameEngine::Init() {
  MaxE2MSize = 0;
  Timer.Init(ENGINE_TIMER_SLOTS);
  Mailbox = nullptr;
  MailboxNum = 0;
  ActiveTask = nullptr;
  ActiveTaskId = 0;
  EmptySubscribedGroups();
  Event2Mailbox = nullptr;
  Event2MailboxNum = Event2MailboxFreeNum = 0;
  FrameNumber = 0;
  AllSkipTime = TaskSkipTime = false;
  for (auto& id : ServerId) id = NO_TASK;
  // Created here when missing, so the name exists before the network task publishes into it.
  if (!cVariables::FindAVar(NETWORK_SEND)) cVariables::CreateAVar(NETWORK_SEND, 0);
}

void cGameEngine::Done() {
  for (u16 i = 0; i < MailboxNum; ++i) Mailbox[i].Done();
  delete[] Mailbox;
  Mailbox = nullptr;
  MailboxNum = 0;
  ActiveTask = nullptr;
  // Must come before the table is deleted: the entries tell which groups to empty, and a group
  // left filled would point into a table that is gone.
  EmptySubscribedGroups();
  delete[] Event2Mailbox;
  Event2Mailbox = nullptr;
  Event2MailboxNum = Event2MailboxFreeNum = 0;
  Timer.Done();
}

// Starts simulated time at the timer's last reading. Left at 0, it would make the first Tick treat
// the whole clock value as lag.
void cGameEngine::InitTime() { SimulatedTime = cTimer::LastTime; }

// Looked up at each use: only code sets the pointer slot, and the variable may be made anew meanwhile.
cNetworkSend* cGameEngine::NetworkRecord() { return static_cast<cNetworkSend*>(cVariables::GetPtr(NETWORK_SEND)); }

void cGameEngine::NetworkReceive() {
  const cNetworkSend* record = NetworkRecord();
  if (!record) return;
  if (record->ClientActive && NetworkPump.ClientProcessMessages) NetworkPump.ClientProcessMessages(record->Session);
  if (record->ServerActive && NetworkPump.ServerProcessMessages) NetworkPump.ServerProcessMessages(record->Session);
}

void cGameEngine::NetworkSendOut() {
  const cNetworkSend* record = NetworkRecord();
  if (!record) return;
  if (record->ClientActive && NetworkPump.ClientSendOutMessages) NetworkPump.ClientSendOutMessages(record->Session);
  if (record->ServerActive && NetworkPump.ServerSendOutMessages) NetworkPump.ServerSendOutMessages(record->Session);
}

// The new task stays active after the return, so subscriptions and timers set up next by the
// caller belong to it, until RunStep hands out another event.
int cGameEngine::GenerateNewMailbox(tEventHandler handler, int capacity) {
  if (MailboxNum == NO_TASK) return -1;
  cMailbox* table = new cMailbox[MailboxNum + 1];
  // A plain member copy moves each ring to the new table by its pointer. It relies on cMailbox
  // having no destructor that frees the ring.
  for (u16 i = 0; i < MailboxNum; ++i) table[i] = Mailbox[i];
  delete[] Mailbox;
  Mailbox = table;
  ActiveTaskId = MailboxNum;
  ActiveTask = &Mailbox[ActiveTaskId];
  ++MailboxNum;
  // Kept aside because the init handler may itself create tasks, which changes ActiveTaskId.
  const int id = ActiveTaskId;
  ActiveTask->Init(u16(capacity < 1 ? 1 : capacity > 0xFFFF ? 0xFFFF : capacity));
  ActiveTask->SetFunction(handler);
  sEvent init{EV_SYS_INIT, 0, nullptr};
  if (handler) handler(&init);
  return id;
}

// Adds an entry for the active task without looking for duplicates: a task subscribed twice to an
// id gets each such event twice.
void cGameEngine::SubscribeToEvent(u32 id) {
  if (!ActiveTask) return;
  if (Event2MailboxFreeNum == 0) {
    // Room for one more beside the spare block, for the shift of an insertion.
    sEvent2Mailbox* table = new sEvent2Mailbox[Event2MailboxNum + 25 + 1];
    if (Event2MailboxNum) std::memcpy(table, Event2Mailbox, Event2MailboxNum * sizeof(sEvent2Mailbox));
    delete[] Event2Mailbox;
    Event2Mailbox = table;
    Event2MailboxFreeNum = 25;
    MaxE2MSize = int(Event2MailboxNum + Event2MailboxFreeNum);
  }
  sEventHashEntry& group = EventHash[EventGroup(id)];
  const sEvent2Mailbox entry{ActiveTaskId, id};
  // A group's first entry goes to the table's end; later ones go in at the group's start. With
  // group A at 0 and 1 and B at 2, another A moves B's First to 3, shifts all three entries up and
  // lands at 0.
  if (group.Count == 0) {
    group.First = u16(Event2MailboxNum);
    Event2Mailbox[Event2MailboxNum] = entry;
  } else {
    const u32 at = group.First;
    // Groups stored behind the insertion point move up by one, each adjusted once at its first entry (walked
    // backwards, so a moved first is never met again).
    for (u32 i = Event2MailboxNum; i-- > at + group.Count;) {
      sEventHashEntry& other = EventHash[EventGroup(Event2Mailbox[i].Id)];
      if (other.First == i) ++other.First;
    }
    std::memmove(&Event2Mailbox[at + 1], &Event2Mailbox[at], (Event2MailboxNum - at) * sizeof(sEvent2Mailbox));
    Event2Mailbox[at] = entry;
  }
  ++group.Count;
  ++Event2MailboxNum;
  --Event2MailboxFreeNum;
}

// Only marks the task inactive and removes its subscriptions. The ring is freed by RunStep once
// the handler has returned.
void cGameEngine::StopTask() {
  if (!ActiveTask) return;
  ActiveTask->Inactivate();
  u32 i = 0;
  while (i < Event2MailboxNum) {
    if (Event2Mailbox[i].Task != ActiveTaskId) {
      ++i;
      continue;
    }
    sEventHashEntry& group = EventHash[EventGroup(Event2Mailbox[i].Id)];
    // Walking forwards, a lowered First lies behind j and is not met again. After the removal i
    // stays put, because the next entry has moved into its place.
    for (u32 j = i + 1; j < Event2MailboxNum; ++j) {
      sEventHashEntry& other = EventHash[EventGroup(Event2Mailbox[j].Id)];
      if (other.First == j) --other.First;
    }
    std::memmove(&Event2Mailbox[i], &Event2Mailbox[i + 1], (Event2MailboxNum - i - 1) * sizeof(sEvent2Mailbox));
    if (--group.Count == 0) group.First = NO_GROUP_ENTRY;
    --Event2MailboxNum;
    ++Event2MailboxFreeNum;
  }
}

// Drops the event quietly for a stopped or unknown task. NO_TASK is covered too, as MailboxNum
// never exceeds it, so a message to an unregistered service goes nowhere.
void cGameEngine::Queue(u16 task, const sEvent& event) {
  if (task < MailboxNum && Mailbox[task].isUsed()) Mailbox[task].AddEvent(&event);
}

// The mark queues behind events already waiting, so those are still handled in this step; what
// comes after it waits for the next.
void cGameEngine::SleepActiveTask() {
  if (ActiveTask) Queue(ActiveTaskId, {EV_SLEEP, SimulatedTime, nullptr});
}

void cGameEngine::SleepAllTask() {
  for (u16 i = 0; i < MailboxNum; ++i) Queue(i, {EV_SLEEP, SimulatedTime, nullptr});
}

void cGameEngine::AddEvent(u32 id, void* data) {
  const sEvent event{id, SimulatedTime, data};
  const sEventHashEntry& group = EventHash[EventGroup(id)];
  for (u32 i = group.First, end = u32(group.First) + group.Count; group.Count && i < end; ++i)
    if (Event2Mailbox[i].Id == id) Queue(u16(Event2Mailbox[i].Task), event);
}

void cGameEngine::AddSystemEvent(u32 id, void* data) {
  if (EventGroup(id) != EV_GROUP_SYS) {
    logWrite("--- Pelinor: You're try send a non system event (0x%x) with the SENDSYSTEMEVENT macro!", id);
    return;
  }
  const sEvent event{id, SimulatedTime, data};
  for (u16 i = 0; i < MailboxNum; ++i) Queue(i, event);
}

void cGameEngine::SendMessageA(int service, u32 id, void* data) {
  if (service < 0 || service >= ENGINE_SERVICES) return;
  Queue(ServerId[service], {id, SimulatedTime, data});
}

void cGameEngine::RegisterServer(int service) {
  if (service >= 0 && service < ENGINE_SERVICES && ActiveTask) ServerId[service] = ActiveTaskId;
}

// System events reach tasks without a subscription, so every active mailbox is searched. For other
// ids only subscribers are, and a copy queued to another task by a service message or timer stays.
void cGameEngine::ClearEvent(u32 id) {
  if (EventGroup(id) == EV_GROUP_SYS) {
    for (u16 i = 0; i < MailboxNum; ++i)
      if (Mailbox[i].isUsed()) Mailbox[i].DeleteEvent(id);
    return;
  }
  const sEventHashEntry& group = EventHash[EventGroup(id)];
  for (u32 i = group.First, end = u32(group.First) + group.Count; group.Count && i < end; ++i) {
    cMailbox& task = Mailbox[Event2Mailbox[i].Task];
    if (Event2Mailbox[i].Id == id && task.isUsed()) task.DeleteEvent(id);
  }
}

void cGameEngine::InitTimer(int slot, u32 id) {
  if (slot < 0 || !ActiveTask || !ActiveTask->isUsed()) return;
  Timer.InitTimer(u16(slot), id, ActiveTaskId);
}

void cGameEngine::StartTimer(int slot, u32 ms) {
  if (slot >= 0) Timer.StartTimer(u16(slot), ms);
}

void cGameEngine::StopTimer(int slot) {
  if (slot >= 0) Timer.StopTimer(u16(slot), Mailbox, MailboxNum);
}

bool cGameEngine::RunningTimer(int slot) { return slot >= 0 && Timer.isRunning(u16(slot)); }

// Timers tick before the tasks run, so an expired timer's event can be handled in the same step. A
// task may also receive events from lower-numbered tasks in this step, while events posted to a
// lower number wait for the next.
void cGameEngine::RunStep(sTickState& state) {
  ++SimulatedTime;
  Timer.Tick(SimulatedTime, 1, Mailbox, MailboxNum);
  AllSkipTime = false;
  // MailboxNum is read afresh: a task created meanwhile runs in this step too.
  for (u16 task = 0; task < MailboxNum; ++task) {
    if (!Mailbox[task].isUsed() || !Mailbox[task].NewEvent()) continue;
    // Indexed afresh each time, since a handler may create a task and so move the table, or stop
    // its own.
    while (Mailbox[task].isUsed() && Mailbox[task].NewEvent()) {
      ActiveTaskId = task;
      ActiveTask = &Mailbox[task];
      const u32 start = timeGetTime();
      TaskSkipTime = false;
      // A copy: the handler may post to its own full ring, whose next write lands on the entry just taken.
      sEvent event = *Mailbox[task].GetEvent();
      if (event.id == EV_SLEEP) break;
      if (tEventHandler handler = Mailbox[task].Function) handler(&event);
      const u32 end = timeGetTime();
      if (TaskSkipTime) state.skipped += end - start;
      if (Since(end, state.lastPump) > s32(ENGINE_PUMP_MS)) {
        NetworkReceive();
        NetworkSendOut();
        state.lastPump = timeGetTime();
      }
    }
    if (!Mailbox[task].isUsed()) Mailbox[task].Done();
  }
  ++state.steps;
  // Makes the step count look used up, which ends the caller's loop and lets Tick drop the
  // remaining lag.
  if (AllSkipTime) state.steps = ENGINE_MAX_STEPS;
}

void cGameEngine::Tick() {
  NetworkReceive();
  cTimer::NextFrame();
  sTickState state{};
  state.now = timeGetTime();
  state.lastPump = state.now;
  // Lag beyond the limit is discarded: 5000 ms behind, simulated time jumps 3000 ms ahead and at
  // most 2000 steps remain.
  if (Since(state.now, SimulatedTime) > ENGINE_MAX_STEPS) SimulatedTime = state.now - ENGINE_MAX_STEPS;
  // Lowers this tick's goal without discarding time: with a limit of 10 and a lag of 50, ten steps
  // run and 40 ms are left for later ticks.
  if (LongestEngineTick && Since(state.now, SimulatedTime) > s32(LongestEngineTick))
    state.now = SimulatedTime + LongestEngineTick;
  if (Since(state.now, SimulatedTime) > 0) {
    ++FrameNumber;
    AddSystemEvent(EV_SYS_FRAME, nullptr);
    while (Since(state.now, SimulatedTime) > 0 && state.steps < ENGINE_MAX_STEPS) RunStep(state);
  }
  // Handler time marked as skipped is added in one go, so the next tick does not replay it as
  // steps. Timers count steps only and do not see it.
  SimulatedTime += state.skipped;
  if (state.steps >= ENGINE_MAX_STEPS && Since(state.now, SimulatedTime) > 0) SimulatedTime = state.now;
  NetworkSendOut();
}

// Walks Occupied places, not Count, because deleted entries may stand between live ones.
bool cGameEngine::IsQueued(u32 id) {
  for (u16 i = 0; i < MailboxNum; ++i) {
    const cMailbox& task = Mailbox[i];
    if (!task.isUsed()) continue;
    for (u16 n = 0, pos = task.Read; n < task.Occupied; ++n, pos = u16((pos + 1) % task.Capacity))
      if (task.Ring[pos].id == id) return true;
  }
  return false;
}

// The extra steps ignore the clock and may carry simulated time past it; Tick then runs no step
// until the clock catches up. The step limit keeps a task that reposts the id from holding the
// loop forever.
void cGameEngine::TickUntilDelivered(u32 id) {
  Tick();
  sTickState state{};
  state.now = state.lastPump = timeGetTime();
  while (IsQueued(id) && state.steps < ENGINE_MAX_STEPS) RunStep(state);
  SimulatedTime += state.skipped;
}
