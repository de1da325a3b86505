// Reader of the sound definition files: a header of "#define NAME 0x.." collision-type constants, then one braced
// block of keys per sound. The same object reads the mix settings and the reverb property files, and keeps the
// record count of the table its owner filled. Every value from a file is bounded before it is stored: texts are
// cut to their field, counts and volumes clamped, non-finite floats refused.
//
// The ".bin" variants (records written one after another, little-endian) are never used by the game; the reader
// keeps them readable and writable field by field.
#pragma once
#include "kernel/FileParser.h"
#include "sound/SoundDef.h"

class cFile;
class cFileInfo;

constexpr int SOUND_DEFINES = 32;  // the last entry is always "COLL_END" -1
constexpr int SOUND_PATH_BIN_SIZE = 80;

struct sSoundDefine {
  char name[SOUND_TEXT_SIZE];
  s32 value;
};

class cSoundDefParser {
 public:
  cSoundDefParser() = default;
  ~cSoundDefParser() { Close(); }
  cSoundDefParser(const cSoundDefParser&) = delete;
  cSoundDefParser& operator=(const cSoundDefParser&) = delete;

  bool Open(const char* path);
  // The same over a text in memory; `name` stands for the file in log lines.
  bool OpenBuffer(const void* text, int size, const char* name);
  void Close();
  // Reads the next definition; true when it ended with "}", false at the end of the file.
  bool SoundLoader(sSoundDef* def, const char* prefix, const sSoundVolumes* volumes);
  // Counts the "filename" and "randomfilename" tokens in the rest of the open file.
  int CountFiles();
  int GetCount() const { return count; }
  void SetCount(int n) { count = n; }
  bool LoadVolumes(sSoundVolumes* volumes);

  // Reverb property files: no define header. The two pairs serve the two reverb files.
  bool OpenReverbFile(const char* path);
  void CloseReverbFile();
  bool OpenReverbFile2(const char* path) { return OpenReverbFile(path); }
  void CloseReverbFile2() { CloseReverbFile(); }
  bool LoadChannelReverb(sChannelReverb* reverb);
  bool LoadGlobalReverb(sReverbPreset* preset);

  // The ".bin" mode.
  void SetBinMode(bool on) { binMode = on; }
  bool OpenBin(const char* path);
  bool ReadBinRecord(sSoundDef* def);
  void CloseBin();
  bool ReadBinVolumes(sSoundVolumes* volumes);

  // The define value of an upper-cased name, compared with the names as written; -1 when not defined.
  s32 FindDefine(const char* name) const;
  int GetDefineCount() const { return defineCount; }
  const char* FileName() const { return fileName; }

 private:
  bool Next() { return parser.GetToken(true); }
  const char* Token() const { return parser.Token(); }
  void StoreText(char* field, const char* prefix, const char* text, const char* key);
  bool ReadFloat(float* field, const char* key);
  void UnknownKey();
  void ReadRandomFile(sSoundDef* def, int& names);
  void ReadDefines();

  cFileParser parser;
  int count = 0;
  int defineCount = 0;
  sSoundDefine defines[SOUND_DEFINES] = {};
  bool binMode = false;
  u8* image = nullptr;
  int position = 0;
  cFile* binFile = nullptr;
  int imageSize = 0;
  char fileName[SOUND_TEXT_SIZE] = {};
  const char* prefixText = "";  // the folder prefix of the definition being read
};

// One routine for both directions of the ".bin" layouts (1072 and 56 bytes); false when the stream ran short.
bool SerializeSoundDef(cFileInfo* stream, sSoundDef* def);
bool SerializeSoundVolumes(cFileInfo* stream, sSoundVolumes* volumes);
// Writes "Sound/volumes.bin", replacing it; appends one record to a ".bin" definition file. Both go to the disk.
bool WriteVolumesBin(const sSoundVolumes* volumes);
bool AppendSoundDefBin(const sSoundDef* def, const char* path);
