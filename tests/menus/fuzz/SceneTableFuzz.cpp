// Feeds arbitrary text to the scene table reader: every record it keeps fits its fields, has a display name
// without blanks and finite map offsets.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "menus/FrontEndGlobals.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  cFileManager::Init(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cFileParser parser;
  parser.Init(2048);
  parser.ParseBuffer(data, static_cast<int>(size));
  ReadSceneRecords(parser, 0.036f, 0.036f);
  for (const sSceneData& s : SceneTable) {
    if (!s.displayName[0]) continue;
    if (strnlen(s.displayName, SCENE_NAME_SIZE) >= size_t(SCENE_NAME_SIZE) || std::strchr(s.displayName, ' ') ||
        strnlen(s.folderName, SCENE_TEXT_SIZE) > size_t(SCENE_FOLDER_MAX) ||
        strnlen(s.sizeText, SCENE_SIZE_TEXT_SIZE) >= size_t(SCENE_SIZE_TEXT_SIZE) || !std::isfinite(s.mapOffset.x) ||
        !std::isfinite(s.mapOffset.y))
      std::abort();
  }
  return 0;
}
