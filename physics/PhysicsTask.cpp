#include "physics/PhysicsTask.h"

#include <cstdint>

#include "kernel/TaskRegistry.h"
#include "network/NetRecord.h"
#include "physics/PhBase.h"
#include "physics/PhEngine.h"
#include "physics/PhysicsEvents.h"

cPhysicsTask* PhysicsTask = nullptr;

namespace {
cPhysicsTask PhysicsTaskObject;

// A tick every 10 ms: a slot fires one step after its count has run down, so 9 gives 10 ms, and 10 puts the first
// tick after a (re)start 11 ms later.
constexpr u32 TICK_RESTART = 9;
constexpr u32 TICK_FIRST = 10;

// The subscriptions, in their order.
constexpr u32 kSubscriptions[] = {
    EV_SESSION_SPARE_01,       EV_INPUT_KEY_DOWN,        EV_INPUT_KEY_UP,           EV_GAME_SPARE_22,
    EV_GAME_SPARE_23,          EV_GAME_SPARE_24,         EV_SESSION_RESTART,        EV_SESSION_PHYSICS_PAUSE,
    EV_SESSION_PHYSICS_RESTART, EV_SESSION_PHYSICS_RESUME, EV_SESSION_PHYSICS_READY, EV_OBJ_CREATE_CAR,
    EV_OBJ_DELETE_CAR,         EV_OBJ_CREATE_HUMAN,      EV_OBJ_DELETE_HUMAN,       EV_OBJ_CREATE_HK,
    EV_OBJ_DELETE_HK,          EV_OBJ_CREATE_STATIC,     EV_NET_SERVER_SHUTDOWN,    EV_NET_RESTART,
};

// Events whose data lives in the world (records, bodies, wheels): dropped from every queue when the world goes.
constexpr u32 kWorldRecords[] = {EV_OBJ_CREATED,      EV_OBJ_PROJECTILE_LAUNCHED, EV_OBJ_HIT,
                                 EV_COLL_COLLISION,   EV_OBJ_SHOT,                EV_WHEEL_STATE};

u32 IdOf(const sEvent* event) { return u32(uintptr_t(event->data)); }

// A refused request is answered too: its sender keeps one request of each kind pending and would wait for ever.
void PostCreated(cPhBase* created, const void* request) {
  if (created)
    PostPhysicsEvent(EV_OBJ_CREATED, created);
  else
    PostPhysicsEvent(EV_OBJ_CREATE_REFUSED, const_cast<void*>(request));
}
}  // namespace

void PhysicsTaskHandler(sEvent* event) {
  if (PhysicsTask && event) PhysicsTask->HandleEvent(event);
}

cPhysicsTask::cPhysicsTask() {
  PhysicsTask = this;
  RegisterEngineTask(ENGINE_TASK_PHYSICS, PhysicsTaskHandler);
}

cPhysicsTask::~cPhysicsTask() {
  if (PhysicsTask == this) PhysicsTask = nullptr;
}

void cPhysicsTask::Init() {
  cGameEngine::RegisterServer(0);
  cGameEngine::InitTimer(PHYSICS_TIMER_SLOT, EV_OBJ_PHYSICS_TICK);
  for (u32 id : kSubscriptions) cGameEngine::SubscribeToEvent(id);
  engine = new cPhEngine;
  cGameEngine::SkipTaskTime();
  cGameEngine::StartTimer(PHYSICS_TIMER_SLOT, TICK_FIRST);
}

void cPhysicsTask::TearDown() {
  cGameEngine::StopTimer(PHYSICS_TIMER_SLOT);
  if (engine) {
    engine->Done();
    delete engine;
    engine = nullptr;
  }
  for (u32 id : kWorldRecords) cGameEngine::ClearEvent(id);
}

void cPhysicsTask::Rebuild() {
  TearDown();
  cGameEngine::InitTimer(PHYSICS_TIMER_SLOT, EV_OBJ_PHYSICS_TICK);
  engine = new cPhEngine;
  PostPhysicsEvent(EV_OBJ_PHYSICS_ENGINE, engine);
  cGameEngine::StartTimer(PHYSICS_TIMER_SLOT, TICK_FIRST);
  cGameEngine::SkipTaskTime();
}

void cPhysicsTask::HandleEvent(sEvent* event) {
  switch (event->id) {
    case EV_SYS_INIT:
      Init();
      return;
    case EV_SYS_DONE:
    case EV_NET_RESTART:
    case EV_NET_SERVER_SHUTDOWN:
      Rebuild();
      return;
    case EV_SYS_SHUTDOWN:
      TearDown();
      cGameEngine::StopTask();
      return;
    default:
      break;
  }
  // Everything else needs the world, which exists from the start to the shutdown.
  if (!engine) return;
  switch (event->id) {
    case EV_SYS_FRAME:
      PostPhysicsEvent(EV_OBJ_PHYSICS_ENGINE, engine);
      engine->Draw();
      break;
    case EV_OBJ_PHYSICS_TICK:
      cGameEngine::StartTimer(PHYSICS_TIMER_SLOT, TICK_RESTART);
      engine->netHeard = PackedRecordsHeard() ? 1 : 0;
      engine->Run(PH_STEP);
      engine->UpdateGraphics();
      break;
    case EV_OBJ_CREATE_CAR:
      PostCreated(engine->CreateCar(static_cast<const sCarData*>(event->data)), event->data);
      cGameEngine::SkipTaskTime();
      break;
    case EV_OBJ_CREATE_HUMAN:
      PostCreated(engine->CreateHuman(static_cast<const sHumanData*>(event->data)), event->data);
      cGameEngine::SkipTaskTime();
      break;
    case EV_OBJ_CREATE_HK:
      PostCreated(engine->CreateHK(static_cast<const sHKData*>(event->data)), event->data);
      cGameEngine::SkipTaskTime();
      break;
    case EV_OBJ_CREATE_STATIC: {
      const auto* request = static_cast<const sObjectData*>(event->data);
      // Posted without a null test: the scene task waits for an answer to every static object.
      if (request) PostPhysicsEvent(EV_OBJ_CREATED, engine->CreateStaticObject(request, request->hasBody != 0));
      cGameEngine::SkipTaskTime();
      break;
    }
    case EV_OBJ_DELETE_CAR: {
      // A gun base is deleted as a vehicle too; its id carries its own type bit.
      cPhObject* vehicle = engine->FindObject(IdOf(event) | PH_TYPE_CAR);
      if (!vehicle) vehicle = engine->FindObject(IdOf(event) | PH_TYPE_GUNBASE);
      engine->DeleteObject(&vehicle);
      cGameEngine::SkipTaskTime();
      break;
    }
    case EV_OBJ_DELETE_HUMAN:
    case EV_OBJ_DELETE_HK:
      engine->DeleteObject(IdOf(event));
      cGameEngine::SkipTaskTime();
      break;
    case EV_SESSION_RESTART:
    case EV_SESSION_PHYSICS_RESUME:
      cGameEngine::StartTimer(PHYSICS_TIMER_SLOT, TICK_FIRST);
      break;
    case EV_SESSION_PHYSICS_PAUSE:
      cGameEngine::StopTimer(PHYSICS_TIMER_SLOT);
      break;
    case EV_SESSION_PHYSICS_RESTART:
      engine->Restart();
      break;
    case EV_SESSION_PHYSICS_READY:
      engine->netPacking = 1;
      break;
    case EV_INPUT_KEY_DOWN:
      engine->KeyDown(int(IdOf(event)));
      break;
    case EV_INPUT_KEY_UP:
      engine->KeyUp(int(IdOf(event)));
      break;
    default:
      break;
  }
}
