// A text manager that adds a random line of a text file every `interval` ms, never the same line twice running.
#pragma once
#include "gui/TextManager.h"

constexpr int RUNNING_CODE_LINES = 50;
constexpr int RUNNING_CODE_LINE = 255;

class cRunningCodeEffect : public cTextManager {
 public:
  // Tokens of 1..253 characters become the lines, at most 50 of them.
  void LoadFile(const char* fileName, float speed);
  void Step();
  void FrameHook() override { Step(); }
  int GetCodeLineCount() const { return codeLineCount; }
  const char* GetCodeLine(int i) const { return i >= 0 && i < codeLineCount ? codeLines[i] : ""; }

 private:
  s32 lastLine = 0;
  char codeLines[RUNNING_CODE_LINES][RUNNING_CODE_LINE + 1] = {};
  s32 codeLineCount = 0;
  float interval = 0;
  u32 lastTime = 0;
};
