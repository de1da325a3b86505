// A plug-in of the game's interface version that writes every notice it gets, one line each, to "plugin.txt" in
// the folder the program runs in.
#include <cstdio>

#include "game/GameRecords.h"
#include "kernel/AiPlugin.h"

namespace {

// Opening in append mode and closing again for each line puts every notice on disk before the call
// returns, so the lines survive a later crash, and a second load adds to the same file. If the
// file can't be opened the notice is dropped. An empty text leaves no trailing space: "load"
// stands alone, while "rules" with "1 2" gives "rules 1 2".
void Note(const char* what, const char* text = "") {
  if (FILE* f = std::fopen("plugin.txt", "a")) {
    std::fprintf(f, "%s%s%s\n", what, text[0] ? " " : "", text);
    std::fclose(f);
  }
}

class cRecordingPlugin final : public cAIPlugin {
 public:
  void Release() override {
    Note("release");
    // The object comes from new in GetPlugin and ends itself here, so the caller must not use its
    // pointer after this call.
    delete this;
  }
  void OnBotAdded(sPlayerSlot* s) override { Note("bot+", s ? s->name : "?"); }
  void OnBotRemoved(sPlayerSlot* s) override { Note("bot-", s ? s->name : "?"); }
  void OnPlayerAdded(sPlayerSlot* s) override { Note("player+", s ? s->name : "?"); }
  void OnPlayerRemoved(sPlayerSlot* s) override { Note("player-", s ? s->name : "?"); }
  // As in the other callback setters, the pointer is not kept, so this plug-in never calls back
  // into the game.
  void SetTeamCommandCallback(tAiSendTeamCommand) override { Note("callback team-command"); }
  void SetGameRules(int mode, int skill) override {
    char text[32];
    // Two ints take at most 11 characters each, so with the space and the terminator 24 of the 32
    // bytes are enough.
    std::snprintf(text, sizeof text, "%d %d", mode, skill);
    Note("rules", text);
  }
  void SetFileOpenCallback(tAiOpenFile) override { Note("callback file-open"); }
  void SetFileCloseCallback(tAiCloseFile) override { Note("callback file-close"); }
  // Note reads text[0], so a null record or a null name has to become "?" first.
  void OnWeaponAdded(sWeaponRecord* w) override { Note("weapon", w && w->name ? w->name : "?"); }
  void SetRespawnCallback(tAiRespawn) override { Note("callback respawn"); }
  void SetRespawnWithWeaponsCallback(tAiRespawnWithWeapons) override { Note("callback respawn-with-weapons"); }
  void OnCastAdded(sCastRecord* c) override { Note("cast", c && c->name ? c->name : "?"); }
  void SetSceneName(const char* name) override { Note("scene", name ? name : "?"); }
  void SetWeaponSelectCallback(tAiSelectWeapon) override { Note("callback weapon-select"); }
  void SetReloadCallback(tAiReload) override { Note("callback reload"); }
  void SetOcclusionCallback(tAiGetOcclusion) override { Note("callback occlusion"); }
  void SetEnterVehicleCallback(tAiVehicle) override { Note("callback enter-vehicle"); }
  void SetChangeSeatCallback(tAiChangeSeat) override { Note("callback change-seat"); }
  void SetExitVehicleCallback(tAiVehicle) override { Note("callback exit-vehicle"); }
};

}  // namespace

// C linkage keeps the name unmangled, so a loader can find it by its plain name. A null argument
// returns 0 and writes nothing.
extern "C" __attribute__((visibility("default"))) int GetPlugin(cAIPlugin** plugin) {
  if (!plugin) return 0;
  Note("load");
  *plugin = new cRecordingPlugin;
  return 1;
}

extern "C" __attribute__((visibility("default"))) int GetPluginVersion() { return AI_PLUGIN_INTERFACE_VERSION; }
