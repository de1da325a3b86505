#include "gui/RunningCodeEffect.h"

#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Random.h"
#include "kernel/TextField.h"

namespace {
u32 Now() { return static_cast<u32>(cGameEngine::SimulatedTime); }
// A draw that would repeat the last line is taken again; after this many the next line is taken instead, so a
// generator stuck on one residue cannot hold the frame.
constexpr int MAX_REDRAWS = 64;
}  // namespace

void cRunningCodeEffect::LoadFile(const char* fileName, float speed) {
  lastLine = 0;
  codeLineCount = 0;
  cFileParser parser;
  parser.Init(2048);
  if (fileName && parser.ParseFile(fileName)) {
    while (codeLineCount < RUNNING_CODE_LINES && parser.GetToken(true)) {
      const size_t n = std::strlen(parser.Token());
      if (n >= 1 && n <= 253) CopyTextField(codeLines[codeLineCount++], parser.Token());
    }
  }
  parser.Done();
  interval = speed;
  lastTime = Now();
}

void cRunningCodeEffect::Step() {
  const u32 now = Now();
  if (static_cast<float>(now - lastTime) < interval) return;
  if (codeLineCount == 0) return;  // nothing to show
  int next = 0;                    // a single line is shown at every interval
  if (codeLineCount > 1) {
    int tries = 0;
    do next = RandomDraw() % codeLineCount;
    while (next == lastLine && ++tries < MAX_REDRAWS);
    if (next == lastLine) next = (lastLine + 1) % codeLineCount;
  }
  lastLine = next;
  SetText(codeLines[next]);
  lastTime = now;
}
