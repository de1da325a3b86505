// Effect (".shd") and material (".mat") files from arbitrary text. Unknown commands, states, values and variables
// in an effect end the game with the fatal box by design; anything else must be read or refused. The manager runs
// without a device: its capability checks then send every effect down its fallback chain as well.
#include <cstdint>

#include "Graphics_Engine/ShaderManager.h"
#include "Graphics_Engine/TextureManager.h"
#include "tests/kernel/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::StartFuzzTarget();
  test::CatchFatalErrors();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::WriteFuzzInput("fuzz.shd", data, size);
  test::RunToFatal([] {
    cShaderManager::Init();
    cShaderManager::Load("fuzz.shd");
  });
  cShaderManager::Done();
  D3DMATERIAL8 material;
  cTextureManager::ReadMaterialFile("fuzz.shd", &material);
  return 0;
}
