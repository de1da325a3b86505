// The setup dialogs on the scripted dialog backend: the families on the recording renderer, the dialog's controls
// read back by id, the definition files read back as text and the log's new lines.
#pragma once
#include <string>
#include <vector>

#include "effects/SetupDialog.h"
#include "kernel/Log.h"
#include "platform/dialog/DialogModel.h"
#include "platform/dialog/ScriptedDialogs.h"
#include "tests/common/TestCommon.h"
#include "tests/effects/EffectsFixture.h"

class SetupDialogTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    cVariables::SetPtr("Global_WIN32_hInstance", reinterpret_cast<void*>(uintptr_t{0x4000}));
    std::filesystem::create_directories("Particles");
    logAt = test::ReadFile(logGetPath()).size();
  }
  void TearDown() override {
    platform::dialog::DeliverMessages();
    platform::dialog::ClearDialogTemplates();
    EffectsTest::TearDown();
  }

  static int OpenDialogs() { return int(platform::dialog::Dialogs().size()); }
  static platform::dialog::sControl& Ctl(HWND dialog, int id) {
    platform::dialog::sControl* c = platform::dialog::ControlOf(dialog, id);
    if (!c) ADD_FAILURE() << "no control " << id;
    static platform::dialog::sControl none;
    return c ? *c : none;
  }
  static std::string Text(HWND dialog, int id) { return Ctl(dialog, id).text; }
  static int Pos(HWND dialog, int id) { return Ctl(dialog, id).pos; }
  static std::vector<std::string> Items(HWND dialog, int id) {
    std::vector<std::string> out;
    for (const auto& item : Ctl(dialog, id).items) out.push_back(item.text);
    return out;
  }
  // The log lines written since the fixture started (or since the last call).
  std::vector<std::string> NewLogLines() {
    const std::string log = test::ReadFile(logGetPath());
    std::vector<std::string> lines;
    size_t at = logAt < log.size() ? logAt : log.size();
    while (at < log.size()) {
      size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      lines.push_back(log.substr(at, end - at));
      at = end + 1;
    }
    logAt = log.size();
    return lines;
  }
  static std::string Read(const std::string& name) { return test::ReadFile(name); }

  platform::dialog::cScriptedDialogs scripted;
  size_t logAt = 0;
};
