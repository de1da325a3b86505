// The debug-lines task: coloured line segments collected during a frame (posted
// as events or added by direct call through the address published in
// "Debug.Line") and a fixed set read once from "DebugDatas\Lines.txt", drawn
// over the world at the end of each frame.
#pragma once
#include "kernel/AiPlugin.h"
#include "kernel/GameEngine.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

constexpr int DEBUG_LINES_MAX_POINTS = 200000;
constexpr int DEBUG_LINES_MAX_RUNS = 100000;
// "VertexNumber" and "LineNumber" of the file are refused beyond this.
constexpr int DEBUG_LINES_MAX_FILE_COUNT = 100000;

// The type of `cDebugLines::AddLine`, as the bot plug-in calls it through
// "Debug.Line": the plug-in interface's own type, so the two cannot drift apart.
typedef tAiDebugLine tDebugLineFunction;

class cDebugLines {
 public:
  struct sRun {
    int colour;
    int first;
  };

  static void HandleEvent(sEvent* event);
  // Never throws: it is called through a plain function pointer from the bot
  // plug-in.
  static void AddLine(const cVector* from, const cVector* to, int colour) noexcept;
  static void SetColour(int colour) noexcept;
  static void Draw();
  // Reads the fixed lines from a file (replacing those read before); a missing
  // file leaves none.
  static void ReadFile(const char* name);

  // For tests and the frame: the dynamic and file lists.
  static int PointCount();
  static int RunCount();
  static const sRun* Runs();
  static const cVector* Points();
  static int FilePointCount();
  static int FileRunCount();
  static const sRun* FileRuns();
  static const cVector* FilePoints();
};
