// Up to 20 colour labels stacked downwards: texts are word-wrapped into them, and when all are filled each new line
// scrolls the others up. Alignment ("~d") and colour tags carry over to the lines a text wraps onto.
#pragma once
#include <string>

#include "gui/ColorLabel.h"
#include "gui/MenuDescs.h"
#include "gui/MenuObject.h"

constexpr int TEXT_MANAGER_ROWS = 20;
constexpr int TEXT_MANAGER_LINE = 255;
// Chat text is wrapped in a few passes over it; a longer text is cut so that a peer cannot make the wrap stall.
constexpr size_t TEXT_MANAGER_MAX_TEXT = 4096;

class cTextManager : public cMenuObject {
 public:
  ~cTextManager() override { Release(); }
  void Init(const sTextManagerDesc& d);
  void Release();
  // The per-frame hook, then every line.
  void Render();
  virtual void FrameHook() {}
  void OnPageOffsetChanged() override;
  void SetText(const char* s);
  void AddLine(const char* s);
  void Clear();
  void LoadFile(const char* fileName);
  int GetRows() const { return rows; }
  int GetLineCount() const { return lineCount; }
  cColorLabel* GetLine(int i) const { return i >= 0 && i < rows ? lines[i] : nullptr; }
  // The record the lines were made from (the description writer reads it back).
  const sTextManagerDesc& GetDescriptor() const { return descriptor; }

 protected:
  void PutLine(const std::string& text);

  s32 lineCount = 0;
  cColorLabel* lines[TEXT_MANAGER_ROWS] = {};
  s32 rows = 0;
  float rowStep = 0;
  sTextManagerDesc descriptor{};
};
