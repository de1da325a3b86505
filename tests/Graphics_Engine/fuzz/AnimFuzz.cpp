// Animation files from arbitrary bytes: the bytes are read as an ANM file through a library, and as a library
// themselves, for a small boned model; the channels then play, cross-fade and report notifies over what was read.
#include <cstdint>
#include <cstdio>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/AnimManager.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "tests/Graphics_Engine/TestSkeleton.h"

namespace {

void Write(const char* name, const void* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  cFileManager::Init(false);
  const char lib[] = "AnimationLib { AnimNum 2 Anim { Name A File fuzz.anm Len 2 } Anim { Name B File fuzz.anm } }";
  Write("fuzzanim.lib", lib, sizeof lib - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Write("fuzz.anm", data, size);
  cAnimManager::Init();
  test::cTestSkeleton model;
  test::BuildDemoCharacter(model);
  cAnimController c;
  test::AttachWithStates(c, model, {"A", "B"}, "fuzzanim.lib");
  cTimer::LastTime = 100;
  c.SetAnim(0, 0, ANIM_PLAY_ONCE);
  c.SetAnim(1, 1, ANIM_PLAY_LOOP);
  c.SetChannelMode(1, ANIM_PLAY_ADDITIVE, 0.5f);
  c.SetMoveSpeed(0, 3.0f);
  for (u32 t = 120; t < 400; t += 40) {
    cTimer::LastTime = t;
    c.Update(&model);
    c.GetNotifies();
    if (t == 200) c.BlendToAnimInPhase(0, 1, 100);
  }
  c.Done();

  // The same bytes as a library.
  Write("fuzz.lib", data, size);
  cAnimController l;
  test::AttachWithStates(l, model, {"A"}, "fuzz.lib");
  l.Done();
  cAnimManager::Done();
  return 0;
}
