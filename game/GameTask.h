// The task of the game rules: it starts and stops the game state, runs the network game tick on timer slot 8,
// hands received packets to the hub, records the players the network layer announces, takes the scene task's
// replies to world-object requests and relays physics and input events to the bot plug-in.
#pragma once
#include "kernel/GameEngine.h"
#include "network/NetMessage.h"

class cCollision;

constexpr int GAME_TICK_TIMER = 8;
constexpr u32 GAME_TICK_PERIOD = 10;   // re-armed with 10: a tick every 11 ms
constexpr int PLAYER_INFO_COUNT = 48;  // one per network client
constexpr u16 PLAYER_INFO_FREE = 0xFFFF;

class cGameTask {
 public:
  void HandleEvent(sEvent* event);
  // The task's mailbox function: passes the event to the task object.
  static void Mailbox(sEvent* event);

  sLoginInfo* LoginInfo;
  sPlayerInfo PlayerInfo[PLAYER_INFO_COUNT];
  u8 ServerFlag;
  s32 TicksToMapChange = 0;
  u8 MapRotated = 0;

 private:
  void Init();
  void Done();
  void StopTick();
  void FreePlayerInfos();
  void Login(sLoginInfo* info, bool dedicated);
  void PlayerInfoEvent(const sPlayerInfo* info);
  void Restart(int reason);
  void RotateMapWhenDue();
  void Hit(cCollision* hit);
};

extern cGameTask* GameTask;
