// A plug-in whose bots only ask for a soldier, of the first cast of their side, whenever the game gives them the
// chance (at most every hundredth chance while they wait) and then stand: enough for a server with only bots to
// start and end its team deathmatch, whatever the real bots can do.
#include "game/GameRecords.h"
#include "kernel/AiPlugin.h"

namespace {

constexpr int CHANCES_BETWEEN_ASKS = 100;

class cSpawningPlugin final : public cAIPlugin {
 public:
  void Release() override { delete this; }
  void OnBotAdded(sPlayerSlot* s) override {
    if (s && s->id >= 0 && s->id < MAX_PLAYERS) bots[s->id] = s;
  }
  void OnBotRemoved(sPlayerSlot* s) override {
    if (s && s->id >= 0 && s->id < MAX_PLAYERS) bots[s->id] = nullptr;
  }
  void OnCastAdded(sCastRecord* c) override {
    if (c && (c->side == 0 || c->side == 1) && castOfSide[c->side] < 0) castOfSide[c->side] = c->id;
  }
  void SetRespawnCallback(tAiRespawn f) override { respawn = f; }
  void OnRespawnWave() override {
    for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
      sPlayerSlot* s = bots[slot];
      if (!s || s->soldier || !respawn || (s->team != 0 && s->team != 1)) continue;
      if (wait[slot] > 0) {
        --wait[slot];
        continue;
      }
      // Team 1 plays the human casts (side 1), team 0 the machine casts (side 0).
      if (castOfSide[s->team] >= 0) respawn(s, nullptr, castOfSide[s->team]);
      wait[slot] = CHANCES_BETWEEN_ASKS;
    }
  }

 private:
  sPlayerSlot* bots[MAX_PLAYERS] = {};
  int wait[MAX_PLAYERS] = {};
  int castOfSide[2] = {-1, -1};
  tAiRespawn respawn = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetPlugin(cAIPlugin** plugin) {
  if (!plugin) return 0;
  *plugin = new cSpawningPlugin;
  return 1;
}

extern "C" __attribute__((visibility("default"))) int GetPluginVersion() { return AI_PLUGIN_INTERFACE_VERSION; }
