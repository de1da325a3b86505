// The team commands a player gives the bots of its team: which entries of the team-command pop-up are orders, how
// long an order holds, and where it sends a bot. Menu and item arrive from the network as the HUD numbers them
// (menu x 9 + item in its key tables); anything else is no order.
#pragma once
#include "ai/BotWorld.h"

enum eBotOrder { ORDER_NONE = 0, ORDER_ATTACK = 1, ORDER_DEFEND = 2, ORDER_FOLLOW = 3 };

constexpr u32 ORDER_MS = 90000;        // an order holds this long unless another replaces it
constexpr float FOLLOW_RADIUS = 4.0f;  // a follower keeps this near its leader
// The pop-up's menus, numbered from its top row: the replies, support, movement and the orders.
constexpr int COMMAND_MENU_REPLY = 0;
constexpr int COMMAND_MENU_MOVEMENT = 2;
constexpr int COMMAND_MENU_ORDERS = 3;
constexpr int REPLY_ROGER = 4;  // "Roger that" (the machines: "Executing")

struct sBotOrder {
  int kind = ORDER_NONE;
  int sender = -1;        // the ordering player's slot
  u32 until = 0;          // world time it lapses
  cVector at{0, 0, 0};    // where the sender stood: a defend order with no base of the team holds there
  bool haveAt = false;
  bool Active(u32 now) const { return kind != ORDER_NONE && s32(until - now) > 0; }
};

// The order of a pop-up entry; ORDER_NONE for the rest and for any menu or item out of the tables.
int OrderOfCommand(int menu, int item);

// Where an order sends a bot of `team` at `from`, and how near counts as there:
//   attack: the current mission objective for the attackers, else the nearest enemy base, else the nearest base
//           not the team's;
//   defend: the current mission objective for the defenders, else the team's base nearest where the order was
//           given (nearest the bot without that place), else that place;
//   follow: the sender's soldier while it lives and plays on the team.
// False when the order gives no place (then the bot plays the mode as before).
bool OrderGoal(const sBotWorld& w, const sBotOrder& order, int team, const cVector& from, cVector& at, float& radius);
