// The data half of the content check: reads every file of an assembled run folder's packs, and every file the
// game has a headless reader for through that reader, and fails listing each file that does not read or whose
// reading logged an error line ("***", "!!!"). The scripted runs of the real program (scripts/contentcheck.sh)
// cover what only a running game loads.
// Usage: ravx_contentcheck <run folder>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameRecords.h"
#include "game/GameplayFiles.h"
#include "gui/Label.h"
#include "gui/Language.h"
#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "kernel/OneZipFile.h"
#include "kernel/Variables.h"
#include "physics/ObjectControl.h"

namespace fs = std::filesystem;

namespace {

constexpr int MAX_FILE_BYTES = 64 << 20;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const char* end) {
  const std::string e = end;
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The log's error lines written since `from`.
std::vector<std::string> ErrorLinesSince(size_t from) {
  std::vector<std::string> out;
  const std::string log = ReadText(logGetPath());
  if (from >= log.size()) return out;
  std::istringstream in(log.substr(from));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("***", 0) == 0 || line.rfind("!!!", 0) == 0) out.push_back(line);
  return out;
}

size_t LogSize() {
  std::error_code ec;
  const auto size = fs::file_size(logGetPath(), ec);
  return ec ? 0 : size_t(size);
}

// Reads the whole file through the file manager: a damaged pack entry fails here.
bool ReadWhole(const std::string& name, std::string* why) {
  cFile* file = cFileManager::Open(name.c_str(), FILE_MODE_READ);
  if (!file) {
    *why = "does not open";
    return false;
  }
  void* data = nullptr;
  const int size = file->open ? file->GetData(&data) : -1;
  cFileManager::Close(file);
  if (size < 0 || size > MAX_FILE_BYTES || (size > 0 && !data)) {
    *why = "does not read";
    return false;
  }
  return true;
}

// The typed readers: false with the reason when the reader refuses the file. Error lines count separately.
bool ReadTyped(const std::string& name, std::string* why) {
  const std::string lower = Lower(name);
  if (EndsWith(lower, ".fv")) {
    cFile* file = cFileManager::Open(name.c_str(), FILE_MODE_READ);
    cFunction curve;
    const bool good = file && curve.Serialize(file);
    if (file) cFileManager::Close(file);
    if (!good) *why = "not a curve";
    return good;
  }
  if (EndsWith(lower, ".lng")) {
    std::vector<sLanguageRecord> table(LANGUAGE_RECORDS);
    LoadLanguage(name.c_str(), table.data());
    if (table[0].key[0] == 0) *why = "no language key";
    return table[0].key[0] != 0;
  }
  if (EndsWith(lower, ".fa") || EndsWith(lower, ".fa2")) {
    float glyphs[LABEL_GLYPHS][4];
    const bool good = cLabel::ReadGlyphFile(name.c_str(), glyphs, "content check");
    if (!good) *why = "not a glyph file";
    return good;
  }
  if (EndsWith(lower, ".option")) {
    cObjectControl control;
    control.LoadOptionFromText(name.c_str());
    return true;
  }
  const bool weapon = lower.rfind("weapons/", 0) == 0, vehicle = lower.rfind("vehicles/", 0) == 0;
  if (EndsWith(lower, "/gameplay.dat") && (weapon || vehicle)) {
    cFileParser parser;
    parser.Init(1024);
    if (!parser.ParseFile(name.c_str())) {
      *why = "does not parse";
      return false;
    }
    sWeaponRecord weaponRecord{};
    sVehicleRecord vehicleRecord{};
    if (weapon) ReadWeaponGameplay(parser, &weaponRecord, name.c_str());
    else ReadVehicleGameplay(parser, &vehicleRecord, true, name.c_str());
    return true;
  }
  if (EndsWith(lower, ".cfg") && lower.rfind("autoexec/", 0) == 0) {
    const bool good = cVariables::AddCfgFile(name.c_str());
    cVariables::DeleteCfgFiles();
    if (!good) *why = "not a settings file";
    return good;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <run folder>\n", argv[0]);
    return 2;
  }
  const fs::path run = fs::absolute(argv[1]);
  if (!fs::exists(run / "Game.Cod")) {
    std::fprintf(stderr, "%s: no Game.Cod\n", run.c_str());
    return 2;
  }
  // The log goes to a folder of its own: the run folder stays as the build left it.
  const fs::path work = fs::temp_directory_path() / ("ravx_contentcheck." + std::to_string(getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  logOpen();
  fs::current_path(run);
  // The packs' value is checked elsewhere (the program refuses a pack that does not match the value it carries);
  // here they open unauthenticated.
  cFileManager::Init(false);
  int failures = 0;
  auto fail = [&](const std::string& name, const std::string& why) {
    std::printf("FAIL: %s: %s\n", name.c_str(), why.c_str());
    ++failures;
  };
  if (!cFileManager::AddPack("Language.cod", 0)) fail("Language.cod", "does not open");
  if (!cFileManager::AddPack("Game.Cod", 0)) fail("Game.Cod", "does not open");

  // Every entry of the packs, then every loose file of the folders the game reads.
  std::vector<std::string> names;
  for (int i = 0; i < cFileManager::BigFileNum; ++i) {
    cOneZipFile* pack = cFileManager::BigFiles[i];
    for (int e = 0; e < pack->GetEntryNum(); ++e) {
      char name[FILE_NAME_SIZE] = {};
      pack->GetEntryName(e, name, sizeof name);
      names.push_back(name);
    }
  }
  for (const char* folder : {"Autoexec", "MenuDatas", "Particles"}) {
    if (!fs::exists(run / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(run / folder))
      if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), run).generic_string());
  }
  int typed = 0;
  for (const std::string& name : names) {
    if (name.empty() || name.back() == '/') continue;
    const size_t before = LogSize();
    std::string why;
    if (!ReadWhole(name, &why) || !ReadTyped(name, &why)) {
      fail(name, why);
      continue;
    }
    for (const std::string& line : ErrorLinesSince(before)) fail(name, line);
    ++typed;
  }
  cFileManager::Done();
  cVariables::UnregisterAll();
  std::printf("%d files read, %d failed\n", typed, failures);
  fs::current_path(run);
  std::error_code ec;
  fs::remove_all(work, ec);
  return failures == 0 ? 0 : 1;
}
