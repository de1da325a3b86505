// The debug-lines task on the real task engine and the recording device: runs
// of colour, one line-list draw per run, the caps, the address published for
// the bot plug-in, and "Lines.txt" files, hostile ones included.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/Events.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "platform/win/Clock.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "world/DebugLines.h"

// The definition is compiled as C, so C linkage is needed for the names to match. The address
// travels as a plain pointer, and the caller casts it to its own idea of the signature: two point
// pointers and an int colour.
extern "C" void CallDebugLine(void* address, float x, int colour);

namespace {

class DebugLinesTask : public RenderTest {
 protected:
  // The manual clock is set before the timer restarts, so time in the tests starts from a fixed
  // value and not from the machine's clock.
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    cVariables::SetPtr("System.Render", render.get());
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
  }
  // Stop comes first because it needs the engine running to deliver the task's end event. The
  // system clock is put back so that later tests do not inherit the manual one.
  void TearDown() override {
    Stop();
    cGameEngine::Done();
    platform::UseSystemClock();
    RenderTest::TearDown();
  }
  // Starts the task, with "DebugDatas/Lines.txt" holding `file` when it is
  // given.
  void Start(const char* file = nullptr) {
    // The file has to be on disk before the task starts. Without the argument nothing is written,
    // and a file left by an earlier Start in the same test stays in place.
    if (file) {
      std::filesystem::create_directories(dir.File("DebugDatas"));
      test::WriteFile(dir.File("DebugDatas/Lines.txt"), file);
    }
    const sGameTaskType& type = GameTaskType(GAME_TASK_DEBUG_LINES);
    // A failed ASSERT leaves only this helper, not the test that called it; the object then stays
    // null and Stop does nothing.
    ASSERT_EQ(type.handler, &cDebugLines::HandleEvent);
    object = type.Create();
    cGameEngine::GenerateNewMailbox(type.handler, 500);
    // The new mailbox gets its start event queued.
    cGameEngine::TickUntilDelivered(EV_SYS_INIT);
  }
  // May be called twice: a test can stop the task itself, and TearDown calls this again. The
  // object is freed only after its end event has been delivered.
  void Stop() {
    if (!object) return;
    cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
    cGameEngine::TickUntilDelivered(EV_SYS_DONE);
    GameTaskType(GAME_TASK_DEBUG_LINES).Free(object);
    object = nullptr;
  }
  // Returns once the event has been delivered, so the data may be a local array of the caller.
  void Post(u32 id, void* data) {
    cGameEngine::AddEvent(id, data);
    cGameEngine::TickUntilDelivered(id);
  }
  // The line-list draws from memory since the last call: their segment counts.
  std::vector<unsigned> Draws() {
    // Reads the recorder's text log from where the last call stopped. Tests therefore also call
    // this and drop the result, to skip draws made before the step they measure. A stride of 12 is
    // one point of three floats, with no colour in the vertex.
    std::vector<unsigned> counts;
    for (size_t i = seen; i < rec->calls.size(); ++i) {
      unsigned type = 0, count = 0, stride = 0;
      if (std::sscanf(rec->calls[i].c_str(), "DrawPrimitiveUP %u %u %u", &type, &count, &stride) == 3) {
        EXPECT_EQ(type, unsigned(D3DPT_LINELIST));
        EXPECT_EQ(stride, 12u);
        counts.push_back(count);
      }
    }
    seen = rec->calls.size();
    return counts;
  }
  void* object = nullptr;
  size_t seen = 0;
  const cVector a{0, 0, 0}, b{1, 0, 0};
};

TEST_F(DebugLinesTask, RunsOfColourDrawOncePerRunAndLastOneFrame) {
  Start();
  EXPECT_EQ(cDebugLines::Points(), nullptr) << "the list is made at the first line";
  Draws();
  cDebugLines::Draw();
  EXPECT_TRUE(Draws().empty());
  cDebugLines::AddLine(&a, &b, 0xFF00FF00);
  cDebugLines::AddLine(&a, &b, 0xFF00FF00);
  ASSERT_EQ(cDebugLines::RunCount(),
            2);  // the opening white run, empty, and the green one
  EXPECT_EQ(cDebugLines::Runs()[1].colour, int(0xFF00FF00));
  cDebugLines::AddLine(&a, &b, 0xFFFF0000);
  EXPECT_EQ(cDebugLines::RunCount(), 3);
  Draws();
  cDebugLines::Draw();
  EXPECT_EQ(Draws(), (std::vector<unsigned>{2, 1}));  // the empty white run is skipped
  // Drawing uses up the added lines and leaves only the opening run, which is why the second Draw
  // below issues nothing.
  EXPECT_EQ(cDebugLines::PointCount(), 0);
  EXPECT_EQ(cDebugLines::RunCount(), 1);
  cDebugLines::Draw();
  EXPECT_TRUE(Draws().empty());
}

TEST_F(DebugLinesTask, EventsAddSegmentsAndColoursAndSegmentsBeforeAnyColourAreWhite) {
  Start();
  float points[6] = {0, 0, 0, 0, 2, 0};
  Post(EV_SESSION_DEBUG_LINE, points);
  // The colour is carried in the pointer value itself, not in memory it points to.
  Post(EV_SESSION_DEBUG_LINE_B, reinterpret_cast<void*>(intptr_t(0xFF0000FF)));
  Post(EV_SESSION_DEBUG_LINE, points);
  Post(EV_SESSION_DEBUG_LINE, nullptr);  // no data: nothing
  // The first segment goes into the opening white run and the second into the coloured one. Each
  // adds two points, so the total is 4, and the null event adds none.
  ASSERT_EQ(cDebugLines::RunCount(), 2);
  EXPECT_EQ(cDebugLines::Runs()[0].colour, -1);
  EXPECT_EQ(cDebugLines::PointCount(), 4);
  EXPECT_FLOAT_EQ(cDebugLines::Points()[1].y, 2.0f);
  Draws();
  cDebugLines::Draw();
  EXPECT_EQ(Draws(), (std::vector<unsigned>{1, 1}));
}

TEST_F(DebugLinesTask, PointAndRunCapsHold) {
  Start();
  // Every line takes two points, so the loop asks for 20 points more than the cap allows.
  for (int i = 0; i < DEBUG_LINES_MAX_POINTS / 2 + 10; ++i) cDebugLines::AddLine(&a, &b, -1);
  EXPECT_EQ(cDebugLines::PointCount(), DEBUG_LINES_MAX_POINTS);
  for (int i = 0; i < DEBUG_LINES_MAX_RUNS + 10; ++i) cDebugLines::SetColour(i);
  // The point list is already full, so these runs hold no points and still count. The count stops
  // one below the array size.
  EXPECT_EQ(cDebugLines::RunCount(), DEBUG_LINES_MAX_RUNS - 1);
}

TEST_F(DebugLinesTask, DebugLineHoldsTheAddressWhileTheTaskLivesAndAPluginCallsIt) {
  EXPECT_EQ(cVariables::GetPtr("Debug.Line"), nullptr);
  Start();
  void* address = cVariables::GetPtr("Debug.Line");
  ASSERT_EQ(address, reinterpret_cast<void*>(&cDebugLines::AddLine));
  // The caller draws from (5, 0, 0) to (5, 1, 0), so the second stored point must be x 5, y 1.
  CallDebugLine(address, 5.0f, 0xFF123456);
  ASSERT_EQ(cDebugLines::PointCount(), 2);
  EXPECT_FLOAT_EQ(cDebugLines::Points()[1].x, 5.0f);
  EXPECT_FLOAT_EQ(cDebugLines::Points()[1].y, 1.0f);
  Stop();
  EXPECT_EQ(cVariables::GetPtr("Debug.Line"), nullptr);
  // Calls after the task ended are ignored.
  cDebugLines::AddLine(&a, &b, 1);
  EXPECT_EQ(cDebugLines::PointCount(), 0);
}

// A plug-in calls whatever address this variable holds, so a number from a text file must not turn
// up there. The task is not started, so a non-null value could only come from the file.
TEST_F(DebugLinesTask, ConfigurationCannotSetDebugLine) {
  test::WriteFile(dir.File("set.cfg"), "Debug.Line 1234\n");
  cVariables::AddCfgFile("set.cfg");
  EXPECT_EQ(cVariables::GetPtr("Debug.Line"), nullptr);
}

const char* const GoodFile =
    "ShowVertices ShowLines\n"
    "VertexNumber 3\nLineNumber 2\n"
    "Vertex 0 0 0 0\nVertex 1 1 0 0\nVertex 2 0 1 0\n"
    "Color 255 0 0\nLine 0 1\nLine 1 2\n"
    "Color 0 255 0\n";

TEST_F(DebugLinesTask, FileLinesAreDrawnEveryFrame) {
  Start(GoodFile);
  // Nine marker segments in white, then two red lines; the green run is empty.
  ASSERT_EQ(cDebugLines::FileRunCount(), 3);
  // Each of the 3 vertices has a marker of 3 segments, which makes 18 points, and the 2 lines add
  // 4: 22 in all.
  EXPECT_EQ(cDebugLines::FilePointCount(), 22);
  EXPECT_EQ(cDebugLines::FileRuns()[1].colour, 0xFF0000);
  EXPECT_FLOAT_EQ(cDebugLines::FilePoints()[0].x, 0.2f);
  // Points 0 to 17 are the markers and 18 and 19 are the line from vertex 0 to 1. Points 20 and 21
  // are the line from vertex 1 at (1, 0, 0) to vertex 2 at (0, 1, 0).
  EXPECT_FLOAT_EQ(cDebugLines::FilePoints()[20].x, 1.0f);
  EXPECT_FLOAT_EQ(cDebugLines::FilePoints()[21].y, 1.0f);
  Draws();
  // Two frames, because lines from the file stay after a draw, unlike those given to AddLine.
  for (int frame = 0; frame < 2; ++frame) {
    cDebugLines::Draw();
    EXPECT_EQ(Draws(), (std::vector<unsigned>{9, 2}));
  }
}

TEST_F(DebugLinesTask, HostileFilesAreReadSafely) {
  const struct {
    const char* what;
    const char* file;
    int points;
    int runs;
    const char* logged;
  } cases[] = {
      {"a line to an undefined vertex", "ShowLines VertexNumber 2 LineNumber 2 Vertex 0 1 1 1 Line 0 1 Line 0 7", 2, 1,
       "DEBUGLINES: Wrong vertex ID!"},
      {"a negative vertex id in a line", "ShowLines VertexNumber 2 LineNumber 2 Line -1 0", 0, 1,
       "DEBUGLINES: Wrong vertex ID!"},
      {"more lines than reserved",
       "ShowLines VertexNumber 1 LineNumber 1 Vertex 0 1 1 1 Line 0 0 Line 0 0 "
       "Line 0 0 Line 0 0 Line 0 0",
       8, 1, "DEBUGLINES: More lines than reserved, the rest is dropped!"},
      {"more markers than reserved", "ShowVertices LineNumber 1 VertexNumber 2 Vertex 0 0 0 0 Vertex 1 0 0 0", 2, 1,
       "DEBUGLINES: More lines than reserved, the rest is dropped!"},
      {"more colours than reserved", "VertexNumber 0 LineNumber 1 Color 1 1 1 Color 2 2 2 Color 3 3 3", 0, 1,
       "DEBUGLINES: More lines than reserved, the rest is dropped!"},
      {"Color before LineNumber", "Color 1 2 3 VertexNumber 1 LineNumber 1", 0, 1,
       "DEBUGLINES: Color before LineNumber, skipped!"},
      {"no VertexNumber", "ShowLines ShowVertices LineNumber 3 Vertex 0 1 1 1 Line 0 0", 0, 1,
       "DEBUGLINES: Vertex before VertexNumber, skipped!"},
      {"a huge VertexNumber", "VertexNumber 2000000000 LineNumber 1", 0, 0, "DEBUGLINES: Wrong vertex number!"},
      {"a negative LineNumber", "VertexNumber 1 LineNumber -5", 0, 0, "DEBUGLINES: Wrong line number!"},
      {"a cut-off record", "ShowLines VertexNumber 2 LineNumber 2 Vertex 0 1", 0, 1, nullptr},
  };
  for (const auto& c : cases) {
    // The log is removed and reopened for each row, so a message found in it cannot come from an
    // earlier row.
    std::remove("debug.log");
    logOpen();
    Start(c.file);
    EXPECT_EQ(cDebugLines::FilePointCount(), c.points) << c.what;
    EXPECT_EQ(cDebugLines::FileRunCount(), c.runs) << c.what;
    if (c.logged) {
      EXPECT_TRUE(Log().find(c.logged) != std::string::npos) << c.what;
    }
    // Drawing must also cope with what a bad file left behind, including no runs at all.
    cDebugLines::Draw();
    // Ends the task so that the next row's Start creates a new one and reads its own file.
    Stop();
  }
}

}  // namespace
