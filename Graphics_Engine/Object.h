// The base of the scene graph: class records, reference counting and cloning, names and unique ids, the tree of
// children and the list of controllers, and the reading of an object's block from a text asset. Models, particle
// systems and cameras derive from cObject; cObjectFactory makes them from files.
#pragma once
#include <string>
#include <vector>

#include "kernel/Matrix.h"
#include "kernel/Types.h"

class cFile;
class cFileParser;
class cObject;

// One class of the family: its name and its base class's record.
class cRTTI {
 public:
  cRTTI(const char* name, const cRTTI* base) : name(name ? name : ""), base(base) {}
  const char* GetName() const { return name.c_str(); }
  const cRTTI* GetBaseRTTI() const { return base; }

 private:
  std::string name;
  const cRTTI* base;
};

class cController {
 public:
  cController() = default;
  cController(const cController&) {}
  cController& operator=(const cController&) { return *this; }
  virtual ~cController() = default;
  virtual bool Init(cObject*) { return true; }
  virtual bool Update(cObject*) { return true; }
};

// Longest class or object name of a "Parent" entry.
constexpr size_t OBJECT_PARENT_NAME = 1023;

class cObject {
 public:
  cObject();
  // Objects own their children: copies would free them twice.
  cObject(const cObject&) = delete;
  cObject& operator=(const cObject&) = delete;

  // The virtual operations in their slot order.
  virtual const cRTTI* GetRTTI() const { return &myRTTI; }
  virtual void UpLoaded(const char*) {}
  // 0 when the key was handled (its values consumed), non-zero when unknown.
  virtual int UpLoad(cFileParser*) { return -1; }
  virtual int Load(cFileParser* parser, cObject* root, const char* file);
  virtual int Load(cFile*, cObject*) { return -1; }
  virtual int Save(cFile* file);
  virtual ~cObject();
  virtual bool canClone() const { return false; }
  // The base step of cloning: `*out` (made by the override) becomes a clone of this object.
  virtual void Clone(cObject** out);
  virtual cObject* GetObjectByName(const char* name);
  virtual void GetAllObjectByName(const char* name, cObject** out);
  virtual void Update();
  virtual void Draw(cMatrix* matrix);
  virtual void DeleteChildrens();
  virtual int SetChild(int index, cObject* child);

  bool IsExactlyClass(const cRTTI* rtti) const { return GetRTTI() == rtti; }
  bool IsDerivatedFromClass(const cRTTI* rtti) const;
  cObject* DynamicCast(const cRTTI* rtti) { return IsDerivatedFromClass(rtti) ? this : nullptr; }
  const char* GetRTTIName() const { return GetRTTI()->GetName(); }

  void SetName(const char* name);
  const char* GetName() const { return hasName ? name.c_str() : nullptr; }
  u32 GetUID() const { return uid; }
  cObject* GetParent() const { return parent; }
  cObject* GetCloned() const { return clonedFrom; }
  s32 GetRefCount() const { return refCount; }
  // A clone releases its source (down the chain) and answers true: the caller deletes it. Any other object counts
  // one clone less and answers false.
  bool Release();

  int AttachChild(cObject* child);
  int DetachChild(cObject* child);
  int DetachChild(int index);
  int DeleteChild(cObject* child);
  int DeleteChild(int index);
  int GetChildId(const cObject* child) const;
  u32 GetChildNumber() const { return u32(children.size()); }
  cObject* GetChild(int index) const {
    return index >= 0 && size_t(index) < children.size() ? children[size_t(index)] : nullptr;
  }

  int AttachController(cController* controller);
  int DetachController(cController* controller);
  int DeleteController(int index);
  u32 GetControllerNumber() const { return u32(controllers.size()); }
  cController* const* GetControllers() const { return controllers.data(); }

  static u32 Global_UID;
  static const cRTTI myRTTI;
  static int RegisterFactory();
  static cObject* Factory(const char* file);

  // The factory's cache links.
  cObject* cachePrev = nullptr;
  cObject* cacheNext = nullptr;

 protected:
  void SetParent(cObject* p) { parent = p; }
  void Ref(cObject* clone);
  // Depth first, this object before its children: the first object of that class and name.
  cObject* Search(const char* className, const char* objectName);
  const char* NameForLog() const { return hasName ? name.c_str() : ""; }

 private:
  s32 refCount = 0;
  cObject* clonedFrom = nullptr;
  std::string name;
  bool hasName = false;
  u32 uid;
  cObject* parent = nullptr;
  std::vector<cObject*> children;
  std::vector<cController*> controllers;
};
