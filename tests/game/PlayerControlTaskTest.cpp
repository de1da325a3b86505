// The player-control task on the real task engine, with the input layer fed through SDL's event queue under the
// offscreen driver and the engine on a manual clock.
#include "game/PlayerControlTask.h"

#include <cmath>
#include <vector>

#include "game/LocalControls.h"
#include "gui/MenuFlags.h"
#include "gui/MenuMouse.h"
#include "kernel/Input.h"
#include "kernel/ServerRole.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "menus/HudGlobals.h"
#include "physics/HumanControl.h"
#include "platform/win/Clock.h"
#include "tests/common/SdlInput.h"
#include "tests/game/GameFixture.h"

namespace {

struct sSeen {
  u32 id;
  intptr_t data;
  int keyStepsSinceMouse;  // as the key step left it when the event was handled
};
std::vector<sSeen> Seen;

// On its init event the handler subscribes its own mailbox, and on the done event it stops itself.
// In between it stores each event's data as an integer, so that a test can compare it with a key
// code, and samples KeyStepsSinceMouse at the moment of delivery.
void Recorder(sEvent* e) {
  if (e->id == EV_SYS_INIT) {
    for (const u32 id : {EV_INPUT_KEY_DOWN, EV_INPUT_KEY_UP, EV_MENU_DOUBLE_CLICK}) cGameEngine::SubscribeToEvent(id);
    return;
  }
  if (e->id == EV_SYS_DONE) {
    cGameEngine::StopTask();
    return;
  }
  if (e->id == EV_INPUT_KEY_DOWN || e->id == EV_INPUT_KEY_UP || e->id == EV_MENU_DOUBLE_CLICK)
    Seen.push_back({e->id, reinterpret_cast<intptr_t>(e->data), KeyStepsSinceMouse});
}

using test::PushInput;
void Motion(int x, int y) { test::PushMotion(x, y, 0); }
void Wheel(int notches) { test::PushMotion(0, 0, notches); }

class PlayerControlTaskTest : public test::GameRulesTest {
 protected:
  void SetUp() override {
    test::GameRulesTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The clock turns manual before the timer and the engine take their start times, so that time
    // moves only when a test advances it.
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    cInput::Init();
    Seen.clear();
    // These are globals that outlive a test, so each test starts again with the pointer in the
    // middle of the 0..1 screen.
    MousePointerX = MousePointerY = 0.5f;
    MouseWheel = 0;
    MouseButtonState = MouseButtonIndex = 0;
    KeyStepsSinceMouse = 0;
  }
  void TearDown() override {
    // Both pointers may lead to the fixture's own soldier member, which is destroyed with the
    // fixture, so they must not outlast the test.
    cBase::LocalSoldier = nullptr;
    cBase::PlayerSlots[0].soldier = nullptr;
    HudMode = 1;
    NoViewer = 0;
    cInput::Done();
    cGameEngine::Done();
    platform::UseSystemClock();
    SDL_Quit();
    test::GameRulesTest::TearDown();
  }
  // The registered task and a recorder behind it, as the task set starts them.
  void StartTask() {
    const sGameTaskType& type = GameTaskType(GAME_TASK_PLAYER_CONTROL);
    ASSERT_EQ(type.handler, &cPlayerControlTask::Mailbox);
    task = type.Create();
    ASSERT_EQ(task, PlayerControlTask);
    cGameEngine::GenerateNewMailbox(type.handler, 100);
    cGameEngine::GenerateNewMailbox(Recorder, 500);
  }
  // The object is freed only after the done event has been delivered, because the handler may use
  // it until then. Freeing must also clear the global pointer.
  void StopTask() {
    cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
    cGameEngine::TickUntilDelivered(EV_SYS_DONE);
    GameTaskType(GAME_TASK_PLAYER_CONTROL).Free(task);
    EXPECT_EQ(PlayerControlTask, nullptr);
  }
  // Advances in steps of 1 ms with an engine tick after each, so that periodic work falls due at
  // its own time instead of once after a long jump.
  static void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  // A local soldier whose key step runs, so that the events can be checked against it.
  void LocalSoldier() {
    soldier = sSoldierRecord{};
    soldier.state = RECORD_BUILT;
    soldier.control = &control;
    cBase::LocalSoldier = &soldier;
    cBase::PlayerSlots[0].soldier = &soldier;
    LocalPlayerSlot = 0;
    HudMode = 0;
  }
  static int Count(u32 id, intptr_t data) {
    int n = 0;
    for (const sSeen& s : Seen) n += s.id == id && s.data == data;
    return n;
  }

  void* task = nullptr;
  sSoldierRecord soldier{};
  cHumanControl control;
};

TEST_F(PlayerControlTaskTest, AHeldKeyRepeatsEveryKeyboardPassAfterTheKeyStepAndIsReleasedOnce) {
  LocalSoldier();
  StartTask();
  Run(50);
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_W);
  Run(1000);
  PushInput(SDL_KEYUP, SDL_SCANCODE_W);
  Run(100);
  const int downs = Count(EV_INPUT_KEY_DOWN, DIK_W);
  // About 50 presses in 1000 ms means one keyboard pass every 20 ms; the margin of one allows for
  // where the press falls between two passes.
  EXPECT_GE(downs, 49);
  EXPECT_LE(downs, 51);
  EXPECT_EQ(Count(EV_INPUT_KEY_UP, DIK_W), 1);
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back().id, EV_INPUT_KEY_UP);
  // A count of 0 here would mean that an event arrived before the key step of its pass.
  for (const sSeen& s : Seen) EXPECT_EQ(s.keyStepsSinceMouse, 1) << "the key step runs before the pass's events";
  StopTask();
  const size_t after = Seen.size();
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_W);
  Run(100);
  EXPECT_EQ(Seen.size(), after) << "no poll after the done event";
}

TEST_F(PlayerControlTaskTest, AMachineNobodyWatchesReadsNoDeviceUntilItHasAViewerAgain) {
  LocalSoldier();
  NoViewer = 1;
  StartTask();
  // The key is never released and the input stays queued, so both the held key and the motion must
  // show up once the devices are read again.
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_W);
  Motion(40, 0);
  Run(1000);
  EXPECT_TRUE(Seen.empty());
  EXPECT_EQ(KeyStepsSinceMouse, 0) << "no key step either";
  EXPECT_FLOAT_EQ(MousePointerX, 0.5f);
  NoViewer = 0;
  // The wait covers one full viewer poll, and the extra 30 ms leave room for a first pass over the
  // devices.
  Run(NO_VIEWER_POLL_MS + 30);
  EXPECT_GE(Count(EV_INPUT_KEY_DOWN, DIK_W), 1);
  EXPECT_GT(MousePointerX, 0.5f);
  StopTask();
}

TEST_F(PlayerControlTaskTest, AFailedKeyboardReadingSkipsTheKeyStepAndItsEvents) {
  LocalSoldier();
  StartTask();
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_A);
  // Taking the device pointer away makes the reading fail; it is kept here so that the same device
  // can be put back.
  IDirectInputDevice8* keyboard = cInput::g_pKeyboard;
  cInput::g_pKeyboard = nullptr;
  Run(100);
  EXPECT_TRUE(Seen.empty());
  EXPECT_EQ(KeyStepsSinceMouse, 0);
  cInput::g_pKeyboard = keyboard;
  Run(30);
  EXPECT_GE(Count(EV_INPUT_KEY_DOWN, DIK_A), 1);
  StopTask();
}

TEST_F(PlayerControlTaskTest, DoubleClickNeedsTwoFreshPressesWithin300Ms) {
  const struct {
    const char* what;
    std::vector<u32> gaps;  // ms before each further press
    int doubleClicks;
  } table[] = {
      {"299 ms apart", {299}, 1},
      {"300 ms apart", {300}, 0},
      {"the late press arms a new pair", {300, 100}, 1},
      {"a third press after a double click only arms", {100, 50}, 1},
      {"... and a fourth completes the new pair", {100, 50, 50}, 2},
  };
  for (const auto& row : table) {
    // Each row gets a fresh engine and a zeroed task, so no event or half-finished pair carries
    // over from the row before.
    cGameEngine::Done();
    cGameEngine::Init();
    const int box = cGameEngine::GenerateNewMailbox(Recorder, 64);
    cPlayerControlTask t{};
    float x, y, w;
    // A reading before each press stands for the polls in between.
    const auto click = [&] {
      // The clock stands still within a click, so a row's gap is exactly the time from press to
      // press.
      t.ReadMouse(0.2f, &x, &y, &w);
      PushInput(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
      t.ReadMouse(0.2f, &x, &y, &w);
      PushInput(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
      t.ReadMouse(0.2f, &x, &y, &w);
    };
    click();
    for (const u32 gap : row.gaps) {
      platform::AdvanceManualClock(gap);
      click();
    }
    // The engine is not ticked in this test; the events are taken straight from the mailbox and
    // counted.
    int doubleClicks = 0;
    while (const sEvent* e = cGameEngine::Mailbox[box].GetEvent()) doubleClicks += e->id == EV_MENU_DOUBLE_CLICK;
    EXPECT_EQ(doubleClicks, row.doubleClicks) << row.what;
  }
}

TEST_F(PlayerControlTaskTest, PointerIsClampedToTheScreenAndMappedOntoTheMenuPlane) {
  cPlayerControlTask t{};
  float x, y, w;
  // A count is a thousandth of the screen width: x goes from 0.5 to 0.1 and would then be -0.3, so
  // from the second reading on it is held at 0.
  for (int i = 0; i < 5; ++i) {
    Motion(-400, 300);
    ASSERT_TRUE(t.ReadMouse(0.2f, &x, &y, &w));
  }
  EXPECT_EQ(MousePointerX, 0.0f);
  EXPECT_EQ(MousePointerY, 1.0f);
  // Screen y grows downwards but plane y upwards, so the bottom left corner of the screen is
  // negative on both axes.
  EXPECT_NEAR(MenuMouseX, -14.41f, 1e-5f);
  EXPECT_NEAR(MenuMouseY, -10.79f, 1e-5f);
  // The same counts move the pointer the same distance on the plane across and up: a thousandth of its width each.
  Motion(250, -250);
  ASSERT_TRUE(t.ReadMouse(0.2f, &x, &y, &w));
  const float across = MenuMouseX - -14.41f, up = MenuMouseY - -10.79f;
  // 250 counts are a quarter of the plane's width, 7.205 units.
  EXPECT_NEAR(across, 0.25f * 28.82f, 1e-4f);
  EXPECT_NEAR(up, across, 1e-4f);
}

TEST_F(PlayerControlTaskTest, MovementIsSmoothedOverTwentySamplesAndTheWheelIsNot) {
  cPlayerControlTask t{};
  float x = 0, y = 0, w = 0;
  Motion(300, -100);
  ASSERT_TRUE(t.ReadMouse(0.2f, &x, &y, &w));
  EXPECT_FLOAT_EQ(x, 0.3f) << "one sample into an empty history is taken as it is";
  EXPECT_FLOAT_EQ(y, -0.1f);
  // More still readings than the history holds push the first movement out, and the sample count
  // must stop at the limit.
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(t.ReadMouse(0.2f, &x, &y, &w));
  EXPECT_EQ(t.sampleCount, MOUSE_HISTORY);
  double sum = 0;
  // The newest sample weighs 1 and each older one 0.2 times the next newer. The weights add up to
  // about 1.25, so 500 counts after a still history give 0.5 / 1.25 = 0.4.
  for (int k = 0; k < MOUSE_HISTORY; ++k) sum += std::pow(0.2, k);
  Motion(500, 0);
  Wheel(2);
  ASSERT_TRUE(t.ReadMouse(0.2f, &x, &y, &w));
  EXPECT_NEAR(x, 0.5 / sum, 1e-6);
  // A notch is worth 0.12, so two give 0.24.
  EXPECT_FLOAT_EQ(w, 0.24f) << "the wheel of this reading, unsmoothed";
  for (int i = 0; i < 500; ++i) {
    Wheel(1);
    ASSERT_TRUE(t.ReadMouse(0.2f, &x, &y, &w));
  }
  // MouseWheel adds up over the readings: 0.24 from before and 500 notches of 0.12 make 60.24.
  EXPECT_NEAR(MouseWheel, 0.24f + 500 * 0.12f, 1e-3f) << "no bound on the sum";
}

TEST_F(PlayerControlTaskTest, ButtonStateIsTheFirstButtonNotUp) {
  cPlayerControlTask t{};
  // State 1 is a fresh press, 3 held, 2 just released and 0 up; index 0 is the left button and 1
  // the right. With the right one held, a left press takes over as the lower index and keeps its
  // place through its release reading, after which the right one shows again as held.
  const struct {
    Uint32 event;  // 0: none
    Uint8 button;
    int state, index;
  } reads[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1}, {0, 0, 3, 1},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 0},
      {0, 0, 3, 1},                                  {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 1},
      {0, 0, 0, 1},  // all up: the index keeps the last button
  };
  float x, y, w;
  int n = 0;
  for (const auto& r : reads) {
    // A row without an event still reads the mouse, which turns a fresh press into held and a
    // release into up.
    if (r.event) PushInput(r.event, r.button);
    ASSERT_TRUE(t.ReadMouse(0.2f, &x, &y, &w));
    EXPECT_EQ(MouseButtonState, r.state) << "read " << n;
    EXPECT_EQ(MouseButtonIndex, r.index) << "read " << n;
    ++n;
  }
}

}  // namespace
