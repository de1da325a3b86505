// Named configuration variables. Each holds an int, a float and optionally a text at once; they are found by the
// name hash, set from ".cfg" files and at run time, and read by name or through live pointers into their fields.
// A variable also has a pointer slot for addresses the program publishes ("System.Render", "Network.Send", ...);
// only code sets and reads it, never a ".cfg" file, the command line or the network.
#pragma once
#include "kernel/Types.h"

constexpr int VAR_TEXT_SIZE = 256;  // names and values of a ".cfg" file

class cVar {
 public:
  cVar() = default;
  cVar(const char* name, int value, int extra);
  cVar(const char* name, float value, int extra);
  cVar(const char* name, const char* text, int extra);
  ~cVar();
  cVar(const cVar&) = delete;
  cVar& operator=(const cVar&) = delete;

  void GenerateHash();
  // Records the address of a caller's pointer; the same address is recorded once.
  void AddPointer(void* address, bool text = false);
  void SetVName(const char* name);
  void SetInt(int value);
  void SetFloat(float value);
  void SetString(const char* text);
  cVar& operator=(int value) { SetInt(value); return *this; }
  cVar& operator=(float value) { SetFloat(value); return *this; }
  cVar& operator=(const char* text) { SetString(text); return *this; }

  void FreeText();
  void* GetPtr() const { return ptr; }
  void SetPtr(void* address) { ptr = address; }

  struct sBinding {
    void* address;
    bool text;
    sBinding* next;
  };
  struct sOldText {
    char* text;
    sOldText* next;
  };

  char* name = nullptr;
  float fvalue = 0;
  s32 ivalue = 0;
  char* text = nullptr;
  s32 extra = 0;
  u32 hash = 0;
  cVar* next = nullptr;
  sBinding* bindings = nullptr;
  s32 owned = 0;

 private:
  void* ptr = nullptr;
  // Texts handed out through live text pointers stay valid until the variable goes.
  sOldText* oldTexts = nullptr;
};

struct sCfgFiles {
  char* path;
  sCfgFiles* next;
};

class cVariables {
 public:
  static cVar* CreateAVar(const char* name, int value, int extra = 0);
  static cVar* CreateAVar(const char* name, float value, int extra = 0);
  static cVar* CreateAVar(const char* name, const char* text, int extra = 0);
  static cVar* FindAVar(const char* name);
  static int RegisterAVar(cVar* var);
  static int ChangeAVar(cVar* var);
  static void UnregisterAVar(cVar* var);
  static void UnregisterAVar(const char* name);
  static void UnregisterAll();

  static s32 GetInt(const char* name);
  static float GetFloat(const char* name);
  // Never null: a missing variable or one without text gives "".
  static const char* GetString(const char* name);
  static void GetIntPointer(const char* name, s32** out);
  static void GetFloatPointer(const char* name, float** out);
  static void GetStringPointer(const char* name, const char** out);

  // The pointer slot: null when the variable is missing or holds no address. SetPtr creates the variable.
  static void* GetPtr(const char* name);
  static void SetPtr(const char* name, void* address);

  // False when the file could not be read (it stays listed, so a reload tries it again).
  static bool AddCfgFile(const char* path);
  static void ReloadCfgFiles();
  static void DeleteCfgFiles();
  static void Dump();
  static void Clear();

  static cVar* First;
  static sCfgFiles* CfgFiles;

 private:
  static cVar* FindByHash(u32 hash);
  static bool LoadCfgFile(const char* path);
};
