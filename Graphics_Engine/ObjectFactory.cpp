/*
 * Turns text assets into scene objects and hands out clones of the ones it keeps. CreateObject
 * goes through Precache, which calls LoadStructure and links the result into a list searched by
 * file name; later requests clone that entry. LoadBlocks publishes its parser and root in
 * CurrentParser and CurrentRoot, since a class factory is passed only the file name and reads its
 * block through these two. Registry must be filled before a keyword can be matched, so both
 * loaders call Init first.
 */
#include "Graphics_Engine/ObjectFactory.h"

#include <cstring>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/Particles.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"

cFileParser* cObjectFactory::CurrentParser = nullptr;
cObject* cObjectFactory::CurrentRoot = nullptr;
std::vector<cObjectFactory::sEntry> cObjectFactory::Registry;
cObject* cObjectFactory::CacheHead = nullptr;

namespace {

constexpr int TOKEN_CAPACITY = 2048;

// Frees what is left in the cache when the program ends.
struct sAtExit {
  // Declared after Registry, so it is destroyed before it: Done still finds a live vector.
  ~sAtExit() { cObjectFactory::Done(); }
} AtExit;

}  // namespace

void cObjectFactory::Init() {
  // A filled registry makes later calls cheap; after Done it is empty and the classes register
  // again.
  if (!Registry.empty()) return;
  cObject::RegisterFactory();
  cParticles::RegisterFactory();
  cCamera::RegisterFactory();
}

void cObjectFactory::Done() {
  Registry.clear();
  Registry.shrink_to_fit();
  CurrentParser = nullptr;
  CurrentRoot = nullptr;
  ClearCache();
}

void cObjectFactory::AddClass(const char* className, tFactory factory) {
  if (!className || !factory) return;
  Registry.push_back({className, factory});
}

cObject* cObjectFactory::CreateByClass(const char* className, const char* file) {
  if (!className) return nullptr;
  for (const sEntry& e : Registry)
    if (e.name == className) return e.factory(file);
  return nullptr;
}

cObject* cObjectFactory::FindCached(const char* file) {
  if (!file) return nullptr;
  for (cObject* o = CacheHead; o; o = o->cacheNext)
    if (o->GetName() && std::strcmp(o->GetName(), file) == 0) return o;
  return nullptr;
}

cObject* cObjectFactory::CloneOf(cObject* structure) {
  cObject* clone = nullptr;
  structure->Clone(&clone);
  return clone;
}

cObject* cObjectFactory::CloneCached(const char* file) {
  cObject* cached = FindCached(file);
  return cached ? CloneOf(cached) : nullptr;
}

cObject* cObjectFactory::LoadStructure(const char* file, cObject* root) {
  Init();
  // A cached structure wins over the text, and root plays no part in that case.
  if (cObject* cached = FindCached(file)) return CloneOf(cached);
  cFileParser parser;
  parser.Init(TOKEN_CAPACITY);
  parser.ParseFile(file ? file : "");
  return LoadBlocks(parser, file, root);
}

cObject* cObjectFactory::LoadStructureFromMemory(const char* file, const void* text, int size, cObject* root) {
  Init();
  cFileParser parser;
  parser.Init(TOKEN_CAPACITY);
  parser.ParseBuffer(text, size);
  return LoadBlocks(parser, file, root);
}

cObject* cObjectFactory::LoadBlocks(cFileParser& parser, const char* file, cObject* root) {
  // Kept on the stack so that a load started inside a class factory gives the outer load its
  // parser and root back.
  cFileParser* const previousParser = CurrentParser;
  cObject* const previousRoot = CurrentRoot;
  CurrentParser = &parser;
  CurrentRoot = root;
  while (parser.GetToken(true)) {
    const std::string keyword = parser.Token();
    cObject* object = nullptr;
    for (const sEntry& e : Registry)
      if (e.name == keyword) {
        object = e.factory(file);
        break;
      }
    if (!object) {
      if (keyword != "ITAL" && keyword != "Ital")
        logWrite("***\tcObjectFactory::LoadStructure: %s object type not found.", keyword.c_str());
      // Drops the tokens through the next "}", or the block's keys would be looked up as class
      // names.
      while (parser.GetToken(true) && std::strcmp(parser.Token(), "}") != 0) {
      }
      continue;
    }
    // With no root passed in, the first object becomes it; with one passed in, even the first
    // object must have attached itself while loading.
    if (!CurrentRoot) {
      CurrentRoot = object;
    } else if (!object->GetParent() && object != CurrentRoot) {
      // Nothing would ever reach or free it.
      logWrite("***\tcObjectFactory::LoadStructure: %s \"%s\" has no parent, dropped.", object->GetRTTIName(),
               object->GetName() ? object->GetName() : "");
      delete object;
    }
  }
  cObject* const loaded = CurrentRoot;
  CurrentParser = previousParser;
  CurrentRoot = previousRoot;
  return loaded;
}

cObject* cObjectFactory::Precache(const char* file) {
  if (cObject* cached = FindCached(file)) return cached;
  cObject* structure = LoadStructure(file, nullptr);
  if (!structure) return nullptr;
  if (!structure->canClone()) {
    logWrite("***\tTRY to precache an non cacheable object: %s", file);
    return structure;
  }
  structure->cachePrev = nullptr;
  structure->cacheNext = CacheHead;
  if (CacheHead) CacheHead->cachePrev = structure;
  CacheHead = structure;
  // Replaces any name the block gave, because FindCached compares GetName with the file name.
  structure->SetName(file);
  return structure;
}

cObject* cObjectFactory::CreateObject(const char* file, int, bool quiet) {
  cObject* structure = Precache(file);
  if (!structure) {
    if (!quiet) logWrite("***\tcObjectFactory: %s file not found.", file ? file : "");
    return nullptr;
  }
  if (!structure->canClone()) {
    // Precache handed it back uncached: nobody else holds it.
    delete structure;
    return nullptr;
  }
  return CloneOf(structure);
}

void cObjectFactory::ClearCache() {
  cObject* o = CacheHead;
  CacheHead = nullptr;
  while (o) {
    // The link is read before the delete that would free it.
    cObject* next = o->cacheNext;
    o->cachePrev = o->cacheNext = nullptr;
    if (o->GetRefCount() >= 1)
      logWrite("***\tFATAL ERROR: %s Refcount: %d", o->GetName() ? o->GetName() : "", int(o->GetRefCount()));
    else
      delete o;
    o = next;
  }
}
