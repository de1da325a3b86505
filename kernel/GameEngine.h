// The task and event engine. Every piece of work runs in a task: a handler with a fixed ring of events. Tasks
// never call each other; they post events, subscribe to ids and bind one-shot timers. The main loop calls Tick,
// which advances simulated time in 1 ms steps towards the clock, fires timers, drains the queues in task order and
// pumps the network layers on a 20 ms cadence.
#pragma once
#include "kernel/Events.h"
#include "kernel/NetworkSend.h"
#include "kernel/Types.h"

struct sEvent {
  u32 id;
  u32 time;
  void* data;
};

// A handler gets a copy of the event, valid only during the call.
typedef void (*tEventHandler)(sEvent* event);

class cMailbox {
 public:
  cMailbox();
  void Init(u16 capacity);
  void Done();
  void AddEvent(const sEvent* event);
  sEvent* GetEvent();
  bool NewEvent() const { return Count != 0; }
  void DeleteEvent(u32 id);
  void SetFunction(tEventHandler handler) { Function = handler; }
  bool isUsed() const { return Active != 0; }
  void Inactivate() { Active = 0; }

  tEventHandler Function;
  u16 Read;
  u16 Write;
  u16 Count;  // live events
  sEvent* Ring;
  u16 Capacity;
  u8 Active;
  // Places taken between the read and the write position, deleted entries included: a deleted entry keeps its
  // place until the reader passes it.
  u16 Occupied;
};

struct sEvent2Mailbox {
  u32 Task;
  u32 Id;
};

struct sTimerSlot {
  u32 Remaining;  // TIMER_IDLE when the slot is idle
  u32 Id;
  u16 Task;
};

constexpr u32 TIMER_IDLE = 0xFFFFFFFF;

class cRealtimeTimer {
 public:
  void Init(u16 slots);
  void Done();
  void InitTimer(u16 slot, u32 id, u16 task);
  void StartTimer(u16 slot, u32 ms);
  // Deletes the slot's queued events and makes the slot idle: a stopped timer does not fire again.
  void StopTimer(u16 slot, cMailbox* tasks, u16 taskNum);
  bool isRunning(u16 slot) const;
  void Tick(u32 time, u32 elapsed, cMailbox* tasks, u16 taskNum);

  u16 SlotNum = 0;
  sTimerSlot* Slots = nullptr;
};

// The subscriptions of one event group: Count entries of the subscription table from First; empty while Count is 0.
struct sEventHashEntry {
  u16 First;
  u16 Count;
};

constexpr int ENGINE_TIMER_SLOTS = 20;
constexpr int ENGINE_SERVICES = 8;
constexpr int ENGINE_MAX_STEPS = 2000;  // steps per tick, and the most simulated time may lag behind the clock
constexpr u32 ENGINE_PUMP_MS = 20;

class cGameEngine {
 public:
  static void Init();
  static void Done();
  static void InitTime();
  static void Tick();
  // Runs a tick, then single steps until no active task still holds `id` queued, so that an end or restart event
  // reaches every task even when simulated time has already caught up with the clock.
  static void TickUntilDelivered(u32 id);

  // Creates a task and hands it EV_SYS_INIT at once; returns its index (tasks are named by index, never by
  // pointer: the table moves when it grows).
  static int GenerateNewMailbox(tEventHandler handler, int capacity);

  static void SubscribeToEvent(u32 id);
  static void StopTask();
  static void SleepActiveTask();
  static void SleepAllTask();
  static void SkipTaskTime() { TaskSkipTime = true; }
  static void SkipAllTime() { AllSkipTime = true; }

  static void AddEvent(u32 id, void* data);
  static void AddSystemEvent(u32 id, void* data);
  static void SendMessageA(int service, u32 id, void* data);
  static void ClearEvent(u32 id);

  static void InitTimer(int slot, u32 id);
  static void StartTimer(int slot, u32 ms);
  static void StopTimer(int slot);
  static bool RunningTimer(int slot);

  static void RegisterServer(int service);
  static int GetFrameNumber() { return FrameNumber; }
  static u32 GetSimulatedTime() { return SimulatedTime; }

  // The published network record, or null while no network task publishes one.
  static cNetworkSend* NetworkRecord();
  static void SetNetworkPump(const sNetworkPump& pump) { NetworkPump = pump; }

  static cMailbox* Mailbox;
  static u16 MailboxNum;
  static cMailbox* ActiveTask;
  static u16 ActiveTaskId;
  static sEventHashEntry EventHash[65536];
  static sEvent2Mailbox* Event2Mailbox;
  static u32 Event2MailboxNum;
  static u32 Event2MailboxFreeNum;
  static int MaxE2MSize;
  static cRealtimeTimer Timer;
  static u32 SimulatedTime;
  static int FrameNumber;
  static bool AllSkipTime;
  static bool TaskSkipTime;
  static u16 ServerId[ENGINE_SERVICES];
  static sNetworkPump NetworkPump;

 private:
  struct sTickState;
  static void RunStep(sTickState& state);
  static void NetworkReceive();
  static void NetworkSendOut();
  static void Queue(u16 task, const sEvent& event);
  static bool IsQueued(u32 id);
  static void EmptySubscribedGroups();
};
