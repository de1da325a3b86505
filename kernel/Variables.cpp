/*
 * Keeps the program's named variables in a linked list, for order, and in a hash map, for lookup.
 * RegisterAVar adds to both and the unregister functions remove from both, so the two must change
 * together. A value set through cVar or CreateAVar is written into the variable's own fields,
 * where live pointers see it. Cfg files are read as pairs of name and text and pass through the
 * text form of CreateAVar, and their paths are remembered for reloading.
 */
#include "kernel/Variables.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "kernel/Crc32.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/win/Path.h"

cVar* cVariables::First = nullptr;
sCfgFiles* cVariables::CfgFiles = nullptr;

namespace {
// Null gives an allocated empty string, so the result can always be released with delete[].
char* CopyOf(const char* text) {
  if (!text) text = "";
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// Casting a float outside the int range is undefined in C++, so the limits are tested first: 3e9
// gives INT_MAX, -2.9 gives -2 and NaN gives 0.
s32 TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<s32>(v);
}

// Reads the number at the front: "12abc" gives 12 and "abc" gives 0. The clamp matters where long
// is wider than 32 bits.
s32 LeadingInt(const char* text) {
  const long v = std::strtol(text, nullptr, 10);
  return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<s32>(v));
}

constexpr int CFG_TOKEN_SIZE = 2048;

// The registered variables by name hash, beside the list that keeps their order (the dump and the crash report
// walk it). Made on first use and never destroyed, so variables registered or dropped by static objects before
// main or after exit still find it.
std::unordered_map<u32, cVar*>& Index() {
  static auto* index = new std::unordered_map<u32, cVar*>;
  return *index;
}
cVar* Last = nullptr;  // the list's tail, where a new variable goes

cVar* Registered(u32 hash) {
  // With an empty list nothing counts as registered, whatever the map still holds.
  if (!cVariables::First) return nullptr;
  const auto it = Index().find(hash);
  return it == Index().end() ? nullptr : it->second;
}
}  // namespace

// ---- cVar ----

cVar::cVar(const char* varName, int value, int extraValue) : name(CopyOf(varName)), extra(extraValue) {
  SetInt(value);
  GenerateHash();
}

cVar::cVar(const char* varName, float value, int extraValue) : name(CopyOf(varName)), extra(extraValue) {
  SetFloat(value);
  GenerateHash();
}

cVar::cVar(const char* varName, const char* value, int extraValue) : name(CopyOf(varName)), extra(extraValue) {
  SetString(value);
  GenerateHash();
}

// The fields and texts that live pointers refer to go with the variable, so such pointers must not
// be used afterwards.
cVar::~cVar() {
  delete[] name;
  delete[] text;
  while (bindings) {
    sBinding* b = bindings;
    bindings = b->next;
    delete b;
  }
  while (oldTexts) {
    sOldText* t = oldTexts;
    oldTexts = t->next;
    delete[] t->text;
    delete t;
  }
}

// The index files a variable under the hash it had in RegisterAVar, so name it before registering
// it.
void cVar::GenerateHash() { hash = NameHash(name ? name : ""); }

void cVar::AddPointer(void* address, bool isText) {
  for (sBinding* b = bindings; b; b = b->next)
    if (b->address == address) {
      // Once an address is marked as a text pointer it stays so, even if it is recorded again
      // without the mark.
      b->text = b->text || isText;
      return;
    }
  bindings = new sBinding{address, isText, bindings};
}

void cVar::SetVName(const char* varName) {
  delete[] name;
  name = CopyOf(varName);
  GenerateHash();
}

// A text that was handed out through GetStringPointer is moved to oldTexts instead of being freed,
// since callers hold its raw address. The numbers are left alone.
void cVar::FreeText() {
  if (!text) return;
  bool handedOut = false;
  for (sBinding* b = bindings; b; b = b->next) handedOut = handedOut || b->text;
  if (handedOut)
    oldTexts = new sOldText{text, oldTexts};
  else
    delete[] text;
  text = nullptr;
}

void cVar::SetInt(int value) {
  FreeText();
  ivalue = value;
  fvalue = static_cast<float>(value);
}

void cVar::SetFloat(float value) {
  FreeText();
  fvalue = value;
  ivalue = TruncateToInt(value);
}

void cVar::SetString(const char* value) {
  if (!value) value = "";
  // An unchanged text keeps its block, so live text pointers stay current across reloads.
  if (!text || std::strcmp(text, value) != 0) {
    // Copied before the old block is released, because value may point into that very block.
    char* copy = CopyOf(value);
    FreeText();
    text = copy;
  }
  // Both numbers are read from the text separately: "1e3" gives the int 1 and the float 1000.
  ivalue = LeadingInt(text);
  fvalue = static_cast<float>(std::strtod(text, nullptr));
}

// ---- cVariables ----

cVar* cVariables::FindByHash(u32 hash) { return Registered(hash); }

cVar* cVariables::FindAVar(const char* name) {
  if (!name) return nullptr;
  cVar* v = FindByHash(NameHash(name));
  // Two names can share a hash, so the name itself is compared too, ignoring case.
  return v && platform::EqualNoCase(v->name, name) ? v : nullptr;
}

// A hash already taken (by this variable or another) is refused before the variable is touched: a listed
// variable's link must survive a second registration.
int cVariables::RegisterAVar(cVar* var) {
  if (!var || FindByHash(var->hash)) return 0;
  var->next = nullptr;
  if (!First) {
    // A new list starts with an empty index, so leftover entries cannot block a name or lead to a
    // variable that is gone.
    Index().clear();
    First = var;
  } else {
    Last->next = var;
  }
  Last = var;
  Index()[var->hash] = var;
  return 1;
}

namespace {
template <typename T>
cVar* CreateNew(const char* name, T value, int extra) {
  cVar* var = new cVar(name, value, extra);
  if (!cVariables::RegisterAVar(var)) {
    delete var;  // another name holds this hash
    return nullptr;
  }
  // Marks the variable as made here, which lets the unregister functions delete it.
  var->owned = 1;
  return var;
}
}  // namespace

cVar* cVariables::CreateAVar(const char* name, int value, int extra) {
  if (!name) return nullptr;
  // An existing variable is updated in place and keeps its extra value; extra counts only for a
  // new one.
  if (cVar* v = FindAVar(name)) {
    v->ivalue = value;
    v->fvalue = static_cast<float>(value);
    return v;
  }
  return CreateNew(name, value, extra);
}

cVar* cVariables::CreateAVar(const char* name, float value, int extra) {
  if (!name) return nullptr;
  if (cVar* v = FindAVar(name)) {
    if (v->fvalue != value) {
      v->ivalue = TruncateToInt(value);
      v->fvalue = value;
    }
    return v;
  }
  return CreateNew(name, value, extra);
}

cVar* cVariables::CreateAVar(const char* name, const char* text, int extra) {
  // A null text changes nothing; pass "" to empty a variable.
  if (!name || !text) return nullptr;
  if (cVar* v = FindAVar(name)) {
    v->SetString(text);
    return v;
  }
  return CreateNew(name, text, extra);
}

// Copies the value of var into the registered variable with the same hash. The caller keeps var,
// and pointers into the registered one stay good. Returns 0 when nothing is registered under that
// hash.
int cVariables::ChangeAVar(cVar* var) {
  if (!var) return 0;
  cVar* registered = FindByHash(var->hash);
  if (!registered) return 0;
  if (registered == var) return 1;
  if (var->text) {
    registered->SetString(var->text);
  } else {
    // Dropping the text first makes the variable purely numeric, like the source.
    registered->FreeText();
    registered->fvalue = var->fvalue;
    registered->ivalue = var->ivalue;
  }
  return 1;
}

void cVariables::UnregisterAVar(cVar* var) {
  if (!var || FindByHash(var->hash) != var) return;  // not registered: not ours to free
  // link points at the pointer that leads to the current node, so the head needs no special case.
  // before trails one node behind for the tail: removing C from A, B, C makes B the last, and
  // removing a sole variable leaves Last null.
  cVar** link = &First;
  cVar* before = nullptr;
  while (*link != var) {
    before = *link;
    link = &before->next;
  }
  *link = var->next;
  if (Last == var) Last = before;
  // The entry has to go before the delete below, since the hash is read from the variable.
  Index().erase(var->hash);
  var->next = nullptr;
  if (var->owned) delete var;  // a caller's own variable is only dropped from the list
}

void cVariables::UnregisterAVar(const char* name) {
  if (name) UnregisterAVar(FindByHash(NameHash(name)));
}

void cVariables::UnregisterAll() {
  while (First) {
    cVar* v = First;
    // The head moves on before the delete, because the next link is lost with the variable.
    // Variables owned by callers are only unlinked.
    First = v->next;
    v->next = nullptr;
    if (v->owned) delete v;
  }
  Index().clear();
  Last = nullptr;
}

s32 cVariables::GetInt(const char* name) {
  // Looks up by hash alone, without FindAVar's name comparison. A missing variable reads as 0, the
  // same as one set to 0.
  const cVar* v = name ? FindByHash(NameHash(name)) : nullptr;
  return v ? v->ivalue : 0;
}

float cVariables::GetFloat(const char* name) {
  const cVar* v = name ? FindByHash(NameHash(name)) : nullptr;
  return v ? v->fvalue : 0.0f;
}

const char* cVariables::GetString(const char* name) {
  const cVar* v = name ? FindByHash(NameHash(name)) : nullptr;
  // The text belongs to the variable: copy it if it must outlast a later change.
  return v && v->text ? v->text : "";
}

namespace {
template <typename T>
cVar* FindOrCreate(const char* name, T initial) {
  if (!name) return nullptr;
  // An existing variable keeps its value, whatever its kind; initial is used only when the name is
  // new.
  if (cVar* v = Registered(NameHash(name))) return v;
  cVariables::CreateAVar(name, initial, 0);
  return Registered(NameHash(name));
}
}  // namespace

void cVariables::GetIntPointer(const char* name, s32** out) {
  cVar* v = FindOrCreate(name, 0);
  // With a null out the variable is still created, but nothing is recorded.
  if (!v || !out) return;
  *out = &v->ivalue;
  v->AddPointer(out);
}

void cVariables::GetFloatPointer(const char* name, float** out) {
  cVar* v = FindOrCreate(name, 0.0f);
  if (!v || !out) return;
  *out = &v->fvalue;
  v->AddPointer(out);
}

void cVariables::GetStringPointer(const char* name, const char** out) {
  cVar* v = FindOrCreate(name, "unknown");
  if (!v || !out) return;
  *out = v->text ? v->text : "";
  // The text mark is what makes FreeText keep this block alive when the text changes.
  v->AddPointer(out, true);
}

void* cVariables::GetPtr(const char* name) {
  const cVar* v = FindAVar(name);
  return v ? v->GetPtr() : nullptr;
}

void cVariables::SetPtr(const char* name, void* address) {
  cVar* v = FindAVar(name);
  if (!v) v = CreateAVar(name, 0, 0);
  // Creation fails for a null name, or when another name already holds the same hash.
  if (!v) {
    logWrite("***\tVariables: can't publish %s", name ? name : "");
    return;
  }
  v->SetPtr(address);
}

bool cVariables::LoadCfgFile(const char* path) {
  cFileParser parser;
  parser.Init(CFG_TOKEN_SIZE);
  if (!parser.ParseFile(path)) return false;
  // Each field takes 255 characters and the terminating zero.
  char name[VAR_TEXT_SIZE];
  char value[VAR_TEXT_SIZE];
  while (parser.GetToken(true)) {
    const bool nameFits = CopyTextField(name, parser.Token());
    parser.GetToken(true);  // at the end the name stays the token, so an odd last name takes itself as value
    const bool valueFits = CopyTextField(value, parser.Token());
    // Checked only after both tokens are read, so a skipped pair does not shift the names and
    // values that follow.
    if (!nameFits || !valueFits) {
      logWrite("***\tCfg: too long name or value in %s (%d. line)", path, parser.ActLine());
      continue;
    }
    CreateAVar(name, static_cast<const char*>(value), 0);
  }
  return true;
}

bool cVariables::AddCfgFile(const char* path) {
  if (!path) return false;
  // Paths are compared in normalized form without regard to case, so a file added twice is loaded
  // again but listed once.
  for (sCfgFiles* f = CfgFiles; f; f = f->next)
    if (platform::EqualNoCase(platform::NormalizePath(f->path), platform::NormalizePath(path)))
      return LoadCfgFile(f->path);
  CfgFiles = new sCfgFiles{CopyOf(path), CfgFiles};
  return LoadCfgFile(path);
}

void cVariables::ReloadCfgFiles() {
  // The list runs from the newest file to the oldest, so where two files set the same name, the
  // one added first has the last word.
  for (sCfgFiles* f = CfgFiles; f; f = f->next) LoadCfgFile(f->path);
}

void cVariables::DeleteCfgFiles() {
  while (CfgFiles) {
    sCfgFiles* f = CfgFiles;
    CfgFiles = f->next;
    delete[] f->path;
    delete f;
  }
}

void cVariables::Dump() {
  if (!First) return;
  logWrite("\n---------------------------------");
  logWrite("---\tVariable system dump  ---");
  logWrite("---------------------------------");
  // Variables appear in the order they were registered; one with a text shows the text instead of
  // its numbers.
  for (const cVar* v = First; v; v = v->next) {
    if (v->text)
      logWrite("\t%s\t= %s", v->name, v->text);
    else
      logWrite("\t%s\t= %d (%g)", v->name, v->ivalue, static_cast<double>(v->fvalue));
  }
  logWrite("---------------------------------");
}

// Leaves an empty registry that can be filled again: the next RegisterAVar starts a new list.
void cVariables::Clear() {
  DeleteCfgFiles();
  UnregisterAll();
  First = nullptr;
  CfgFiles = nullptr;
}
