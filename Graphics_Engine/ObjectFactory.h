// The object factory: the registry of scene-graph classes by name, the loader of text assets (a sequence of blocks,
// each a class keyword and the object's keys; the first object is the root) and the cache of loaded structures that
// hands out clones.
#pragma once
#include <string>
#include <vector>

class cObject;
class cFileParser;

class cObjectFactory {
 public:
  using tFactory = cObject* (*)(const char* file);

  // Registers the renderer's classes in their order (cObject, cPrimitive, cParticles, cCamera) once.
  static void Init();
  // Frees the registry and runs ClearCache (at exit).
  static void Done();

  static cObject* LoadStructure(const char* file, cObject* root);
  // The same from text in memory, loaded under the name `file` (never cached).
  static cObject* LoadStructureFromMemory(const char* file, const void* text, int size, cObject* root);
  static cObject* Precache(const char* file);
  static cObject* CreateObject(const char* file, int unused = 0, bool quiet = false);
  static cObject* CloneCached(const char* file);
  static cObject* FindCached(const char* file);
  static void AddClass(const char* className, tFactory factory);
  static cObject* CreateByClass(const char* className, const char* file);
  // Frees the cached structures that no live clone shares; those are logged and left alone.
  static void ClearCache();

  // A class's factory: a new object of the class reading its block from the structure being loaded.
  template <class T>
  static cObject* Make(const char* file) {
    auto* object = new T;
    object->Load(CurrentParser, CurrentRoot, file);
    return object;
  }

  // The structure being loaded: the class factories read them.
  static cFileParser* CurrentParser;
  static cObject* CurrentRoot;

 private:
  static cObject* CloneOf(cObject* structure);
  static cObject* LoadBlocks(cFileParser& parser, const char* file, cObject* root);
  struct sEntry {
    std::string name;
    tFactory factory;
  };
  static std::vector<sEntry> Registry;
  static cObject* CacheHead;
};
