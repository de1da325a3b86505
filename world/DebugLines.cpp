/*
 * Gathers coloured segments into two lists of the same shape and draws them. A list is one array
 * of points plus runs, each run giving a colour and the index of its first point, so a colour must
 * be set before its points are added. The file list is filled by ReadFile and stays from frame to
 * frame; the dynamic list is filled by events and AddLine and emptied by Draw. HandleEvent opens
 * and closes the task, and dynamic lines are taken only in between.
 */
#include "world/DebugLines.h"

#include <cstring>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/ShaderData.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/Events.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Variables.h"

namespace {
constexpr int PRIMITIVE_LINE_LIST = 3;

struct sList {
  cVector* points = nullptr;
  int pointCount = 0;
  int pointRoom = 0;
  cDebugLines::sRun* runs = nullptr;
  int runCount = 0;
  int runRoom = 0;
  int colour = -1;

  // At least one run is reserved, because Reset writes the opening run at once. Exists relies on
  // this and tests the runs alone.
  void Allocate(int points_, int runs_) {
    Free();
    points = new cVector[size_t(points_ > 0 ? points_ : 0)];
    pointRoom = points_;
    runs = new cDebugLines::sRun[size_t(runs_ > 0 ? runs_ : 1)];
    runRoom = runs_ > 0 ? runs_ : 1;
    Reset();
  }
  // Keeps the arrays and only rewinds the counts. The opening run has colour -1 from point 0, so a
  // line added before any colour still belongs to a run.
  void Reset() {
    colour = -1;
    pointCount = 0;
    runCount = 0;
    runs[runCount++] = {-1, 0};
  }
  void Free() {
    delete[] points;
    delete[] runs;
    points = nullptr;
    runs = nullptr;
    pointCount = pointRoom = runCount = runRoom = 0;
  }
  bool Exists() const { return runs != nullptr; }
};

cRender* Render = nullptr;
cShaderData Material;
sList Dynamic;
sList FileList;
cVector* Vertices = nullptr;
int VertexCount = 0;
// The task runs: its dynamic list is made at the first line or colour, as most runs draw none (3.2 MB).
bool Running = false;

bool DynamicReady() {
  if (!Dynamic.Exists() && Running) Dynamic.Allocate(DEBUG_LINES_MAX_POINTS, DEBUG_LINES_MAX_RUNS);
  return Dynamic.Exists();
}

// The task object: all state is the task's own globals, the object only marks
// the task's life.
struct sDebugLinesTask {};

void* CreateTask() { return new sDebugLinesTask; }
void FreeTask(void* object) { delete static_cast<sDebugLinesTask*>(object); }

// The constant exists for its initialiser, which registers the task during static initialisation.
const bool Registered = [] {
  RegisterGameTask(GAME_TASK_DEBUG_LINES, {cDebugLines::HandleEvent, CreateTask, FreeTask});
  return true;
}();

void FreeFile() {
  FileList.Free();
  delete[] Vertices;
  Vertices = nullptr;
  VertexCount = 0;
}

// A run ends where the next begins, the last one at pointCount. With 10 points and runs starting
// at 0 and 4, the first draws 2 segments and the second 3. A run that got no points, such as the
// opening one when a colour comes first, is skipped.
void DrawList(const sList& list) {
  if (!Render || !list.Exists()) return;
  for (int r = 0; r < list.runCount; ++r) {
    const int first = list.runs[r].first;
    const int end = r + 1 < list.runCount ? list.runs[r + 1].first : list.pointCount;
    const int segments = (end - first) / 2;
    if (segments <= 0) continue;
    Material.color = u32(list.runs[r].colour);
    Render->ShowPrimitiveUM(&Material, PRIMITIVE_LINE_LIST, VF_POSITION, list.points + first, int(sizeof(cVector)),
                            segments);
  }
}

// The file's appends go against the room its two counts reserved; what does not
// fit is dropped, logged once.
struct sFileReader {
  bool showVertices = false;
  bool showLines = false;
  bool overflowLogged = false;

  void Overflow() {
    if (overflowLogged) return;
    overflowLogged = true;
    logWrite("***\t\tDEBUGLINES: More lines than reserved, the rest is dropped!");
  }
  void Segment(const cVector& a, const cVector& b) {
    // Both ends go in or neither, so the points stay paired.
    if (FileList.pointCount + 2 > FileList.pointRoom) return Overflow();
    FileList.points[FileList.pointCount++] = a;
    FileList.points[FileList.pointCount++] = b;
  }
  void Run(int colour) {
    if (FileList.runCount >= FileList.runRoom) return Overflow();
    FileList.colour = colour;
    FileList.runs[FileList.runCount++] = {colour, FileList.pointCount};
  }
};

bool NextInt(cFileParser& parser, s32* out) {
  if (!parser.GetToken(true)) return false;
  *out = parser.GetTokenAsInt();
  return true;
}

bool NextFloat(cFileParser& parser, float* out) {
  if (!parser.GetToken(true)) return false;
  *out = parser.GetTokenAsFloat();
  return true;
}
}  // namespace

// Reads keywords in file order, so VertexNumber must come before LineNumber, whose reservation
// depends on it, and both before the entries that use them. A bad count, a bad id or a missing
// value ends the reading but keeps what was stored. An entry that only comes too early is skipped
// after its values are read, which keeps the parser in step.
void cDebugLines::ReadFile(const char* name) {
  FreeFile();
  cFileParser parser;
  parser.Init(2048);
  if (!parser.ParseFile(name)) {
    parser.Done();
    return;
  }
  sFileReader reader;
  while (parser.GetToken(true)) {
    const char* token = parser.Token();
    if (!std::strcmp(token, "ShowVertices")) {
      reader.showVertices = true;
    } else if (!std::strcmp(token, "ShowLines")) {
      reader.showLines = true;
    } else if (!std::strcmp(token, "VertexNumber")) {
      s32 n = 0;
      if (!NextInt(parser, &n)) break;
      if (n < 0 || n > DEBUG_LINES_MAX_FILE_COUNT) {
        logWrite("***\t\tDEBUGLINES: Wrong vertex number!");
        break;
      }
      delete[] Vertices;
      Vertices = new cVector[size_t(n)]();
      VertexCount = n;
    } else if (!std::strcmp(token, "LineNumber")) {
      s32 m = 0;
      if (!NextInt(parser, &m)) break;
      if (m < 0 || m > DEBUG_LINES_MAX_FILE_COUNT) {
        logWrite("***\t\tDEBUGLINES: Wrong line number!");
        break;
      }
      // Room for the lines and for three marker segments per vertex, two points each: 10 lines and
      // 4 vertices give 22 segments, 44 points and 22 runs. A repeated LineNumber drops the
      // segments read so far.
      const int room = m + 3 * VertexCount;
      FileList.Allocate(room * 2, room);
    } else if (!std::strcmp(token, "Vertex")) {
      s32 id = 0;
      cVector v;
      if (!NextInt(parser, &id) || !NextFloat(parser, &v.x) || !NextFloat(parser, &v.y) || !NextFloat(parser, &v.z))
        break;
      if (!Vertices) {
        logWrite("***\t\tDEBUGLINES: Vertex before VertexNumber, skipped!");
        continue;
      }
      if (id < 0 || id >= VertexCount) {
        logWrite("***\t\tDEBUGLINES: Wrong vertex ID!");
        break;
      }
      Vertices[id] = v;
      if (reader.showVertices) {
        if (!FileList.Exists()) {
          logWrite("***\t\tDEBUGLINES: Vertex marker before LineNumber, skipped!");
          continue;
        }
        // A cross of three segments, each 0.4 long, centred on the vertex.
        reader.Segment(cVector(v.x + 0.2f, v.y, v.z), cVector(v.x - 0.2f, v.y, v.z));
        reader.Segment(cVector(v.x, v.y + 0.2f, v.z), cVector(v.x, v.y - 0.2f, v.z));
        reader.Segment(cVector(v.x, v.y, v.z + 0.2f), cVector(v.x, v.y, v.z - 0.2f));
      }
    } else if (!std::strcmp(token, "Color")) {
      // The values pack with r in the highest of three bytes: 255, 128, 0 gives 0xFF8000.
      s32 r = 0, g = 0, b = 0;
      if (!NextInt(parser, &r) || !NextInt(parser, &g) || !NextInt(parser, &b)) break;
      if (!FileList.Exists()) {
        logWrite("***\t\tDEBUGLINES: Color before LineNumber, skipped!");
        continue;
      }
      // Computed unsigned: out-of-range components wrap instead of overflowing.
      reader.Run(int(u32(r) * 65536u + u32(g) * 256u + u32(b)));
    } else if (!std::strcmp(token, "Line")) {
      s32 a = 0, b = 0;
      if (!NextInt(parser, &a) || !NextInt(parser, &b)) break;
      if (!reader.showLines) continue;
      if (!Vertices || !FileList.Exists()) {
        logWrite(
            "***\t\tDEBUGLINES: Line before VertexNumber and LineNumber, "
            "skipped!");
        continue;
      }
      if (a < 0 || a >= VertexCount || b < 0 || b >= VertexCount) {
        logWrite("***\t\tDEBUGLINES: Wrong vertex ID!");
        break;
      }
      reader.Segment(Vertices[a], Vertices[b]);
    }
  }
  parser.Done();
}

void cDebugLines::HandleEvent(sEvent* event) {
  if (!event) return;
  switch (event->id) {
    case EV_SYS_INIT:
      cGameEngine::SubscribeToEvent(EV_SESSION_DEBUG_LINE);
      cGameEngine::SubscribeToEvent(EV_SESSION_DEBUG_LINE_B);
      Render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
      Running = true;
      Material = cShaderData();
      Material.type = MATERIAL_COLOR;
      ReadFile("DebugDatas\\Lines.txt");
      {
        // Going through the typed pointer makes the compiler check AddLine against the plug-in's
        // type, which the cast to void* would hide.
        const tDebugLineFunction addLine = &cDebugLines::AddLine;
        cVariables::SetPtr("Debug.Line", reinterpret_cast<void*>(addLine));
      }
      cGameEngine::SkipTaskTime();
      break;
    case EV_SYS_DONE:
      // Cleared along with the list, or the next colour or line would allocate it again.
      Running = false;
      Dynamic.Free();
      FreeFile();
      cGameEngine::StopTask();
      cVariables::SetPtr("Debug.Line", nullptr);
      Render = nullptr;
      cGameEngine::SkipTaskTime();
      break;
    case EV_SESSION_DEBUG_LINE: {
      // DynamicReady must come before the room test, since pointRoom is 0 until the list is made.
      if (!event->data || !DynamicReady() || Dynamic.pointCount + 2 > Dynamic.pointRoom) break;
      float f[6];
      std::memcpy(f, event->data, sizeof f);
      Dynamic.points[Dynamic.pointCount++] = cVector(f[0], f[1], f[2]);
      Dynamic.points[Dynamic.pointCount++] = cVector(f[3], f[4], f[5]);
      break;
    }
    case EV_SESSION_DEBUG_LINE_B:
      // The data pointer itself is the colour value and is not followed.
      SetColour(int(reinterpret_cast<intptr_t>(event->data)));
      break;
    default:
      break;
  }
}

// Starts a run only when the colour changes. Once 99999 runs are in use a new colour is ignored,
// and later lines keep the last one accepted.
void cDebugLines::SetColour(int colour) noexcept {
  if (!DynamicReady() || colour == Dynamic.colour || Dynamic.runCount >= DEBUG_LINES_MAX_RUNS - 1) return;
  Dynamic.colour = colour;
  Dynamic.runs[Dynamic.runCount++] = {colour, Dynamic.pointCount};
}

void cDebugLines::AddLine(const cVector* from, const cVector* to, int colour) noexcept {
  // Also makes the list on first use, which is why a plain Exists is enough below.
  SetColour(colour);
  if (!from || !to || !Dynamic.Exists() || Dynamic.pointCount + 2 > Dynamic.pointRoom) return;
  Dynamic.points[Dynamic.pointCount++] = *from;
  Dynamic.points[Dynamic.pointCount++] = *to;
}

void cDebugLines::Draw() {
  DrawList(FileList);
  if (Dynamic.Exists()) {
    DrawList(Dynamic);
    // Rewound even when there is no renderer, so undrawn lines do not pile up.
    Dynamic.Reset();
  }
}

int cDebugLines::PointCount() { return Dynamic.pointCount; }
int cDebugLines::RunCount() { return Dynamic.runCount; }
// Null until the first line or colour makes the list, and again after the done event.
const cDebugLines::sRun* cDebugLines::Runs() { return Dynamic.runs; }
const cVector* cDebugLines::Points() { return Dynamic.points; }
int cDebugLines::FilePointCount() { return FileList.pointCount; }
int cDebugLines::FileRunCount() { return FileList.runCount; }
const cDebugLines::sRun* cDebugLines::FileRuns() { return FileList.runs; }
const cVector* cDebugLines::FilePoints() { return FileList.points; }
