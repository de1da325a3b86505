/*
 * Keeps a tree of objects that own their children, and carries updating, drawing, lookup and
 * saving down through it. Children and controllers sit in slots: removal leaves a null instead of
 * shifting the rest, so indices stay stable and the walks skip empty slots. Loading reads one
 * section of text, hangs the object under a parent searched from the root and offers other keys to
 * UpLoad. A clone points back at its source, whose reference count stands for its users.
 */
#include "Graphics_Engine/Object.h"

#include <cstring>

#include "Graphics_Engine/ObjectFactory.h"
#include "kernel/File.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"

u32 cObject::Global_UID = 0;
const cRTTI cObject::myRTTI("cObject", nullptr);

namespace {

// The next token, cut to a "Parent" name's length.
std::string ParentName(cFileParser* parser) {
  if (!parser->GetToken(true)) return std::string();
  std::string name = parser->Token();
  if (name.size() > OBJECT_PARENT_NAME) name.resize(OBJECT_PARENT_NAME);
  return name;
}

}  // namespace

cObject::cObject() : uid(Global_UID++) {}

// Children are deleted with the object, controllers are only forgotten. The parent's slot is not
// touched here, so an attached object must go through its parent's DeleteChild, or the parent
// keeps a dangling pointer.
cObject::~cObject() {
  DeleteChildrens();
  children.clear();
  controllers.clear();
  parent = nullptr;
}

int cObject::RegisterFactory() {
  cObjectFactory::AddClass(myRTTI.GetName(), Factory);
  return 1;
}

cObject* cObject::Factory(const char* file) { return cObjectFactory::Make<cObject>(file); }

// Climbs from the object's real class to its bases and compares addresses, so it relies on one
// cRTTI instance per class.
bool cObject::IsDerivatedFromClass(const cRTTI* rtti) const {
  for (const cRTTI* r = GetRTTI(); r; r = r->GetBaseRTTI())
    if (r == rtti) return true;
  return false;
}

// A null name differs from an empty one: it clears `hasName`, and the searches then pass this
// object over.
void cObject::SetName(const char* newName) {
  hasName = newName != nullptr;
  name = newName ? newName : "";
}

void cObject::Ref(cObject* clone) {
  ++refCount;
  if (clone) clone->clonedFrom = this;
}

// A clone forwards the call to its source and returns true; an object without a source lowers its
// own count and returns false. Nothing is deleted here, whatever the count becomes.
bool cObject::Release() {
  if (clonedFrom) {
    clonedFrom->Release();
    return true;
  }
  --refCount;
  return false;
}

// The caller must already have put the new object in `*out`; only the source link and the name are
// set, children are not copied.
void cObject::Clone(cObject** out) {
  if (!out || !*out) return;
  Ref(*out);
  (*out)->SetName(GetName());
}

// Takes the first empty slot before growing: with slots {A, null, C} the child gets index 1. A
// former parent's slot is not cleared, so detach the child first, or both parents would delete it.
int cObject::AttachChild(cObject* child) {
  if (!child) return -1;
  child->parent = this;
  for (size_t i = 0; i < children.size(); ++i)
    if (!children[i]) {
      children[i] = child;
      return int(i);
    }
  children.push_back(child);
  return int(children.size() - 1);
}

// Growing fills the gap with nulls: index 5 on two slots gives six, with 2 to 4 empty. An object
// already in the slot is overwritten, neither deleted nor detached.
int cObject::SetChild(int index, cObject* child) {
  if (index < 0) return -1;
  if (child) child->parent = this;
  if (size_t(index) >= children.size()) children.resize(size_t(index) + 1, nullptr);
  children[size_t(index)] = child;
  return index;
}

int cObject::DetachChild(int index) {
  cObject* child = GetChild(index);
  if (!child) return -1;
  children[size_t(index)] = nullptr;
  child->parent = nullptr;
  return index;
}

int cObject::DetachChild(cObject* child) { return child ? DetachChild(GetChildId(child)) : -1; }

int cObject::DeleteChild(int index) {
  cObject* child = GetChild(index);
  // Detaching first empties the slot, so the parent no longer lists the child while it is being
  // destroyed. It also returns -1 for an empty slot, before `child` is dereferenced.
  if (DetachChild(index) < 0) return -1;
  child->DeleteChildrens();
  delete child;
  return index;
}

int cObject::DeleteChild(cObject* child) { return child ? DeleteChild(GetChildId(child)) : -1; }

int cObject::GetChildId(const cObject* child) const {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] && children[i] == child) return int(i);
  return -1;
}

void cObject::DeleteChildrens() {
  // DeleteChild nulls slots without shrinking the array, so the index can simply run forward.
  for (size_t i = 0; i < children.size(); ++i) DeleteChild(int(i));
}

int cObject::AttachController(cController* controller) {
  if (!controller) return -1;
  for (size_t i = 0; i < controllers.size(); ++i)
    if (!controllers[i]) {
      controllers[i] = controller;
      return int(i);
    }
  controllers.push_back(controller);
  controller->Init(this);
  return int(controllers.size() - 1);
}

int cObject::DetachController(cController* controller) {
  for (size_t i = 0; i < controllers.size(); ++i)
    if (controller && controllers[i] == controller) {
      controllers[i] = nullptr;
      return int(i);
    }
  return -1;
}

// Only empties the slot; the controller object itself is not destroyed.
int cObject::DeleteController(int index) {
  if (index < 0 || size_t(index) >= controllers.size() || !controllers[size_t(index)]) return -1;
  controllers[size_t(index)] = nullptr;
  return index;
}

// Depth first, the object before its children, so the first of several equal names wins. The class
// name must be that of the object's own class; a base class name does not match.
cObject* cObject::Search(const char* className, const char* objectName) {
  if (hasName && className && objectName && std::strcmp(GetRTTIName(), className) == 0 && name == objectName)
    return this;
  for (cObject* child : children)
    if (child)
      if (cObject* found = child->Search(className, objectName)) return found;
  return nullptr;
}

cObject* cObject::GetObjectByName(const char* wanted) {
  if (wanted && hasName && name == wanted) return this;
  for (cObject* child : children)
    if (child)
      if (cObject* found = child->GetObjectByName(wanted)) return found;
  return nullptr;
}

void cObject::GetAllObjectByName(const char* wanted, cObject** out) {
  if (out && wanted && hasName && name == wanted) *out = this;
}

// Controllers run before the children, so children update after their parent's controllers have
// acted. The child loop rereads the size at each step, so a child attached meanwhile does not
// break the walk.
void cObject::Update() {
  for (cController* c : controllers)
    if (c) c->Update(this);
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]) children[i]->Update();
}

void cObject::Draw(cMatrix* matrix) {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]) children[i]->Draw(matrix);
}

// Both "}" and the end of the text finish the section, and UpLoaded runs in either case. Bad
// entries are logged and skipped, so they do not change the result of 1.
int cObject::Load(cFileParser* parser, cObject* root, const char* file) {
  while (parser && parser->GetToken(true)) {
    // Copied because later reads replace the parser's current token, while the log line below
    // still needs the key.
    const std::string token = parser->Token();
    if (token == "{") continue;
    if (token == "}") break;
    if (token == "Name") {
      if (parser->GetToken(true)) SetName(parser->Token());
      continue;
    }
    if (token == "Parent") {
      if (!parser->GetToken(true) || std::strcmp(parser->Token(), "{") != 0) {
        logWrite("***\t%s::Load: unknown parent token: \"%s\" ! (%s)", GetRTTIName(), parser->Token(), NameForLog());
        continue;
      }
      const std::string className = ParentName(parser);
      const std::string objectName = ParentName(parser);
      if (!parser->GetToken(true) || std::strcmp(parser->Token(), "}") != 0) {
        logWrite("***\t%s::Load: unknown parent token: \"%s\" ! (%s)", GetRTTIName(), parser->Token(), NameForLog());
        continue;
      }
      if (!root) {
        logWrite("***\t%s::Load: no parent definied: %s \"%s\"! (%s)", GetRTTIName(), className.c_str(),
                 objectName.c_str(), NameForLog());
        continue;
      }
      cObject* found = root->Search(className.c_str(), objectName.c_str());
      // The search may return this very object if it is already in the tree; attaching it to
      // itself would make every recursive walk endless.
      if (found && found != this)
        found->AttachChild(this);
      else
        logWrite("***\t%s::Load: no parent found: %s \"%s\"! (%s)", GetRTTIName(), className.c_str(),
                 objectName.c_str(), NameForLog());
      continue;
    }
    // Keys not handled above go to UpLoad, where a derived class can read its own; a nonzero
    // result means the key was not accepted.
    if (UpLoad(parser) != 0)
      logWrite("***\t%s::Load: unknown token: \"%s\" ! (%s)", GetRTTIName(), token.c_str(), NameForLog());
  }
  UpLoaded(file);
  return 1;
}

int cObject::Save(cFile* file) {
  if (!file) return 0;
  std::string text = std::string(GetRTTIName()) + " {\n\tName\t\"" + NameForLog() + "\"\n";
  if (parent) text += std::string("\tParent\t") + parent->GetRTTIName() + " \"" + parent->NameForLog() + "\"\n";
  text += "}\n\n";
  file->Write(text.data(), int(text.size()));
  // Children are written after this section is closed, as sections of their own, so a parent
  // always comes before its children in the file.
  for (cObject* child : children)
    if (child) child->Save(file);
  return 1;
}
