/*
 * Loads an optional curve through cFunction and then re-reads two words of the file; any failed
 * step ends in an unloaded curve.
 */
#include "sound/SoundCurve.h"

#include "kernel/FileManager.h"
#include "kernel/Log.h"

bool cSoundCurve::Load(const char* path) {
  Free();
  if (!path || !*path) return false;
  cFile* file = cFileManager::Open(path, FILE_MODE_READ);
  if (!file) {
    logWrite("***\t%s fv file not found!", path);
    return false;
  }
  bool good = curve.Serialize(file) && curve.count >= 1;
  if (good) {
    // The engine's curves drop a first sample below 0.05; a sound curve keeps the file's value.
    file->Seek(4);
    good = SerializeBytes(file, &secondWord, 4);
    file->Seek(24);
    good = good && SerializeBytes(file, &curve.samples[0], 4);
  }
  cFileManager::Close(file);
  if (!good) {
    logWrite("***\t%s fv file damaged!", path);
    Free();
    return false;
  }
  loaded = 1;
  return true;
}

void cSoundCurve::Free() {
  // A failed Load can leave samples behind while `loaded` is still 0, so the count is tested too.
  if (loaded || curve.count) curve.Set(nullptr, 0, 0.0f, 1.0f, 0.0f, 0.0f);
  loaded = 0;
  secondWord = 0;
}
